#pragma once

#include <wx/panel.h>

class pkgObjectData;
class pkgPackage;
class wxStaticText;

// The Sound tab of the object pane: what a Sound or Music export holds. The
// first line says the format (for a WAV file its channels, rate, bits and
// length; for another file its type and size), the second where the stored
// file lies and how large it is; what cannot be read shows its reason.
class psSoundTab : public wxPanel
{
public:
    psSoundTab(wxWindow* parent, wxWindowID id, const wxString& name);

    // music tells a Music export from a Sound.
    void ShowSound(const pkgPackage& package, const pkgObjectData& data, bool music);
    void Clear();

    wxStaticText* GetFormat() const { return m_format; }
    wxStaticText* GetFile() const { return m_file; }

private:
    wxStaticText* m_format;
    wxStaticText* m_file;
};
