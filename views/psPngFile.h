#pragma once

#include "package/pkgTexturePixels.h"

#include <cstdint>
#include <string>
#include <vector>

// A decoded picture as a PNG file: 8-bit RGBA, exactly its pixels. Both
// throw a standard exception with libpng's reason when encoding fails;
// psWritePng also when the file cannot be written.
std::vector<uint8_t> psEncodePng(const pkgRgbaImage& image);
void psWritePng(const std::string& path, const pkgRgbaImage& image);

// Reads a PNG file's bytes back as 8-bit RGBA (for checks); throws on a
// file libpng cannot read.
pkgRgbaImage psDecodePng(const std::vector<uint8_t>& bytes);
