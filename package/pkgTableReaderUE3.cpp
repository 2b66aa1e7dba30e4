/*
 * Reads an Unreal Engine 3 package's summary and its name, export and import tables into the
 * package contents. Read sets m_version, then ReadSummary reads the version-dependent summary
 * fields, checking each count against the bytes left and turning a short summary into a
 * "Unsupported Format" refusal. When the summary lists compressed chunks, the reader's source is
 * swapped for a chunked source, so the tables are read at positions of the uncompressed package.
 * The tables then go through ReadRecords: exports also fill a parallel list of UE3 fields, and
 * every name reference of an export or import is passed to the numbered-name store. In the
 * primitive reads, compact indexes are plain 32-bit values, name references carry a number only
 * when the features say so, and flags are 64-bit from ObjectFlags64 on.
 */
#include "package/pkgTableReaderUE3.h"

#include "base/psException.h"
#include "base/psStopwatch.h"
#include "base/psStrings.h"
#include "package/pkgChunkedSource.h"
#include "package/pkgMemory.h"

#include <cstring>

#include <wx/log.h>

namespace
{
namespace ue3 = pkgVersion::ue3;

// Bytes of a name reference: an index, and a number from version 343.
uint32_t NameSize(uint16_t version)
{
    return version >= ue3::NameNumbers ? 8 : 4;
}

// The smallest records of a version, which bound what a table's count may
// reserve. A name: its length, one character and the flags.
uint32_t MinNameSize(uint16_t version)
{
    // For example, a version before ObjectFlags64 gives 4 + 1 + 4 = 9 bytes; from it on, 13.
    return 4 + 1 + (version >= ue3::ObjectFlags64 ? 8 : 4);
}

// An import: two names, the outer, a name.
uint32_t MinImportSize(uint16_t version)
{
    // With name numbers this is 3 * 8 + 4 = 28 bytes, without them 4 * 4 = 16.
    return 3 * NameSize(version) + 4;
}

// An export with empty lists: every field its version has.
uint32_t MinExportSize(uint16_t version)
{
    uint32_t size = 12 + NameSize(version) + 4; // Class, Super, Package, name, SerialSize
    if (version >= ue3::Archetype)
        size += 4;
    size += version >= ue3::ObjectFlags64 ? 8 : 4;
    // From this version on, ReadExport always reads SerialOffset; before it, SerialOffset is
    // absent when SerialSize is not positive, so it does not count toward the minimum.
    if (version >= ue3::TotalHeaderSize)
        size += 4;
    // The 4-byte count of an empty component map.
    if (version < ue3::NoComponentMap)
        size += 4;
    if (version >= ue3::ExportFlags)
        size += 4;
    // The net object count and the 16-byte package GUID that follows it.
    if (version >= ue3::NetObjects)
        size += 4 + 16;
    if (version >= ue3::ExportPackageFlags)
        size += 4;
    return size;
}

// Text of 8-bit characters up to the first zero.
std::string TextOf8(const char* bytes, size_t count)
{
    return std::string(bytes, strnlen(bytes, count));
}

// UTF-16LE code units up to the first zero, as 8-bit text: characters
// beyond 0xFF become '?'.
std::string TextOf16(const uint8_t* bytes, size_t units)
{
    std::string text;
    text.reserve(units);
    for (size_t i = 0; i < units; ++i)
    {
        // A little-endian unit: bytes 0x41 0x00 give 'A', while 0x3A 0x04 give 0x43A, which is
        // above 0xFF and becomes '?'.
        const unsigned unit = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        if (unit == 0)
            break;
        text += unit > 0xFF ? '?' : static_cast<char>(unit);
    }
    return text;
}
} // namespace

pkgTableReaderUE3::pkgTableReaderUE3(pkgStreamReader& reader, pkgPackageContents& contents)
    : m_reader(reader), m_contents(contents)
{
}

