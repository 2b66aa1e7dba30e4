/*
 * Converts a pkgRgbaImage to and from PNG bytes through libpng's simplified png_image API. A
 * scoped wrapper frees libpng's state on every path, including the exceptions thrown on failure.
 * psWritePng encodes the whole image before it opens the file.
 */
#include "views/psPngFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <png.h>

namespace
{
// A png_image released whatever happens.
struct Image
{
    png_image Png;

    // The simplified API needs a zeroed struct with its version set before any read or write call.
    Image()
    {
        std::memset(&Png, 0, sizeof Png);
        Png.version = PNG_IMAGE_VERSION;
    }
    ~Image() { png_image_free(&Png); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Png.message holds libpng's text for the last failure.
    [[noreturn]] void Fail(const char* what) const
    {
        throw std::runtime_error(std::string(what) + ": " + Png.message);
    }
};
} // namespace

std::vector<uint8_t> psEncodePng(const pkgRgbaImage& image)
{
    Image png;
    png.Png.width = image.Width;
    png.Png.height = image.Height;
    png.Png.format = PNG_FORMAT_RGBA;
    // Speed before size: exports write thousands of these.
    png.Png.flags = PNG_IMAGE_FLAG_FAST;
    // Written once into room for the largest result; where that bound does
    // not fit in a size, a first call measures.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png.Png);
    // A bound of 0 means it overflowed; a null buffer then makes libpng store the size it needs in
    // size.
    if (size == 0 &&
        !png_image_write_to_memory(&png.Png, nullptr, &size, 0, image.Pixels.data(), 0, nullptr))
        png.Fail("Cannot encode the PNG");
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png.Png, bytes.data(), &size, 0, image.Pixels.data(), 0,
                                   nullptr))
        png.Fail("Cannot encode the PNG");
    // Shrinks to the bytes actually written, which the bound only caps.
    bytes.resize(size);
    return bytes;
}

void psWritePng(const std::string& path, const pkgRgbaImage& image)
{
    const std::vector<uint8_t> bytes = psEncodePng(image);
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        throw std::runtime_error("Cannot write " + path);
    // The pointer is released and closed by hand so that fclose's result is checked; a failed
    // flush of buffered data shows up only here.
    if (std::fclose(file.release()) != 0)
        throw std::runtime_error("Cannot write " + path);
}

pkgRgbaImage psDecodePng(const std::vector<uint8_t>& bytes)
{
    Image png;
    if (!png_image_begin_read_from_memory(&png.Png, bytes.data(), bytes.size()))
        png.Fail("Cannot read the PNG");
    // begin_read filled in width, height and the stored format; setting the format afterwards
    // makes finish_read convert to RGBA.
    png.Png.format = PNG_FORMAT_RGBA;
    pkgRgbaImage image;
    image.Width = png.Png.width;
    image.Height = png.Png.height;
    // With RGBA this is width × height × 4 bytes; 16 × 8 pixels gives 512.
    image.Pixels.resize(PNG_IMAGE_SIZE(png.Png));
    if (!png_image_finish_read(&png.Png, nullptr, image.Pixels.data(), 0, nullptr))
        png.Fail("Cannot read the PNG");
    return image;
}
