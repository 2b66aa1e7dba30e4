#pragma once

#include <wx/event.h>

// Sent up the window tree when a page's selection moves to another export
// (GetInt: its index in the export table) or off every export (-1).
wxDECLARE_EVENT(psEVT_EXPORT_SELECTED, wxCommandEvent);

// Sends psEVT_EXPORT_SELECTED from a window.
void psSendExportSelected(wxWindow* from, int exportIndex);

// Sent up the window tree when the user follows an object reference (a
// property's value, say): GetInt is the reference in the package shown,
// positive for an export, negative for an import.
wxDECLARE_EVENT(psEVT_FOLLOW_REFERENCE, wxCommandEvent);
