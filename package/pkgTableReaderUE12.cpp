#include "package/pkgTableReaderUE12.h"

#include "base/psException.h"
#include "base/psStopwatch.h"
#include "base/psStrings.h"
#include "package/pkgByteCursor.h"
#include "package/pkgMemory.h"

#include <cstdio>
#include <cstring>

#include <wx/log.h>

namespace
{
// The smallest records in the file, which bound what a table's count may
// reserve. A name: a 1-byte length, 1 byte of text, 4 bytes of flags.
constexpr uint32_t MinNameSize = 6;
// An export: four 1-byte indexes, the 4-byte Package and the 4-byte flags.
constexpr uint32_t MinExportSize = 12;
// An import: three 1-byte indexes and the 4-byte Package.
constexpr uint32_t MinImportSize = 7;

} // namespace

pkgTableReaderUE12::pkgTableReaderUE12(pkgStreamReader& reader, pkgPackageContents& contents)
    : m_reader(reader), m_contents(contents)
{
}

void pkgTableReaderUE12::Read()
{
    pkgHeader& header = m_contents.Header;
    *this >> header.SubVersion >> header.PackageFlags;
    header.Features = pkgFeatures::Unreal12(header.Version, header.SubVersion);
    m_namesHaveLength = header.Features.NamesHaveLength;

    pkgNameTable& names = m_contents.Names;
    pkgExportTable& exports = m_contents.Exports;
    pkgImportTable& imports = m_contents.Imports;
    *this >> names.Info.Items >> names.Info.Offset;
    *this >> exports.Info.Items >> exports.Info.Offset;
    *this >> imports.Info.Items >> imports.Info.Offset;

    ReadTable(names, MinNameSize);
    ReadTable(exports, MinExportSize);
    exports.LinkTree();
    ReadTable(imports, MinImportSize);
    imports.LinkTree();

    m_contents.Tables.push_back(names.Info);
    m_contents.Tables.push_back(exports.Info);
    m_contents.Tables.push_back(imports.Info);
}

template <class T> void pkgTableReaderUE12::ReadTable(T& table, uint32_t minRecordSize)
{
    ReadRecords(m_reader, table, minRecordSize,
                [this](typename T::Record& record, uint32_t) { *this >> record; });
}

namespace
{
// Decoding from bytes known to lie in the reader's buffer: a compact index
// takes at most 5, a 32-bit field 4.
struct BufferedBytes
{
    const uint8_t* At;

    void Compact(pkgCompactIndex& index)
    {
        index.Length = pkgDecodeCompact(At, At + 5, index.Value);
        At += index.Length;
    }
    void Name(pkgNameRef& name)
    {
        At += pkgDecodeCompact(At, At + 5, name.Index);
        name.Number = 0;
    }
    uint32_t U32()
    {
        const uint32_t value = static_cast<uint32_t>(At[0]) | static_cast<uint32_t>(At[1]) << 8 |
                               static_cast<uint32_t>(At[2]) << 16 |
                               static_cast<uint32_t>(At[3]) << 24;
        At += 4;
        return value;
    }
};

// The most bytes a record takes: five compact indexes and two 32-bit fields
// for an export, three and one for an import.
constexpr size_t LongestExport = 5 * 5 + 2 * 4;
constexpr size_t LongestImport = 3 * 5 + 4;
// A name with a length: the length, 254 bytes at most, 32-bit flags.
constexpr size_t LongestName = 5 + 254 + 4;
} // namespace

pkgTableReaderUE12& pkgTableReaderUE12::operator>>(pkgNameItem& item)
{
    if (!m_namesHaveLength)
    {
        ReadTerminatedName(item);
        return *this >> item.Flags;
    }
    if (const uint8_t* at = m_reader.Peek(LongestName))
    {
        // The whole name in the buffer: decoded from there in one go.
        BufferedBytes bytes{at};
        pkgCompactIndex length;
        bytes.Compact(length);
        if (length.Value <= 0 || length.Value >= 255)
            throw exFail(psFormat("Invalid name length (%d) at offset %d", length.Value,
                                  static_cast<int32_t>(Tell())));
        const auto count = static_cast<size_t>(length.Value);
        const char* text = reinterpret_cast<const char*>(bytes.At);
        item.Name = m_contents.Names.Texts.Add(text, strnlen(text, count));
        bytes.At += count;
        item.Flags = bytes.U32();
        m_reader.Skip(static_cast<size_t>(bytes.At - at));
        return *this;
    }
    const size_t count = ReadNameLength();
    if (const uint8_t* at = m_reader.Peek(count))
    {
        // Straight from the reader's buffer into the name table's blocks.
        const char* bytes = reinterpret_cast<const char*>(at);
        item.Name = m_contents.Names.Texts.Add(bytes, strnlen(bytes, count));
        m_reader.Skip(count);
    }
    else
    {
        char bytes[254];
        m_reader.Read(bytes, count);
        item.Name = m_contents.Names.Texts.Add(bytes, strnlen(bytes, count));
    }
    return *this >> item.Flags;
}

