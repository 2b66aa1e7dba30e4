// The uncompressed package of a file stored in compressed chunks: the
// file's first bytes, then each chunk's blocks decompressed when a read
// needs them; and every fault of the chunk table or of a block refused as
// "Invalid compressed chunk i".

#include "base/psException.h"
#include "package/pkgChunkedSource.h"
#include "support/MemorySource.h"
#include "support/UE3PackageWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Bytes that compress somewhat and differ from place to place, so that a
// read from the wrong block or offset shows.
std::vector<uint8_t> Plain(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i / 7) * 13 + (i % 5 == 0 ? i / 251 : 0));
    return bytes;
}

// A stored file: the plain package's first `head` bytes, then the rest in
// chunks of the sizes given (the last takes what remains), each cut in
// blocks of blockSize, back to back after the head.
struct Stored
{
    std::vector<uint8_t> File;
    std::vector<pkgCompressedChunk> Chunks;
    uint64_t SummaryEnd = 0;

    Stored(uint32_t method, const std::vector<uint8_t>& plain, size_t head,
           const std::vector<size_t>& sizes, uint32_t blockSize)
        : File(plain.begin(), plain.begin() + static_cast<long>(head)), SummaryEnd(head)
    {
        size_t from = head;
        for (size_t i = 0; i <= sizes.size() && from < plain.size(); ++i)
        {
            const size_t size = i < sizes.size() ? sizes[i] : plain.size() - from;
            const std::vector<uint8_t> chunk =
                UE3PackageWriter::CompressChunk(method, plain.data() + from, size, blockSize);
            pkgCompressedChunk entry;
            entry.UncompressedOffset = static_cast<int32_t>(from);
            entry.UncompressedSize = static_cast<int32_t>(size);
            entry.CompressedOffset = static_cast<int32_t>(File.size());
            entry.CompressedSize = static_cast<int32_t>(chunk.size());
            Chunks.push_back(entry);
            File.insert(File.end(), chunk.begin(), chunk.end());
            from += size;
        }
    }

    pkgChunkedSource Open(uint32_t method) const
    {
        return pkgChunkedSource(std::make_unique<MemorySource>(File), method, Chunks, SummaryEnd);
    }

    // Little-endian int32 at a file offset, and at an offset in chunk c.
    void Set(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            File[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
    uint32_t Get(size_t at) const
    {
        uint32_t value = 0;
        std::memcpy(&value, File.data() + at, 4);
        return value;
    }
    size_t In(size_t chunk, size_t at) const
    {
        return static_cast<size_t>(Chunks[chunk].CompressedOffset) + at;
    }
};

std::string Failure(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const exFail& e)
    {
        return e.what();
    }
    return "";
}

// Reads the whole package in pieces of `piece` bytes.
std::vector<uint8_t> ReadAll(pkgByteSource& source, size_t piece)
{
    std::vector<uint8_t> out(static_cast<size_t>(source.Length()));
    for (size_t at = 0; at < out.size(); at += piece)
    {
        const size_t count = std::min(piece, out.size() - at);
        EXPECT_EQ(source.ReadAt(at, out.data() + at, count), count) << "at " << at;
    }
    return out;
}

class ChunkedSourceTest : public ::testing::TestWithParam<uint32_t>
{
};

// Three chunks of blocks whose sizes are no multiple of anything else: every
// read, in pieces that straddle the head, blocks and chunks, and at scattered
// positions that make the cache drop and reload blocks, gives the plain bytes.
TEST_P(ChunkedSourceTest, ReadsGiveThePlainPackage)
{
    const std::vector<uint8_t> plain = Plain(60000);
    const Stored stored(GetParam(), plain, 333, {10000, 7001}, 1000);
    ASSERT_EQ(stored.Chunks.size(), 3u);
    pkgChunkedSource source = stored.Open(GetParam());
    EXPECT_EQ(source.Length(), plain.size());

    for (size_t piece : {1u, 333u, 999u, 4096u, 70000u})
        EXPECT_EQ(ReadAll(source, piece), plain) << "in pieces of " << piece;

    // Back and forth over more blocks than the cache keeps.
    std::vector<uint8_t> got(1500);
    for (size_t step = 0; step < 200; ++step)
    {
        const size_t at = (step * 7919) % (plain.size() - got.size());
        ASSERT_EQ(source.ReadAt(at, got.data(), got.size()), got.size());
        ASSERT_TRUE(std::equal(got.begin(), got.end(), plain.begin() + static_cast<long>(at)))
            << "at " << at;
    }

    // Past the end: fewer bytes, then none.
    EXPECT_EQ(source.ReadAt(plain.size() - 10, got.data(), 100), 10u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 10, plain.end() - 10));
    EXPECT_EQ(source.ReadAt(plain.size(), got.data(), 100), 0u);
    EXPECT_EQ(source.ReadAt(plain.size() + 5000, got.data(), 100), 0u);
}

