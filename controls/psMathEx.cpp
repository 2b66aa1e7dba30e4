/*
 * Turns a typed number filter into a 32-bit value and tests cells against it. Compile trims ASCII
 * whitespace, takes a leading '!' as negation and accepts a signed decimal or 0x-hex number.
 * Anything else is logged and leaves the filter invalid. Matches reads each cell as a number and
 * compares it with the stored value.
 */
#include "controls/psMathEx.h"

#include "base/psStrings.h"

#include <wx/log.h>
#include <wx/regex.h>

namespace
{
bool IsAsciiSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

bool psMathEx::Compile(const wxString& text, int)
{
    size_t first = 0;
    size_t last = text.length();
    while (first < last && IsAsciiSpace(text[first]))
        ++first;
    while (last > first && IsAsciiSpace(text[last - 1]))
        --last;
    m_text = text.substr(first, last - first);

    m_valid = false;
    if (m_text.empty())
        return m_valid;
    // The '!' only counts as the first character after trimming; "!" alone leaves nothing and
    // stays invalid.
    m_negate = m_text[0] == '!';
    if (m_negate)
        m_text.erase(0, 1);
    if (m_text.empty())
        return m_valid;

    if (ReadNumber("^[-+]?[0-9]+$", m_text, 10) || ReadNumber("^[-+]?0x[0-9a-fA-F]+$", m_text, 16))
    {
        m_valid = true;
        return m_valid;
    }
    wxLogError("Invalid number '%s', use: '[!][+-]123' or '[!][+-]0xABC'", m_text);
    return m_valid;
}

bool psMathEx::ReadNumber(const wxString& pattern, const wxString& text, int base)
{
    wxRegEx regex;
    if (!regex.Compile(pattern, 0))
    {
        wxLogError("Invalid RegEx %s, line: %d", "psMathEx::IsPatternValid", 100);
        return false;
    }
    if (!regex.Matches(text))
        return false;
    m_value = psStrtol32(psWxToAnsi(text).c_str(), nullptr, base);
    return true;
}

bool psMathEx::IsValid() const
{
    return m_valid;
}

bool psMathEx::Matches(const char* cellText, int)
{
    // The comparison with m_negate flips the result after '!': with value 5 negated, cell "7"
    // gives (7 == 5) = false, and false != true passes.
    return (psStrtol32(cellText, nullptr, 0) == m_value) != m_negate;
}
