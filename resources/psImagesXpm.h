#pragma once

#include <cstddef>
#include <vector>

#include <wx/string.h>

// The images compiled into the program, as XPM lines: for code that looks
// inside them. Everything else takes them ready to show from psResources.h.
struct psXpm
{
    const char* const* Lines;
    size_t Count;
};

psXpm psOpenXpm();
psXpm psToggleLogXpm();
psXpm psAboutXpm();

// The images of a named icon ("ICO_App", "ICO_Log"), smallest first; none
// for an unknown name.
std::vector<psXpm> psIconXpms(const wxString& name);
