/*
 * Declares the program's name and version texts for the other files.
 */
#pragma once

#include <wx/string.h>

extern const wxString g_productName;    // "Pakscope"
extern const wxString g_productVersion; // "v0.2"
