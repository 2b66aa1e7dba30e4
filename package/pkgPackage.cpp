#include "package/pkgPackage.h"

#include "base/psException.h"
#include "base/psStopwatch.h"
#include "package/pkgByteCursor.h"
#include "package/pkgMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <wx/filename.h>
#include <wx/log.h>

namespace
{
constexpr int PathDepth = 7;

template <class... Args> std::string Format(const char* format, Args... args)
{
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}
} // namespace

const char* const pkgPackage::OutOfRange = "<out of range>";

pkgPackage::pkgPackage() = default;

pkgPackage::~pkgPackage() = default;

// ---------------------------------------------------------------------------
// Loading

void pkgPackage::OpenFile(const wxString& path)
{
    psStopwatch watch;

    const wxFileName name(path);
    FullPath = path;
    FileName = name.GetFullName();
    Directory = name.GetPath();

    m_reader.Open(FullPath);

    *this >> Header.Signature;
    if (Header.Signature != Signature && Header.Signature != SignatureKillingFloor)
        throw exFail("Unknown Format");
    *this >> Header.Version;
    if (Header.Version < MinVersion)
        throw exFail("Unsupported Format");
    if (Header.Version >= UnrealEngine3Version)
        throw exFail(Format("Unsupported Format: Unreal Engine 3 package, version %u",
                            static_cast<unsigned>(Header.Version)));
    *this >> Header.SubVersion >> Header.PackageFlags;

    *this >> Names.Info.Items >> Names.Info.Offset;
    *this >> Exports.Info.Items >> Exports.Info.Offset;
    *this >> Imports.Info.Items >> Imports.Info.Offset;

    *this >> Names;
    *this >> Exports;
    Exports.LinkTree();
    *this >> Imports;
    Imports.LinkTree();

    Tables.push_back(Names.Info);
    Tables.push_back(Exports.Info);
    Tables.push_back(Imports.Info);

    watch.Stop();
    // The label the log has always used.
    wxLogMessage("%s %s", "pkgSerializer::OpenFile", watch.Text());
}

std::vector<std::string> pkgPackage::DescribeKind() const
{
    std::vector<std::string> lines;
    const pkgEncryption& encryption = GetEncryption();
    if (encryption.IsOn())
        lines.push_back(Format("Format: %s, key 0x%02X", encryption.Name.c_str(),
                               static_cast<unsigned>(encryption.Key)));
    if (Header.Signature != Signature)
        lines.push_back(Format("Signature: 0x%08X", static_cast<unsigned>(Header.Signature)));
    return lines;
}

template <class T> void pkgPackage::ReadTable(T& table)
{
    psStopwatch watch;

    // Storage is sized from the header's count only as far as the rest of the
    // file could hold records of the smallest size: a count beyond that must
    // fail in the reads below, so no file can reserve more than its size
    // justifies.
    const uint64_t offset = table.Info.Offset;
    table.Records.clear();
    table.Records.reserve(
        static_cast<size_t>(m_reader.RecordsThatFit(offset, T::MinRecordSize, table.Info.Items)));
    pkgAdviseLarge(table.Records.data(), table.Records.capacity() * sizeof(typename T::Record));

    m_reader.Seek(offset);
    const uint64_t start = Tell();
    for (uint32_t i = 0; i < table.Info.Items; ++i)
    {
        table.Records.emplace_back();
        auto& record = table.Records.back();
        record.Offset = static_cast<int32_t>(Tell());
        record.Index = static_cast<int32_t>(i);
        *this >> record;
    }
    table.Info.Size = static_cast<uint32_t>(Tell() - start);

    watch.Stop();
    wxLogMessage("%s %s", "operator`>>'", watch.Text());
}

pkgPackage& pkgPackage::operator>>(pkgNameTable& table)
{
    ReadTable(table);
    return *this;
}

pkgPackage& pkgPackage::operator>>(pkgExportTable& table)
{
    ReadTable(table);
    return *this;
}

pkgPackage& pkgPackage::operator>>(pkgImportTable& table)
{
    ReadTable(table);
    return *this;
}

pkgPackage& pkgPackage::operator>>(pkgNameItem& item)
{
    if (Header.Version < LengthPrefixedNames)
    {
        ReadTerminatedName(item);
        return *this >> item.Flags;
    }
    const size_t count = ReadNameLength();
    if (const uint8_t* at = m_reader.Peek(count))
    {
        // Straight from the reader's buffer into the name table's blocks.
        const char* bytes = reinterpret_cast<const char*>(at);
        item.Name = Names.Texts.Add(bytes, strnlen(bytes, count));
        m_reader.Skip(count);
    }
    else
    {
        char bytes[254];
        m_reader.Read(bytes, count);
        item.Name = Names.Texts.Add(bytes, strnlen(bytes, count));
    }
    return *this >> item.Flags;
}

pkgPackage& pkgPackage::operator>>(pkgExportItem& item)
{
    *this >> item.Class >> item.Super >> item.Package >> item.ObjectName >> item.ObjectFlags >>
        item.SerialSize;
    if (item.SerialSize.Value > 0)
        *this >> item.SerialOffset;
    else
        item.SerialOffset.Value = 0;
    return *this;
}

pkgPackage& pkgPackage::operator>>(pkgImportItem& item)
{
    return *this >> item.ClassPackage >> item.ClassName >> item.Package >> item.ObjectName;
}