void pkgTableReaderUE3::Read()
{
    pkgHeader& header = m_contents.Header;
    // ReadSummary and the 64-bit flag reads branch on m_version, so it is set before anything else
    // is read.
    m_version = header.Version;
    ReadSummary();

    const pkgSummaryUE3& summary = header.UE3;
    if (!summary.Chunks.empty())
    {
        // The tables and the objects are read from the uncompressed package
        // from here on.
        std::unique_ptr<pkgByteSource> stored = m_reader.TakeSource();
        // The stored source goes into the chunked source together with the compression flags, the
        // chunk table and the summary's end. From here on the position restarts at 0, and the
        // table offsets are positions in what the chunked source yields.
        m_reader.ReplaceSource(std::make_unique<pkgChunkedSource>(
            std::move(stored), summary.CompressionFlags, summary.Chunks, summary.End));
    }

    pkgNameTable& names = m_contents.Names;
    pkgExportTable& exports = m_contents.Exports;
    pkgImportTable& imports = m_contents.Imports;
    pkgNumberedNames& numbered = m_contents.NumberedNames;
    // Real packages make a few bytes of such texts per record; four times
    // the package's size is far more than any needs.
    numbered.SetBudget(4 * m_reader.Length() + 1024 * 1024);
    {
        // Every export may have a numbered name, every import three; a
        // text takes its name and a few digits (the room a long one needs
        // more is made as it comes).
        const auto records = static_cast<size_t>(
            m_reader.RecordsThatFit(exports.Info.Offset, MinExportSize(m_version),
                                    exports.Info.Items) +
            3 * m_reader.RecordsThatFit(imports.Info.Offset, MinImportSize(m_version),
                                        imports.Info.Items));
        // For example, 1000 exports and 500 imports that fit give 1000 + 3 * 500 = 2500 texts and
        // 2500 * 24 = 60000 bytes. RecordsThatFit caps each term at the table's claimed count.
        numbered.Reserve(records, records * 24);
    }

    // The names table is read first, because numbered.Add takes it for every export and import
    // name reference read after it.
    ReadTable(names, MinNameSize(m_version),
              [this](pkgNameItem& item, uint32_t) { *this >> item; });

    exports.UE3.clear();
    // The UE3 list is reserved to the same bound as the export records, and the callback appends
    // one entry per record, so UE3[i] belongs to Records[i].
    exports.UE3.reserve(static_cast<size_t>(m_reader.RecordsThatFit(
        exports.Info.Offset, MinExportSize(m_version), exports.Info.Items)));
    pkgAdviseLarge(exports.UE3.data(), exports.UE3.capacity() * sizeof(pkgExportUE3));
    ReadTable(exports, MinExportSize(m_version),
              [this, &exports, &names, &numbered](pkgExportItem& item, uint32_t)
              {
                  exports.UE3.emplace_back();
                  ReadExport(item, exports.UE3.back());
                  // This comes after ReadExport, since the export's ObjectName is only set there.
                  numbered.Add(names, item.ObjectName);
              });
    exports.LinkTree();

    ReadTable(imports, MinImportSize(m_version),
              [this, &names, &numbered](pkgImportItem& item, uint32_t)
              {
                  *this >> item;
                  numbered.Add(names, item.ObjectName);
                  numbered.Add(names, item.ClassName);
                  numbered.Add(names, item.ClassPackage);
              });
    imports.LinkTree(pkgGeneration::Unreal3);

    // The table infos are copied after the reads, because ReadRecords fills each one's Size.
    m_contents.Tables.push_back(names.Info);
    m_contents.Tables.push_back(exports.Info);
    m_contents.Tables.push_back(imports.Info);
}

// ---------------------------------------------------------------------------
// The summary

void pkgTableReaderUE3::Refuse() const
{
    const pkgHeader& header = m_contents.Header;
    // The licensee shown is whatever SubVersion holds when the refusal happens.
    throw exFail(psFormat("Unsupported Format: Unreal Engine 3 package, version %u, licensee %u",
                          static_cast<unsigned>(header.Version),
                          static_cast<unsigned>(header.SubVersion)));
}

uint64_t pkgTableReaderUE3::Remaining() const
{
    // Gives 0 instead of wrapping around when the position already stands at or past the end.
    return m_reader.Length() > Tell() ? m_reader.Length() - Tell() : 0;
}

void pkgTableReaderUE3::CheckCount(int32_t count, uint64_t bytesEach) const
{
    // The product cannot overflow: count is at most 2^31 and every caller passes at most 24 bytes.
    // For example, 10 generations with net objects need 120 bytes.
    if (count < 0 || static_cast<uint64_t>(count) * bytesEach > Remaining())
        Refuse();
}

