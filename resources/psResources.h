#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/string.h>

// Icons embedded in the program, served by name ("ICO_App", "ICO_Log") at
// every size they are drawn in; an unknown name gives an empty bundle.
wxIconBundle psLoadIcons(const wxString& name);

// The three tool bar images.
wxBitmap psOpenImage();
wxBitmap psToggleLogImage();
wxBitmap psAboutImage();
