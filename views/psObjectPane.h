#pragma once

#include <memory>

#include <wx/panel.h>

class pkgObjectData;
class pkgPackage;
class psHexView;
class psImageTab;
class psPropertyTree;
class psSoundTab;
class wxBookCtrlEvent;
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
// file offsets). Selecting a property selects its bytes in Hex. A texture or
// a palette adds an Image tab after Properties, a sound or a song a Sound
// tab. The tab the user last picked stays picked from export to export
// where the export has it; Properties where not. Empty while no export is
// shown. Its Save As... button (wxID_SAVEAS) is enabled for an export that
// can be saved as a file; the frame saves it.
class psObjectPane : public wxPanel
{
public:
    psObjectPane(wxWindow* parent, wxWindowID id, const wxString& name);
    ~psObjectPane() override;

    // Shows the export at a position of the package's export table; null or
    // a position outside it empties the pane. The package must outlive what
    // is shown: Clear before it goes.
    void ShowExport(pkgPackage* package, int exportIndex);
    void Clear();

    int GetExportIndex() const { return m_exportIndex; }
    wxNotebook* GetTabs() const { return m_tabs; }
    psPropertyTree* GetProperties() const { return m_properties; }
    wxStyledTextCtrl* GetSource() const { return m_source; }
    wxStaticText* GetSourceNote() const { return m_sourceNote; }
    psHexView* GetHex() const { return m_hex; }
    wxButton* GetSaveAs() const { return m_saveAs; }
    // The Image and Sound tabs, whether or not they are in the notebook.
    psImageTab* GetImageTab() const { return m_imageTab; }
    psSoundTab* GetSoundTab() const { return m_soundTab; }
    // The index of the tab of that caption, or -1 where there is none.
    int FindTab(const wxString& caption) const;

    // Finds text in the source after the selection, wrapping round; false
    // when it is nowhere.
    bool FindInSource(const wxString& text, int flags);

    // Shows the find dialog of the Source tab (Ctrl+F).
    void ShowFindDialog();

private:
    void SetupSource();
    void SetSourceText(const wxString& text, const wxString& note);
    // Puts the Image and Sound tabs in or out of the notebook and picks the
    // tab the user chose last where it is there.
    void ArrangeTabs(bool image, bool sound);
    void SetTabPresent(wxWindow* page, const wxString& caption, bool present);
    void OnTabChanged(wxBookCtrlEvent& event);
    void OnPropertySelected(wxTreeEvent& event);
    void OnFind(wxFindDialogEvent& event);

    pkgPackage* m_package = nullptr;
    int m_exportIndex = -1;
    std::unique_ptr<pkgObjectData> m_data;
    wxNotebook* m_tabs;
    psPropertyTree* m_properties;
    wxStyledTextCtrl* m_source;
    wxStaticText* m_sourceNote;
    psHexView* m_hex;
    wxButton* m_saveAs;
    psImageTab* m_imageTab;
    psSoundTab* m_soundTab;
    wxString m_chosenTab = "Properties";
    bool m_arranging = false; // tabs come and go: not the user's choice
    std::unique_ptr<wxFindReplaceData> m_findData;
    wxFindReplaceDialog* m_findDialog = nullptr;
};
