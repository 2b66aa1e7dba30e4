/*
 * Assembles UE3 package files in memory. Name, Import and Export record table entries and return
 * references: name indices count from 0, imports from -1 downward and exports from 1 upward.
 * Serial data is kept in m_data in the order it is added. UncompressedBytes writes the summary,
 * names, imports, exports, depends and data, measuring once with zero offsets and again with the
 * real ones. Bytes either returns that layout or compresses everything after the summary into
 * chunks and splices a chunk table into the summary. The Stored* and *Offset overrides and
 * EditChunks let a header disagree with the contents. UE3TagWriter appends property tags and adds
 * names to the writer as it goes.
 */
#include "UE3PackageWriter.h"

#include "PackageWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <lzo/lzo1x.h>
#include <zlib.h>

namespace
{
// Opens every compressed chunk, before its block size.
constexpr uint32_t Tag = 0x9E2A83C1;
// Set in PackageFlags whenever the package is stored compressed.
constexpr uint32_t CompressedFlag = 0x02000000;

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}
} // namespace

// Appends even when the text is already present, so duplicates get separate indices; returns the
// new entry's index.
int32_t UE3PackageWriter::Name(const std::string& text, uint64_t flags)
{
    UE3Name name;
    name.Text = text;
    name.Flags = flags;
    Names.push_back(name);
    return static_cast<int32_t>(Names.size() - 1);
}

// A linear search that returns the first match; only unknown texts are added.
int32_t UE3PackageWriter::NameOf(const std::string& text)
{
    for (size_t i = 0; i < Names.size(); ++i)
        if (Names[i].Text == text)
            return static_cast<int32_t>(i);
    return Name(text);
}

int32_t UE3PackageWriter::Export(const UE3Export& item)
{
    Exports.push_back(item);
    // References are 1-based: the first export is 1.
    return static_cast<int32_t>(Exports.size());
}

int32_t UE3PackageWriter::Export(const UE3Export& item, const std::vector<uint8_t>& data)
{
    // Exports.size() before the push is the new export's 0-based index. The data lands in the file
    // in the order of these calls.
    m_data.push_back(SerialData{Exports.size(), data});
    return Export(item);
}

int32_t UE3PackageWriter::Import(const UE3Import& item)
{
    Imports.push_back(item);
    return -static_cast<int32_t>(Imports.size());
}

void UE3PackageWriter::Put32(std::vector<uint8_t>& out, uint32_t value)
{
    PackageWriter::Put32(out, value);
}

void UE3PackageWriter::Put64(std::vector<uint8_t>& out, uint64_t value)
{
    // The low word is written first, so the 64-bit value is little-endian.
    Put32(out, static_cast<uint32_t>(value));
    Put32(out, static_cast<uint32_t>(value >> 32));
}

void UE3PackageWriter::PutName(std::vector<uint8_t>& out, UE3NameRef name)
{
    Put32(out, static_cast<uint32_t>(name.Index));
    Put32(out, static_cast<uint32_t>(name.Number));
}

