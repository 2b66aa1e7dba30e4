#include "pkgSerializer.h"

#include "../app/psStopwatch.h"
#include "psException.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <wx/filename.h>
#include <wx/log.h>

namespace
{
constexpr size_t BufferSize = 64 * 1024;
constexpr int PathDepth = 7;

template <class... Args> std::string Format(const char* format, Args... args)
{
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}
} // namespace

const char* const pkgSerializer::OutOfRange = "<out of range>";

pkgFileChoice pkgFileChoice::FromPath(const wxString& path)
{
    wxFileName name(path);
    return pkgFileChoice{path, name.GetFullName(), name.GetPath()};
}

pkgSerializer::pkgSerializer() = default;

pkgSerializer::~pkgSerializer()
{
    if (File.IsOpened())
        File.Close();
}

// ---------------------------------------------------------------------------
// Loading

void pkgSerializer::OpenFile(const pkgFileChoice& choice)
{
    psStopwatch watch;

    FullPath = choice.FullPath;
    FileName = choice.FileName;
    Directory = choice.Directory;

    // The file layer logs why it could not open the file.
    if (!File.Open(FullPath, "rb"))
        throw exFail("Cannot open file");
    m_fileLength = File.Length();
    m_buffer.resize(BufferSize);
    Seek(0);

    *this >> Header.Signature;
    if (Header.Signature != Signature)
        throw exFail("Unknown Format");
    *this >> Header.Version;
    if (Header.Version < MinVersion)
        throw exFail("Unsupported Format");
    *this >> Header.SubVersion >> Header.PackageFlags;

    *this >> Names.Info.Items >> Names.Info.Offset;
    *this >> Exports.Info.Items >> Exports.Info.Offset;
    *this >> Imports.Info.Items >> Imports.Info.Offset;

    *this >> Names;
    *this >> Exports;
    Exports.InitTable();
    *this >> Imports;
    Imports.InitTable();

    Tables.push_back(Names.Info);
    Tables.push_back(Exports.Info);
    Tables.push_back(Imports.Info);

    watch.Stop();
    wxLogMessage("%s %s", "pkgSerializer::OpenFile", watch.Text());
}

