/*
 * Feeds pkgDecodeLevel hand-built DXT1, DXT3, DXT5, palette, BGRA, RGB, luminance and 16-bit grey
 * data, and checks the RGBA pixels it returns. It also checks the byte counts from pkgLevelBytes
 * and the exFail messages for bad sizes and formats. At, Put16 and ColourBlock build DXT colour
 * blocks and read pixels back from the decoded buffer. The last test writes decoded images with
 * psEncodePng and reads them back with psDecodePng, checking that every pixel survives.
 */
#include "base/psException.h"
#include "export/psPngFile.h"
#include "package/pkgTexturePixels.h"
#include "support/PngDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{
using Pixel = std::array<int, 4>;

// Pixels is row-major with four bytes a pixel in R, G, B, A order, so pixel (x, y) starts at (y *
// Width + x) * 4. y is widened to size_t before the multiply, so the index is computed in size_t,
// not uint32_t.
Pixel At(const pkgRgbaImage& image, uint32_t x, uint32_t y)
{
    const uint8_t* p = &image.Pixels[(static_cast<size_t>(y) * image.Width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Writes the value little-endian, low byte first, which is how the block stores its two colours.
void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// A DXT colour block: two 5:6:5 colours and the 2-bit index of each pixel,
// row by row.
std::vector<uint8_t> ColourBlock(uint16_t c0, uint16_t c1, const std::array<int, 16>& index)
{
    std::vector<uint8_t> block;
    Put16(block, c0);
    Put16(block, c1);
    for (int row = 0; row < 4; ++row)
    {
        uint8_t bits = 0;
        // Pixel x of a row takes bits 2x and 2x+1, so the first pixel sits in the lowest bits.
        // Ramp's row 0, 1, 2, 3 packs to 0 | 1<<2 | 2<<4 | 3<<6 = 0xE4.
        for (int x = 0; x < 4; ++x)
            bits = static_cast<uint8_t>(bits | index[static_cast<size_t>(row * 4 + x)] << (2 * x));
        block.push_back(bits);
    }
    return block;
}

// Indexes 0, 1, 2, 3 across every row.
constexpr std::array<int, 16> Ramp = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

// Colours with bits in every part of their fields: 0x8410 is 5:6:5
// (16, 32, 16), which widens to (132, 130, 132); 0x0821 is (1, 1, 1),
// which widens to (8, 4, 8).
constexpr uint16_t Grey = 0x8410;
constexpr uint16_t Dark = 0x0821;

TEST(TexturePixels, Dxt1FourColoursAndThreeWithTransparency)
{
    // c0 > c1: four colours, the middle two (2a+b)/3 and (a+2b)/3 rounded down.
    const pkgRgbaImage four =
        pkgDecodeLevel(pkgFormatDXT1, 4, 4, ColourBlock(Grey, Dark, Ramp).data(), 8);
    // Ramp gives every row the same indexes, so each column holds a single colour all the way
    // down.
    for (uint32_t y = 0; y < 4; ++y)
    {
        EXPECT_EQ(At(four, 0, y), (Pixel{132, 130, 132, 255}));
        EXPECT_EQ(At(four, 1, y), (Pixel{8, 4, 8, 255}));
        // Index 2 is (2*132 + 8)/3 = 90 and (2*130 + 4)/3 = 88. Index 3 is (132 + 2*8)/3 = 49 and
        // (130 + 2*4)/3 = 46.
        EXPECT_EQ(At(four, 2, y), (Pixel{90, 88, 90, 255}));
        EXPECT_EQ(At(four, 3, y), (Pixel{49, 46, 49, 255}));
    }
    // c0 <= c1: three colours, the middle one (a+b)/2, and transparent black.
    const pkgRgbaImage three =
        pkgDecodeLevel(pkgFormatDXT1, 4, 4, ColourBlock(Dark, Grey, Ramp).data(), 8);
    EXPECT_EQ(At(three, 0, 0), (Pixel{8, 4, 8, 255}));
    EXPECT_EQ(At(three, 1, 0), (Pixel{132, 130, 132, 255}));
    // (8 + 132)/2 = 70 and (4 + 130)/2 = 67.
    EXPECT_EQ(At(three, 2, 0), (Pixel{70, 67, 70, 255}));
    EXPECT_EQ(At(three, 3, 0), (Pixel{0, 0, 0, 0}));
}

TEST(TexturePixels, Dxt3AndDxt5Alpha)
{
    // DXT3: four bits of alpha a pixel, widened by repeating them; the colours
    // always four, whatever their order.
    std::vector<uint8_t> dxt3;
    for (int row = 0; row < 4; ++row)
    {
        dxt3.push_back(0xF0); // pixels 0 and 1: 0x0, 0xF
        dxt3.push_back(0x18); // pixels 2 and 3: 0x8, 0x1
    }
    // With Dark before Grey, DXT1 would give three colours, but DXT3 still gives four. Index 2 is
    // (2*8 + 132)/3 = 49 and index 3 is (8 + 2*132)/3 = 90.
    const std::vector<uint8_t> colours = ColourBlock(Dark, Grey, Ramp);
    dxt3.insert(dxt3.end(), colours.begin(), colours.end());
    // The block is 8 bytes of alpha followed by the 8-byte colour block, 16 bytes in all.
    const pkgRgbaImage three = pkgDecodeLevel(pkgFormatDXT3, 4, 4, dxt3.data(), 16);
    EXPECT_EQ(At(three, 0, 1), (Pixel{8, 4, 8, 0}));
    EXPECT_EQ(At(three, 1, 1), (Pixel{132, 130, 132, 255}));
    EXPECT_EQ(At(three, 2, 1), (Pixel{49, 46, 49, 0x88}));
    EXPECT_EQ(At(three, 3, 1), (Pixel{90, 88, 90, 0x11}));

    // DXT5: two alphas and a 3-bit index a pixel. a0 > a1: eight steps,
    // ((7-i)a0 + i a1)/7 rounded down; a0 <= a1: six steps, then 0 and 255.
    auto dxt5 = [&](uint8_t a0, uint8_t a1)
    {
        std::vector<uint8_t> block = {a0, a1};
        uint64_t bits = 0;
        // Pixel p gets index p % 8, stored in three bits at bit 3p. The 48 bits go out low byte
        // first as six bytes, so pixels 8 to 15 repeat the indexes of pixels 0 to 7.
        for (int p = 0; p < 16; ++p)
            bits |= static_cast<uint64_t>(p % 8) << (3 * p);
        for (int i = 0; i < 6; ++i)
            block.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        block.insert(block.end(), colours.begin(), colours.end());
        return pkgDecodeLevel(pkgFormatDXT5, 4, 4, block.data(), 16);
    };
    // With a0 = 255 and a1 = 0, index 2 is 6*255/7 = 218 and index 7 is 255/7 = 36.
    const int eight[8] = {255, 0, 218, 182, 145, 109, 72, 36};
    const pkgRgbaImage steps8 = dxt5(255, 0);
    // With a0 = 11 and a1 = 250 there are six steps over /5. Index 2 is (4*11 + 250)/5 = 58 and
    // index 5 is (11 + 4*250)/5 = 202. Indexes 6 and 7 are then 0 and 255.
    const int six[8] = {11, 250, 58, 106, 154, 202, 0, 255};
    const pkgRgbaImage steps6 = dxt5(11, 250);
    for (uint32_t p = 0; p < 16; ++p)
    {
        EXPECT_EQ(At(steps8, p % 4, p / 4)[3], eight[p % 8]) << p;
        EXPECT_EQ(At(steps6, p % 4, p / 4)[3], six[p % 8]) << p;
    }
    // Pixel (3, 0) has index 3 for both alpha and colour. Its alpha is 5*255/7 = 182, and its
    // colour is the four-colour (8 + 2*132)/3 = 90, as in DXT3.
    EXPECT_EQ(At(steps8, 3, 0), (Pixel{90, 88, 90, 182}));
}

TEST(TexturePixels, UncompressedFormats)
{
    const std::vector<pkgPaletteColour> palette = {
        {10, 20, 30, 40}, {50, 60, 70, 80}, {1, 2, 3, 4}};
    const std::vector<uint8_t> indexes = {0, 1, 2, 0};
    const pkgRgbaImage plain =
        pkgDecodeLevel(pkgFormatP8, 2, 2, indexes.data(), 4, &palette, false);
    EXPECT_EQ(At(plain, 0, 0), (Pixel{10, 20, 30, 255}));
    EXPECT_EQ(At(plain, 1, 0), (Pixel{50, 60, 70, 255}));
    EXPECT_EQ(At(plain, 0, 1), (Pixel{1, 2, 3, 255}));
    // With the mask flag, index 0 gets alpha 0 and every other index gets alpha 255. Without it
    // every pixel is opaque, so the palette's own alpha (40, 80, 4) never shows.
    const pkgRgbaImage masked =
        pkgDecodeLevel(pkgFormatP8, 2, 2, indexes.data(), 4, &palette, true);
    EXPECT_EQ(At(masked, 0, 0), (Pixel{10, 20, 30, 0}));
    EXPECT_EQ(At(masked, 1, 0), (Pixel{50, 60, 70, 255}));
    EXPECT_EQ(At(masked, 1, 1), (Pixel{10, 20, 30, 0}));
    // Indexes past a palette of fewer than 256 colours show its last colour.
    const std::vector<uint8_t> beyond = {3, 255, 2, 128};
    // None of these indexes is 0, so masking leaves every pixel opaque.
    for (const bool mask : {false, true})
    {
        const pkgRgbaImage past =
            pkgDecodeLevel(pkgFormatP8, 4, 1, beyond.data(), 4, &palette, mask);
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(At(past, x, 0), (Pixel{1, 2, 3, 255})) << x << (mask ? " masked" : "");
    }

    const std::vector<uint8_t> bgra = {1, 2, 3, 4, 5, 6, 7, 8};
    const pkgRgbaImage rgba8 = pkgDecodeLevel(pkgFormatRGBA8, 2, 1, bgra.data(), 8);
    EXPECT_EQ(At(rgba8, 0, 0), (Pixel{3, 2, 1, 4}));
    EXPECT_EQ(At(rgba8, 1, 0), (Pixel{7, 6, 5, 8}));
    // RGBA8 input is stored B, G, R, A, so the decoder swaps the first and third bytes. RGB8 reads
    // the same bytes three at a time, so pixel 1 is bytes 4, 5, 6, reversed to (6, 5, 4).
    const pkgRgbaImage rgb8 = pkgDecodeLevel(pkgFormatRGB8, 2, 1, bgra.data(), 6);
    EXPECT_EQ(At(rgb8, 1, 0), (Pixel{6, 5, 4, 255}));
    const pkgRgbaImage l8 = pkgDecodeLevel(pkgFormatL8, 2, 1, bgra.data(), 2);
    EXPECT_EQ(At(l8, 1, 0), (Pixel{2, 2, 2, 255}));
    // The samples are little-endian, and only the high byte is kept: 0x1234 gives 0x12 and 0x80FF
    // gives 0x80.
    const std::vector<uint8_t> g16 = {0x34, 0x12, 0xFF, 0x80};
    const pkgRgbaImage grey = pkgDecodeLevel(pkgFormatG16, 2, 1, g16.data(), 4);
    EXPECT_EQ(At(grey, 0, 0), (Pixel{0x12, 0x12, 0x12, 255}));
    EXPECT_EQ(At(grey, 1, 0), (Pixel{0x80, 0x80, 0x80, 255}));
}

TEST(TexturePixels, LevelsSmallerThanABlockTakeOne)
{
    // Block formats round up to whole 4x4 blocks. DXT1 at 1x1 is one 8-byte block, DXT5 at 2x8 is
    // 1x2 blocks of 16 bytes = 32, and DXT3 at 5x4 is 2x1 blocks = 32. P8 takes one byte a pixel,
    // 3*5 = 15.
    EXPECT_EQ(pkgLevelBytes(pkgFormatDXT1, 1, 1), 8u);
    EXPECT_EQ(pkgLevelBytes(pkgFormatDXT5, 2, 8), 32u);
    EXPECT_EQ(pkgLevelBytes(pkgFormatDXT3, 5, 4), 32u);
    EXPECT_EQ(pkgLevelBytes(pkgFormatP8, 3, 5), 15u);
    EXPECT_EQ(pkgLevelBytes(pkgFormatRGBA7, 4, 4), 0u); // not decoded
    // A 1x2 level still reads a whole block but keeps only its top-left column: 2 pixels, 8 bytes.
    // Pixel (0, 1) has index 0, which is Grey.
    const pkgRgbaImage one =
        pkgDecodeLevel(pkgFormatDXT1, 1, 2, ColourBlock(Grey, Dark, Ramp).data(), 8);
    ASSERT_EQ(one.Pixels.size(), 8u);
    EXPECT_EQ(At(one, 0, 1), (Pixel{132, 130, 132, 255}));
}

TEST(TexturePixels, BadSizesAndFormatsAreErrorsNotAllocations)
{
    const std::vector<uint8_t> data(1024, 0);
    const std::vector<pkgPaletteColour> palette(256);
    struct Case
    {
        int Format;
        uint32_t Width, Height;
        const char* Message;
    };
    // The byte counts in the first two messages are compared with the 1024 bytes given before any
    // pixels are decoded. The P8 case needs 65536*65536 = 4294967296 bytes, a count that does not
    // fit in 32 bits. The DXT5 case needs 1024*1024 blocks of 16 bytes.
    const Case cases[] = {
        {pkgFormatP8, 65536, 65536,
         "A 65536x65536 level needs 4294967296 bytes of data, and has 1024"},
        {pkgFormatDXT5, 4096, 4096, "A 4096x4096 level needs 16777216 bytes of data, and has 1024"},
        {pkgFormatRGBA8, 0, 4, "Texture size 0x4 is out of range"},
        {pkgFormatRGBA8, 4, 70000, "Texture size 4x70000 is out of range"},
        {pkgFormatRGBA7, 4, 4, "Cannot decode textures of format RGBA7"},
        {42, 4, 4, "Unknown texture format 42"},
    };
    for (const Case& c : cases)
    {
        try
        {
            pkgDecodeLevel(c.Format, c.Width, c.Height, data.data(), data.size(), &palette);
            // Reached only when no exFail was thrown.
            ADD_FAILURE() << c.Message;
        }
        catch (const exFail& e)
        {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    // P8 with no palette throws even though the data are long enough.
    EXPECT_THROW(pkgDecodeLevel(pkgFormatP8, 2, 2, data.data(), 4), exFail); // no palette
}

TEST(TexturePixels, PngHoldsExactlyTheDecodedPixels)
{
    // Pictures one pixel across or down, of odd widths, of noise (which the
    // filter turns into wrapped differences) and of long runs of one colour:
    // libpng reads back exactly the pixels.
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {2, 2}, {1, 300}, {300, 1}, {257, 31}};
    // A linear congruential generator with a fixed seed, so the noise is the same on every run;
    // each byte takes bits 16 to 23 of the state.
    uint32_t seed = 12345;
    for (const auto& [width, height] : sizes)
        for (bool noise : {true, false})
        {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            std::vector<uint8_t> bgra(size_t{width} * height * 4);
            for (size_t i = 0; i < bgra.size(); ++i)
            {
                seed = seed * 1103515245u + 12345u;
                // Without noise, i / 4096 changes every 1024 pixels, so the image has long runs of
                // one value.
                bgra[i] = noise ? static_cast<uint8_t>(seed >> 16) : static_cast<uint8_t>(i / 4096);
            }
            const pkgRgbaImage image =
                pkgDecodeLevel(pkgFormatRGBA8, width, height, bgra.data(), bgra.size());
            const std::vector<uint8_t> png = psEncodePng(image);
            ASSERT_GT(png.size(), 8u);
            EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 4),
                      (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
            const pkgRgbaImage back = psDecodePng(png);
            EXPECT_EQ(back.Width, width);
            EXPECT_EQ(back.Height, height);
            // The RGBA bytes must match exactly, alpha included.
            EXPECT_EQ(back.Pixels, image.Pixels);
        }
}
} // namespace
