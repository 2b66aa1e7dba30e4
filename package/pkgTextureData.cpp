/*
 * Reads a texture export's content from its object data. pkgDataAfterProperties puts a cursor just
 * past the decoded property list. pkgFindProperty and pkgObjectValue take Format, bMasked and
 * Palette from the top-level tags, and pkgReadTexture then walks the mip records, checking each
 * count against the bytes left before reserving anything. For a P8 texture with pixels, the
 * Palette reference is looked up among this package's exports and read with pkgReadPalette.
 * pkgDecodeTextureLevel passes one level's bytes, found through its Start index into the same
 * object's bytes, to pkgDecodeLevel.
 */
#include "package/pkgTextureData.h"

#include "base/psException.h"
#include "base/psStrings.h"
#include "package/pkgByteCursor.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"

// ValueOffset is a file offset, so subtracting data.Offset() indexes the object's bytes; offsets
// before the object are refused first so the subtraction cannot wrap. The value is read as a
// compact index confined to the property's Size bytes, and any failed read gives 0, the same as no
// reference.
int32_t pkgObjectValue(const pkgObjectData& data, const pkgProperty& property)
{
    if (property.Type != pkgPropertyType::Object || property.ValueOffset < data.Offset())
        return 0;
    pkgByteCursor cursor(data.Bytes(), data.Offset());
    pkgByteCursor value;
    int32_t reference = 0;
    if (!cursor.TrySkip(static_cast<size_t>(property.ValueOffset - data.Offset())) ||
        !cursor.TrySub(property.Size, value) || !value.TryCompact(reference))
        return 0;
    return reference;
}

namespace
{
// The smallest record a mip level can take: its data count and sizes.
constexpr size_t MinLevelBytes = 1 + 4 + 4 + 1 + 1;
} // namespace

// The object's read error, a missing list and a failed list are checked in that order, so the
// earliest cause is the one reported.
pkgByteCursor pkgDataAfterProperties(const pkgObjectData& data)
{
    if (!data.ReadError().empty())
        throw exFail(data.ReadError());
    const pkgPropertyList& list = data.Properties();
    if (!list.HasList)
        throw exFail("The object holds no property list");
    if (list.Failed)
        throw exFail(list.Error);
    pkgByteCursor cursor(data.Bytes(), data.Offset());
    // list.End is a file offset; its distance from data.Offset() is the whole tag list, which ends
    // with its "None" tag.
    cursor.Skip(static_cast<size_t>(list.End - data.Offset()), "The property list");
    return cursor;
}

const pkgProperty* pkgFindProperty(const pkgPackage& package, const pkgObjectData& data,
                                   const char* name)
{
    // Only Depth 0 matches, so a struct member with the same name is never taken; with duplicate
    // names the first one wins.
    for (const pkgProperty& property : data.Properties().Properties)
        if (property.Depth == 0 && psStricmp(package.GetNameView(property.Name), name) == 0)
            return &property;
    return nullptr;
}

std::vector<pkgPaletteColour> pkgReadPalette(const pkgObjectData& data)
{
    pkgByteCursor cursor = pkgDataAfterProperties(data);
    const uint64_t at = cursor.FileOffset();
    const int32_t count = cursor.Compact("The palette's colour count");
    // The count is widened before multiplying, so a large int32 cannot overflow; e.g. 256 colours
    // need 1024 bytes, and with 1000 left this throws before the vector is sized.
    if (count < 0 || static_cast<uint64_t>(count) * 4 > cursor.Left())
        throw exFail(pkgAtOffset("The palette", at,
                                 " claims " + std::to_string(count) +
                                     " colours; the object holds " + std::to_string(cursor.Left()) +
                                     " more bytes"));
    std::vector<pkgPaletteColour> colours(static_cast<size_t>(count));
    for (pkgPaletteColour& colour : colours)
    {
        colour.R = cursor.U8("The palette's colours");
        colour.G = cursor.U8("The palette's colours");
        colour.B = cursor.U8("The palette's colours");
        colour.A = cursor.U8("The palette's colours");
    }
    return colours;
}

