/*
 * Asks for an export folder and a set of asset kinds, with one check box for each entry of
 * psAssetFormats, kept at the slot of its Kind. The boxes start from the kinds passed in, and
 * GetKinds reads them back in the same order. An update-UI handler keeps OK enabled only while the
 * trimmed folder is not empty and at least one box is ticked.
 */
#include "app/psExportAllDialog.h"

#include "export/psAssetFormat.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

psExportAllDialog::psExportAllDialog(wxWindow* parent, const wxString& folder,
                                     const psAssetKinds& kinds)
    : wxDialog(parent, wxID_ANY, "Export All", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "psExportAllDialog")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "&Folder:"), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_folder = new wxTextCtrl(this, wxID_ANY, folder, wxDefaultPosition, wxSize(FromDIP(380), -1),
                              0, wxDefaultValidator, "psExportFolder");
    row->Add(m_folder, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    auto* browse = new wxButton(this, wxID_ANY, "&Browse...");
    browse->Bind(wxEVT_BUTTON, &psExportAllDialog::OnBrowse, this);
    row->Add(browse, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(row, 0, wxEXPAND | wxALL, 10);

    sizer->Add(new wxStaticText(this, wxID_ANY, "Export:"), 0, wxLEFT | wxRIGHT, 10);
    for (const psAssetFormat& format : psAssetFormats())
    {
        // The box goes at the slot of its kind, not at its place in the format list, so GetKinds
        // lines up with psAssetKinds. GetKinds reads every slot, so each kind must appear among
        // the formats.
        const size_t k = static_cast<size_t>(format.Kind);
        m_kinds[k] = new wxCheckBox(this, wxID_ANY, format.Choice, wxDefaultPosition, wxDefaultSize,
                                    0, wxDefaultValidator,
                                    wxString("psExport") + pkgAssetKindName(format.Kind));
        m_kinds[k]->SetValue(kinds[k]);
        sizer->Add(m_kinds[k], 0, wxLEFT | wxRIGHT | wxTOP, 10);
    }
    sizer->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(sizer);
    m_folder->SetFocus();
    m_folder->SelectAll();

    // The handler reruns on each UI update, so OK follows both the folder box and every check box
    // without a handler on each control.
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event)
        {
            const psAssetKinds chosen = GetKinds();
            event.Enable(!GetFolder().empty() &&
                         std::find(chosen.begin(), chosen.end(), true) != chosen.end());
        },
        wxID_OK);
}

wxString psExportAllDialog::GetFolder() const
{
    // Surrounding blanks are dropped, so a box holding only spaces counts as empty for the OK
    // test.
    return m_folder->GetValue().Strip(wxString::both);
}

psAssetKinds psExportAllDialog::GetKinds() const
{
    psAssetKinds kinds{};
    for (int k = 0; k < pkgAssetKindCount; ++k)
        kinds[k] = m_kinds[k]->GetValue();
    return kinds;
}

void psExportAllDialog::OnBrowse(wxCommandEvent&)
{
    // The browser starts at the trimmed folder; on Cancel the box is left as it was.
    wxDirDialog dialog(this, "Export to", GetFolder(), wxDD_DEFAULT_STYLE);
    if (dialog.ShowModal() == wxID_OK)
        m_folder->SetValue(dialog.GetPath());
}
