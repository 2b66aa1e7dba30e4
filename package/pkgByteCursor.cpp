/*
 * Implements the cursor reads that need more than inline code: Str length and text decoding, the
 * message text that names offsets, and name and object reads checked against the package's tables.
 * It also holds the throwing wrappers. Each throwing read calls its Try form and, on false, calls
 * Fail.
 */
#include "package/pkgByteCursor.h"

#include "base/psException.h"
#include "base/psStrings.h"
#include "package/pkgPackage.h"

#include <cstdio>

uint64_t pkgStrBytes(int32_t length)
{
    // The negation is done in 64 bits so INT32_MIN cannot overflow: -2147483648 gives 2147483648
    // characters, so 4294967296 bytes.
    const uint64_t characters = length < 0
                                    ? 0ull - static_cast<uint64_t>(static_cast<int64_t>(length))
                                    : static_cast<uint64_t>(length);
    // Example: a length of 5 gives 5 bytes, and -5 gives 10 (five 16-bit characters).
    return length < 0 ? 2 * characters : characters;
}

wxString pkgStrCharacters(const uint8_t* at, int32_t length)
{
    const size_t characters = static_cast<size_t>(pkgStrBytes(length) / (length < 0 ? 2 : 1));
    wxString text;
    if (length > 0)
    {
        size_t count = characters;
        // Every trailing zero is dropped, not just one terminator: bytes 'A','B',0,0 with length 4
        // give "AB".
        while (count > 0 && at[count - 1] == 0)
            --count;
        psAnsiToWx(std::string_view(reinterpret_cast<const char*>(at), count), text);
    }
    else if (length < 0)
    {
        size_t count = characters;
        // A 16-bit character counts as a trailing zero only when both of its bytes are zero.
        while (count > 0 && at[2 * count - 2] == 0 && at[2 * count - 1] == 0)
            --count;
        // The conversion is skipped when only zeros were stored, leaving the text empty.
        if (count > 0)
            text = wxString(
                wxMBConvUTF16LE().cMB2WC(reinterpret_cast<const char*>(at), 2 * count, nullptr));
    }
    return text;
}

std::string pkgAtOffset(std::string_view before, uint64_t offset, std::string_view after)
{
    char hex[24];
    // The offset is padded to at least eight hex digits and longer offsets print in full. " at 0x"
    // plus sixteen digits and the terminator still fit the 24 bytes.
    const int length =
        std::snprintf(hex, sizeof hex, " at 0x%08llX", static_cast<unsigned long long>(offset));
    std::string text;
    text.reserve(before.size() + static_cast<size_t>(length) + after.size());
    text.append(before);
    text.append(hex, static_cast<size_t>(length));
    text.append(after);
    return text;
}

bool pkgByteCursor::TryName(const pkgPackage& package, int32_t& index)
{
    // The start is saved so that a compact index that decodes but names no name is unread too,
    // keeping the Try contract that failure moves nothing.
    const uint8_t* start = m_at;
    int32_t value = 0;
    if (!TryCompact(value) || !package.Names.Find(value))
    {
        m_at = start;
        return false;
    }
    index = value;
    return true;
}

bool pkgByteCursor::TryObject(const pkgPackage& package, int32_t& reference)
{
    const uint8_t* start = m_at;
    int32_t value = 0;
    if (!TryCompact(value) ||
        (value != 0 && !package.FindExport(value) && !package.FindImport(value)))
    {
        m_at = start;
        return false;
    }
    reference = value;
    return true;
}

bool pkgByteCursor::TryStr(wxString& text)
{
    const uint8_t* start = m_at;
    int32_t length = 0;
    // The text's byte count is checked against what follows the length before any character is
    // touched. On failure the length's bytes are given back as well.
    if (!TryCompact(length) || pkgStrBytes(length) > Left())
    {
        m_at = start;
        return false;
    }
    text = pkgStrCharacters(m_at, length);
    m_at += static_cast<size_t>(pkgStrBytes(length));
    return true;
}

bool pkgByteCursor::TryFName(const pkgPackage& package, pkgNameRef& name)
{
    // Both the 4-byte index and the 4-byte number are checked before either is read, so nothing
    // moves on failure.
    if (Left() < 8)
        return false;
    const auto index = static_cast<int32_t>(pkgLe32(m_at));
    if (!package.Names.Find(index))
        return false;
    name = pkgNameRef{index, static_cast<int32_t>(pkgLe32(m_at + 4))};
    m_at += 8;
    return true;
}

