/*
 * Opens a package file and reads its header and its name, export and import tables through a
 * read-ahead buffer, then answers lookups of names, objects and dotted object paths from those
 * tables. OpenFile must run first: it sets the file length and buffer that Seek, ReadBytes and
 * ReadTable rely on. It reads the names, exports and imports in that order, after the header gives
 * their counts and offsets. Every primitive read goes through the buffer and touches the file only
 * when a value runs past the buffer's end; names go straight into the name table's text store.
 * Object references are 1-based, positive for exports and negative for imports, and 0 means none.
 */
#include "pkgSerializer.h"

#include "../app/psStopwatch.h"
#include "pkgMemory.h"
#include "psException.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <wx/filename.h>
#include <wx/log.h>

namespace
{
// Bytes read ahead at a time; ReadSlow fills at most this many, so a single read through it (here
// at most a 254-byte name) must stay within it.
constexpr size_t BufferSize = 64 * 1024;

// At most this many names make up an object path; a longer chain of packages is cut and marked by
// a leading dot.
constexpr int PathDepth = 7;

// Builds an error message printf-style; snprintf cuts off any text past 127 characters.
template <class... Args> std::string Format(const char* format, Args... args)
{
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}
} // namespace

// What name and object lookups return for an index or reference that matches no record, instead of
// throwing.
const char* const pkgSerializer::OutOfRange = "<out of range>";

// Splits a path into the full path, the file name with its extension and the directory, e.g.
// "/a/b/X.u" gives "X.u" and "/a/b".
pkgFileChoice pkgFileChoice::FromPath(const wxString& path)
{
    wxFileName name(path);
    return pkgFileChoice{path, name.GetFullName(), name.GetPath()};
}

pkgSerializer::pkgSerializer() = default;

// Closes the file only if OpenFile got as far as opening it.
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

    // A pipe or a device could keep the open or the reads waiting forever,
    // and a directory has no bytes to read.
    if (wxFileName::Exists(FullPath, wxFILE_EXISTS_ANY) && !wxFileName::FileExists(FullPath))
        throw exFail("Not a regular file");
    // The file layer logs why it could not open the file.
    if (!File.Open(FullPath, "rb"))
        throw exFail("Cannot open file");
    // The length bounds ReadTable's reservations; the buffer must exist before the first Seek, and
    // Seek(0) puts the read position at the file's start.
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

    // Each Info is copied only after its table is read, so the Size that ReadTable measured is
    // included.
    Tables.push_back(Names.Info);
    Tables.push_back(Exports.Info);
    Tables.push_back(Imports.Info);

    watch.Stop();
    wxLogMessage("%s %s", "pkgSerializer::OpenFile", watch.Text());
}

// Reads the header's count of records from the table's offset, gives each its file offset and
// 0-based index, and stores the bytes the table took. Example: at offset 1,000 in a 10,000-byte
// file with a MinRecordSize of 4, at most 2,250 records are reserved however large the count.
// Records beyond that are still read one by one until a read passes the end of the file.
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
    pkgAdviseLarge(table.Records.data(), table.Records.capacity() * sizeof(typename T::Record));

    Seek(offset);
    const uint64_t start = Tell();
    for (uint32_t i = 0; i < table.Info.Items; ++i)
    {
        table.Records.emplace_back();
        auto& record = table.Records.back();
        // Offset and index are set before the record's own fields are read; both are narrowed to
        // 32 bits.
        record.Offset = static_cast<int32_t>(Tell());
        record.Index = static_cast<int32_t>(i);
        *this >> record;
    }
    // Measured by position, not as count times a record size, since names and compact indices vary
    // in length.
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

// Reads a name's length, then its bytes. Where the buffer already holds them all, they go straight
// into the name table's text store without a stack copy. strnlen stops at the first zero, so the
// stored text leaves out the terminator and anything after it, while the position moves past all
// count bytes.
pkgSerializer& pkgSerializer::operator>>(pkgNameItem& item)
{
    const size_t count = ReadNameLength();
    if (m_bufferLength - m_bufferPos >= count)
    {
        // Straight from the buffer into the name table's blocks.
        const char* bytes = reinterpret_cast<const char*>(m_buffer.data() + m_bufferPos);
        item.Name = Names.Texts.Add(bytes, strnlen(bytes, count));
        m_bufferPos += count;
    }
    else
    {
        // ReadNameLength keeps count between 1 and 254, so this array always holds it.
        char bytes[254];
        ReadBytes(bytes, count);
        item.Name = Names.Texts.Add(bytes, strnlen(bytes, count));
    }
    return *this >> item.Flags;
}

