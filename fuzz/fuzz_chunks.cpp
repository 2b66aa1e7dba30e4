// Reads each input as a package stored in compressed chunks (ChunkInput.h):
// the chunk table is checked, then the whole uncompressed package is read in
// pieces. Whatever the bytes, the source must be refused with its one
// message or read in full: no crash, no hang, no sanitizer report, no short
// read before the end, the same bytes read twice, and no memory beyond what
// the chunks' bytes justify.

#include "ChunkInput.h"
#include "FuzzPackage.h"

#include "base/psException.h"
#include "package/pkgChunkedSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The stored file, from the fuzzer's bytes.
class InputSource : public pkgByteSource
{
public:
    InputSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t Length() const override { return m_size; }
    size_t ReadAt(uint64_t position, uint8_t* destination, size_t count) override
    {
        if (position >= m_size)
            return 0;
        const size_t got = std::min<size_t>(count, m_size - static_cast<size_t>(position));
        std::memcpy(destination, m_data + position, got);
        return got;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

uint32_t Get32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Reading stops here: a package of valid blocks may be large, and reading
// more of it finds nothing new.
constexpr uint64_t MostRead = 64u << 20;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < ChunkInput::HeaderSize)
        return 0;
    const uint32_t method = Get32(data);
    const uint32_t summaryEnd = Get32(data + 4);
    const size_t count =
        std::min<size_t>(Get32(data + 8), (size - ChunkInput::HeaderSize) / ChunkInput::EntrySize);
    std::vector<pkgCompressedChunk> chunks(count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = data + ChunkInput::HeaderSize + i * ChunkInput::EntrySize;
        chunks[i].UncompressedOffset = static_cast<int32_t>(Get32(entry));
        chunks[i].UncompressedSize = static_cast<int32_t>(Get32(entry + 4));
        chunks[i].CompressedOffset = static_cast<int32_t>(Get32(entry + 8));
        chunks[i].CompressedSize = static_cast<int32_t>(Get32(entry + 12));
    }

    const FuzzMemoryBudget budget(size);
    std::unique_ptr<pkgChunkedSource> source;
    try
    {
        source = std::make_unique<pkgChunkedSource>(std::make_unique<InputSource>(data, size),
                                                    method, chunks, summaryEnd);
    }
    catch (const exFail& e)
    {
        FuzzCheck(std::strncmp(e.what(), "Invalid compressed chunk ", 25) == 0,
                  "a refused chunk table without its message");
        return 0;
    }
    budget.Check("after the chunk table");

    // The first bytes, the whole package in pieces of changing sizes (which
    // drops them from the cache), then the first bytes again.
    const uint64_t length = source->Length();
    const uint64_t end = std::min(length, MostRead);
    std::vector<uint8_t> first(static_cast<size_t>(std::min<uint64_t>(end, 4096)));
    std::vector<uint8_t> piece(70000);
    try
    {
        FuzzCheck(source->ReadAt(0, first.data(), first.size()) == first.size(),
                  "a short read before the end");
        size_t step = 1 + (size % 997);
        for (uint64_t at = 0; at < end; at += step, step = step * 3 % piece.size() + 1)
        {
            const size_t wanted = static_cast<size_t>(std::min<uint64_t>(step, end - at));
            FuzzCheck(source->ReadAt(at, piece.data(), wanted) == wanted,
                      "a short read before the end");
        }
        FuzzCheck(source->ReadAt(length, piece.data(), 16) == 0, "bytes past the end");
        FuzzCheck(source->ReadAt(0, piece.data(), first.size()) == first.size() &&
                      std::equal(first.begin(), first.end(), piece.begin()),
                  "the same bytes read twice differ");
    }
    catch (const exFail& e)
    {
        FuzzCheck(std::strncmp(e.what(), "Invalid compressed chunk ", 25) == 0,
                  "a bad block without its message");
    }
    budget.Check("after reading");
    return 0;
}
