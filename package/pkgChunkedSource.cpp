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

// The most a block's compressed bytes can give: a deflate stream gives at
// most 1032 bytes for each byte stored, LZO1X 255 (a length byte of 0 adds
// 255 to a match). A block that claims more is refused before anything is
// reserved for it.
constexpr uint64_t ZlibExpansion = 1032;
constexpr uint64_t LzoExpansion = 256;
constexpr uint64_t ExpansionSlack = 1024;

// A large block is decompressed into room that grows as its output comes,
// so that a block whose bytes give little reserves little whatever it
// claims. Up to this size the room is the claim at once.
constexpr uint64_t RoomAtOnce = 1u << 20;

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

size_t FirstRoom(size_t compressed, size_t claimed)
{
    if (claimed <= RoomAtOnce)
        return claimed;
    return static_cast<size_t>(std::min<uint64_t>(claimed, 16 * uint64_t{compressed} + RoomAtOnce));
}

// Decompresses one zlib stream to exactly `claimed` bytes.
bool Inflate(const std::vector<uint8_t>& input, std::vector<uint8_t>& output, size_t claimed)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    size_t room = FirstRoom(input.size(), claimed);
    output.resize(room);
    bool ended = false;
    for (;;)
    {
        stream.next_out = output.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(room - stream.total_out);
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
        {
            ended = true;
            break;
        }
        // An error, the input ended before the stream, or the claim is full
        // and the stream goes on.
        if (result != Z_OK || stream.avail_out > 0)
            break;
        if (room < claimed)
        {
            room = std::min(claimed, room * 4);
            output.resize(room);
        }
    }
    const bool exact = ended && stream.total_out == claimed;
    inflateEnd(&stream);
    return exact;
}

// Decompresses raw LZO1X data to exactly `claimed` bytes; the room grows
// while the output overruns it.
bool LzoDecompress(const std::vector<uint8_t>& input, std::vector<uint8_t>& output, size_t claimed)
{
    size_t room = FirstRoom(input.size(), claimed);
    for (;;)
    {
        output.resize(room);
        lzo_uint length = room;
        const int result =
            lzo1x_decompress_safe(input.data(), input.size(), output.data(), &length, nullptr);
        if (result == LZO_E_OK)
            return length == claimed;
        if (result != LZO_E_OUTPUT_OVERRUN || room == claimed)
            return false;
        room = std::min(claimed, room * 4);
    }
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
        const uint64_t expansion = m_method == pkgCompression::Lzo ? LzoExpansion : ZlibExpansion;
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
                static_cast<uint64_t>(compressed) * expansion + ExpansionSlack)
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
    m_cache.reserve(CacheBlocks);
    while (!m_cache.empty() && (m_cache.size() >= CacheBlocks || held > CacheBytes))
    {
        auto oldest =
            std::min_element(m_cache.begin(), m_cache.end(),
                             [](const Cached& a, const Cached& b) { return a.Used < b.Used; });
        held -= oldest->Bytes.size();
        bytes.swap(oldest->Bytes);
        m_cache.erase(oldest);
    }
    bool exact = false;
    if (m_method == pkgCompression::Zlib)
        exact = Inflate(m_input, bytes, block.UncompressedSize);
    else if (m_method == pkgCompression::Lzo)
        exact = LzoDecompress(m_input, bytes, block.UncompressedSize);
    if (!exact)
        Invalid(block.Chunk);

    m_cache.push_back(Cached{index, m_clock, std::move(bytes)});
    return m_cache.back();
}

size_t pkgChunkedSource::ReadAt(uint64_t position, uint8_t* destination, size_t count)
{
    size_t done = 0;
    if (count == 0)
        return 0;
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