pkgTextureInfo pkgReadTexture(pkgPackage& package, const pkgObjectData& data)
{
    pkgByteCursor cursor = pkgDataAfterProperties(data);
    pkgTextureInfo texture;
    if (const pkgProperty* format = pkgFindProperty(package, data, "Format"))
    {
        // A Byte property's value is its single byte at ValueOffset; a missing or differently
        // typed Format leaves the default P8.
        if (format->Type == pkgPropertyType::Byte && format->Size >= 1)
            texture.Format = data.Bytes().data()[format->ValueOffset - data.Offset()];
    }
    if (const pkgProperty* masked = pkgFindProperty(package, data, "bMasked"))
        texture.Masked = masked->Type == pkgPropertyType::Bool && masked->BoolValue;

    const bool seekPos = package.Header.Features.MipSeekPos;
    const uint64_t countAt = cursor.FileOffset();
    const int32_t count = cursor.Compact("The mip level count");
    // Each level takes at least 11 bytes, 15 with SeekPos, so 10 levels need 150 bytes left before
    // the reserve below is allowed.
    const size_t least = MinLevelBytes + (seekPos ? 4 : 0);
    if (count < 0 || static_cast<uint64_t>(count) * least > cursor.Left())
        throw exFail(pkgAtOffset("The mip level count", countAt,
                                 " claims " + std::to_string(count) + " levels; the object holds " +
                                     std::to_string(cursor.Left()) + " more bytes"));
    texture.Levels.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        pkgTextureLevel level;
        if (seekPos)
            cursor.U32("A mip level's SeekPos");
        level.Size = cursor.Counted("A mip level's data").size();
        // Counted leaves the cursor just past the level's bytes, so subtracting their size gives
        // the index of the first pixel byte.
        level.Start = cursor.Position() - level.Size;
        level.Offset = data.Offset() + level.Start;
        const uint64_t sizeAt = cursor.FileOffset();
        level.Width = cursor.U32("A mip level's USize");
        level.Height = cursor.U32("A mip level's VSize");
        level.UBits = cursor.U8("A mip level's UBits");
        level.VBits = cursor.U8("A mip level's VBits");
        // Sides are bounded before pkgLevelBytes, so its products stay within 64 bits.
        if (level.Width == 0 || level.Height == 0 || level.Width > pkgMaxTextureSide ||
            level.Height > pkgMaxTextureSide)
            throw exFail(pkgAtOffset("Mip level " + std::to_string(i), sizeAt,
                                     " claims " + std::to_string(level.Width) + "x" +
                                         std::to_string(level.Height) + " pixels"));
        // For formats that cannot be decoded this is 0, so such levels never fail the check; a
        // 256x256 DXT1 level needs 64*64*8 = 32768 bytes.
        const uint64_t needed = pkgLevelBytes(texture.Format, level.Width, level.Height);
        // A procedural texture stores its levels' sizes but no pixels.
        if (level.Size != 0 && needed > level.Size)
            throw exFail(pkgAtOffset(
                "Mip level " + std::to_string(i), sizeAt,
                " claims " + std::to_string(level.Width) + "x" + std::to_string(level.Height) +
                    " pixels of " + pkgTextureFormatName(texture.Format) + " (" +
                    std::to_string(needed) + " bytes) but holds " + std::to_string(level.Size)));
        texture.Levels.push_back(level);
    }

    // A palette is required only when some level holds pixels, so a procedural P8 texture reads
    // without one.
    bool pixels = false;
    for (const pkgTextureLevel& level : texture.Levels)
        pixels = pixels || level.Size != 0;
    if (texture.Format == pkgFormatP8 && pixels)
    {
        const pkgProperty* palette = pkgFindProperty(package, data, "Palette");
        const int32_t reference = palette ? pkgObjectValue(data, *palette) : 0;
        if (reference == 0)
            throw exFail("The P8 texture names no palette");
        // The palette must be an export of this package; a reference that finds none here throws.
        const pkgExportItem* item = package.FindExport(reference);
        if (!item)
            throw exFail("The texture's palette " + package.GetObjectPath(reference) +
                         " is not in this package");
        texture.Palette = pkgReadPalette(pkgObjectData(package, *item));
        if (texture.Palette.empty())
            throw exFail("The texture's palette " + package.GetObjectPath(reference) +
                         " holds no colours");
    }
    return texture;
}

pkgRgbaImage pkgDecodeTextureLevel(const pkgObjectData& data, const pkgTextureInfo& texture,
                                   size_t level)
{
    // Start indexes the bytes of the object the texture was read from, so data must be that same
    // object.
    if (level >= texture.Levels.size())
        throw exFail("The texture holds no mip level " + std::to_string(level));
    const pkgTextureLevel& chosen = texture.Levels[level];
    if (chosen.Size == 0)
        throw exFail("Mip level " + std::to_string(level) + " (" + std::to_string(chosen.Width) +
                     "x" + std::to_string(chosen.Height) + ") holds no pixels");
    // pkgDecodeLevel checks the format, sides and length again before using the bytes.
    return pkgDecodeLevel(texture.Format, chosen.Width, chosen.Height,
                          data.Bytes().data() + chosen.Start, chosen.Size, &texture.Palette,
                          texture.Masked);
}
