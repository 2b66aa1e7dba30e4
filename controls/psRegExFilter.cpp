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

wxString psRegExFilter::ExactText(const wxString& cellText, int flags) const
{
    // Basic expressions take a backslash before these alone: before +, ?,
    // (, ), {, } and | it makes them operators.
    const bool basic = (flags & (wxRE_ADVANCED | wxRE_BASIC)) == wxRE_BASIC;
    const wxString special = basic ? "\\.[]*^$" : "\\.[]*^$+?(){}|";
    wxString out = "^";
    for (const wxUniChar c : cellText)
    {
        if (special.Find(c) != wxNOT_FOUND)
            out += '\\';
        out += c;
    }
    return out + "$";
}
