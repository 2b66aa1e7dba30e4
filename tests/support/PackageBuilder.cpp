/*
 * Adds names, imports and exports to a PackageWriter through chained calls, with names going
 * through NameOf so each text is stored once and keeps the flags of its first addition. NewExport
 * refers to its export by reference and sets fields on the writer's record. Serial(size) lays
 * serial data end to end from m_at, while ClassWithSource hands its two exports' bytes to the
 * writer, which places them right after the header, apart from m_at.
 */
#include "PackageBuilder.h"

#include "PropertyBytes.h"

PackageBuilder::NewExport::NewExport(PackageBuilder& builder, int32_t reference)
    : m_builder(builder), m_reference(reference)
{
}

TestExport& PackageBuilder::NewExport::Record() const
{
    // Export references count from 1. Looking the record up on each call, instead of holding a
    // reference to it, stays valid after later exports grow the vector.
    return m_builder.m_writer.Exports[static_cast<size_t>(m_reference - 1)];
}

PackageBuilder::NewExport& PackageBuilder::NewExport::OfClass(int32_t cls)
{
    Record().OfClass(cls);
    return *this;
}

PackageBuilder::NewExport& PackageBuilder::NewExport::Extends(int32_t super)
{
    Record().Extends(super);
    return *this;
}

PackageBuilder::NewExport& PackageBuilder::NewExport::In(int32_t outer)
{
    Record().In(outer);
    return *this;
}

PackageBuilder::NewExport& PackageBuilder::NewExport::Flags(uint32_t flags)
{
    Record().Flags(flags);
    return *this;
}

PackageBuilder::NewExport& PackageBuilder::NewExport::Serial(int32_t size)
{
    // A size of 0 or less records offset 0 and leaves m_at where it is; otherwise, with m_at at
    // 0x40, Serial(400) gives offset 0x40 and moves m_at to 0x1D0.
    if (size <= 0)
        return Serial(size, 0);
    Serial(size, m_builder.m_at);
    m_builder.m_at += size;
    return *this;
}

PackageBuilder::NewExport& PackageBuilder::NewExport::Serial(int32_t size, int32_t offset)
{
    Record().Serial(size, offset);
    return *this;
}

PackageBuilder::PackageBuilder(PackageWriter& writer, NameTable names)
    : m_writer(writer), m_nameFlags(names == Compiled ? NameFlags : 0)
{
    // Added before any name a record uses, so in a writer without names "None" takes index 0.
    if (names == Compiled)
        m_writer.Name("None", NameFlags);
}

int32_t PackageBuilder::Name(const std::string& text)
{
    return m_writer.NameOf(text, m_nameFlags);
}

int32_t PackageBuilder::ImportPackage(const std::string& name, int32_t outer)
{
    return ImportObject("Core", "Package", outer, name);
}

int32_t PackageBuilder::ImportClass(int32_t package, const std::string& name)
{
    return ImportObject("Core", "Class", package, name);
}

int32_t PackageBuilder::ImportObject(const std::string& classPackage, const std::string& cls,
                                     int32_t outer, const std::string& name)
{
    // Chained calls run from left to right: the names are added in this order.
    return m_writer.Import(
        TestImport().ClassIn(Name(classPackage)).OfClass(Name(cls)).In(outer).Named(Name(name)));
}

PackageBuilder::NewExport PackageBuilder::Export(const std::string& name)
{
    return NewExport(*this, m_writer.Export(TestExport().Named(Name(name))));
}

int32_t PackageBuilder::ClassWithSource(int32_t textBuffer, const std::string& name,
                                        const std::string& source, int32_t super, uint32_t flags)
{
    const int32_t cls =
        m_writer.Export(TestExport().Extends(super).Named(Name(name)).Flags(flags), {0x01});
    PropertyBytes script(m_writer);
    script.End().TextBufferText(source);
    m_writer.Export(TestExport().OfClass(textBuffer).In(cls).Named(Name("ScriptText")),
                    script.Bytes);
    return cls;
}
