#pragma once

#include "package/pkgByteSource.h"
#include "package/pkgTables.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The uncompressed package of an Unreal Engine 3 file stored in compressed
// chunks: the file's first bytes up to the first chunk (the summary), then
// each chunk's data in order. Each chunk is a header, a block table and
// blocks compressed one by one (zlib or LZO); a block is decompressed when a
// read needs it and kept in a small cache, so that a package is never held
// whole in memory. Positions and the length are those of the uncompressed
// package.
//
// Not thread-safe: reads change the cache, so callers serialise them (the
// package's ReadRange holds its lock while it reads).
class pkgChunkedSource : public pkgByteSource
{
public:
    // Checks the chunk table and reads every chunk's header and block table
    // from the stored file; summaryEnd is where the summary ends in it.
    // Every fault of chunk i throws exFail("Invalid compressed chunk i"),
    // and so does a block that claims more bytes than its compressed bytes
    // can give, so that nothing is reserved beyond what the file justifies.
    // method is pkgCompression::Zlib or Lzo. With no chunks the package is
    // the stored file up to summaryEnd.
    pkgChunkedSource(std::unique_ptr<pkgByteSource> stored, uint32_t method,
                     const std::vector<pkgCompressedChunk>& chunks, uint64_t summaryEnd);
    ~pkgChunkedSource() override;

    uint64_t Length() const override;
    // A block that does not decompress to what its table says throws
    // exFail("Invalid compressed chunk i").
    size_t ReadAt(uint64_t position, uint8_t* destination, size_t count) override;

private:
    struct Block;
    struct Cached;
    const Cached& Load(size_t block);

    std::unique_ptr<pkgByteSource> m_stored;
    uint32_t m_method;
    uint64_t m_head = 0;         // bytes before the first chunk, read straight from the file
    uint64_t m_length = 0;       // of the uncompressed package
    std::vector<Block> m_blocks; // every block of every chunk, in package order
    std::vector<Cached> m_cache;
    std::vector<uint8_t> m_input; // a block's compressed bytes, while it is decompressed
    uint64_t m_clock = 0;         // for the cache's least recently used
};
