/*
 * Sizes and decodes one mip level's pixels. FormatNames is indexed by format number, so its order
 * follows pkgTextureFormat, and Known bounds the number by that table. pkgLevelBytes and
 * pkgCanDecode cover the same eight formats, and pkgLevelBytes gives 0 for the rest.
 * pkgDecodeLevel checks the format, the sides, the data length and the palette before allocating,
 * then converts DXT levels through squish and the others pixel by pixel.
 */
#include "package/pkgTexturePixels.h"

#include "base/psException.h"

#include <cstdio>

#include <squish.h>

namespace
{
const char* const FormatNames[] = {"P8",     "RGBA7", "RGB16", "DXT1", "RGB8", "RGBA8",
                                   "NODATA", "DXT3",  "DXT5",  "L8",   "G16",  "RRRGGGBBB"};

// Whether the engine ever used the number as a format.
bool Known(int format)
{
    // The table has 12 names, so 0 to 11 are known.
    return format >= 0 && format < static_cast<int>(sizeof FormatNames / sizeof FormatNames[0]);
}

uint64_t Blocks(uint32_t side)
{
    // Rounds up to whole 4-pixel blocks: a side of 1 takes 1 block and a side of 5 takes 2.
    return (static_cast<uint64_t>(side) + 3) / 4;
}

std::string Text(const char* format, unsigned long long a, unsigned long long b = 0,
                 unsigned long long c = 0)
{
    char text[160];
    // The message is cut to 159 characters; all three values are always passed, and the format
    // uses only those it names.
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

int SquishFlags(int format)
{
    switch (format)
    {
    case pkgFormatDXT1:
        return squish::kDxt1;
    case pkgFormatDXT3:
        return squish::kDxt3;
    // Only DXT formats reach this, so every other value means DXT5.
    default:
        return squish::kDxt5;
    }
}
} // namespace

std::string pkgTextureFormatName(int format)
{
    if (Known(format))
        return FormatNames[format];
    // For example, 42 gives "format 42".
    return "format " + std::to_string(format);
}

bool pkgCanDecode(int format)
{
    switch (format)
    {
    case pkgFormatP8:
    case pkgFormatDXT1:
    case pkgFormatDXT3:
    case pkgFormatDXT5:
    case pkgFormatRGB8:
    case pkgFormatRGBA8:
    case pkgFormatL8:
    case pkgFormatG16:
        return true;
    default:
        return false;
    }
}

uint64_t pkgLevelBytes(int format, uint32_t width, uint32_t height)
{
    // Width is widened first, so 65536x65536 gives 2^32 pixels and 2^34 RGBA8 bytes without
    // overflow.
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    switch (format)
    {
    case pkgFormatP8:
    case pkgFormatL8:
        return pixels;
    case pkgFormatG16:
        return pixels * 2;
    case pkgFormatRGB8:
        return pixels * 3;
    case pkgFormatRGBA8:
        return pixels * 4;
    case pkgFormatDXT1:
        return Blocks(width) * Blocks(height) * 8;
    case pkgFormatDXT3:
    case pkgFormatDXT5:
        return Blocks(width) * Blocks(height) * 16;
    default:
        return 0;
    }
}

pkgRgbaImage pkgDecodeLevel(int format, uint32_t width, uint32_t height, const uint8_t* data,
                            size_t size, const std::vector<pkgPaletteColour>* palette, bool masked)
{
    if (!Known(format))
        throw exFail("Unknown texture format " + std::to_string(format));
    if (!pkgCanDecode(format))
        throw exFail("Cannot decode textures of format " + pkgTextureFormatName(format));
    if (width == 0 || height == 0 || width > pkgMaxTextureSide || height > pkgMaxTextureSide)
        throw exFail(Text("Texture size %llux%llu is out of range", width, height));
    const uint64_t needed = pkgLevelBytes(format, width, height);
    if (needed > size)
        throw exFail(Text("A %llux%llu level needs %llu bytes of data", width, height, needed) +
                     Text(", and has %llu", size));
    if (format == pkgFormatP8 && (!palette || palette->empty()))
        throw exFail("A P8 texture without a palette");

    pkgRgbaImage image;
    image.Width = width;
    image.Height = height;
    const size_t pixels = static_cast<size_t>(width) * height;
    image.Pixels.resize(pixels * 4);
    uint8_t* out = image.Pixels.data();

    switch (format)
    {
    case pkgFormatDXT1:
    case pkgFormatDXT3:
    case pkgFormatDXT5:
        // squish writes width*height RGBA pixels, reading as many blocks as the length check above
        // has confirmed.
        squish::DecompressImage(out, static_cast<int>(width), static_cast<int>(height), data,
                                SquishFlags(format));
        break;
    case pkgFormatP8:
        for (size_t i = 0; i < pixels; ++i, out += 4)
        {
            // Each pixel is one palette index; the palette's own A is not used.
            const uint8_t index = data[i];
            // Indexes past a short palette show its last colour.
            const pkgPaletteColour& colour =
                (*palette)[index < palette->size() ? index : palette->size() - 1];
            out[0] = colour.R;
            out[1] = colour.G;
            out[2] = colour.B;
            // Only index 0 can be transparent, and only when masked is set.
            out[3] = masked && index == 0 ? 0 : 255;
        }
        break;
    case pkgFormatRGBA8:
        for (size_t i = 0; i < pixels; ++i, out += 4, data += 4)
        {
            // Stored order is B, G, R, A, so bytes 2 and 0 swap.
            out[0] = data[2];
            out[1] = data[1];
            out[2] = data[0];
            out[3] = data[3];
        }
        break;
    case pkgFormatRGB8:
        for (size_t i = 0; i < pixels; ++i, out += 4, data += 3)
        {
            out[0] = data[2];
            out[1] = data[1];
            out[2] = data[0];
            out[3] = 255;
        }
        break;
    case pkgFormatL8:
    case pkgFormatG16:
    {
        const size_t step = format == pkgFormatG16 ? 2 : 1;
        const size_t high = step - 1; // little-endian: the high byte comes last
        for (size_t i = 0; i < pixels; ++i, out += 4, data += step)
        {
            // For G16, high is 1, so the second byte of each pair is the grey value; for L8 it is
            // the only byte.
            out[0] = out[1] = out[2] = data[high];
            out[3] = 255;
        }
        break;
    }
    }
    return image;
}
