#include "psPackagePage.h"

psPackagePage::psPackagePage(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
{
}

void psPackagePage::OnPageSelected() {}

psPackagePage* psPackagePage::AttachPackage(pkgSerializer*)
{
    return this;
}