void UE3PackageWriter::PutString(std::vector<uint8_t>& out, const std::string& text)
{
    // An empty string is stored as length 0 with no terminator; "Core" is stored as 5, then four
    // bytes and a zero.
    if (text.empty())
    {
        Put32(out, 0);
        return;
    }
    Put32(out, static_cast<uint32_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

namespace
{
// Where the tables lie in the uncompressed package.
struct Offsets
{
    uint32_t Names = 0, Exports = 0, Imports = 0, Depends = 0, TotalHeader = 0;
};
} // namespace

std::vector<uint8_t> UE3PackageWriter::UncompressedBytes() const
{
    // A record's name: an index, and its number from version 343.
    auto putName = [this](std::vector<uint8_t>& out, UE3NameRef name)
    {
        Put32(out, static_cast<uint32_t>(name.Index));
        // Before version 343 a name is a bare index, and Number is dropped.
        if (Version >= 343)
            Put32(out, static_cast<uint32_t>(name.Number));
    };
    // Tables first, to know their sizes; then the summary (its size does
    // not depend on the offsets), then everything in place.
    std::vector<uint8_t> names, imports, exportsTable, depends;
    for (const UE3Name& name : Names)
    {
        if (name.Utf16)
        {
            // Without explicit Units, the text is widened byte by byte. The stored length is
            // negative and counts the terminator, so "Core" gives -5. Length overrides the stored
            // length in either form.
            std::u16string units = name.Units;
            if (units.empty())
                for (char c : name.Text)
                    units += static_cast<char16_t>(static_cast<uint8_t>(c));
            const auto stored = -static_cast<int32_t>(units.size() + 1);
            Put32(names, static_cast<uint32_t>(name.Length.value_or(stored)));
            for (char16_t c : units)
                PackageWriter::Put16(names, static_cast<uint16_t>(c));
            PackageWriter::Put16(names, 0);
        }
        else
        {
            const auto stored = static_cast<int32_t>(name.Text.size() + 1);
            Put32(names, static_cast<uint32_t>(name.Length.value_or(stored)));
            names.insert(names.end(), name.Text.begin(), name.Text.end());
            names.push_back(0);
        }
        // From version 195 the flags are 64 bits; earlier, only the low 32 bits are kept.
        if (Version >= 195)
            Put64(names, name.Flags);
        else
            Put32(names, static_cast<uint32_t>(name.Flags));
    }
    for (const UE3Import& i : Imports)
    {
        putName(imports, i.ClassPackage);
        putName(imports, i.ClassName);
        Put32(imports, static_cast<uint32_t>(i.Package));
        putName(imports, i.ObjectName);
    }
    // One zero word per export, so the depends table is 4 bytes times the export count.
    for (size_t i = 0; i < Exports.size(); ++i)
        Put32(depends, 0);

    // The summary's size is the same whatever the offsets hold.
    auto summary = [&](const Offsets& at, const std::vector<UE3Chunk>& chunks)
    {
        // This is always called with no chunks here; Bytes adds the chunk entries by splicing them
        // into the plain summary. With no chunks, the compressed flag is never set in this pass.
        std::vector<uint8_t> out;
        Put32(out, Signature);
        PackageWriter::Put16(out, Version);
        PackageWriter::Put16(out, Licensee);
        if (Version >= 249)
            Put32(out, static_cast<uint32_t>(
                           TotalHeaderSize.value_or(static_cast<int32_t>(at.TotalHeader))));
        if (Version >= 269)
            PutString(out, FolderName);
        Put32(out, PackageFlags | (chunks.empty() ? 0 : CompressedFlag));
        Put32(out, NameCount.value_or(static_cast<uint32_t>(Names.size())));
        Put32(out, NameOffset.value_or(at.Names));
        Put32(out, ExportCount.value_or(static_cast<uint32_t>(Exports.size())));
        Put32(out, ExportOffset.value_or(at.Exports));
        Put32(out, ImportCount.value_or(static_cast<uint32_t>(Imports.size())));
        Put32(out, ImportOffset.value_or(at.Imports));
        if (Version >= 415)
            Put32(out, at.Depends);
        if (Version >= 623)
        {
            // This value is the end of the depends table, which equals TotalHeader.
            Put32(out, at.Depends + static_cast<uint32_t>(depends.size()));
            Put32(out, 0);
            Put32(out, 0);
        }
        if (Version >= 584)
            Put32(out, 0);
        out.insert(out.end(), Guid, Guid + 16);
        Put32(out, static_cast<uint32_t>(StoredGenerationCount.value_or(GenerationCount)));
        // GenerationCount decides how many entries are written, while StoredGenerationCount only
        // changes the count that is stated.
        for (int32_t g = 0; g < GenerationCount; ++g)
        {
            Put32(out, static_cast<uint32_t>(Exports.size()));
            Put32(out, static_cast<uint32_t>(Names.size()));
            if (Version >= 322)
                Put32(out, 0);
        }
        if (Version >= 245)
            Put32(out, static_cast<uint32_t>(EngineVersion));
        if (Version >= 277)
            Put32(out, static_cast<uint32_t>(CookerVersion));
        if (Version >= 334)
        {
            Put32(out, CompressionFlags.value_or(chunks.empty() ? 0 : Compression));
            Put32(out, static_cast<uint32_t>(
                           StoredChunkCount.value_or(static_cast<int32_t>(chunks.size()))));
            for (const UE3Chunk& c : chunks)
            {
                Put32(out, static_cast<uint32_t>(c.UncompressedOffset));
                Put32(out, static_cast<uint32_t>(c.UncompressedSize));
                Put32(out, static_cast<uint32_t>(c.CompressedOffset));
                Put32(out, static_cast<uint32_t>(c.CompressedSize));
            }
        }
        if (Version >= 482)
            Put32(out, PackageSource);
        if (Version >= 516)
        {
            Put32(out, static_cast<uint32_t>(StoredAdditionalPackageCount.value_or(
                           static_cast<int32_t>(AdditionalPackages.size()))));
            for (const std::string& p : AdditionalPackages)
                PutString(out, p);
        }
        if (Version >= 767)
        {
            Put32(out, static_cast<uint32_t>(StoredTextureAllocationCount.value_or(
                           static_cast<int32_t>(TextureAllocations.size()))));
            for (const TextureAllocation& t : TextureAllocations)
            {
                for (int32_t f : t.Fields)
                    Put32(out, static_cast<uint32_t>(f));
                Put32(out, static_cast<uint32_t>(t.StoredExportCount.value_or(
                               static_cast<int32_t>(t.Exports.size()))));
                for (int32_t e : t.Exports)
                    Put32(out, static_cast<uint32_t>(e));
            }
        }
        Append(out, AfterSummary);
        return out;
    };

    Offsets at;
    // Measured with zero offsets: every offset is a fixed 4-byte word, so the size does not
    // change. The names follow the summary, then the imports, then the exports.
    const auto summarySize = static_cast<uint32_t>(summary(at, {}).size());
    at.Names = summarySize;
    at.Imports = at.Names + static_cast<uint32_t>(names.size());
    at.Exports = at.Imports + static_cast<uint32_t>(imports.size());

    // The export table's size does not depend on the offsets either.
    auto exportTable = [&](uint32_t dataStart)
    {
        std::vector<uint8_t> out;
        // Works on a copy, so Exports keeps the sizes and offsets the caller set, and exports
        // without data keep them in the file too.
        std::vector<UE3Export> placed = Exports;
        uint32_t next = dataStart;
        for (const SerialData& data : m_data)
        {
            placed[data.Export].SerialSize = static_cast<int32_t>(data.Bytes.size());
            placed[data.Export].SerialOffset = static_cast<int32_t>(next);
            // Data is packed back to back: with dataStart 300 and two 12-byte blocks, the offsets
            // are 300 and 312.
            next += static_cast<uint32_t>(data.Bytes.size());
        }
        for (const UE3Export& e : placed)
        {
            Put32(out, static_cast<uint32_t>(e.Class));
            Put32(out, static_cast<uint32_t>(e.Super));
            Put32(out, static_cast<uint32_t>(e.Package));
            putName(out, e.ObjectName);
            if (Version >= 220)
                Put32(out, static_cast<uint32_t>(e.Archetype));
            if (Version >= 195)
                Put64(out, e.ObjectFlags);
            else
                Put32(out, static_cast<uint32_t>(e.ObjectFlags));
            Put32(out, static_cast<uint32_t>(e.SerialSize));
            // Before version 249, an export with no data has no offset word.
            if (Version >= 249 || e.SerialSize > 0)
                Put32(out, static_cast<uint32_t>(e.SerialOffset));
            if (Version < 543)
            {
                Put32(out, static_cast<uint32_t>(e.ComponentMap.size()));
                for (const auto& entry : e.ComponentMap)
                {
                    putName(out, entry.first);
                    Put32(out, static_cast<uint32_t>(entry.second));
                }
            }
            if (Version >= 247)
                Put32(out, e.ExportFlags);
            if (Version >= 322)
            {
                Put32(out, static_cast<uint32_t>(e.NetObjects.size()));
                for (int32_t n : e.NetObjects)
                    Put32(out, static_cast<uint32_t>(n));
                out.insert(out.end(), e.PackageGuid, e.PackageGuid + 16);
            }
            if (Version >= 475)
                Put32(out, e.PackageFlags);
        }
        return out;
    };
    // The first pass at 0 only measures. The table's size does not change, so the second pass with
    // TotalHeader places the data right after the depends table.
    exportsTable = exportTable(0);
    at.Depends = at.Exports + static_cast<uint32_t>(exportsTable.size());
    at.TotalHeader = at.Depends + static_cast<uint32_t>(depends.size());
    exportsTable = exportTable(at.TotalHeader);

    std::vector<uint8_t> out = summary(at, {});
    Append(out, names);
    Append(out, imports);
    Append(out, exportsTable);
    Append(out, depends);
    // The data goes in the same order in which exportTable assigned the offsets.
    for (const SerialData& data : m_data)
        Append(out, data.Bytes);
    return out;
}

uint32_t UE3PackageWriter::DataOffset(int32_t reference) const
{
    const std::vector<uint8_t> bytes = UncompressedBytes();
    // The data lie from TotalHeaderSize on, in the order they were added.
    uint32_t at = static_cast<uint32_t>(bytes[8]) | static_cast<uint32_t>(bytes[9]) << 8 |
                  static_cast<uint32_t>(bytes[10]) << 16 | static_cast<uint32_t>(bytes[11]) << 24;
    // The bytes read above hold TotalHeaderSize only from version 249 on and only when it is not
    // overridden; in any other case this throws.
    if (TotalHeaderSize || Version < 249)
        throw std::invalid_argument("DataOffset needs a version with TotalHeaderSize, as written");
    for (const SerialData& data : m_data)
    {
        // reference is the 1-based export reference, matched against the 0-based index kept in
        // m_data.
        if (data.Export == static_cast<size_t>(reference - 1))
            return at;
        at += static_cast<uint32_t>(data.Bytes.size());
    }
    throw std::invalid_argument("the export has no serial data");
}

std::vector<uint8_t> UE3PackageWriter::CompressBlock(uint32_t method, const uint8_t* data,
                                                     size_t size)
{
    std::vector<uint8_t> out;
    if (method == 1)
    {
        // compressBound gives zlib's worst-case output size; the buffer is then cut to the length
        // compress2 reports.
        uLongf length = compressBound(static_cast<uLong>(size));
        out.resize(length);
        if (compress2(out.data(), &length, data, static_cast<uLong>(size), Z_DEFAULT_COMPRESSION) !=
            Z_OK)
            throw std::runtime_error("zlib compress failed");
        out.resize(length);
        return out;
    }
    if (method == 2)
    {
        // lzo_init runs once per process and its result is cached, so a failure throws on every
        // call.
        static const bool ready = lzo_init() == LZO_E_OK;
        if (!ready)
            throw std::runtime_error("lzo_init failed");
        std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
        // This is the usual LZO1X worst-case output size for incompressible input.
        out.resize(size + size / 16 + 64 + 3);
        lzo_uint length = out.size();
        if (lzo1x_1_compress(data, static_cast<lzo_uint>(size), out.data(), &length, work.data()) !=
            LZO_E_OK)
            throw std::runtime_error("lzo compress failed");
        out.resize(length);
        return out;
    }
    throw std::invalid_argument("compression is 1 (zlib) or 2 (LZO)");
}

std::vector<uint8_t> UE3PackageWriter::CompressChunk(uint32_t method, const uint8_t* data,
                                                     size_t size, uint32_t blockSize)
{
    // Chunk layout: the tag, the block size, the total compressed and uncompressed sizes, one
    // (compressed, uncompressed) size pair per block, then the blocks. For example, 0x50000 bytes
    // in 0x20000 blocks give pairs for 0x20000, 0x20000 and 0x10000 bytes.
    std::vector<uint8_t> out, table, blocks;
    Put32(out, Tag);
    Put32(out, blockSize);
    for (size_t b = 0; b < size; b += blockSize)
    {
        // The last block takes whatever remains.
        const size_t length = std::min<size_t>(blockSize, size - b);
        const std::vector<uint8_t> block = CompressBlock(method, data + b, length);
        Put32(table, static_cast<uint32_t>(block.size()));
        Put32(table, static_cast<uint32_t>(length));
        Append(blocks, block);
    }
    Put32(out, static_cast<uint32_t>(blocks.size()));
    Put32(out, static_cast<uint32_t>(size));
    Append(out, table);
    Append(out, blocks);
    return out;
}

std::vector<uint8_t> UE3PackageWriter::Bytes() const
{
    // Compression 0 returns the plain layout; any other value goes through CompressBlock, which
    // accepts only 1 or 2.
    const std::vector<uint8_t> plain = UncompressedBytes();
    if (Compression == 0)
        return plain;
    if (Version < 334)
        throw std::invalid_argument("versions before 334 have no chunk table");

    // NameOffset is where the uncompressed summary ends: the chunks begin there.
    uint32_t start = 0;
    {
        // Find NameOffset in the summary as written: it follows PackageFlags
        // and NameCount, whose place depends on FolderName.
        size_t at = 8;
        // From offset 8 come TotalHeaderSize (from version 249), then FolderName as PutString
        // wrote it (only 4 bytes when empty), then PackageFlags and NameCount.
        if (Version >= 249)
            at += 4;
        if (Version >= 269)
            at += 4 + (FolderName.empty() ? 0 : FolderName.size() + 1);
        at += 8; // PackageFlags, NameCount
        std::memcpy(&start, plain.data() + at, 4);
        if (NameOffset)
        {
            // A lying NameOffset: the chunks still begin where the summary ends.
            UE3PackageWriter copy = *this;
            // The copy without the override states where the summary really ends.
            copy.NameOffset.reset();
            copy.Compression = 0;
            const std::vector<uint8_t> honest = copy.UncompressedBytes();
            std::memcpy(&start, honest.data() + at, 4);
        }
    }

    // The chunks: the first holds the tables and what fits of the data.
    std::vector<UE3Chunk> chunks;
    std::vector<std::vector<uint8_t>> stored;
    const uint32_t end = static_cast<uint32_t>(plain.size());
    uint32_t from = start;
    while (from < end)
    {
        // Chunks are ChunkSize bytes, except the last one and the first one. The first grows to
        // reach TotalHeaderSize so the tables are never split: start 120, header 500 and ChunkSize
        // 256 give a first chunk of 380 bytes.
        uint32_t size = std::min(ChunkSize, end - from);
        if (chunks.empty())
        {
            uint32_t header = 0;
            std::memcpy(&header, plain.data() + 8, 4);
            if (Version >= 249 && header > from && header <= end)
                size = std::max(size, header - from);
        }
        UE3Chunk chunk;
        chunk.UncompressedOffset = static_cast<int32_t>(from);
        chunk.UncompressedSize = static_cast<int32_t>(size);
        std::vector<uint8_t> bytes =
            CompressChunk(Compression, plain.data() + from, size, BlockSize);
        chunk.CompressedSize = static_cast<int32_t>(bytes.size());
        chunks.push_back(chunk);
        stored.push_back(std::move(bytes));
        from += size;
    }

    // The summary with its chunk table, then the chunks.
    UE3PackageWriter copy = *this;
    copy.Compression = 0;
    // This is the summary without chunks, cut at start. The chunk table adds 16 bytes per chunk,
    // so the compressed data begins at start plus 16 times the chunk count.
    std::vector<uint8_t> summary = copy.UncompressedBytes();
    summary.resize(start);
    const size_t summaryWithChunks = start + 16 * chunks.size();
    uint32_t offset = static_cast<uint32_t>(summaryWithChunks);
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        chunks[i].CompressedOffset = static_cast<int32_t>(offset);
        offset += static_cast<uint32_t>(stored[i].size());
    }
    // EditChunks sees the final offsets and sizes and may change what the table states; the stored
    // chunk bytes stay as they were compressed.
    if (EditChunks)
        EditChunks(chunks);

    // Where the chunk count lies in the plain summary: after CompressionFlags.
    size_t countAt = 8;
    if (Version >= 249)
        countAt += 4;
    if (Version >= 269)
        countAt += 4 + (FolderName.empty() ? 0 : FolderName.size() + 1);
    // These steps must follow the summary lambda's order. Each generation takes 12 bytes from
    // version 322, else 8.
    countAt += 4 + 24; // PackageFlags and the three tables' counts and offsets
    if (Version >= 415)
        countAt += 4;
    if (Version >= 623)
        countAt += 12;
    if (Version >= 584)
        countAt += 4;
    countAt += 16 + 4 + static_cast<size_t>(GenerationCount) * (Version >= 322 ? 12 : 8);
    if (Version >= 245)
        countAt += 4;
    if (Version >= 277)
        countAt += 4;
    // countAt is CompressionFlags.
    std::vector<uint8_t> file(summary.begin(), summary.begin() + static_cast<long>(countAt));
    // The real flags, count and table take the place of the plain summary's CompressionFlags and
    // empty chunk count, the 8 bytes skipped below.
    Put32(file, CompressionFlags.value_or(Compression));
    Put32(file,
          static_cast<uint32_t>(StoredChunkCount.value_or(static_cast<int32_t>(chunks.size()))));
    for (const UE3Chunk& c : chunks)
    {
        Put32(file, static_cast<uint32_t>(c.UncompressedOffset));
        Put32(file, static_cast<uint32_t>(c.UncompressedSize));
        Put32(file, static_cast<uint32_t>(c.CompressedOffset));
        Put32(file, static_cast<uint32_t>(c.CompressedSize));
    }
    file.insert(file.end(), summary.begin() + static_cast<long>(countAt + 8), summary.end());
    // PackageFlags gains "stored compressed".
    size_t flagsAt = 8 + (Version >= 249 ? 4 : 0) +
                     (Version >= 269 ? 4 + (FolderName.empty() ? 0 : FolderName.size() + 1) : 0);
    // Reads PackageFlags at the same prefix used for NameOffset, then writes it back little-endian
    // with the compressed bit added.
    uint32_t flags = 0;
    std::memcpy(&flags, file.data() + flagsAt, 4);
    flags |= CompressedFlag;
    for (int i = 0; i < 4; ++i)
        file[flagsAt + static_cast<size_t>(i)] = static_cast<uint8_t>(flags >> (8 * i));
    // NameOffset still equals start, where the first chunk's UncompressedOffset begins, so the
    // tables are found in the decompressed view.
    for (const std::vector<uint8_t>& bytes : stored)
        Append(file, bytes);
    return file;
}

std::string UE3PackageWriter::Write(const std::string& path) const
{
    // Returns the path so a test can write the file and use it in one expression.
    WriteFile(path, Bytes());
    return path;
}

// ---------------------------------------------------------------------------
// Tags

UE3TagWriter::UE3TagWriter(UE3PackageWriter& writer, uint16_t version)
    : m_writer(writer), m_version(version)
{
}

UE3TagWriter& UE3TagWriter::Tag(const std::string& name, const std::string& type,
                                const std::vector<uint8_t>& value, int32_t arrayIndex)
{
    // Tag layout: name, type, value size, array index, then the value; the size counts only the
    // value bytes.
    UE3PackageWriter::PutName(m_out, UE3NameRef{m_writer.NameOf(name), 0});
    UE3PackageWriter::PutName(m_out, UE3NameRef{m_writer.NameOf(type), 0});
    UE3PackageWriter::Put32(m_out, static_cast<uint32_t>(value.size()));
    UE3PackageWriter::Put32(m_out, static_cast<uint32_t>(arrayIndex));
    Append(m_out, value);
    return *this;
}

UE3TagWriter& UE3TagWriter::Int(const std::string& name, int32_t value, int32_t arrayIndex)
{
    std::vector<uint8_t> bytes;
    UE3PackageWriter::Put32(bytes, static_cast<uint32_t>(value));
    return Tag(name, "IntProperty", bytes, arrayIndex);
}

UE3TagWriter& UE3TagWriter::Float(const std::string& name, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    std::vector<uint8_t> bytes;
    UE3PackageWriter::Put32(bytes, bits);
    return Tag(name, "FloatProperty", bytes);
}

UE3TagWriter& UE3TagWriter::Bool(const std::string& name, bool value)
{
    UE3PackageWriter::PutName(m_out, UE3NameRef{m_writer.NameOf(name), 0});
    UE3PackageWriter::PutName(m_out, UE3NameRef{m_writer.NameOf("BoolProperty"), 0});
    // The size and array index are 0; the value follows as one byte from version 673, else as a
    // 4-byte word.
    UE3PackageWriter::Put32(m_out, 0);
    UE3PackageWriter::Put32(m_out, 0);
    if (m_version >= 673)
        m_out.push_back(value ? 1 : 0);
    else
        UE3PackageWriter::Put32(m_out, value ? 1 : 0);
    return *this;
}

UE3TagWriter& UE3TagWriter::Name(const std::string& name, const std::string& value, int32_t number)
{
    std::vector<uint8_t> bytes;
    UE3PackageWriter::PutName(bytes, UE3NameRef{m_writer.NameOf(value), number});
    return Tag(name, "NameProperty", bytes);
}

UE3TagWriter& UE3TagWriter::Str(const std::string& name, const std::string& value)
{
    std::vector<uint8_t> bytes;
    UE3PackageWriter::PutString(bytes, value);
    return Tag(name, "StrProperty", bytes);
}

UE3TagWriter& UE3TagWriter::Object(const std::string& name, int32_t reference)
{
    std::vector<uint8_t> bytes;
    UE3PackageWriter::Put32(bytes, static_cast<uint32_t>(reference));
    return Tag(name, "ObjectProperty", bytes);
}

UE3TagWriter& UE3TagWriter::Byte(const std::string& name, const std::string& enumName,
                                 uint8_t value, const std::string& enumValue)
{
    std::vector<uint8_t> bytes;
    // Before version 633 the value is always a name. From 633 the tag carries enumName, and the
    // value is a raw byte only when enumName is "None": version 700, "None" and value 3 give size
    // 1 and the byte 3.
    const bool named = m_version < 633 || enumName != "None";
    if (named)
        UE3PackageWriter::PutName(bytes, UE3NameRef{m_writer.NameOf(enumValue), 0});
    else
        bytes.push_back(value);
    UE3PackageWriter::PutName(m_out, UE3NameRef{m_writer.NameOf(name), 0});
    UE3PackageWriter::PutName(m_out, UE3NameRef{m_writer.NameOf("ByteProperty"), 0});
    UE3PackageWriter::Put32(m_out, static_cast<uint32_t>(bytes.size()));
    UE3PackageWriter::Put32(m_out, 0);
    if (m_version >= 633)
        UE3PackageWriter::PutName(m_out, UE3NameRef{m_writer.NameOf(enumName), 0});
    Append(m_out, bytes);
    return *this;
}

UE3TagWriter& UE3TagWriter::Struct(const std::string& name, const std::string& structName,
                                   const std::vector<uint8_t>& value)
{
    UE3PackageWriter::PutName(m_out, UE3NameRef{m_writer.NameOf(name), 0});
    UE3PackageWriter::PutName(m_out, UE3NameRef{m_writer.NameOf("StructProperty"), 0});
    UE3PackageWriter::Put32(m_out, static_cast<uint32_t>(value.size()));
    UE3PackageWriter::Put32(m_out, 0);
    // The struct name comes after the array index and is not counted in the size.
    UE3PackageWriter::PutName(m_out, UE3NameRef{m_writer.NameOf(structName), 0});
    Append(m_out, value);
    return *this;
}

UE3TagWriter& UE3TagWriter::Array(const std::string& name, int32_t count,
                                  const std::vector<uint8_t>& elements)
{
    std::vector<uint8_t> bytes;
    // The count is part of the value, so the size is 4 plus the elements' bytes.
    UE3PackageWriter::Put32(bytes, static_cast<uint32_t>(count));
    Append(bytes, elements);
    return Tag(name, "ArrayProperty", bytes);
}

std::vector<uint8_t> UE3TagWriter::End()
{
    // Closes the list with None and returns a copy; the buffer keeps growing if more tags are
    // added.
    UE3PackageWriter::PutName(m_out, UE3NameRef{m_writer.NameOf("None"), 0});
    return m_out;
}
