#pragma once

// The pixels of a texture's mip level: how many bytes a level of a format
// takes, and its decoding to 8-bit RGBA.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Texture formats, as a texture's "Format" property stores them.
enum pkgTextureFormat : int
{
    pkgFormatP8 = 0,
    pkgFormatRGBA7 = 1,
    pkgFormatRGB16 = 2,
    pkgFormatDXT1 = 3,
    pkgFormatRGB8 = 4,
    pkgFormatRGBA8 = 5,
    pkgFormatNoData = 6,
    pkgFormatDXT3 = 7,
    pkgFormatDXT5 = 8,
    pkgFormatL8 = 9,
    pkgFormatG16 = 10,
    pkgFormatRRRGGGBBB = 11,
};

// The format's name ("P8", "DXT5"), or "format N" for a number the engine
// never used.
std::string pkgTextureFormatName(int format);

// The largest width or height a level may claim; real textures stay far
// below it.
constexpr uint32_t pkgMaxTextureSide = 65536;

// One palette entry, as stored: R, G, B, A.
struct pkgPaletteColour
{
    uint8_t R = 0, G = 0, B = 0, A = 0;
};

// A decoded picture: Width x Height pixels of R, G, B, A bytes, row by row.
struct pkgRgbaImage
{
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Pixels;
};

// The bytes a level of width x height pixels takes in a format: one byte a
// pixel for P8 and L8, two for G16, three for RGB8, four for RGBA8, 8 (DXT1)
// or 16 (DXT3, DXT5) a block of 4x4 pixels, a level smaller than a block
// still taking one. 0 for a format it cannot decode.
uint64_t pkgLevelBytes(int format, uint32_t width, uint32_t height);

// Whether pkgDecodeLevel decodes the format.
bool pkgCanDecode(int format);

// Decodes a level. P8 goes through the palette with alpha 255, except that
// index 0 is transparent when masked is set; RGBA8 is stored B, G, R, A and
// RGB8 B, G, R; L8 and G16 (its high byte) are grey. Throws exFail, with a
// message that names the reason, for a format it cannot decode (an unknown
// one as "Unknown texture format N"), a side of 0
// or above pkgMaxTextureSide, data shorter than the level needs, or a P8
// level without a palette. Nothing is allocated before the sizes are
// checked against the data.
pkgRgbaImage pkgDecodeLevel(int format, uint32_t width, uint32_t height, const uint8_t* data,
                            size_t size, const std::vector<pkgPaletteColour>* palette = nullptr,
                            bool masked = false);
