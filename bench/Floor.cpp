/*
 * Decodes a package's name, export and import tables into flat arrays in one pass over bytes in
 * memory. Six 4-byte fields from byte 12 give each table's count and offset, and a Cursor walks
 * each table in record order.
 */
#include "Floor.h"

#include <cstring>

namespace
{
struct Cursor
{
    const uint8_t* At;

    uint32_t U32()
    {
        uint32_t value;
        // memcpy reads the unaligned value in host byte order.
        std::memcpy(&value, At, 4);
        At += 4;
        return value;
    }

    // Bit 0x80 of the first byte is the sign, 0x40 says more bytes follow, and the low six bits
    // start the magnitude. Each later byte adds seven bits while its 0x80 is set, and the fifth
    // adds all eight. Bytes 0x45 0x02 give 5 | 2<<6 = 133.
    int32_t Compact()
    {
        const uint8_t first = *At++;
        uint32_t magnitude = first & 0x3F;
        if (first & 0x40)
        {
            int shift = 6;
            for (int i = 1; i <= 4; ++i)
            {
                const uint8_t byte = *At++;
                if (i == 4)
                {
                    magnitude |= static_cast<uint32_t>(byte) << shift;
                    break;
                }
                magnitude |= static_cast<uint32_t>(byte & 0x7F) << shift;
                shift += 7;
                if (!(byte & 0x80))
                    break;
            }
        }
        return static_cast<int32_t>((first & 0x80) ? 0u - magnitude : magnitude);
    }
};
} // namespace

void DecodeFloor(const std::vector<uint8_t>& file, FloorTables& out)
{
    DecodeFloor(file.data(), out);
}

void DecodeFloor(const uint8_t* file, FloorTables& out)
{
    Cursor header{file + 12};
    const uint32_t names = header.U32(), nameOffset = header.U32();
    const uint32_t exports = header.U32(), exportOffset = header.U32();
    const uint32_t imports = header.U32(), importOffset = header.U32();

    out.NameFlags.resize(names);
    Cursor c{file + nameOffset};
    for (uint32_t i = 0; i < names; ++i)
    {
        const int32_t length = c.Compact();
        // Skips the name's text by its length; only the flags after it are kept.
        c.At += length;
        out.NameFlags[i] = c.U32();
    }

    out.ExportFields.resize(size_t{exports} * 7);
    c.At = file + exportOffset;
    int32_t* e = out.ExportFields.data();
    for (uint32_t i = 0; i < exports; ++i, e += 7)
    {
        e[0] = c.Compact();
        e[1] = c.Compact();
        e[2] = static_cast<int32_t>(c.U32());
        e[3] = c.Compact();
        e[4] = static_cast<int32_t>(c.U32());
        e[5] = c.Compact();
        // The seventh field is present only when the sixth is positive, and is stored as 0
        // otherwise.
        e[6] = e[5] > 0 ? c.Compact() : 0;
    }

    out.ImportFields.resize(size_t{imports} * 4);
    c.At = file + importOffset;
    int32_t* m = out.ImportFields.data();
    for (uint32_t i = 0; i < imports; ++i, m += 4)
    {
        m[0] = c.Compact();
        m[1] = c.Compact();
        m[2] = static_cast<int32_t>(c.U32());
        m[3] = c.Compact();
    }
}