pkgSerializer& pkgSerializer::operator>>(pkgExportItem& item)
{
    *this >> item.Class >> item.Super >> item.Package >> item.ObjectName >> item.ObjectFlags >>
        item.SerialSize;
    // SerialOffset is stored only when SerialSize is positive; otherwise it is set to 0 without a
    // read, so the next record starts right after SerialSize.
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
    // A position inside the loaded bytes, or just past them, only moves within the buffer.
    // Otherwise the file is repositioned and the buffer emptied, so the next read refills from
    // there. Example: with bytes 0 to 65,535 loaded, Seek(65,536) stays at the buffer's end, and
    // the next read goes to ReadSlow.
    if (position >= m_bufferStart && position <= m_bufferStart + m_bufferLength)
    {
        m_bufferPos = static_cast<size_t>(position - m_bufferStart);
        return;
    }
    // A failed seek throws with the offset and leaves the buffer as it was.
    if (!File.Seek(static_cast<wxFileOffset>(position)))
        throw exFail(
            Format("Cannot seek to offset %llu", static_cast<unsigned long long>(position)));
    m_bufferStart = position;
    m_bufferPos = 0;
    m_bufferLength = 0;
}

void pkgSerializer::ReadBytes(void* destination, size_t count)
{
    // Requests the buffer holds in full are copied here; the rest go to ReadSlow.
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
    // The rest of the buffer is used first; the file's position then always equals the byte after
    // the buffer, since each refill reads on from where the last one stopped.
    const size_t head = m_bufferLength - m_bufferPos;
    std::memcpy(destination, m_buffer.data() + m_bufferPos, head);
    destination += head;
    count -= head;

    // Refill from the file position that follows the buffer.
    m_bufferStart += m_bufferLength;
    m_bufferPos = 0;
    m_bufferLength = 0;
    // Without an open file no bytes can come, which is treated as the end of the file.
    if (!File.IsOpened())
        throw exEndOfFile();
    const size_t got = File.Read(m_buffer.data(), m_buffer.size());
    m_bufferLength = got;
    // A short read is an error only when the file layer reports one; otherwise it is the end of
    // the file.
    if (got < m_buffer.size() && File.Error())
        throw exFail(
            Format("Read error at offset %llu", static_cast<unsigned long long>(m_bufferStart)));
    // When the file ends before the rest of the request, the position is left after the bytes that
    // were read and exEndOfFile is thrown; the head already copied stays in destination.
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
    // Little-endian: the first byte is the low one.
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return *this;
}

pkgSerializer& pkgSerializer::operator>>(uint32_t& value)
{
    uint8_t bytes[4];
    const uint8_t* at = bytes;
    // Where four bytes are buffered, they are decoded in place without a copy.
    if (m_bufferLength - m_bufferPos >= 4)
    {
        at = m_buffer.data() + m_bufferPos;
        m_bufferPos += 4;
    }
    else
    {
        ReadBytes(bytes, 4);
    }
    value = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
            static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    return *this;
}

pkgSerializer& pkgSerializer::operator>>(int32_t& value)
{
    uint32_t bits;
    *this >> bits;
    value = static_cast<int32_t>(bits);
    return *this;
}

namespace
{
// Decodes a compact index from bytes that are known to hold all of it;
// returns the bytes it took. B0: sign, "more", 6 bits; B1 to B3: "more" and
// 7 bits; B4: 8 bits, of which those beyond bit 31 drop.
inline int32_t DecodeCompact(const uint8_t* at, int32_t& value)
{
    // Example: bytes 0xC5 0x03 give sign set, "more" set and 5 from the first, then 3 << 6 = 192
    // with no "more" from the second; the magnitude is 197, the value -197 and the length 2.
    const uint32_t first = at[0];
    uint32_t magnitude = first & 0x3F;
    int32_t length = 1;
    if (first & 0x40)
    {
        uint32_t byte = at[1];
        magnitude |= (byte & 0x7F) << 6;
        length = 2;
        if (byte & 0x80)
        {
            byte = at[2];
            magnitude |= (byte & 0x7F) << 13;
            length = 3;
            if (byte & 0x80)
            {
                byte = at[3];
                magnitude |= (byte & 0x7F) << 20;
                length = 4;
                if (byte & 0x80)
                {
                    // The fifth byte has no "more" flag; shifted by 27, only its low five bits
                    // reach the 32-bit value.
                    magnitude |= static_cast<uint32_t>(at[4]) << 27;
                    length = 5;
                }
            }
        }
    }
    // Sign and magnitude, not two's complement: the magnitude is negated in unsigned arithmetic,
    // so a zero magnitude with the sign set is still 0.
    value = static_cast<int32_t>((first & 0x80) ? 0u - magnitude : magnitude);
    return length;
}
} // namespace

pkgSerializer& pkgSerializer::operator>>(pkgCompactIndex& index)
{
    // Five buffered bytes cover the longest index, so it is decoded in place; with fewer, it is
    // read byte by byte.
    if (m_bufferLength - m_bufferPos >= 5)
    {
        index.Length = DecodeCompact(m_buffer.data() + m_bufferPos, index.Value);
        m_bufferPos += static_cast<size_t>(index.Length);
        return *this;
    }
    ReadCompactSlow(index);
    return *this;
}

