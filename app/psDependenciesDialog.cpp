/*
 * Shows the dependencies it is given, one row each in the given order. The package name goes in
 * the first column, and the file that provides it, or "missing" where that file is empty, goes in
 * the second. The list is filled once, in the constructor.
 */
#include "app/psDependenciesDialog.h"

#include "base/psStrings.h"

#include <wx/button.h>
#include <wx/sizer.h>

psDependenciesDialog::psDependenciesDialog(wxWindow* parent, const wxString& packageName,
                                           const std::vector<pkgDependency>& dependencies)
    : wxDialog(parent, wxID_ANY, "Dependencies of " + packageName, wxDefaultPosition,
               wxSize(640, 400), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "psDependencies")
{
    m_list = new wxListView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_SINGLE_SEL, wxDefaultValidator, "psDependencyList");
    m_list->InsertColumn(0, "Package", wxLIST_FORMAT_LEFT, 180);
    m_list->InsertColumn(1, "File", wxLIST_FORMAT_LEFT, 420);
    // row counts up with each dependency, so each InsertItem appends, and SetItem fills column 1
    // of the row just added.
    long row = 0;
    for (const pkgDependency& dependency : dependencies)
    {
        m_list->InsertItem(row, psAnsiToWx(dependency.Package));
        m_list->SetItem(row, 1, dependency.File.empty() ? wxString("missing") : dependency.File);
        ++row;
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 6);
    sizer->Add(CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
}
