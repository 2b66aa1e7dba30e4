/*
 * Reads an export's serial bytes from its package and decodes its property list, and builds on
 * that to name an export's class, tell its asset kind, find a class's ScriptText and read a
 * TextBuffer's text. The constructor checks offset and size against the file length before
 * allocating, so a bad table entry leaves an error text instead of a huge allocation or a read
 * past the end. pkgReadTextBuffer starts right after the decoded property list, so it needs the
 * constructor's property decoding to have succeeded.
 */
#include "package/pkgObjectData.h"

#include "base/psStrings.h"
#include "package/pkgByteCursor.h"
#include "package/pkgPackage.h"

#include <cstdio>
#include <exception>

#include <wx/filename.h>

namespace
{
bool IsTextBuffer(const pkgPackage& package, const pkgExportItem& item)
{
    // Only outside Unreal Engine 3 packages, and only by the class's bare name.
    return !package.Header.Features.UnrealEngine3 && item.Class.Value != 0 &&
           package.GetObjectName(item.Class.Value) == "TextBuffer";
}
} // namespace

pkgObjectData::pkgObjectData(pkgPackage& package, const pkgExportItem& item) : m_item(item)
{
    const int32_t size = item.SerialSize.Value;
    const int32_t offset = item.SerialOffset.Value;
    // A size of zero or below leaves no bytes and no error: an empty object, not a failure.
    if (size <= 0)
        return;
    if (offset < 0)
    {
        char text[160];
        std::snprintf(text, sizeof text, "SerialOffset %d lies outside the file", offset);
        m_readError = text;
        return;
    }
    m_offset = static_cast<uint64_t>(offset);
    // Checked against the file's length before anything is allocated.
    if (m_offset + static_cast<uint64_t>(size) > package.FileLength())
    {
        // The end is summed in 64 bits, so offset plus size cannot wrap; offset 0x100 with size
        // 0x200 in a 640-byte file ends at 0x300 and fails here.
        char text[192];
        std::snprintf(text, sizeof text,
                      "Serial data 0x%08llX to 0x%08llX lie past the end of the file (%llu bytes)",
                      static_cast<unsigned long long>(m_offset),
                      static_cast<unsigned long long>(m_offset + static_cast<uint64_t>(size)),
                      static_cast<unsigned long long>(package.FileLength()));
        m_readError = text;
        return;
    }
    try
    {
        m_bytes.reset(new uint8_t[static_cast<size_t>(size)]);
        package.ReadRange(m_offset, m_bytes.get(), static_cast<size_t>(size));
        // m_size is set only after the read succeeds, so on a failure Bytes() stays empty.
        m_size = static_cast<size_t>(size);
    }
    catch (const std::exception& e)
    {
        m_bytes.reset();
        m_readError = e.what();
        return;
    }
    // Reached only when the bytes were read; on any earlier return m_properties keeps its default.
    m_properties = pkgDecodeProperties(package, item, m_bytes.get(), m_size, m_offset);
}

std::string pkgClassNameOf(const pkgPackage& package, const pkgExportItem& item)
{
    // Class 0 marks a class object itself.
    return item.Class.Value == 0 ? "Class" : package.GetObjectName(item.Class.Value);
}

pkgAssetKind pkgExportAssetKind(const pkgPackage& package, const pkgExportItem& item)
{
    if (package.Header.Features.UnrealEngine3)
        return pkgAssetKind::None;
    return pkgAssetKindOf(pkgClassNameOf(package, item));
}

std::string pkgClassPathOf(const pkgPackage& package, const pkgExportItem& item)
{
    return item.Class.Value == 0 ? "Core.Class" : package.GetObjectPath(item.Class.Value);
}

const pkgExportItem* pkgFindScriptText(const pkgPackage& package, const pkgExportItem& item)
{
    // Only a class has a script; the first child named ScriptText that is also a TextBuffer is
    // taken.
    if (item.Class.Value != 0)
        return nullptr;
    for (const pkgTableItem* child : item.Children)
    {
        const auto* candidate = static_cast<const pkgExportItem*>(child);
        if (package.GetNameView(candidate->ObjectName) == "ScriptText" &&
            IsTextBuffer(package, *candidate))
            return candidate;
    }
    return nullptr;
}

pkgTextResult pkgReadTextBuffer(const pkgObjectData& data, wxString& text, std::string& error)
{
    if (!data.ReadError().empty())
    {
        error = data.ReadError();
        return pkgTextResult::Error;
    }
    const pkgPropertyList& list = data.Properties();
    if (list.Failed || !list.HasList)
    {
        error = list.HasList ? list.Error : "The object holds no property list";
        return pkgTextResult::Error;
    }
    pkgByteCursor cursor(data.Bytes(), data.Offset());
    // list.End is a file offset, so the data's own offset is taken off to skip from the data's
    // start to the end of the property list.
    cursor.TrySkip(static_cast<size_t>(list.End - data.Offset()));
    // Pos and Top, then the text as a Str.
    const uint64_t textAt = cursor.FileOffset();
    // If either step runs out of data, the error names the file offset where the text was
    // expected.
    if (!cursor.TrySkip(8) || !cursor.TryStr(text))
    {
        error = pkgAtOffset("The text", textAt, " runs past the end of the data");
        return pkgTextResult::Error;
    }
    return pkgTextResult::Text;
}

pkgTextResult pkgReadObjectText(pkgPackage& package, const pkgExportItem& item, wxString& text,
                                std::string& error)
{
    // A class is sent to its ScriptText child and any other export is tried as a TextBuffer
    // itself; anything else gives None, not Error.
    const pkgExportItem* buffer = item.Class.Value == 0 ? pkgFindScriptText(package, item) : &item;
    if (!buffer || !IsTextBuffer(package, *buffer))
        return pkgTextResult::None;
    return pkgReadTextBuffer(pkgObjectData(package, *buffer), text, error);
}

std::string pkgPackageName(const pkgPackage& package)
{
    // The extension is dropped: Engine.u gives Engine.
    return psWxToAnsi(wxFileName(package.GetFileName()).GetName());
}
