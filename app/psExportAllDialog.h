#pragma once

#include "export/psPackageExport.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxTextCtrl;

// File > Export All...: the folder the files go to and the kinds to write.
// OK is enabled while a folder is given and a kind is ticked.
class psExportAllDialog : public wxDialog
{
public:
    psExportAllDialog(wxWindow* parent, const wxString& folder, const psAssetKinds& kinds);

    wxString GetFolder() const;
    psAssetKinds GetKinds() const;

private:
    void OnBrowse(wxCommandEvent& event);

    wxTextCtrl* m_folder;
    wxCheckBox* m_kinds[pkgAssetKindCount];
};
