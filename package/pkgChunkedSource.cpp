#include "package/pkgChunkedSource.h"

#include "base/psException.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <lzo/lzo1x.h>
#include <zlib.h>

namespace
{
constexpr uint32_t ChunkTag = 0x9E2A83C1;
// Old console files store the tag where the block size goes; it stands for
// the usual size.
constexpr uint32_t DefaultBlockSize = 0x20000;
constexpr size_t ChunkHeaderSize = 16;
constexpr size_t BlockEntrySize = 8;

// The most a block's compressed bytes can give: zlib's deflate gives at
// most about 1032 bytes for each byte stored, LZO1X far less. A block that
// claims more is refused before anything is reserved for it.
constexpr uint64_t MostExpansion = 1032;
constexpr uint64_t ExpansionSlack = 1024;

// The cache of decompressed blocks: a handful of the usual 128 KiB blocks.
constexpr size_t CacheBlocks = 8;
constexpr uint64_t CacheBytes = 2u << 20;

[[noreturn]] void Invalid(size_t chunk)
{
    throw exFail("Invalid compressed chunk " + std::to_string(chunk));
}

uint32_t Get32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool LzoReady()
{
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}
} // namespace

struct pkgChunkedSource::Block
{
    uint64_t Position = 0; // in the uncompressed package
    uint32_t Stored = 0;   // offset of the compressed bytes in the stored file
    uint32_t CompressedSize = 0;
    uint32_t UncompressedSize = 0;
    uint32_t Chunk = 0;
};

struct pkgChunkedSource::Cached
{
    size_t Block = 0;
    uint64_t Used = 0;
    std::vector<uint8_t> Bytes;
};

pkgChunkedSource::pkgChunkedSource(std::unique_ptr<pkgByteSource> stored, uint32_t method,
                                   const std::vector<pkgCompressedChunk>& chunks,
                                   uint64_t summaryEnd)
    : m_stored(std::move(stored)), m_method(method)
{
    const uint64_t storedLength = m_stored->Length();
    summaryEnd = std::min(summaryEnd, storedLength);
    if (chunks.empty())
    {
        m_head = m_length = summaryEnd;
        return;
    }

    // Every block table together cannot take more bytes than the file has,
    // whatever the chunk entries claim (chunks may overlap in a hostile
    // file): the blocks kept are bounded by the file's size.
    uint64_t tableBytes = 0;
    uint64_t end = 0; // of the uncompressed package so far
    std::vector<uint8_t> table;
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        const pkgCompressedChunk& chunk = chunks[i];
        if (i == 0)
        {
            if (chunk.UncompressedOffset < 0 ||
                static_cast<uint64_t>(chunk.UncompressedOffset) > summaryEnd)
                Invalid(i);
            m_head = end = static_cast<uint64_t>(chunk.UncompressedOffset);
        }
        else if (chunk.UncompressedOffset < 0 ||
                 static_cast<uint64_t>(chunk.UncompressedOffset) != end)
            Invalid(i);
        if (chunk.UncompressedSize < 0 || chunk.CompressedOffset < 0)
            Invalid(i);
        if (chunk.CompressedSize < static_cast<int32_t>(ChunkHeaderSize))
            Invalid(i);
        const auto begin = static_cast<uint64_t>(chunk.CompressedOffset);
        const uint64_t chunkEnd = begin + static_cast<uint64_t>(chunk.CompressedSize);
        if (chunkEnd > storedLength)
            Invalid(i);

        uint8_t header[ChunkHeaderSize];
        if (m_stored->ReadAt(begin, header, sizeof header) != sizeof header)
            Invalid(i);
        if (Get32(header) != ChunkTag)
            Invalid(i);
        if (Get32(header + 12) != static_cast<uint32_t>(chunk.UncompressedSize))
            Invalid(i);
        uint32_t blockSize = Get32(header + 4);
        if (blockSize == 0)
            Invalid(i);
        if (blockSize == ChunkTag)
            blockSize = DefaultBlockSize;

        const auto size = static_cast<uint64_t>(chunk.UncompressedSize);
        const uint64_t count = (size + blockSize - 1) / blockSize;
        const uint64_t tableStart = begin + ChunkHeaderSize;
        if (count * BlockEntrySize > chunkEnd - tableStart)
            Invalid(i);
        tableBytes += count * BlockEntrySize;
        if (tableBytes > storedLength)
            Invalid(i);

        table.resize(static_cast<size_t>(count * BlockEntrySize));
        if (m_stored->ReadAt(tableStart, table.data(), table.size()) != table.size())
            Invalid(i);
        m_blocks.reserve(m_blocks.size() + static_cast<size_t>(count));
        uint64_t data = tableStart + table.size();
        uint64_t total = 0;
        for (size_t b = 0; b < count; ++b)
        {
            const auto compressed = static_cast<int32_t>(Get32(&table[b * BlockEntrySize]));
            const auto uncompressed = static_cast<int32_t>(Get32(&table[b * BlockEntrySize + 4]));
            if (compressed < 0 || uncompressed < 0 ||
                static_cast<uint32_t>(uncompressed) > blockSize)
                Invalid(i);
            if (data + static_cast<uint64_t>(compressed) > chunkEnd)
                Invalid(i);
            if (static_cast<uint64_t>(uncompressed) >
                static_cast<uint64_t>(compressed) * MostExpansion + ExpansionSlack)
                Invalid(i);
            Block block;
            block.Position = end + total;
            block.Stored = static_cast<uint32_t>(data);
            block.CompressedSize = static_cast<uint32_t>(compressed);
            block.UncompressedSize = static_cast<uint32_t>(uncompressed);
            block.Chunk = static_cast<uint32_t>(i);
            if (uncompressed > 0)
                m_blocks.push_back(block);
            data += static_cast<uint64_t>(compressed);
            total += static_cast<uint64_t>(uncompressed);
        }
        if (total != size || data != chunkEnd)
            Invalid(i);
        end += size;
    }
    m_length = end;
    if (m_method == pkgCompression::Lzo && !LzoReady())
        throw exFail("The LZO library could not be initialised");
}

