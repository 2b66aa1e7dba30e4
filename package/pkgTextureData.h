#pragma once

// The content of a Texture export (its mip levels, format and palette) and
// of a Palette export, read from the object's data.

#include "package/pkgPropertyList.h"
#include "package/pkgTexturePixels.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class pkgByteCursor;
class pkgObjectData;
class pkgPackage;

// One mip level: where its pixel bytes lie in the object's data.
struct pkgTextureLevel
{
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint8_t UBits = 0;
    uint8_t VBits = 0;
    size_t Start = 0;    // position of the first pixel byte in the object's bytes
    size_t Size = 0;     // the level's bytes: 0 where a procedural texture draws them
    uint64_t Offset = 0; // file offset of the first pixel byte
};

// A texture as its data describe it. Levels come largest first, as stored;
// where the texture also holds a compressed copy (bHasComp), these are the
// levels of the first list, in Format.
struct pkgTextureInfo
{
    int Format = pkgFormatP8;
    bool Masked = false;
    std::vector<pkgTextureLevel> Levels;
    std::vector<pkgPaletteColour> Palette; // P8 only; empty when there is none
};

// Reads a texture from its data. Every count and size is checked against
// the object before anything is reserved; throws exFail naming the reason
// and the offset when the levels do not fit, or when a P8 texture's palette
// cannot be read.
pkgTextureInfo pkgReadTexture(pkgPackage& package, const pkgObjectData& data);

// The colours of a Palette export: after its property list a count, then
// that many entries of R, G, B, A. Throws exFail when they do not fit.
std::vector<pkgPaletteColour> pkgReadPalette(const pkgObjectData& data);

// The level of the texture decoded to RGBA (see pkgDecodeLevel); throws
// exFail for a level that holds no pixels.
pkgRgbaImage pkgDecodeTextureLevel(const pkgObjectData& data, const pkgTextureInfo& texture,
                                   size_t level);

// A cursor over the object's bytes at the start of its class data, just
// after its property list; throws exFail when the bytes or the list cannot
// be read.
pkgByteCursor pkgDataAfterProperties(const pkgObjectData& data);

// The object reference a property of type Object holds (read from the
// object's data), or 0 for any other property or a value that cannot be read.
int32_t pkgObjectValue(const pkgObjectData& data, const pkgProperty& property);

// The first top-level property of the list named name (without regard to
// case), or null.
const pkgProperty* pkgFindProperty(const pkgPackage& package, const pkgObjectData& data,
                                   const char* name);