void pkgSerializer::ReadCompactSlow(pkgCompactIndex& index)
{
    // Near the end of the buffer or of the file: byte by byte, so that the
    // end of the file is met exactly where the index runs into it.
    uint8_t bytes[5];
    index.Length = 0;
    *this >> bytes[0];
    ++index.Length;
    // Byte 0 continues on 0x40 and bytes 1 to 3 on 0x80, the same flags DecodeCompact follows, and
    // a fifth byte always ends the index.
    for (int i = 1; i <= 4 && (bytes[i - 1] & (i == 1 ? 0x40 : 0x80)); ++i)
    {
        *this >> bytes[i];
        ++index.Length;
    }
    // Array bytes that were not read are never looked at, since DecodeCompact stops where the
    // flags do.
    DecodeCompact(bytes, index.Value);
}

pkgSerializer& pkgSerializer::operator>>(std::string& name)
{
    char bytes[254];
    name.assign(bytes, ReadName(bytes));
    return *this;
}

// Returns the text's length up to its first zero byte, which can be less than the bytes consumed.
size_t pkgSerializer::ReadName(char (&bytes)[254])
{
    const size_t count = ReadNameLength();
    ReadBytes(bytes, count);
    return strnlen(bytes, count);
}

size_t pkgSerializer::ReadNameLength()
{
    pkgCompactIndex length;
    *this >> length;
    // A length of 0, a negative one or one over 254 ends the read. The reported offset is where
    // the index began, e.g. a two-byte index that ends at 1,002 is reported at 1,000.
    if (length.Value <= 0 || length.Value >= 255)
    {
        const auto at = static_cast<int32_t>(Tell() - static_cast<uint64_t>(length.Length));
        throw exFail(Format("Invalid name length (%d) at offset %d", length.Value, at));
    }
    return static_cast<size_t>(length.Value);
}

// ---------------------------------------------------------------------------
// Names and references

const pkgExportItem* pkgSerializer::FindExport(int32_t reference) const
{
    // Reference 1 is export 0; the subtraction is done in 64 bits, and a reference of 0 or below
    // finds nothing here.
    return reference > 0 ? Exports.Find(static_cast<int64_t>(reference) - 1) : nullptr;
}

const pkgImportItem* pkgSerializer::FindImport(int32_t reference) const
{
    // Reference -1 is import 0; negating in 64 bits keeps the most negative int32 from
    // overflowing.
    return reference < 0 ? Imports.Find(-static_cast<int64_t>(reference) - 1) : nullptr;
}

std::string_view pkgSerializer::GetNameView(int32_t nameIndex) const
{
    const pkgNameItem* name = Names.Find(nameIndex);
    // An unknown index gives OutOfRange rather than throwing.
    return name ? name->Name : std::string_view(OutOfRange);
}

std::string pkgSerializer::GetName(int32_t nameIndex) const
{
    return std::string(GetNameView(nameIndex));
}

std::string pkgSerializer::GetObjectName(int32_t reference) const
{
    // Reference 0 means no object; a reference past either table gives OutOfRange.
    if (reference == 0)
        return "INVALID";
    if (const pkgExportItem* item = FindExport(reference))
        return GetName(item->ObjectName.Value);
    if (const pkgImportItem* item = FindImport(reference))
        return GetName(item->ObjectName.Value);
    return OutOfRange;
}

pkgPathPieces pkgSerializer::GetObjectPathPieces(int32_t reference) const
{
    // From the object outwards, at most seven names; collected innermost
    // first and turned round at the end.
    pkgPathPieces pieces;
    if (reference == 0)
        return pieces;
    // Each step names the object and then moves to its package; a reference that matches nothing
    // adds OutOfRange and ends the walk, because package stays 0.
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
        // Cut is set only when the seventh name still has a package beyond it, so the walk stopped
        // for depth rather than at a top-level package. Example: an object in package B inside
        // package A gives A, B, Obj after the reversal.
        pieces.Cut = depth == PathDepth - 1;
        reference = package;
    }
    std::reverse(pieces.Names, pieces.Names + pieces.Count);
    return pieces;
}

std::string pkgSerializer::GetObjectPath(int32_t reference) const
{
    const pkgPathPieces pieces = GetObjectPathPieces(reference);
    // A cut path starts with a dot to show that names are left out in front, e.g.
    // ".Pkg.Group.Obj".
    std::string path = pieces.Cut ? "." : "";
    for (int i = 0; i < pieces.Count; ++i)
    {
        if (i > 0)
            path += '.';
        path += pieces.Names[i];
    }
    return path;
}