std::string pkgTableReaderUE3::ReadSummaryString()
{
    int32_t length;
    *this >> length;
    if (length == 0)
        return std::string();
    // A negative length counts UTF-16 units, so -5 means 5 units and 10 bytes. Negating through
    // int64 keeps INT32_MIN from overflowing.
    const uint64_t units = length > 0 ? static_cast<uint64_t>(length)
                                      : static_cast<uint64_t>(-static_cast<int64_t>(length));
    const uint64_t bytes = length > 0 ? units : 2 * units;
    // Checked before the buffer is allocated, so a huge stored length refuses rather than
    // allocating.
    if (bytes > Remaining())
        Refuse();
    std::vector<uint8_t> stored(static_cast<size_t>(bytes));
    m_reader.Read(stored.data(), stored.size());
    return length > 0 ? TextOf8(reinterpret_cast<const char*>(stored.data()), stored.size())
                      : TextOf16(stored.data(), static_cast<size_t>(units));
}

void pkgTableReaderUE3::ReadSummary()
{
    pkgHeader& header = m_contents.Header;
    pkgSummaryUE3& summary = header.UE3;
    pkgNameTable& names = m_contents.Names;
    pkgExportTable& exports = m_contents.Exports;
    pkgImportTable& imports = m_contents.Imports;
    const uint16_t version = m_version;
    try
    {
        uint8_t licensee[2];
        m_reader.Read(licensee, 2);
        header.SubVersion = static_cast<uint16_t>(licensee[0] | licensee[1] << 8);
        header.Features = pkgFeatures::Unreal3(header.Version, header.SubVersion);
        // Every name reference read after this line, including those in the tables, depends on
        // this flag.
        m_nameNumbers = header.Features.NameNumbers;

        if (version >= ue3::TotalHeaderSize)
            *this >> summary.TotalHeaderSize;
        if (version >= ue3::FolderName)
            summary.FolderName = ReadSummaryString();
        *this >> header.PackageFlags;
        *this >> names.Info.Items >> names.Info.Offset;
        *this >> exports.Info.Items >> exports.Info.Offset;
        *this >> imports.Info.Items >> imports.Info.Offset;
        if (version >= ue3::DependsOffset)
            *this >> summary.DependsOffset;
        // Stored before the thumbnail table's offset, though added after it.
        if (version >= ue3::ImportExportGuids)
            *this >> summary.ImportExportGuidsOffset >> summary.ImportGuidsCount >>
                summary.ExportGuidsCount;
        if (version >= ue3::ThumbnailTable)
            *this >> summary.ThumbnailTableOffset;
        // Read as raw bytes, with no byte-order conversion.
        m_reader.Read(summary.Guid, sizeof summary.Guid);

        int32_t generationCount;
        *this >> generationCount;
        const bool netObjects = version >= ue3::NetObjects;
        // Each generation takes two 32-bit counts, plus a net object count from NetObjects on.
        CheckCount(generationCount, netObjects ? 12 : 8);
        summary.Generations.resize(static_cast<size_t>(generationCount));
        for (pkgGenerationInfo& generation : summary.Generations)
        {
            *this >> generation.ExportCount >> generation.NameCount;
            if (netObjects)
                *this >> generation.NetObjectCount;
        }

        if (version >= ue3::EngineVersion)
            *this >> summary.EngineVersion;
        if (version >= ue3::CookerVersion)
            *this >> summary.CookerVersion;
        if (version >= ue3::Compression)
        {
            int32_t chunkCount;
            *this >> summary.CompressionFlags >> chunkCount;
            // The check counts 16 bytes per chunk, one for each of the four fields read below.
            CheckCount(chunkCount, 16);
            summary.Chunks.resize(static_cast<size_t>(chunkCount));
            for (pkgCompressedChunk& chunk : summary.Chunks)
                *this >> chunk.UncompressedOffset >> chunk.UncompressedSize >>
                    chunk.CompressedOffset >> chunk.CompressedSize;
        }
        if (version >= ue3::PackageSource)
            *this >> summary.PackageSource;
        if (version >= ue3::AdditionalPackages)
        {
            int32_t count;
            *this >> count;
            // Each string takes at least its 4-byte length, so the count is bounded by that.
            CheckCount(count, 4);
            summary.AdditionalPackages.reserve(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i)
                summary.AdditionalPackages.push_back(ReadSummaryString());
        }
        if (version >= ue3::TextureAllocations)
        {
            *this >> summary.TextureAllocationCount;
            // 24 bytes is the least an allocation takes: 20 bytes of fields and a 4-byte export
            // count.
            CheckCount(summary.TextureAllocationCount, 24);
            for (int32_t i = 0; i < summary.TextureAllocationCount; ++i)
            {
                // SizeX, SizeY, NumMips, Format, TexCreateFlags: not kept.
                uint8_t fields[20];
                m_reader.Read(fields, sizeof fields);
                int32_t exportCount;
                *this >> exportCount;
                CheckCount(exportCount, 4);
                // Seek does not check the range itself, which is why CheckCount runs on
                // exportCount first.
                m_reader.Seek(Tell() + 4 * static_cast<uint64_t>(exportCount));
            }
        }
    }
    catch (const exEndOfFile&)
    {
        // A summary cut short by the end of the file is refused with the version and licensee, not
        // reported as "Unexpected EOF".
        Refuse();
    }

    // The summary ends where the position stands now; for a compressed package, the chunked source
    // is also given this value.
    summary.End = static_cast<uint32_t>(Tell());
    // The tables must start right after the summary: at the names offset for a plain package, or
    // at the first chunk's compressed offset otherwise. For example, a summary ending at 0x1A0
    // with names at 0x1A4 is refused.
    const uint64_t tablesBegin = summary.Chunks.empty()
                                     ? names.Info.Offset
                                     : static_cast<uint32_t>(summary.Chunks[0].CompressedOffset);
    if (Tell() != tablesBegin)
        Refuse();
    // A package whose chunk table is empty is stored plain, whatever its
    // CompressionFlags say.
    if (!summary.Chunks.empty() && !pkgCompression::Name(summary.CompressionFlags))
        throw exFail(psFormat("Unsupported Format: compression 0x%02X",
                              static_cast<unsigned>(summary.CompressionFlags)));
}

