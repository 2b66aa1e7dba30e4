/*
 * Turns bytes into lines of a hex listing. psFormatHexLine writes the offset, sixteen hex pairs
 * and the text column, and psHexTextChar picks each shown character through psAnsiToWx's
 * Windows-1252 conversion.
 */
#include "base/psHexText.h"

#include "base/psStrings.h"

#include <cstdio>

wchar_t psHexTextChar(uint8_t byte)
{
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0))
    {
        // Windows-1252 prints most of 0x80 to 0x9F; the rest are controls.
        if (byte >= 0x80 && byte < 0xA0)
        {
            const auto one = static_cast<char>(byte);
            // A byte from 0x80 to 0x9F that the code page leaves undefined comes back as itself,
            // below 0x100, and so falls through to the dot.
            const wxString text = psAnsiToWx(std::string(1, one));
            if (!text.empty() && static_cast<wchar_t>(text[0]) >= 0x100)
                return static_cast<wchar_t>(text[0]);
        }
        return L'.';
    }
    return byte == 0xA0 || byte == 0xAD ? L'.' : static_cast<wchar_t>(byte);
}

void psFormatHexLine(uint64_t offset, const uint8_t* bytes, size_t count, wxString& out)
{
    static const char Digits[] = "0123456789ABCDEF";
    char head[24];
    std::snprintf(head, sizeof head, "%08llX:", static_cast<unsigned long long>(offset));
    out = head;
    for (size_t i = 0; i < psHexBytesPerLine; ++i)
    {
        out += ' ';
        if (i < count)
        {
            out += Digits[bytes[i] >> 4];
            out += Digits[bytes[i] & 15];
        }
        else
        {
            // Two blanks stand in for a missing pair, so a short last line keeps its text column
            // at psHexTextColumn.
            out += "  ";
        }
    }
    out += "  ";
    for (size_t i = 0; i < count && i < psHexBytesPerLine; ++i)
        out += psHexTextChar(bytes[i]);
}
