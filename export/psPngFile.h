#pragma once

#include "package/pkgTexturePixels.h"

#include <cstdint>
#include <vector>

// A decoded picture as a PNG file: 8-bit RGBA, exactly its pixels. Throws a
// standard exception with the reason when encoding fails.
std::vector<uint8_t> psEncodePng(const pkgRgbaImage& image);
