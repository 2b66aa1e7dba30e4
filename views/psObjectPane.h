#pragma once

#include <functional>
#include <memory>

#include <wx/fdrepdlg.h>
#include <wx/panel.h>
#include <wx/weakref.h>

class pkgDecompiler;
class pkgObjectData;
class pkgPackage;
class pkgResolver;
class psBytecodeTab;
class psHexView;
class psImageTab;
class psMeshTab;
class psPropertyTree;
class psSoundTab;
class wxBookCtrlEvent;
class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxListEvent;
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
//
// A class, state or function adds a Bytecode tab before Hex: its code's
// tokens, a row each; selecting one selects its bytes in Hex. Its Source
// tab shows a class's stored source (with the decoded default properties
// appended where it has no defaultproperties block), else the decompiled
// source; its Decompiled check box shows the decompiled form of a class
// with a stored source, and stays checked from class to class. A state or
// function shows its own code decompiled.
//
// A mesh (Mesh, LodMesh, VertMesh, StaticMesh) adds a Mesh tab after
// Properties: the mesh drawn, read when the tab is first shown for it, with
// the textures found by the decompiler's object finder (the packages it
// opens stay open for the next mesh). Its animation stops when the tab is
// left or another export is shown. Decompiling waits until the
// Source tab is shown; the pane keeps one decompiler for the package, so
// the natives are looked up once.
class psObjectPane : public wxPanel
{
public:
    // Makes the resolver that finds the packages a package imports from.
    using ResolverFactory = std::function<std::unique_ptr<pkgResolver>()>;

    psObjectPane(wxWindow* parent, wxWindowID id, const wxString& name);
    ~psObjectPane() override;

    // Where the decompiler finds the natives of the package shown: made
    // when first needed, kept while the package is. Without one, the
    // package alone.
    void SetResolverFactory(ResolverFactory factory) { m_resolverFactory = std::move(factory); }
    // Lets go of the decompiler and its resolver (the places searched
    // changed); the next decompile makes them again.
    void ResetDecompiler();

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
    wxCheckBox* GetDecompiled() const { return m_decompiled; }
    // The Bytecode tab, whether or not it is in the notebook.
    psBytecodeTab* GetBytecodeTab() const { return m_bytecode; }
    psHexView* GetHex() const { return m_hex; }
    wxButton* GetSaveAs() const { return m_saveAs; }
    // The Image and Sound tabs, whether or not they are in the notebook.
    psImageTab* GetImageTab() const { return m_imageTab; }
    psSoundTab* GetSoundTab() const { return m_soundTab; }
    // The Mesh tab, whether or not it is in the notebook.
    psMeshTab* GetMeshTab() const { return m_meshTab; }
    // The index of the tab of that caption, or -1 where there is none.
    int FindTab(const wxString& caption) const;

    // Finds text in the source after the selection, wrapping round; false
    // when it is nowhere.
    bool FindInSource(const wxString& text, int flags);

    // Shows the find dialog of the Source tab (Ctrl+F); its Find selects the
    // next match as FindInSource does and scrolls it into view.
    void ShowFindDialog();
    // The find dialog while it is open, else null.
    wxFindReplaceDialog* GetFindDialog() const
    {
        return m_findDialog && !m_findDialog->IsBeingDeleted() ? m_findDialog.get() : nullptr;
    }

private:
    void SetupSource();
    void SetSourceText(const wxString& text, const wxString& note);
    // Empties what is shown, keeping the decompiler of the package.
    void Empty();
    // Puts the Image, Sound, Mesh, Source and Bytecode tabs in or out of
    // the notebook and picks the tab the user chose last where it is there.
    void ArrangeTabs(bool image, bool sound, bool mesh, bool bytecode, bool source = true);
    // Puts a page in the notebook before the page before (after Properties
    // where null), or takes it out.
    void SetTabPresent(wxWindow* page, const wxString& caption, bool present,
                       wxWindow* before = nullptr);
    // The decompiler of the package shown, made when first needed.
    pkgDecompiler& Decompiler();
    // Fills the Source and Bytecode tabs where they wait for being shown.
    void ShowPendingTabs();
    void ShowScriptSource();
    void OnTabChanged(wxBookCtrlEvent& event);
    void OnPropertySelected(wxTreeEvent& event);
    void OnPropertyActivated(wxTreeEvent& event);
    void OnTokenSelected(wxListEvent& event);
    void OnDecompiledClicked(wxCommandEvent& event);
    void OnFind(wxFindDialogEvent& event);

    pkgPackage* m_package = nullptr;
    int m_exportIndex = -1;
    std::unique_ptr<pkgObjectData> m_data;
    wxNotebook* m_tabs;
    psPropertyTree* m_properties;
    wxStyledTextCtrl* m_source;
    wxStaticText* m_sourceNote;
    wxCheckBox* m_decompiled;
    wxWindow* m_sourcePage;
    psBytecodeTab* m_bytecode;
    psHexView* m_hex;
    wxButton* m_saveAs;
    psImageTab* m_imageTab;
    psSoundTab* m_soundTab;
    psMeshTab* m_meshTab;
    wxString m_chosenTab = "Properties";
    bool m_arranging = false; // tabs come and go: not the user's choice
    std::unique_ptr<wxFindReplaceData> m_findData;
    wxWeakRef<wxFindReplaceDialog> m_findDialog; // null once the dialog is gone

    ResolverFactory m_resolverFactory;
    const pkgPackage* m_decompiledPackage = nullptr; // the package of the decompiler
    std::unique_ptr<pkgResolver> m_resolver;         // outlives the decompiler
    std::unique_ptr<pkgDecompiler> m_decompiler;
    bool m_script = false;          // the export shown is a class, state or function
    bool m_showDecompiled = false;  // the user's choice in the Decompiled check box
    bool m_sourcePending = false;   // the Source tab waits for being shown
    bool m_bytecodePending = false; // the Bytecode tab too
    bool m_meshPending = false;     // the Mesh tab too
};