pkgTableReaderUE12& pkgTableReaderUE12::operator>>(pkgExportItem& item)
{
    // Where the longest record lies in the buffer, it is decoded from there
    // in one go; near the end of the buffer or of the file, field by field,
    // so that the end of the file is met where a field runs into it.
    if (const uint8_t* at = m_reader.Peek(LongestExport))
    {
        BufferedBytes bytes{at};
        bytes.Compact(item.Class);
        bytes.Compact(item.Super);
        item.Package = static_cast<int32_t>(bytes.U32());
        bytes.Name(item.ObjectName);
        item.ObjectFlags = bytes.U32();
        bytes.Compact(item.SerialSize);
        if (item.SerialSize.Value > 0)
            bytes.Compact(item.SerialOffset);
        else
            item.SerialOffset.Value = 0;
        m_reader.Skip(static_cast<size_t>(bytes.At - at));
        return *this;
    }
    *this >> item.Class >> item.Super >> item.Package >> item.ObjectName >> item.ObjectFlags >>
        item.SerialSize;
    if (item.SerialSize.Value > 0)
        *this >> item.SerialOffset;
    else
        item.SerialOffset.Value = 0;
    return *this;
}

pkgTableReaderUE12& pkgTableReaderUE12::operator>>(pkgImportItem& item)
{
    if (const uint8_t* at = m_reader.Peek(LongestImport))
    {
        BufferedBytes bytes{at};
        bytes.Name(item.ClassPackage);
        bytes.Name(item.ClassName);
        item.Package = static_cast<int32_t>(bytes.U32());
        bytes.Name(item.ObjectName);
        m_reader.Skip(static_cast<size_t>(bytes.At - at));
        return *this;
    }
    return *this >> item.ClassPackage >> item.ClassName >> item.Package >> item.ObjectName;
}

void pkgTableReaderUE12::ReadTerminatedName(pkgNameItem& item)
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
            item.Name = m_contents.Names.Texts.Add(reinterpret_cast<const char*>(at), count);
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
                item.Name = m_contents.Names.Texts.Add(bytes, count);
                return;
            }
            bytes[count] = static_cast<char>(byte);
        }
    }
    throw exFail(psFormat("Invalid name length (%d) at offset %d", static_cast<int>(Longest + 1),
                          static_cast<int32_t>(start)));
}

// ---------------------------------------------------------------------------
// Primitive reads

pkgTableReaderUE12& pkgTableReaderUE12::operator>>(pkgNameRef& name)
{
    pkgCompactIndex index;
    *this >> index;
    name.Index = index.Value;
    name.Number = 0;
    return *this;
}

pkgTableReaderUE12& pkgTableReaderUE12::operator>>(uint64_t& flags)
{
    uint32_t bits;
    *this >> bits;
    flags = bits;
    return *this;
}

pkgTableReaderUE12& pkgTableReaderUE12::operator>>(uint8_t& value)
{
    m_reader.Read(&value, 1);
    return *this;
}

pkgTableReaderUE12& pkgTableReaderUE12::operator>>(uint16_t& value)
{
    value = m_reader.ReadUInt16();
    return *this;
}

pkgTableReaderUE12& pkgTableReaderUE12::operator>>(uint32_t& value)
{
    value = m_reader.ReadUInt32();
    return *this;
}

pkgTableReaderUE12& pkgTableReaderUE12::operator>>(int32_t& value)
{
    uint32_t bits;
    *this >> bits;
    value = static_cast<int32_t>(bits);
    return *this;
}

pkgTableReaderUE12& pkgTableReaderUE12::operator>>(pkgCompactIndex& index)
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

void pkgTableReaderUE12::ReadCompactSlow(pkgCompactIndex& index)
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

size_t pkgTableReaderUE12::ReadNameLength()
{
    pkgCompactIndex length;
    *this >> length;
    if (length.Value <= 0 || length.Value >= 255)
    {
        const auto at = static_cast<int32_t>(Tell() - static_cast<uint64_t>(length.Length));
        throw exFail(psFormat("Invalid name length (%d) at offset %d", length.Value, at));
    }
    return static_cast<size_t>(length.Value);
}
