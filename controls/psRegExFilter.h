#pragma once

#include "controls/psListModel.h"

#include <wx/regex.h>

// A text column's filter: a regular expression searched anywhere in the cell.
class psRegExFilter : public psColumnFilter
{
public:
    bool Compile(const wxString& text, int flags) override;
    bool IsValid() const override;
    bool Matches(const char* cellText, int flags) override;
    bool MatchesText(std::string_view cellText, int flags) override;
    // The text escaped and anchored at both ends, in the syntax the flags
    // choose.
    wxString ExactText(const wxString& cellText, int flags) const override;

private:
    wxRegEx m_regex;
    wxString m_text; // the cell being matched, as the user sees it
};
