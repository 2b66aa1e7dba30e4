#include "export/psPngFile.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <png.h>
#include <zlib.h>

namespace
{
const char* const OutgrewRoom = "the file outgrew the room made for it";

// Where the encoder writes: a buffer of fixed room.
struct Sink
{
    uint8_t* Data;
    size_t Room;
    size_t Used;
    char Message[200];
};

void OnError(png_structp png, png_const_charp message)
{
    Sink* sink = static_cast<Sink*>(png_get_error_ptr(png));
    std::snprintf(sink->Message, sizeof sink->Message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void WriteBytes(png_structp png, png_bytep bytes, size_t count)
{
    Sink* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (count > sink->Room - sink->Used)
        png_error(png, OutgrewRoom);
    std::memcpy(sink->Data + sink->Used, bytes, count);
    sink->Used += count;
}

void FlushBytes(png_structp) {}

// Encodes into the sink; false with the sink's message on failure. Nothing
// here has a destructor, since libpng leaves through longjmp.
bool EncodeInto(const pkgRgbaImage& image, Sink& sink)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, WriteBytes, FlushBytes);
    png_set_IHDR(png, info, image.Width, image.Height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Speed before size, since exports write thousands of these: the Sub
    // filter with run-length deflate encodes several times faster than
    // zlib's fastest level with no filter, and the files come out smaller.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(image.Width) * 4;
    for (uint32_t y = 0; y < image.Height; ++y)
        png_write_row(png, image.Pixels.data() + y * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

std::vector<uint8_t> psEncodePng(const pkgRgbaImage& image)
{
    if (image.Width == 0 || image.Height == 0 ||
        image.Pixels.size() != static_cast<size_t>(image.Width) * image.Height * 4)
        throw std::runtime_error("Cannot encode the PNG: the picture has no pixels");
    // Room for the worst case: every row stored with its filter byte, the
    // deflate blocks' headers, and the chunks around them.
    const size_t raw = (static_cast<size_t>(image.Width) * 4 + 1) * image.Height;
    size_t room = compressBound(static_cast<uLong>(raw)) + (raw / 8192 + 2) * 12 + 1024;
    std::vector<uint8_t> bytes;
    for (int attempt = 0;; ++attempt, room *= 2)
    {
        bytes.resize(room);
        Sink sink{bytes.data(), bytes.size(), 0, {0}};
        if (EncodeInto(image, sink))
        {
            bytes.resize(sink.Used);
            return bytes;
        }
        if (std::strcmp(sink.Message, OutgrewRoom) != 0 || attempt == 1)
            throw std::runtime_error(std::string("Cannot encode the PNG: ") + sink.Message);
    }
}
