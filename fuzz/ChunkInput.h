#pragma once

// The input of fuzz_chunks, and how its seeds are laid out: a compressed
// package's stored file whose first bytes say how to read it, as a
// summary's fields would.
//
//   uint32 method (pkgCompression: 1 zlib, 2 LZO; anything else as given)
//   uint32 summaryEnd
//   uint32 chunk count (at most what the rest of the input holds)
//   count x 16 bytes: UncompressedOffset, UncompressedSize, CompressedOffset,
//                     CompressedSize (int32 each)
//   ... the chunks, wherever the entries point
//
// The whole input is the stored file: the entries' offsets count from its
// first byte.

#include <cstddef>
#include <cstdint>

namespace ChunkInput
{
constexpr size_t HeaderSize = 12;
constexpr size_t EntrySize = 16;
} // namespace ChunkInput
