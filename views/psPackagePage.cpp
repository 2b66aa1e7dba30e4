#include "views/psPackagePage.h"

psPackagePage::psPackagePage(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN,
              name)
{
}

// Does nothing by default; a page overrides it to react to being selected.
void psPackagePage::OnPageSelected() {}
