/*
 * Decodes PNG bytes to 8-bit RGBA through libpng's simplified API. Image owns the png_image, so
 * its destructor frees libpng's state both on return and when Fail throws.
 */
#include "support/PngDecoder.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include <png.h>

namespace
{
// A png_image released whatever happens.
struct Image
{
    png_image Png;

    Image()
    {
        // The simplified API needs a zeroed struct with version set before begin_read is called.
        std::memset(&Png, 0, sizeof Png);
        Png.version = PNG_IMAGE_VERSION;
    }
    ~Image() { png_image_free(&Png); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    [[noreturn]] void Fail(const char* what) const
    {
        throw std::runtime_error(std::string(what) + ": " + Png.message);
    }
};
} // namespace

pkgRgbaImage psDecodePng(const std::vector<uint8_t>& bytes)
{
    Image png;
    if (!png_image_begin_read_from_memory(&png.Png, bytes.data(), bytes.size()))
        png.Fail("Cannot read the PNG");
    // This is set after begin_read has filled in the file's own format and before PNG_IMAGE_SIZE,
    // whose result depends on it.
    png.Png.format = PNG_FORMAT_RGBA;
    pkgRgbaImage image;
    image.Width = png.Png.width;
    image.Height = png.Png.height;
    image.Pixels.resize(PNG_IMAGE_SIZE(png.Png));
    if (!png_image_finish_read(&png.Png, nullptr, image.Pixels.data(), 0, nullptr))
        png.Fail("Cannot read the PNG");
    return image;
}