bool pkgByteCursor::TryObject32(const pkgPackage& package, int32_t& reference)
{
    if (Left() < 4)
        return false;
    const auto value = static_cast<int32_t>(pkgLe32(m_at));
    if (value != 0 && !package.FindExport(value) && !package.FindImport(value))
        return false;
    reference = value;
    m_at += 4;
    return true;
}

bool pkgByteCursor::TryStr32(wxString& text)
{
    if (Left() < 4)
        return false;
    const auto length = static_cast<int32_t>(pkgLe32(m_at));
    // Left() is at least 4 here, so the subtraction cannot wrap. The text must fit in what lies
    // after the length field.
    if (pkgStrBytes(length) > Left() - 4)
        return false;
    m_at += 4;
    text = pkgStrCharacters(m_at, length);
    m_at += static_cast<size_t>(pkgStrBytes(length));
    return true;
}

void pkgByteCursor::Fail(const char* what) const
{
    // FileOffset names the next byte. A failed Try leaves the cursor unmoved, so this is where the
    // value that did not fit begins.
    throw exFail(pkgAtOffset(what, FileOffset(), " runs past the end of the data"));
}

uint8_t pkgByteCursor::U8(const char* what)
{
    uint8_t value = 0;
    if (!TryU8(value))
        Fail(what);
    return value;
}

uint16_t pkgByteCursor::U16(const char* what)
{
    uint16_t value = 0;
    if (!TryU16(value))
        Fail(what);
    return value;
}

uint32_t pkgByteCursor::U32(const char* what)
{
    uint32_t value = 0;
    if (!TryU32(value))
        Fail(what);
    return value;
}

int32_t pkgByteCursor::I32(const char* what)
{
    int32_t value = 0;
    if (!TryI32(value))
        Fail(what);
    return value;
}

float pkgByteCursor::Float(const char* what)
{
    float value = 0;
    if (!TryFloat(value))
        Fail(what);
    return value;
}

int32_t pkgByteCursor::Compact(const char* what)
{
    int32_t value = 0;
    if (!TryCompact(value))
        Fail(what);
    return value;
}

int32_t pkgByteCursor::Name(const pkgPackage& package, const char* what)
{
    // The offset is taken before the compact read, so "names no name" points at the index's first
    // byte rather than past it.
    const uint64_t at = FileOffset();
    const int32_t index = Compact(what);
    if (!package.Names.Find(index))
        throw exFail(pkgAtOffset(what, at, " names no name"));
    return index;
}

int32_t pkgByteCursor::Object(const pkgPackage& package, const char* what)
{
    const uint64_t at = FileOffset();
    const int32_t reference = Compact(what);
    if (reference != 0 && !package.FindExport(reference) && !package.FindImport(reference))
        throw exFail(pkgAtOffset(what, at, " names no object"));
    return reference;
}

wxString pkgByteCursor::Str(const char* what)
{
    wxString text;
    if (!TryStr(text))
        Fail(what);
    return text;
}

void pkgByteCursor::Skip(size_t count, const char* what)
{
    if (!TrySkip(count))
        Fail(what);
}

pkgByteView pkgByteCursor::Bytes(size_t count, const char* what)
{
    pkgByteView bytes;
    if (!TryBytes(count, bytes))
        Fail(what);
    return bytes;
}

pkgByteCursor pkgByteCursor::Sub(size_t count, const char* what)
{
    pkgByteCursor sub;
    if (!TrySub(count, sub))
        Fail(what);
    return sub;
}

pkgByteView pkgByteCursor::Counted(const char* what)
{
    const uint64_t at = FileOffset();
    const int32_t count = Compact(what);
    // A negative count is rejected here because it would otherwise become a huge size_t. Example:
    // a count of 10 with 6 bytes left throws "... claims 10 bytes; the object holds 6 more".
    if (count < 0 || static_cast<uint64_t>(count) > Left())
        throw exFail(pkgAtOffset(what, at,
                                 " claims " + std::to_string(count) + " bytes; the object holds " +
                                     std::to_string(Left()) + " more"));
    pkgByteView bytes(m_at, static_cast<size_t>(count));
    m_at += count;
    return bytes;
}
