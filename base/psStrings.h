#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <wx/string.h>

// The 8-bit text layer: package texts are bytes, shown as Windows-1252
// characters (a byte that code page leaves undefined shows as the Latin-1
// character of the same value).

// Case-insensitive comparison of 8-bit texts: the ASCII letters A to Z fold
// to lower case, everything else compares by its unsigned byte value.
// Negative, zero or positive, like strcmp.
int psStricmp(const char* a, const char* b);
int psStricmp(const std::string& a, const std::string& b);
int psStricmp(std::string_view a, std::string_view b);

// The first eight bytes of a text as psStricmp compares them (letters
// folded), most significant first and padded with zero bytes: prefixes
// compare as the texts' beginnings do, the shorter text first.
uint64_t psFoldedPrefix(std::string_view text);
// The same for the eight bytes after those.
inline uint64_t psFoldedPrefix2(std::string_view text)
{
    return psFoldedPrefix(text.size() > 8 ? text.substr(8) : std::string_view());
}

// A text with the ASCII letters A to Z lowered, every other byte as it is.
std::string psLowerAscii(std::string text);

// Windows-1252 bytes (a package's names and texts) as UTF-8.
std::string psAnsiToUtf8(const std::string& text);

// printf into a std::string, whatever the text's length.
std::string psFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// strtol on a 32-bit long: values beyond the signed 32-bit range saturate.
int32_t psStrtol32(const char* text, char** end, int base);

// Windows-1252 bytes to Unicode and back (bytes with no Windows-1252
// character map to the Latin-1 character of the same value, so the two are
// exact inverses on every byte).
wxString psAnsiToWx(const std::string& text);
wxString psAnsiToWx(const char* text);
// Into a string that is reused: its room stays for the next text.
void psAnsiToWx(std::string_view text, wxString& out);
std::string psWxToAnsi(const wxString& text);
