#include "package/pkgTextureData.h"

#include "base/psException.h"
#include "base/psStrings.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"

#include <cstdio>
#include <cstring>

namespace
{
std::string Hex8(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(value));
    return text;
}

// Reads the object's bytes in order, never past their end; each failure
// names the file offset where the field was expected.
class ByteCursor
{
public:
    ByteCursor(const pkgObjectData& data, size_t at)
        : m_data(data.Bytes().data()), m_size(data.Bytes().size()), m_base(data.Offset()), m_at(at)
    {
    }

    size_t Position() const { return m_at; }
    size_t Left() const { return m_size - m_at; }
    uint64_t FileOffset() const { return m_base + m_at; }

    int32_t Compact(const char* what)
    {
        int32_t value = 0;
        const int taken = pkgDecodeCompact(m_data + m_at, m_data + m_size, value);
        if (taken == 0)
            Fail(what);
        m_at += static_cast<size_t>(taken);
        return value;
    }
    uint32_t U32(const char* what)
    {
        if (Left() < 4)
            Fail(what);
        const uint8_t* p = m_data + m_at;
        m_at += 4;
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    uint8_t U8(const char* what)
    {
        if (Left() < 1)
            Fail(what);
        return m_data[m_at++];
    }
    // A byte count (compact index) and the bytes after it: returns where
    // they start and skips them.
    size_t Counted(const char* what, size_t& count)
    {
        const uint64_t at = FileOffset();
        const int32_t value = Compact(what);
        if (value < 0 || static_cast<uint64_t>(value) > Left())
            throw exFail(std::string(what) + " at " + Hex8(at) + " claims " +
                         std::to_string(value) + " bytes; the object holds " +
                         std::to_string(Left()) + " more");
        count = static_cast<size_t>(value);
        const size_t start = m_at;
        m_at += count;
        return start;
    }

    [[noreturn]] void Fail(const char* what) const
    {
        throw exFail(std::string(what) + " at " + Hex8(FileOffset()) +
                     " runs past the end of the data");
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    uint64_t m_base;
    size_t m_at;
};

// The object reference a property of type Object holds, or 0.
int32_t ObjectValue(const pkgObjectData& data, const pkgProperty& property)
{
    if (property.Type != pkgPropertyType::Object || property.ValueOffset < data.Offset())
        return 0;
    const size_t at = static_cast<size_t>(property.ValueOffset - data.Offset());
    const pkgByteView bytes = data.Bytes();
    if (at > bytes.size() || property.Size > bytes.size() - at)
        return 0;
    int32_t value = 0;
    return pkgDecodeCompact(bytes.data() + at, bytes.data() + at + property.Size, value) ? value
                                                                                         : 0;
}

// The smallest record a mip level can take: its data count and sizes.
constexpr size_t MinLevelBytes = 1 + 4 + 4 + 1 + 1;
} // namespace

size_t pkgDataAfterProperties(const pkgObjectData& data)
{
    if (!data.ReadError().empty())
        throw exFail(data.ReadError());
    const pkgPropertyList& list = data.Properties();
    if (!list.HasList)
        throw exFail("The object holds no property list");
    if (list.Failed)
        throw exFail(list.Error);
    return static_cast<size_t>(list.End - data.Offset());
}

const pkgProperty* pkgFindProperty(const pkgPackage& package, const pkgObjectData& data,
                                   const char* name)
{
    for (const pkgProperty& property : data.Properties().Properties)
        if (property.Depth == 0 && psStricmp(package.GetNameView(property.Name), name) == 0)
            return &property;
    return nullptr;
}

std::vector<pkgPaletteColour> pkgReadPalette(const pkgObjectData& data)
{
    ByteCursor cursor(data, pkgDataAfterProperties(data));
    const uint64_t at = cursor.FileOffset();
    const int32_t count = cursor.Compact("The palette's colour count");
    if (count < 0 || static_cast<uint64_t>(count) * 4 > cursor.Left())
        throw exFail("The palette at " + Hex8(at) + " claims " + std::to_string(count) +
                     " colours; the object holds " + std::to_string(cursor.Left()) + " more bytes");
    std::vector<pkgPaletteColour> colours(static_cast<size_t>(count));
    const uint8_t* p = data.Bytes().data() + cursor.Position();
    for (pkgPaletteColour& colour : colours)
    {
        colour.R = p[0];
        colour.G = p[1];
        colour.B = p[2];
        colour.A = p[3];
        p += 4;
    }
    return colours;
}

pkgTextureInfo pkgReadTexture(pkgPackage& package, const pkgObjectData& data)
{
    ByteCursor cursor(data, pkgDataAfterProperties(data));
    pkgTextureInfo texture;
    if (const pkgProperty* format = pkgFindProperty(package, data, "Format"))
    {
        if (format->Type == pkgPropertyType::Byte && format->Size >= 1)
            texture.Format = data.Bytes().data()[format->ValueOffset - data.Offset()];
    }
    if (const pkgProperty* masked = pkgFindProperty(package, data, "bMasked"))
        texture.Masked = masked->Type == pkgPropertyType::Bool && masked->BoolValue;

    const bool seekPos = package.Header.Features.MipSeekPos;
    const uint64_t countAt = cursor.FileOffset();
    const int32_t count = cursor.Compact("The mip level count");
    const size_t least = MinLevelBytes + (seekPos ? 4 : 0);
    if (count < 0 || static_cast<uint64_t>(count) * least > cursor.Left())
        throw exFail("The mip level count at " + Hex8(countAt) + " claims " +
                     std::to_string(count) + " levels; the object holds " +
                     std::to_string(cursor.Left()) + " more bytes");
    texture.Levels.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        pkgTextureLevel level;
        if (seekPos)
            cursor.U32("A mip level's SeekPos");
        level.Start = cursor.Counted("A mip level's data", level.Size);
        level.Offset = data.Offset() + level.Start;
        const uint64_t sizeAt = cursor.FileOffset();
        level.Width = cursor.U32("A mip level's USize");
        level.Height = cursor.U32("A mip level's VSize");
        level.UBits = cursor.U8("A mip level's UBits");
        level.VBits = cursor.U8("A mip level's VBits");
        if (level.Width == 0 || level.Height == 0 || level.Width > pkgMaxTextureSide ||
            level.Height > pkgMaxTextureSide)
            throw exFail("Mip level " + std::to_string(i) + " at " + Hex8(sizeAt) + " claims " +
                         std::to_string(level.Width) + "x" + std::to_string(level.Height) +
                         " pixels");
        const uint64_t needed = pkgLevelBytes(texture.Format, level.Width, level.Height);
        // A procedural texture stores its levels' sizes but no pixels.
        if (level.Size != 0 && needed > level.Size)
            throw exFail("Mip level " + std::to_string(i) + " at " + Hex8(sizeAt) + " claims " +
                         std::to_string(level.Width) + "x" + std::to_string(level.Height) +
                         " pixels of " + pkgTextureFormatName(texture.Format) + " (" +
                         std::to_string(needed) + " bytes) but holds " +
                         std::to_string(level.Size));
        texture.Levels.push_back(level);
    }

    bool pixels = false;
    for (const pkgTextureLevel& level : texture.Levels)
        pixels = pixels || level.Size != 0;
    if (texture.Format == pkgFormatP8 && pixels)
    {
        const pkgProperty* palette = pkgFindProperty(package, data, "Palette");
        const int32_t reference = palette ? ObjectValue(data, *palette) : 0;
        if (reference == 0)
            throw exFail("The P8 texture names no palette");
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
    if (level >= texture.Levels.size())
        throw exFail("The texture holds no mip level " + std::to_string(level));
    const pkgTextureLevel& chosen = texture.Levels[level];
    if (chosen.Size == 0)
        throw exFail("Mip level " + std::to_string(level) + " (" + std::to_string(chosen.Width) +
                     "x" + std::to_string(chosen.Height) + ") holds no pixels");
    return pkgDecodeLevel(texture.Format, chosen.Width, chosen.Height,
                          data.Bytes().data() + chosen.Start, chosen.Size, &texture.Palette,
                          texture.Masked);
}
