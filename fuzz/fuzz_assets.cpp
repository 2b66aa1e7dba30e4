// Decodes each input as a texture level and reads it as a WAVE file. The
// first byte picks the format, the next four the width and height (two
// bytes each), a sixth whether P8 is masked; the rest is the level's data
// and the palette's colours. Whatever the bytes: a picture of exactly the
// size asked for, or one standard exception; memory in proportion to the
// input.

#include "FuzzPackage.h"

#include "base/psException.h"
#include "package/pkgTexturePixels.h"
#include "package/pkgWaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzMemoryBudget budget(size);
    try
    {
        pkgReadWaveFormat(data, size).Describe();
    }
    catch (const exFail&)
    {
    }
    if (size < 6)
        return 0;
    const int format = data[0] % 12;
    const uint32_t width = static_cast<uint32_t>(data[1] | data[2] << 8);
    const uint32_t height = static_cast<uint32_t>(data[3] | data[4] << 8);
    const bool masked = data[5] & 1;
    std::vector<pkgPaletteColour> palette;
    for (size_t at = 6; at + 4 <= size && palette.size() < 256; at += 4)
        palette.push_back(pkgPaletteColour{data[at], data[at + 1], data[at + 2], data[at + 3]});
    try
    {
        const pkgRgbaImage image =
            pkgDecodeLevel(format, width, height, data + 6, size - 6, &palette, masked);
        FuzzCheck(image.Width == width && image.Height == height, "a picture of another size");
        FuzzCheck(image.Pixels.size() == static_cast<size_t>(width) * height * 4,
                  "pixels that do not fill the picture");
        budget.Check("with a decoded level");
    }
    catch (const exFail&)
    {
    }
    return 0;
}
