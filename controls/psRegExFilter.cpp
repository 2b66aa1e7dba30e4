#include "controls/psRegExFilter.h"

#include "base/psStrings.h"

bool psRegExFilter::Compile(const wxString& text, int flags)
{
    return m_regex.Compile(text, flags);
}

bool psRegExFilter::IsValid() const
{
    return m_regex.IsValid();
}

bool psRegExFilter::Matches(const char* cellText, int flags)
{
    return MatchesText(cellText, flags);
}

bool psRegExFilter::MatchesText(std::string_view cellText, int flags)
{
    // Cells are matched as the user sees them, in Windows-1252.
    psAnsiToWx(cellText, m_text);
    return m_regex.Matches(m_text, flags);
}
