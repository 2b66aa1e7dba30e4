#pragma once

#include <wx/dialog.h>

class wxGenericDirCtrl;
class wxStaticText;
class wxTextCtrl;

// File > Open Folder...'s dialog: picks a folder that exists, from a tree
// of folders or typed into its Folder box (Ctrl+L goes there). It never
// makes a folder: Open stays disabled while the box names none, and Return
// there says so instead of closing.
class psFolderDialog : public wxDialog
{
public:
    psFolderDialog(wxWindow* parent, const wxString& title, const wxString& folder);

    // The folder chosen, as an absolute path.
    wxString GetPath() const;

private:
    bool Exists() const;
    void OnEnter(wxCommandEvent& event);
    void OnTreeSelected();

    wxTextCtrl* m_folder;
    wxGenericDirCtrl* m_tree;
    wxStaticText* m_note;
};
