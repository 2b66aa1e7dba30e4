#pragma once

#include <wx/panel.h>

class pkgPackage;

// Base of the notebook pages. A page receives the loaded package once,
// builds its whole content from it, and is told when it becomes selected.
class psPackagePage : public wxPanel
{
public:
    psPackagePage(wxWindow* parent, const wxString& name);

    virtual void OnPageSelected();
    virtual void AttachPackage(pkgPackage* package) = 0;
};
