#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

// One line of a hex listing: "OFFSET: 16 hex pairs  text", the offset as
// eight (or more) hex digits, the pairs separated by blanks and padded to
// full width on a short last line, the text column the bytes as
// Windows-1252 characters with a dot for what does not print.
constexpr size_t psHexBytesPerLine = 16;

void psFormatHexLine(uint64_t offset, const uint8_t* bytes, size_t count, wxString& out);

// The column of the line where the hex pair of byte i (0 to 15) begins, and
// where the text column begins, for an offset of eight hex digits.
constexpr size_t psHexPairColumn(size_t i)
{
    return 10 + 3 * i;
}
constexpr size_t psHexTextColumn = 10 + 3 * psHexBytesPerLine + 1;

// The character the text column shows for a byte.
wchar_t psHexTextChar(uint8_t byte);
