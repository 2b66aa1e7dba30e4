#pragma once

#include "controls/psListModel.h"

#include <cstdint>

// A number column's filter: '[!][+-]123' or '[!][+-]0xABC'. A cell passes
// when its number equals the value (or, after "!", differs from it).
class psMathEx : public psColumnFilter
{
public:
    bool Compile(const wxString& text, int flags) override;
    bool IsValid() const override;
    bool Matches(const char* cellText, int flags) override;

    int32_t GetValue() const { return m_value; }
    bool IsNegated() const { return m_negate; }

private:
    // Whether text matches pattern; when it does, stores its number (read
    // in base) as the value.
    bool ReadNumber(const wxString& pattern, const wxString& text, int base);

    bool m_valid = false;
    bool m_negate = false;
    wxString m_text;
    int32_t m_value = 0;
};
