#include "export/psPngFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <libdeflate.h>

namespace
{
struct CompressorDeleter
{
    void operator()(libdeflate_compressor* compressor) const
    {
        libdeflate_free_compressor(compressor);
    }
};

// One compressor a thread, made once: exports encode on every core, and a
// compressor holds some hundreds of KiB of tables.
libdeflate_compressor* Compressor()
{
    // Speed before size, since exports write thousands of these: level 1
    // with the Sub filter encodes faster than zlib's run-length strategy at
    // its level 1, and the files come out smaller.
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(1));
    if (!compressor)
        throw std::runtime_error("Cannot encode the PNG: out of memory");
    return compressor.get();
}

// The most room a thread keeps for the next picture's filtered rows: a
// 1024x1024 picture's.
constexpr size_t KeptBufferSize = 4 * 1024 * 1025;

// A chunk holds less than 2 GiB; larger data is cut into several.
constexpr size_t MaxChunkData = size_t{1} << 30;

void Put32(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// Appends a chunk whose data already lies at out's end, after room left for
// its length and type: fills those in and adds the CRC of type and data.
void CloseChunk(std::vector<uint8_t>& out, size_t start, const char* type)
{
    const size_t length = out.size() - start - 8;
    Put32(out.data() + start, static_cast<uint32_t>(length));
    std::memcpy(out.data() + start + 4, type, 4);
    const uint32_t crc = libdeflate_crc32(0, out.data() + start + 4, length + 4);
    out.resize(out.size() + 4);
    Put32(out.data() + out.size() - 4, crc);
}
} // namespace

std::vector<uint8_t> psEncodePng(const pkgRgbaImage& image)
{
    if (image.Width == 0 || image.Height == 0 ||
        image.Pixels.size() != static_cast<size_t>(image.Width) * image.Height * 4)
        throw std::runtime_error("Cannot encode the PNG: the picture has no pixels");
    if (image.Width > 0x7FFFFFFF || image.Height > 0x7FFFFFFF)
        throw std::runtime_error("Cannot encode the PNG: the picture is too large");

    // The rows as the Sub filter makes them: each byte less the same byte of
    // the pixel to its left, after a filter-type byte of 1. A pixel's four
    // bytes are taken at once, with no borrow from one into the next.
    // Buffers of the thread's own, kept from one picture to the next.
    thread_local std::vector<uint8_t> filtered;
    thread_local std::vector<uint8_t> compressed;
    const size_t stride = static_cast<size_t>(image.Width) * 4;
    filtered.resize((stride + 1) * image.Height);
    for (uint32_t y = 0; y < image.Height; ++y)
    {
        const uint8_t* in = image.Pixels.data() + y * stride;
        uint8_t* row = filtered.data() + y * (stride + 1);
        row[0] = 1;
        uint32_t left = 0;
        for (size_t x = 0; x < stride; x += 4)
        {
            uint32_t pixel;
            std::memcpy(&pixel, in + x, 4);
            const uint32_t difference =
                ((pixel | 0x80808080u) - (left & 0x7F7F7F7Fu)) ^ ((pixel ^ ~left) & 0x80808080u);
            std::memcpy(row + 1 + x, &difference, 4);
            left = pixel;
        }
    }

    libdeflate_compressor* compressor = Compressor();
    compressed.resize(libdeflate_zlib_compress_bound(compressor, filtered.size()));
    const size_t length = libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(),
                                                   compressed.data(), compressed.size());
    if (length == 0)
        throw std::runtime_error("Cannot encode the PNG: the compressed data outgrew its room");

    // Signature, IHDR (25 bytes), the IDAT chunks (12 bytes each around
    // their data), IEND (12).
    const size_t chunks = length / MaxChunkData + 1;
    std::vector<uint8_t> out;
    out.reserve(8 + 25 + 12 * chunks + length + 12);
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(signature, signature + 8);

    size_t start = out.size();
    out.resize(start + 8 + 13);
    uint8_t* header = out.data() + start + 8;
    Put32(header, image.Width);
    Put32(header + 4, image.Height);
    header[8] = 8;  // bits a sample
    header[9] = 6;  // RGBA
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // not interlaced
    CloseChunk(out, start, "IHDR");

    for (size_t done = 0; done < length;)
    {
        const size_t part = std::min(length - done, MaxChunkData);
        start = out.size();
        out.resize(start + 8);
        out.insert(out.end(), compressed.begin() + done, compressed.begin() + done + part);
        CloseChunk(out, start, "IDAT");
        done += part;
    }
    // A rare large picture does not hold its room for the rest of the run.
    if (filtered.capacity() > KeptBufferSize)
    {
        filtered = std::vector<uint8_t>();
        compressed = std::vector<uint8_t>();
    }

    start = out.size();
    out.resize(start + 8);
    CloseChunk(out, start, "IEND");
    return out;
}