pkgChunkedSource::~pkgChunkedSource() = default;

uint64_t pkgChunkedSource::Length() const
{
    return m_length;
}

const pkgChunkedSource::Cached& pkgChunkedSource::Load(size_t index)
{
    ++m_clock;
    for (Cached& cached : m_cache)
        if (cached.Block == index)
        {
            cached.Used = m_clock;
            return cached;
        }

    const Block& block = m_blocks[index];
    m_input.resize(block.CompressedSize);
    if (m_stored->ReadAt(block.Stored, m_input.data(), m_input.size()) != m_input.size())
        Invalid(block.Chunk);

    // Room for the block: the least recently used ones go while the cache
    // is full, by count or by bytes; their buffer is reused.
    uint64_t held = block.UncompressedSize;
    for (const Cached& cached : m_cache)
        held += cached.Bytes.size();
    std::vector<uint8_t> bytes;
    while (!m_cache.empty() && (m_cache.size() >= CacheBlocks || held > CacheBytes))
    {
        auto oldest =
            std::min_element(m_cache.begin(), m_cache.end(),
                             [](const Cached& a, const Cached& b) { return a.Used < b.Used; });
        held -= oldest->Bytes.size();
        bytes.swap(oldest->Bytes);
        m_cache.erase(oldest);
    }
    bytes.resize(block.UncompressedSize);

    bool exact = false;
    if (m_method == pkgCompression::Zlib)
    {
        uLongf length = block.UncompressedSize;
        exact = uncompress(bytes.data(), &length, m_input.data(), block.CompressedSize) == Z_OK &&
                length == block.UncompressedSize;
    }
    else if (m_method == pkgCompression::Lzo)
    {
        lzo_uint length = block.UncompressedSize;
        exact = lzo1x_decompress_safe(m_input.data(), block.CompressedSize, bytes.data(), &length,
                                      nullptr) == LZO_E_OK &&
                length == block.UncompressedSize;
    }
    if (!exact)
        Invalid(block.Chunk);

    m_cache.push_back(Cached{index, m_clock, std::move(bytes)});
    return m_cache.back();
}

size_t pkgChunkedSource::ReadAt(uint64_t position, uint8_t* destination, size_t count)
{
    size_t done = 0;
    if (position < m_head)
    {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, m_head - position));
        const size_t got = m_stored->ReadAt(position, destination, wanted);
        if (got < wanted)
            return got;
        done = got;
        position += got;
    }
    if (done == count || position >= m_length)
        return done;

    // The last block starting at or before the position holds it: the
    // blocks kept lie back to back, none of them empty.
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), position,
                               [](uint64_t at, const Block& block) { return at < block.Position; });
    size_t index = static_cast<size_t>(it - m_blocks.begin()) - 1;
    while (done < count && index < m_blocks.size())
    {
        const Cached& cached = Load(index);
        const uint64_t within = position - m_blocks[index].Position;
        const size_t take =
            static_cast<size_t>(std::min<uint64_t>(count - done, cached.Bytes.size() - within));
        std::memcpy(destination + done, cached.Bytes.data() + within, take);
        done += take;
        position += take;
        ++index;
    }
    return done;
}
