#include "PackageBuilder.h"

PackageBuilder::PackageBuilder(PackageWriter& writer) : m_writer(writer)
{
    m_writer.Name("None", NameFlags);
}

int32_t PackageBuilder::Name(const std::string& text)
{
    return m_writer.NameOf(text, NameFlags);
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
    return m_writer.Import(TestImport{Name(classPackage), Name(cls), outer, Name(name)});
}

int32_t PackageBuilder::Export(int32_t cls, int32_t super, int32_t outer, const std::string& name,
                               uint32_t flags, int32_t size)
{
    const int32_t reference = m_writer.Export(
        TestExport{cls, super, outer, Name(name), flags, size, size > 0 ? m_at : 0});
    if (size > 0)
        m_at += size;
    return reference;
}
