#pragma once

#include "package/pkgResolver.h"

#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

// View > Dependencies: the packages the open package imports from, each
// with the file that provides it or "missing".
class psDependenciesDialog : public wxDialog
{
public:
    psDependenciesDialog(wxWindow* parent, const wxString& packageName,
                         const std::vector<pkgDependency>& dependencies);

    wxListView* GetList() const { return m_list; }

private:
    wxListView* m_list;
};
