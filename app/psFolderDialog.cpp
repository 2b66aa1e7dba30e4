/*
 * Lets the user pick an existing folder, either by typing a path or by selecting it in a folder
 * tree, and keeps the two in step. Selecting in the tree writes its path into the text box, while
 * typing clears the note line. GetPath turns whatever the box holds into an absolute path with its
 * dots folded. Both the Open button's state and Return go through Exists, so OK can end the dialog
 * only on a folder that is there.
 */
#include "app/psFolderDialog.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/dirctrl.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

psFolderDialog::psFolderDialog(wxWindow* parent, const wxString& title, const wxString& folder)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "psFolderDialog")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "&Folder:"), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    m_folder = new wxTextCtrl(this, wxID_ANY, folder, wxDefaultPosition, wxSize(FromDIP(420), -1),
                              wxTE_PROCESS_ENTER, wxDefaultValidator, "psFolderPath");
    sizer->Add(m_folder, 0, wxEXPAND | wxALL, 10);
    m_tree = new wxGenericDirCtrl(
        this, wxID_ANY, folder, wxDefaultPosition, wxSize(FromDIP(420), FromDIP(300)),
        wxDIRCTRL_DIR_ONLY | wxDIRCTRL_3D_INTERNAL, wxEmptyString, 0, "psFolderTree");
    sizer->Add(m_tree, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    m_note = new wxStaticText(this, wxID_ANY, wxEmptyString);
    sizer->Add(m_note, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, "&Open"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(sizer);

    m_folder->Bind(wxEVT_TEXT_ENTER, &psFolderDialog::OnEnter, this);
    // Any edit clears the "No such folder" note, which only OnEnter sets.
    m_folder->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_note->SetLabel(wxEmptyString); });
    m_tree->Bind(wxEVT_DIRCTRL_SELECTIONCHANGED, [this](wxTreeEvent&) { OnTreeSelected(); });
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(Exists()); }, wxID_OK);
    // Ctrl+L: to the Folder box, its text selected, as in the file dialogs.
    const int locate = wxWindow::NewControlId();
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&)
        {
            m_folder->SetFocus();
            m_folder->SelectAll();
        },
        locate);
    wxAcceleratorEntry keys[] = {wxAcceleratorEntry(wxACCEL_CTRL, 'L', locate)};
    SetAcceleratorTable(wxAcceleratorTable(1, keys));
    m_folder->SetFocus();
    m_folder->SelectAll();
}

wxString psFolderDialog::GetPath() const
{
    // DirName treats the whole text as a folder, so its last part is not split off as a file name.
    wxFileName name = wxFileName::DirName(m_folder->GetValue().Strip(wxString::both));
    // A relative entry is taken against the current working directory, and ".." parts are then
    // folded; for example "a/../b" becomes the working directory followed by "b".
    name.MakeAbsolute();
    name.Normalize(wxPATH_NORM_DOTS);
    wxString path = name.GetPath();
    // An empty path is given back as the path separator alone.
    return path.empty() ? wxString(wxFILE_SEP_PATH) : path;
}

bool psFolderDialog::Exists() const
{
    // The raw box is tested too: an empty box would make GetPath give the working directory, which
    // exists.
    return !m_folder->GetValue().Strip(wxString::both).empty() && wxDirExists(GetPath());
}

void psFolderDialog::OnEnter(wxCommandEvent&)
{
    if (Exists())
    {
        EndModal(wxID_OK);
        return;
    }
    m_note->SetLabel("No such folder: " + GetPath());
    Layout();
}

void psFolderDialog::OnTreeSelected()
{
    const wxString path = m_tree->GetPath();
    // ChangeValue sends no text event, so the text handler does not run and the note is cleared
    // below instead.
    if (!path.empty() && path != m_folder->GetValue())
        m_folder->ChangeValue(path);
    m_note->SetLabel(wxEmptyString);
}