void pkgPackage::ReadTerminatedName(pkgNameItem& item)
{
    // The longest name is 253 characters and the zero byte, as with a length.
    constexpr size_t Longest = 254;
    const uint64_t start = Tell();
    if (const uint8_t* at = m_reader.Peek(Longest))
    {
        // Straight from the reader's buffer into the name table's blocks.
        if (const void* zero = std::memchr(at, 0, Longest))
        {
            const size_t count = static_cast<size_t>(static_cast<const uint8_t*>(zero) - at);
            item.Name = Names.Texts.Add(reinterpret_cast<const char*>(at), count);
            m_reader.Skip(count + 1);
            return;
        }
    }
    else
    {
        // Near the end of the buffer or of the file: byte by byte, so that
        // the end of the file is met where the name runs into it.
        char bytes[Longest];
        for (size_t count = 0; count < Longest; ++count)
        {
            uint8_t byte;
            *this >> byte;
            if (byte == 0)
            {
                item.Name = Names.Texts.Add(bytes, count);
                return;
            }
            bytes[count] = static_cast<char>(byte);
        }
    }
    throw exFail(Format("Invalid name length (%d) at offset %d", static_cast<int>(Longest + 1),
                        static_cast<int32_t>(start)));
}

// ---------------------------------------------------------------------------
// Primitive reads

pkgPackage& pkgPackage::operator>>(uint8_t& value)
{
    m_reader.Read(&value, 1);
    return *this;
}

pkgPackage& pkgPackage::operator>>(uint16_t& value)
{
    uint8_t bytes[2];
    m_reader.Read(bytes, 2);
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return *this;
}

pkgPackage& pkgPackage::operator>>(uint32_t& value)
{
    uint8_t bytes[4];
    const uint8_t* at = m_reader.Peek(4);
    if (at)
    {
        m_reader.Skip(4);
    }
    else
    {
        m_reader.Read(bytes, 4);
        at = bytes;
    }
    value = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
            static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    return *this;
}

pkgPackage& pkgPackage::operator>>(int32_t& value)
{
    uint32_t bits;
    *this >> bits;
    value = static_cast<int32_t>(bits);
    return *this;
}

pkgPackage& pkgPackage::operator>>(pkgCompactIndex& index)
{
    if (const uint8_t* at = m_reader.Peek(5))
    {
        index.Length = pkgDecodeCompact(at, at + 5, index.Value);
        m_reader.Skip(static_cast<size_t>(index.Length));
        return *this;
    }
    ReadCompactSlow(index);
    return *this;
}

void pkgPackage::ReadCompactSlow(pkgCompactIndex& index)
{
    // Near the end of the buffer or of the file: byte by byte, so that the
    // end of the file is met exactly where the index runs into it.
    uint8_t bytes[5];
    index.Length = 0;
    *this >> bytes[0];
    ++index.Length;
    for (int i = 1; i <= 4 && (bytes[i - 1] & (i == 1 ? 0x40 : 0x80)); ++i)
    {
        *this >> bytes[i];
        ++index.Length;
    }
    pkgDecodeCompact(bytes, bytes + index.Length, index.Value);
}

size_t pkgPackage::ReadNameLength()
{
    pkgCompactIndex length;
    *this >> length;
    if (length.Value <= 0 || length.Value >= 255)
    {
        const auto at = static_cast<int32_t>(Tell() - static_cast<uint64_t>(length.Length));
        throw exFail(Format("Invalid name length (%d) at offset %d", length.Value, at));
    }
    return static_cast<size_t>(length.Value);
}

// ---------------------------------------------------------------------------
// Names and references

const pkgExportItem* pkgPackage::FindExport(int32_t reference) const
{
    return reference > 0 ? Exports.Find(static_cast<int64_t>(reference) - 1) : nullptr;
}

const pkgImportItem* pkgPackage::FindImport(int32_t reference) const
{
    return reference < 0 ? Imports.Find(-static_cast<int64_t>(reference) - 1) : nullptr;
}

std::string_view pkgPackage::GetNameView(int32_t nameIndex) const
{
    const pkgNameItem* name = Names.Find(nameIndex);
    return name ? name->Name : std::string_view(OutOfRange);
}

std::string pkgPackage::GetName(int32_t nameIndex) const
{
    return std::string(GetNameView(nameIndex));
}

std::string pkgPackage::GetObjectName(int32_t reference) const
{
    if (reference == 0)
        return "INVALID";
    if (const pkgExportItem* item = FindExport(reference))
        return GetName(item->ObjectName.Value);
    if (const pkgImportItem* item = FindImport(reference))
        return GetName(item->ObjectName.Value);
    return OutOfRange;
}

pkgPathPieces pkgPackage::GetObjectPathPieces(int32_t reference) const
{
    // From the object outwards, at most seven names; collected innermost
    // first and turned round at the end.
    pkgPathPieces pieces;
    if (reference == 0)
        return pieces;
    for (int depth = 0; depth < PathDepth; ++depth)
    {
        int32_t package = 0;
        if (const pkgExportItem* item = FindExport(reference))
        {
            pieces.Names[pieces.Count++] = GetNameView(item->ObjectName.Value);
            package = item->Package;
        }
        else if (const pkgImportItem* item = FindImport(reference))
        {
            pieces.Names[pieces.Count++] = GetNameView(item->ObjectName.Value);
            package = item->Package;
        }
        else
        {
            pieces.Names[pieces.Count++] = OutOfRange;
        }
        if (package == 0)
            break;
        pieces.Cut = depth == PathDepth - 1;
        reference = package;
    }
    std::reverse(pieces.Names, pieces.Names + pieces.Count);
    return pieces;
}

std::string pkgPackage::GetObjectPath(int32_t reference) const
{
    const pkgPathPieces pieces = GetObjectPathPieces(reference);
    std::string path = pieces.Cut ? "." : "";
    for (int i = 0; i < pieces.Count; ++i)
    {
        if (i > 0)
            path += '.';
        path += pieces.Names[i];
    }
    return path;
}
