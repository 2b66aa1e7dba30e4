#pragma once

#include "package/pkgTexturePixels.h"

#include <cstdint>
#include <vector>

// Reads a PNG file's bytes back as 8-bit RGBA, to check what the export
// wrote; throws on a file libpng cannot read.
pkgRgbaImage psDecodePng(const std::vector<uint8_t>& bytes);
