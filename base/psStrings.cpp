/*
 * Implements the 8-bit text layer: folded comparisons and prefixes, clamped number parsing, printf
 * into strings and Windows-1252 conversion. Bytes become wide characters through ToWide and the
 * HighControls table, and psWxToAnsi searches that same table backwards, so bytes turned into a
 * wxString and back come out unchanged.
 */
#include "base/psStrings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// Unicode of the bytes 0x80 to 0x9F in Windows-1252; 0 where the code page
// defines no character (the byte then stands for itself, as in Latin-1).
const wchar_t HighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

inline wchar_t ToWide(unsigned char byte)
{
    // Only bytes with a nonzero table entry are remapped; bytes with zero entries and all other
    // bytes keep their own value as the code point.
    if (byte >= 0x80 && byte <= 0x9F && HighControls[byte - 0x80] != 0)
        return HighControls[byte - 0x80];
    return static_cast<wchar_t>(byte);
}

inline unsigned char Fold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
} // namespace

int psStricmp(const char* a, const char* b)
{
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb)
    {
        const int ca = Fold(*pa);
        const int cb = Fold(*pb);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

int psStricmp(const std::string& a, const std::string& b)
{
    return psStricmp(a.c_str(), b.c_str());
}

int psStricmp(std::string_view a, std::string_view b)
{
    // As the texts were zero-terminated: the shorter one ends first.
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        const int ca = Fold(static_cast<unsigned char>(a[i]));
        const int cb = Fold(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    if (a.size() == b.size())
        return 0;
    // With "AB" and "abc" the loop finds no difference and common is 2, so the result is
    // -Fold('c'), the same value the C-string overload returns.
    return a.size() < b.size() ? -Fold(static_cast<unsigned char>(b[common]))
                               : Fold(static_cast<unsigned char>(a[common]));
}

uint64_t psFoldedPrefix(std::string_view text)
{
    uint64_t prefix = 0;
    // Each step shifts the value one byte left and adds the next folded byte, or zero past the
    // end. "Ab" and "ab" both become 0x6162000000000000.
    for (size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < text.size() ? Fold(static_cast<unsigned char>(text[i])) : 0u);
    return prefix;
}

int32_t psStrtol32(const char* text, char** end, int base)
{
    // errno is cleared first, so any ERANGE seen afterwards comes from this strtoll. The result is
    // then clamped: "3000000000" yields 2147483647, and end still points past all its digits.
    errno = 0;
    const long long value = std::strtoll(text, end, base);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

namespace
{
wxString Widen(const char* text, size_t length)
{
    std::wstring wide(length, L'\0');
    for (size_t i = 0; i < length; ++i)
        wide[i] = ToWide(static_cast<unsigned char>(text[i]));
    return wxString(wide);
}
} // namespace

void psAnsiToWx(std::string_view text, wxString& out)
{
    out.clear();
    out.reserve(text.size());
    for (char c : text)
        out.append(1, ToWide(static_cast<unsigned char>(c)));
}

wxString psAnsiToWx(const char* text)
{
    return Widen(text, std::strlen(text));
}

wxString psAnsiToWx(const std::string& text)
{
    return Widen(text.data(), text.size());
}

std::string psWxToAnsi(const wxString& text)
{
    std::string result;
    result.reserve(text.length());
    for (wxUniChar c : text)
    {
        const wxUniChar::value_type code = c.GetValue();
        // Codes below 0x100 become the byte of the same value. Higher codes are looked up in the
        // table, and a code the table lacks becomes '?'.
        unsigned char byte = '?';
        if (code < 0x100)
        {
            byte = static_cast<unsigned char>(code);
        }
        else
        {
            for (int i = 0; i < 32; ++i)
            {
                if (HighControls[i] == static_cast<wchar_t>(code))
                {
                    byte = static_cast<unsigned char>(0x80 + i);
                    break;
                }
            }
        }
        result += static_cast<char>(byte);
    }
    return result;
}

std::string psFormat(const char* format, ...)
{
    char small[256];
    va_list args;
    va_start(args, format);
    // The first pass prints into a 256-byte stack buffer and returns the length the full text
    // needs. Only a longer text, such as one of 300 characters, is printed again into a string of
    // length + 1 bytes.
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0)
        return {};
    if (static_cast<size_t>(length) < sizeof small)
        return std::string(small, static_cast<size_t>(length));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    // The first vsnprintf consumed the va_list, so it is started again before the second pass. The
    // resize then drops the terminator's byte.
    va_start(args, format);
    std::vsnprintf(&text[0], text.size(), format, args);
    va_end(args);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string psLowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string psAnsiToUtf8(const std::string& text)
{
    // Only a text with a byte of 0x80 or more goes through the wide conversion. Pure ASCII is
    // already valid UTF-8 and is returned unchanged.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return psAnsiToWx(text).utf8_string();
    return text;
}