// ---------------------------------------------------------------------------
// Tables

template <class T, class ReadRecord>
void pkgTableReaderUE3::ReadTable(T& table, uint32_t minRecordSize, ReadRecord readRecord)
{
    ReadRecords(m_reader, table, minRecordSize, readRecord);
}

pkgTableReaderUE3& pkgTableReaderUE3::operator>>(pkgNameItem& item)
{
    int32_t length;
    *this >> length;
    // Zero is refused, as is any size beyond LongestName either way. Tell() - 4 is the offset of
    // the length field itself.
    if (length == 0 || length > LongestName || length < -LongestName)
        throw exFail(psFormat("Invalid name length (%d) at offset %d", length,
                              static_cast<int32_t>(Tell() - 4)));
    if (length > 0)
    {
        const auto count = static_cast<size_t>(length);
        if (const uint8_t* at = m_reader.Peek(count))
        {
            // Straight from the reader's buffer into the name table's blocks.
            const char* bytes = reinterpret_cast<const char*>(at);
            // strnlen stops at the stored zero byte, so the terminator is not added to the text.
            item.Name = m_contents.Names.Texts.Add(bytes, strnlen(bytes, count));
            m_reader.Skip(count);
        }
        else
        {
            // count is at most LongestName, so the stack buffer holds it.
            char bytes[LongestName];
            m_reader.Read(bytes, count);
            item.Name = m_contents.Names.Texts.Add(bytes, strnlen(bytes, count));
        }
    }
    else
    {
        const auto units = static_cast<size_t>(-length);
        uint8_t bytes[2 * LongestName];
        // units is at most LongestName after the check, so 2 * units fits the buffer.
        m_reader.Read(bytes, 2 * units);
        const std::string text = TextOf16(bytes, units);
        item.Name = m_contents.Names.Texts.Add(text.data(), text.size());
    }
    return *this >> item.Flags;
}

