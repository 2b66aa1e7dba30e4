#include "package/pkgChunkedSource.h"

#include "base/psException.h"

// Placeholder until the chunk reading lands.
struct pkgChunkedSource::Block
{
};
struct pkgChunkedSource::Cached
{
};

pkgChunkedSource::pkgChunkedSource(std::unique_ptr<pkgByteSource> stored, uint32_t method,
                                   const std::vector<pkgCompressedChunk>&, uint64_t)
    : m_stored(std::move(stored)), m_method(method)
{
    throw exFail("Invalid compressed chunk 0");
}

pkgChunkedSource::~pkgChunkedSource() = default;

uint64_t pkgChunkedSource::Length() const
{
    return m_length;
}

size_t pkgChunkedSource::ReadAt(uint64_t, uint8_t*, size_t)
{
    return 0;
}
