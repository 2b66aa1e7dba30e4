#pragma once

#include <memory>

#include <wx/panel.h>

class pkgObjectData;
class pkgSerializer;
class psHexView;
class psPropertyTree;
class wxButton;
class wxFindDialogEvent;
class wxFindReplaceData;
class wxFindReplaceDialog;
class wxNotebook;
class wxStaticText;
class wxStyledTextCtrl;
class wxTreeEvent;

// What one export holds, in three tabs: Properties (its tagged properties),
// Source (a class's script or a TextBuffer's text, with UnrealScript
// highlighting, line numbers and Ctrl+F to find) and Hex (its bytes at their
// file offsets). Selecting a property selects its bytes in Hex. Empty while
// no export is shown. Its Save As... button (wxID_SAVEAS) is enabled for an
// export that can be saved as a file; the frame saves it.
class psObjectPane : public wxPanel
{
public:
    psObjectPane(wxWindow* parent, wxWindowID id, const wxString& name);
    ~psObjectPane() override;

    // Shows the export at a position of the package's export table; null or
    // a position outside it empties the pane. The package must outlive what
    // is shown: Clear before it goes.
    void ShowExport(pkgSerializer* package, int exportIndex);
    void Clear();

    int GetExportIndex() const { return m_exportIndex; }
    wxNotebook* GetTabs() const { return m_tabs; }
    psPropertyTree* GetProperties() const { return m_properties; }
    wxStyledTextCtrl* GetSource() const { return m_source; }
    wxStaticText* GetSourceNote() const { return m_sourceNote; }
    psHexView* GetHex() const { return m_hex; }
    wxButton* GetSaveAs() const { return m_saveAs; }

    // Finds text in the source after the selection, wrapping round; false
    // when it is nowhere.
    bool FindInSource(const wxString& text, int flags);

    // Shows the find dialog of the Source tab (Ctrl+F).
    void ShowFindDialog();

private:
    void SetupSource();
    void SetSourceText(const wxString& text, const wxString& note);
    void OnPropertySelected(wxTreeEvent& event);
    void OnFind(wxFindDialogEvent& event);

    pkgSerializer* m_package = nullptr;
    int m_exportIndex = -1;
    std::unique_ptr<pkgObjectData> m_data;
    wxNotebook* m_tabs;
    psPropertyTree* m_properties;
    wxStyledTextCtrl* m_source;
    wxStaticText* m_sourceNote;
    psHexView* m_hex;
    wxButton* m_saveAs;
    std::unique_ptr<wxFindReplaceData> m_findData;
    wxFindReplaceDialog* m_findDialog = nullptr;
};
