#pragma once

// Reading an object's bytes: the one compact index decoder, the
// little-endian readers, the "... at 0x0000ABCD ..." message text, and a
// cursor that reads in order, never past the end of its bytes, naming file
// offsets in its failures.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <wx/string.h>

class pkgPackage;
struct pkgNameRef;

// Bytes held elsewhere: a pointer and a count.
class pkgByteView
{
public:
    pkgByteView() = default;
    pkgByteView(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const uint8_t* begin() const { return m_data; }
    const uint8_t* end() const { return m_data + m_size; }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

inline uint16_t pkgLe16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

inline uint32_t pkgLe32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

inline float pkgLeFloat(const uint8_t* at)
{
    const uint32_t bits = pkgLe32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Decodes a compact index from the bytes [at, end); returns the bytes it
// took (1 to 5), or 0 when it does not fit, leaving value as it was. B0:
// sign, "more", 6 bits; B1 to B3: "more" and 7 bits; B4: 8 bits, of which
// those beyond bit 31 drop.
inline int pkgDecodeCompact(const uint8_t* at, const uint8_t* end, int32_t& value)
{
    if (at >= end)
        return 0;
    const size_t held = static_cast<size_t>(end - at);
    const uint32_t first = at[0];
    uint32_t magnitude = first & 0x3F;
    int length = 1;
    if (first & 0x40)
    {
        if (held < 2)
            return 0;
        uint32_t byte = at[1];
        magnitude |= (byte & 0x7F) << 6;
        length = 2;
        if (byte & 0x80)
        {
            if (held < 3)
                return 0;
            byte = at[2];
            magnitude |= (byte & 0x7F) << 13;
            length = 3;
            if (byte & 0x80)
            {
                if (held < 4)
                    return 0;
                byte = at[3];
                magnitude |= (byte & 0x7F) << 20;
                length = 4;
                if (byte & 0x80)
                {
                    if (held < 5)
                        return 0;
                    magnitude |= static_cast<uint32_t>(at[4]) << 27;
                    length = 5;
                }
            }
        }
    }
    value = static_cast<int32_t>((first & 0x80) ? 0u - magnitude : magnitude);
    return length;
}

// The bytes that follow the length field of a Str whose stored length is
// length (negative: that many 16-bit characters).
uint64_t pkgStrBytes(int32_t length);

// The text of a Str of stored length length, whose pkgStrBytes(length)
// bytes lie at `at`: Windows-1252 or UTF-16LE, without its final zeros.
wxString pkgStrCharacters(const uint8_t* at, int32_t length);

// before + " at 0x0000ABCD" + after: how every message names a file offset.
std::string pkgAtOffset(std::string_view before, uint64_t offset, std::string_view after = {});

// Reads bytes in order from a position, never past their end. Each read
// comes in two forms: Try... returns false where the value does not fit,
// leaving the cursor where it was; the other throws exFail saying
// "<what> at <file offset> runs past the end of the data".
class pkgByteCursor
{
public:
    pkgByteCursor() = default;
    // size bytes at data, the first at file offset fileOffset.
    pkgByteCursor(const uint8_t* data, size_t size, uint64_t fileOffset)
        : m_begin(data), m_at(data), m_end(data + size),
          m_shift(fileOffset - reinterpret_cast<uintptr_t>(data))
    {
    }
    pkgByteCursor(pkgByteView bytes, uint64_t fileOffset)
        : pkgByteCursor(bytes.data(), bytes.size(), fileOffset)
    {
    }

    // Bytes read so far, from the first.
    size_t Position() const { return static_cast<size_t>(m_at - m_begin); }
    size_t Size() const { return static_cast<size_t>(m_end - m_begin); }
    size_t Left() const { return static_cast<size_t>(m_end - m_at); }
    bool AtEnd() const { return m_at == m_end; }
    // The file offset of the next byte.
    uint64_t FileOffset() const { return m_shift + reinterpret_cast<uintptr_t>(m_at); }

    bool TryU8(uint8_t& value)
    {
        if (m_at == m_end)
            return false;
        value = *m_at++;
        return true;
    }
    bool TryU16(uint16_t& value)
    {
        if (Left() < 2)
            return false;
        value = pkgLe16(m_at);
        m_at += 2;
        return true;
    }
    bool TryU32(uint32_t& value)
    {
        if (Left() < 4)
            return false;
        value = pkgLe32(m_at);
        m_at += 4;
        return true;
    }
    bool TryI32(int32_t& value)
    {
        uint32_t bits = 0;
        if (!TryU32(bits))
            return false;
        value = static_cast<int32_t>(bits);
        return true;
    }
    bool TryFloat(float& value)
    {
        if (Left() < 4)
            return false;
        value = pkgLeFloat(m_at);
        m_at += 4;
        return true;
    }
    bool TryCompact(int32_t& value)
    {
        // Most indexes take one byte.
        if (m_at != m_end && !(*m_at & 0x40))
        {
            const uint8_t byte = *m_at++;
            value = (byte & 0x80) ? -static_cast<int32_t>(byte & 0x3F) : (byte & 0x3F);
            return true;
        }
        const int taken = pkgDecodeCompact(m_at, m_end, value);
        m_at += taken;
        return taken > 0;
    }
    // A name index naming a name of the package's table.
    bool TryName(const pkgPackage& package, int32_t& index);
    // An object reference: 0, or one naming an import or export of the
    // package.
    bool TryObject(const pkgPackage& package, int32_t& reference);
    // A Str: a length as a compact index, then that many characters
    // (negative: UTF-16LE); the text without its final zeros.
    bool TryStr(wxString& text);
    // Unreal Engine 3's forms, with no compact indexes: a name as an index
    // naming a name of the table and a number; an object reference as a
    // 4-byte integer naming an import or export (or 0); a Str with a 4-byte
    // length.
    bool TryFName(const pkgPackage& package, pkgNameRef& name);
    bool TryObject32(const pkgPackage& package, int32_t& reference);
    bool TryStr32(wxString& text);
    bool TrySkip(size_t count)
    {
        if (Left() < count)
            return false;
        m_at += count;
        return true;
    }
    bool TryBytes(size_t count, pkgByteView& bytes)
    {
        if (Left() < count)
            return false;
        bytes = pkgByteView(m_at, count);
        m_at += count;
        return true;
    }
    // A cursor over the next count bytes, which this one skips.
    bool TrySub(size_t count, pkgByteCursor& sub)
    {
        if (!TryLookAhead(count, sub))
            return false;
        m_at += count;
        return true;
    }
    // The same, but this cursor stays where it is.
    bool TryLookAhead(size_t count, pkgByteCursor& sub) const
    {
        if (Left() < count)
            return false;
        sub = pkgByteCursor(m_at, count, FileOffset());
        return true;
    }

    uint8_t U8(const char* what);
    uint16_t U16(const char* what);
    uint32_t U32(const char* what);
    int32_t I32(const char* what);
    float Float(const char* what);
    int32_t Compact(const char* what);
    // Also throws "<what> at <offset> names no name" for an index outside
    // the table.
    int32_t Name(const pkgPackage& package, const char* what);
    // Also throws "<what> at <offset> names no object".
    int32_t Object(const pkgPackage& package, const char* what);
    wxString Str(const char* what);
    void Skip(size_t count, const char* what);
    pkgByteView Bytes(size_t count, const char* what);
    pkgByteCursor Sub(size_t count, const char* what);
    // A byte count as a compact index and the bytes after it; also throws
    // "<what> at <offset> claims N bytes; the object holds M more".
    pkgByteView Counted(const char* what);

    // Throws "<what> at <file offset of the next byte> runs past the end
    // of the data".
    [[noreturn]] void Fail(const char* what) const;

private:
    const uint8_t* m_begin = nullptr;
    const uint8_t* m_at = nullptr;
    const uint8_t* m_end = nullptr;
    uint64_t m_shift = 0; // a byte's file offset less its address (modulo 2^64)
};