// Blocks of the usual 128 KiB, and the tag as the block size (old console
// files), which stands for 128 KiB.
TEST_P(ChunkedSourceTest, UsualBlockSizeAndTheTagForIt)
{
    const std::vector<uint8_t> plain = Plain(0x20000 * 2 + 5000);
    for (uint32_t blockSize : {0x20000u, 0x9E2A83C1u})
    {
        Stored stored(GetParam(), plain, 100, {}, 0x20000);
        stored.Set(stored.In(0, 4), blockSize);
        pkgChunkedSource source = stored.Open(GetParam());
        EXPECT_EQ(ReadAll(source, 50000), plain) << std::hex << blockSize;
    }
}

// The chunks begin before the summary's end: the file's bytes up to the
// first chunk are the package's, the rest of the summary is not.
TEST_P(ChunkedSourceTest, FirstChunkBeforeTheSummaryEnds)
{
    const std::vector<uint8_t> plain = Plain(5000);
    Stored stored(GetParam(), plain, 200, {}, 1024);
    stored.SummaryEnd = 300;
    pkgChunkedSource source = stored.Open(GetParam());
    EXPECT_EQ(ReadAll(source, 128), plain);
}

INSTANTIATE_TEST_SUITE_P(Methods, ChunkedSourceTest,
                         ::testing::Values(pkgCompression::Zlib, pkgCompression::Lzo),
                         [](const auto& info)
                         { return info.param == pkgCompression::Zlib ? "Zlib" : "Lzo"; });

// Each hostile chunk table or chunk is refused when the source is made,
// naming the chunk at fault, before anything is reserved for what it claims.
TEST(ChunkedSourceFaultTest, HostileChunksAreRefused)
{
    struct Case
    {
        const char* What;
        std::function<void(Stored&)> Break;
        int Chunk;
    };
    // Chunk 1 of three: header at In(1, 0), table at In(1, 16); blocks of 1000.
    const std::vector<Case> cases = {
        {"first offset negative", [](Stored& s) { s.Chunks[0].UncompressedOffset = -1; }, 0},
        {"first offset past the summary", [](Stored& s) { s.SummaryEnd = 199; }, 0},
        {"a gap before chunk 1", [](Stored& s) { s.Chunks[1].UncompressedOffset += 1; }, 1},
        {"chunk 1 overlapping chunk 0", [](Stored& s) { s.Chunks[1].UncompressedOffset -= 1; }, 1},
        {"negative size",
         [](Stored& s)
         {
             s.Chunks[1].UncompressedSize = -10000;
             s.Set(s.In(1, 12), static_cast<uint32_t>(-10000));
         },
         1},
        {"negative compressed offset", [](Stored& s) { s.Chunks[1].CompressedOffset = -16; }, 1},
        {"compressed size below a header", [](Stored& s) { s.Chunks[1].CompressedSize = 15; }, 1},
        {"past the end of the file", [](Stored& s) { s.Chunks[2].CompressedSize += 1; }, 2},
        {"offset past the end of the file",
         [](Stored& s) { s.Chunks[1].CompressedOffset = 0x7FFFFFF0; }, 1},
        {"wrong tag", [](Stored& s) { s.Set(s.In(1, 0), 0x9E2A83C2); }, 1},
        {"header size not the entry's", [](Stored& s) { s.Set(s.In(1, 12), 10001); }, 1},
        {"block size 0", [](Stored& s) { s.Set(s.In(1, 4), 0); }, 1},
        // 10000 blocks of 1 byte: a table of 80000 bytes in a chunk of a few thousand.
        {"block table past the chunk", [](Stored& s) { s.Set(s.In(1, 4), 1); }, 1},
        {"negative block size", [](Stored& s) { s.Set(s.In(1, 16), static_cast<uint32_t>(-1)); },
         1},
        {"negative block uncompressed size",
         [](Stored& s) { s.Set(s.In(1, 20), static_cast<uint32_t>(-1)); }, 1},
        {"block above the block size",
         [](Stored& s)
         {
             s.Set(s.In(1, 20), 1001);
             s.Set(s.In(1, 28), 999);
         },
         1},
        {"block data past the chunk",
         [](Stored& s) { s.Set(s.In(1, 16), s.Get(s.In(1, 16)) + 100000); }, 1},
        {"blocks short of the size", [](Stored& s) { s.Set(s.In(1, 20), 999); }, 1},
        {"blocks ending before the chunk",
         [](Stored& s)
         {
             // The last chunk made one byte longer, the byte after its blocks.
             s.File.push_back(0);
             s.Chunks[2].CompressedSize += 1;
         },
         2},
        // One block claiming 2 GiB from a few bytes: refused, not reserved.
        {"a block claiming 2 GiB",
         [](Stored& s)
         {
             s.Chunks[2].UncompressedSize = 0x7FFFFFFF;
             s.Set(s.In(2, 4), 0x7FFFFFFF);
             s.Set(s.In(2, 12), 0x7FFFFFFF);
             s.Set(s.In(2, 16), 20);
             s.Set(s.In(2, 20), 0x7FFFFFFF);
             const auto end = s.In(2, 24 + 20);
             s.File.resize(end);
             s.Chunks[2].CompressedSize = 24 + 20;
         },
         2},
    };
    const std::vector<uint8_t> plain = Plain(30000);
    for (uint32_t method : {pkgCompression::Zlib, pkgCompression::Lzo})
        for (const Case& c : cases)
        {
            Stored stored(method, plain, 200, {10000, 10000}, 1000);
            ASSERT_EQ(stored.Chunks.size(), 3u);
            c.Break(stored);
            EXPECT_EQ(Failure([&] { stored.Open(method); }),
                      "Invalid compressed chunk " + std::to_string(c.Chunk))
                << c.What << ", method " << method;
        }
}