void pkgTableReaderUE3::ReadExport(pkgExportItem& item, pkgExportUE3& extra)
{
    const uint16_t version = m_version;
    // The usual layout (every field, no ComponentMap): the 44 bytes up to
    // the net object list straight from the reader's buffer.
    constexpr size_t Head = 44;
    // The fast path is taken only for layouts without a component map, and only when all 44 bytes
    // already lie in the buffer; otherwise, fields are read one by one with checked reads.
    const uint8_t* at = version >= ue3::NoComponentMap ? m_reader.Peek(Head) : nullptr;
    if (at)
    {
        auto word = [at](size_t i)
        {
            const uint8_t* p = at + 4 * i;
            return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                   static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        };
        // The 11 words are Class, Super, Package, name index, name number, Archetype, flags low,
        // flags high, SerialSize, SerialOffset and ExportFlags. A Length of 4 matches the
        // compact-index read below.
        item.Class = pkgCompactIndex{static_cast<int32_t>(word(0)), 4};
        item.Super = pkgCompactIndex{static_cast<int32_t>(word(1)), 4};
        item.Package = static_cast<int32_t>(word(2));
        item.ObjectName = pkgNameRef{static_cast<int32_t>(word(3)), static_cast<int32_t>(word(4))};
        extra.Archetype = static_cast<int32_t>(word(5));
        // Low word first, as in the 64-bit flag read.
        item.ObjectFlags = static_cast<uint64_t>(word(7)) << 32 | word(6);
        item.SerialSize = pkgCompactIndex{static_cast<int32_t>(word(8)), 4};
        item.SerialOffset = pkgCompactIndex{static_cast<int32_t>(word(9)), 4};
        extra.ExportFlags = word(10);
        // The position moves only after all 11 words are decoded, and the remaining fields go
        // through checked reads.
        m_reader.Skip(Head);
        *this >> extra.NetObjectCount;
        // Only the count is kept, and the 4-byte net object entries are passed over.
        SkipEntries(extra.NetObjectCount, 4);
        m_reader.Read(extra.PackageGuid, sizeof extra.PackageGuid);
        *this >> extra.PackageFlags;
        return;
    }

    *this >> item.Class >> item.Super >> item.Package >> item.ObjectName;
    if (version >= ue3::Archetype)
        *this >> extra.Archetype;
    *this >> item.ObjectFlags >> item.SerialSize;
    // Before TotalHeaderSize, SerialOffset is stored only for a positive SerialSize, and its
    // absence is recorded as a length of 0.
    if (version >= ue3::TotalHeaderSize || item.SerialSize.Value > 0)
        *this >> item.SerialOffset;
    else
        item.SerialOffset = pkgCompactIndex{0, 0};
    if (version < ue3::NoComponentMap)
    {
        *this >> extra.ComponentCount;
        // Each component entry is a name and a 4-byte value, for example 8 + 4 = 12 bytes with
        // name numbers.
        SkipEntries(extra.ComponentCount, NameSize(version) + 4);
    }
    if (version >= ue3::ExportFlags)
        *this >> extra.ExportFlags;
    if (version >= ue3::NetObjects)
    {
        *this >> extra.NetObjectCount;
        SkipEntries(extra.NetObjectCount, 4);
        m_reader.Read(extra.PackageGuid, sizeof extra.PackageGuid);
    }
    if (version >= ue3::ExportPackageFlags)
        *this >> extra.PackageFlags;
}

pkgTableReaderUE3& pkgTableReaderUE3::operator>>(pkgImportItem& item)
{
    return *this >> item.ClassPackage >> item.ClassName >> item.Package >> item.ObjectName;
}

void pkgTableReaderUE3::SkipEntries(int32_t count, uint64_t bytesEach)
{
    // For example, 1000 entries of 4 bytes with 100 bytes left fail here.
    if (count < 0 || static_cast<uint64_t>(count) * bytesEach > Remaining())
    {
        // The position is left at the end and an end-of-file is thrown, as a real short read would
        // leave it, rather than refusing like CheckCount.
        m_reader.Seek(m_reader.Length());
        throw exEndOfFile();
    }
    m_reader.Seek(Tell() + static_cast<uint64_t>(count) * bytesEach);
}

// ---------------------------------------------------------------------------
// Primitive reads

pkgTableReaderUE3& pkgTableReaderUE3::operator>>(uint32_t& value)
{
    value = m_reader.ReadUInt32();
    return *this;
}

pkgTableReaderUE3& pkgTableReaderUE3::operator>>(int32_t& value)
{
    uint32_t bits;
    *this >> bits;
    value = static_cast<int32_t>(bits);
    return *this;
}

pkgTableReaderUE3& pkgTableReaderUE3::operator>>(pkgCompactIndex& value)
{
    *this >> value.Value;
    // UE3 stores these as plain 32-bit values, so their length is always 4.
    value.Length = 4;
    return *this;
}

pkgTableReaderUE3& pkgTableReaderUE3::operator>>(pkgNameRef& name)
{
    *this >> name.Index;
    // The choice depends on the features, not directly on the version, and m_nameNumbers is set in
    // ReadSummary.
    if (m_nameNumbers)
        *this >> name.Number;
    else
        name.Number = 0;
    return *this;
}

pkgTableReaderUE3& pkgTableReaderUE3::operator>>(uint64_t& flags)
{
    uint32_t low;
    *this >> low;
    // Before ObjectFlags64 only 32 bits are stored. From it on, a high word of 0x1 and a low word
    // of 0x2 give 0x100000002.
    if (m_version < ue3::ObjectFlags64)
    {
        flags = low;
        return *this;
    }
    uint32_t high;
    *this >> high;
    flags = static_cast<uint64_t>(high) << 32 | low;
    return *this;
}