template <class T> void pkgSerializer::ReadTable(T& table)
{
    psStopwatch watch;

    // Storage is sized from the header's count only as far as the rest of the
    // file could hold records of the smallest size: a count beyond that must
    // fail in the reads below, so no file can reserve more than its size
    // justifies.
    const uint64_t offset = table.Info.Offset;
    const uint64_t length = m_fileLength > 0 ? static_cast<uint64_t>(m_fileLength) : 0;
    const uint64_t fits = length > offset ? (length - offset) / T::MinRecordSize : 0;
    table.Records.clear();
    table.Records.reserve(static_cast<size_t>(std::min<uint64_t>(table.Info.Items, fits)));

    Seek(offset);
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

pkgSerializer& pkgSerializer::operator>>(pkgNameTable& table)
{
    ReadTable(table);
    return *this;
}

pkgSerializer& pkgSerializer::operator>>(pkgExportTable& table)
{
    ReadTable(table);
    return *this;
}

pkgSerializer& pkgSerializer::operator>>(pkgImportTable& table)
{
    ReadTable(table);
    return *this;
}

pkgSerializer& pkgSerializer::operator>>(pkgNameItem& item)
{
    return *this >> item.Name >> item.Flags;
}

pkgSerializer& pkgSerializer::operator>>(pkgExportItem& item)
{
    *this >> item.Class >> item.Super >> item.Package >> item.ObjectName >> item.ObjectFlags >>
        item.SerialSize;
    if (item.SerialSize.Value > 0)
        *this >> item.SerialOffset;
    else
        item.SerialOffset.Value = 0;
    return *this;
}

pkgSerializer& pkgSerializer::operator>>(pkgImportItem& item)
{
    return *this >> item.ClassPackage >> item.ClassName >> item.Package >> item.ObjectName;
}

// ---------------------------------------------------------------------------
// Primitive reads

void pkgSerializer::Seek(uint64_t position)
{
    if (position >= m_bufferStart && position <= m_bufferStart + m_bufferLength)
    {
        m_bufferPos = static_cast<size_t>(position - m_bufferStart);
        return;
    }
    if (!File.Seek(static_cast<wxFileOffset>(position)))
        throw exFail(
            Format("Cannot seek to offset %llu", static_cast<unsigned long long>(position)));
    m_bufferStart = position;
    m_bufferPos = 0;
    m_bufferLength = 0;
}

void pkgSerializer::ReadBytes(void* destination, size_t count)
{
    if (m_bufferLength - m_bufferPos >= count)
    {
        std::memcpy(destination, m_buffer.data() + m_bufferPos, count);
        m_bufferPos += count;
        return;
    }
    ReadSlow(static_cast<uint8_t*>(destination), count);
}

void pkgSerializer::ReadSlow(uint8_t* destination, size_t count)
{
    const size_t head = m_bufferLength - m_bufferPos;
    std::memcpy(destination, m_buffer.data() + m_bufferPos, head);
    destination += head;
    count -= head;

    // Refill from the file position that follows the buffer.
    m_bufferStart += m_bufferLength;
    m_bufferPos = 0;
    m_bufferLength = 0;
    if (!File.IsOpened())
        throw exEndOfFile();
    const size_t got = File.Read(m_buffer.data(), m_buffer.size());
    m_bufferLength = got;
    if (got < m_buffer.size() && File.Error())
        throw exFail(
            Format("Read error at offset %llu", static_cast<unsigned long long>(m_bufferStart)));
    if (got < count)
    {
        m_bufferPos = got;
        throw exEndOfFile();
    }
    std::memcpy(destination, m_buffer.data(), count);
    m_bufferPos = count;
}

pkgSerializer& pkgSerializer::operator>>(uint8_t& value)
{
    ReadBytes(&value, 1);
    return *this;
}

pkgSerializer& pkgSerializer::operator>>(uint16_t& value)
{
    uint8_t bytes[2];
    ReadBytes(bytes, 2);
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return *this;
}

pkgSerializer& pkgSerializer::operator>>(uint32_t& value)
{
    uint8_t bytes[4];
    ReadBytes(bytes, 4);
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return *this;
}

pkgSerializer& pkgSerializer::operator>>(int32_t& value)
{
    uint32_t bits;
    *this >> bits;
    value = static_cast<int32_t>(bits);
    return *this;
}

pkgSerializer& pkgSerializer::operator>>(pkgCompactIndex& index)
{
    uint8_t byte;
    index.Length = 0;
    *this >> byte;
    ++index.Length;
    const bool negative = (byte & 0x80) != 0;
    uint32_t magnitude = byte & 0x3F;
    if (byte & 0x40)
    {
        // Bytes 1 to 3 carry 7 bits each and a continuation bit; byte 4 carries 8 bits.
        int shift = 6;
        for (int i = 1; i <= 4; ++i)
        {
            *this >> byte;
            ++index.Length;
            if (i == 4)
            {
                magnitude |= static_cast<uint32_t>(byte) << shift; // bits beyond 31 drop
                break;
            }
            magnitude |= static_cast<uint32_t>(byte & 0x7F) << shift;
            shift += 7;
            if (!(byte & 0x80))
                break;
        }
    }
    index.Value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
    return *this;
}

pkgSerializer& pkgSerializer::operator>>(std::string& name)
{
    pkgCompactIndex length;
    *this >> length;
    if (length.Value <= 0 || length.Value >= 255)
    {
        const auto at = static_cast<int32_t>(Tell() - static_cast<uint64_t>(length.Length));
        throw exFail(Format("Invalid name length (%d) at offset %d", length.Value, at));
    }
    char bytes[254];
    const auto count = static_cast<size_t>(length.Value);
    ReadBytes(bytes, count);
    name.assign(bytes, strnlen(bytes, count));
    return *this;
}

// ---------------------------------------------------------------------------
// Names and references

const pkgExportItem* pkgSerializer::FindExport(int32_t reference) const
{
    return reference > 0 ? Exports.Find(static_cast<int64_t>(reference) - 1) : nullptr;
}

const pkgImportItem* pkgSerializer::FindImport(int32_t reference) const
{
    return reference < 0 ? Imports.Find(-static_cast<int64_t>(reference) - 1) : nullptr;
}

std::string pkgSerializer::GetName(int32_t nameIndex) const
{
    const pkgNameItem* name = Names.Find(nameIndex);
    return name ? name->Name : std::string(OutOfRange);
}

std::string pkgSerializer::GetObjectName(int32_t reference) const
{
    if (reference == 0)
        return "INVALID";
    if (const pkgExportItem* item = FindExport(reference))
        return GetName(item->ObjectName.Value);
    if (const pkgImportItem* item = FindImport(reference))
        return GetName(item->ObjectName.Value);
    return OutOfRange;
}

std::string pkgSerializer::GetObjectPath(int32_t reference) const
{
    std::string path;
    if (reference == 0)
        return path;
    for (int depth = 0; depth < PathDepth; ++depth)
    {
        int32_t package = 0;
        if (const pkgExportItem* item = FindExport(reference))
        {
            path.insert(0, GetName(item->ObjectName.Value));
            package = item->Package;
        }
        else if (const pkgImportItem* item = FindImport(reference))
        {
            path.insert(0, GetName(item->ObjectName.Value));
            package = item->Package;
        }
        else
        {
            path.insert(0, OutOfRange);
        }
        if (package == 0)
            break;
        path.insert(0, ".");
        reference = package;
    }
    return path;
}