// A block that does not decompress to exactly its size is found when a read
// needs it: the read fails naming its chunk, and the blocks before it read.
TEST(ChunkedSourceFaultTest, BadBlocksFailTheReadsThatNeedThem)
{
    struct Case
    {
        const char* What;
        std::function<void(Stored&)> Break;
    };
    // Chunk 1's blocks hold 1000 bytes each; its first block's size changes
    // with the chunk's and the header's, so that the table stays whole.
    auto resize = [](Stored& s, int delta)
    {
        s.Set(s.In(1, 20), static_cast<uint32_t>(1000 + delta));
        s.Set(s.In(1, 12), s.Get(s.In(1, 12)) + static_cast<uint32_t>(delta));
        s.Chunks[1].UncompressedSize += delta;
        s.Chunks[2].UncompressedOffset += delta;
    };
    const std::vector<Case> cases = {
        {"decompresses to more than it says", [&](Stored& s) { resize(s, -1); }},
        {"decompresses to less than it says",
         [&](Stored& s)
         {
             s.Set(s.In(1, 4), 1001);
             resize(s, 1);
         }},
        {"corrupt data",
         [](Stored& s)
         {
             const size_t data = s.In(1, 16 + 8 * 10);
             for (size_t i = 0; i < 8; ++i)
                 s.File[data + i] = 0xFF;
         }},
    };
    const std::vector<uint8_t> plain = Plain(30000);
    for (uint32_t method : {pkgCompression::Zlib, pkgCompression::Lzo})
        for (const Case& c : cases)
        {
            Stored stored(method, plain, 200, {10000, 10000}, 1000);
            c.Break(stored);
            pkgChunkedSource source = stored.Open(method);
            std::vector<uint8_t> got(10200);
            EXPECT_EQ(source.ReadAt(0, got.data(), got.size()), got.size()) << c.What;
            EXPECT_EQ(Failure([&] { source.ReadAt(10300, got.data(), 10); }),
                      "Invalid compressed chunk 1")
                << c.What << ", method " << method;
            // Chunk 2 still reads.
            EXPECT_EQ(source.ReadAt(source.Length() - 10, got.data(), 10), 10u) << c.What;
        }
}
} // namespace
