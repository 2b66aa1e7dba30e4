#pragma once

#include "app/psFrameCommandIds.h"
#include "app/psNavigationHistory.h"
#include "app/psWorkerJob.h"
#include "export/psPackageExport.h"
#include "package/pkgPackage.h"
#include "package/pkgPackageSet.h"

#include <functional>
#include <memory>

#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

class pkgResolver;
class psLogWindow;
class psNotebook;
class psObjectPane;
class psPackageSetFrame;
class psStopwatch;
class wxProgressDialog;
class wxListEvent;
class wxSplitterEvent;
class wxSplitterWindow;
class wxTreeEvent;

// The main frame: menus, vertical tool bar, status bar, the package notebook
// as its client area and the log window below it. It owns the open package
// and the log target, and runs every user command.
class wxPakscopeFrame : public wxFrame
{
public:
    wxPakscopeFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                    const wxSize& size, long style, const wxString& name);
    ~wxPakscopeFrame() override;

    // The document lifecycle: replace the open package by a newly loaded
    // one (throws on failure), or close it.
    void OpenPackage(const wxString& path);
    void ClosePackage();
    // Opens a package as File > Open does once its dialog gives the path:
    // a failure is logged and the log window shown.
    void OpenChosenFile(const wxString& path);

    // Package sets (wxPakscopeFrameSet.cpp): start loading a folder as the
    // set, which the Packages window shows once it is loaded (false when
    // another job runs); open a package with an export (or -1 for none)
    // selected in the Exports page, false with the error logged; open the
    // definition of an import of the open package, false with the reason in
    // the status bar and the log.
    bool OpenFolder(const wxString& folder);
    bool OpenPackageAt(const wxString& path, int32_t exportIndex);
    bool GoToDefinition(int32_t import);
    // The resolver of the open package, as Go to Definition, Dependencies
    // and the decompiler of the object pane search: the set's packages,
    // then the package's folder. Null while no package is open.
    std::unique_ptr<pkgResolver> NewResolver() const;

    // Getting content out (wxPakscopeFrameExport.cpp): save one export as
    // its file, false with the reason logged; start writing every export
    // of the kinds under folder, which logs each one skipped and a summary
    // once it is over (false when no package is open or another job runs).
    bool SaveExportAs(int32_t exportIndex, const wxString& path);
    bool ExportAll(const wxString& folder, const psAssetKinds& kinds);
    // Export All for the open set: asks for the folder and kinds as the
    // open package's Export All does, then writes every loaded package of
    // the set under the folder, one after another, with a progress dialog,
    // each skipped export and a summary logged. ExportSet is false when no
    // set is open or another job runs.
    void ExportSetThroughDialog();
    bool ExportSet(const wxString& folder, const psAssetKinds& kinds);

    // Shows a context menu at a point of a control, for this frame and the
    // Packages window; the id of the item chosen, wxID_NONE when none was.
    virtual int ChooseFromMenu(wxWindow* control, wxMenu& menu, const wxPoint& at);

    // Navigation (wxPakscopeFrameNavigation.cpp): Back and Forward walk the
    // exports looked at, reopening the package of one where another is open
    // (false where there is nowhere to go or the package cannot be opened);
    // following a reference of the open package shows its export, or the
    // export of the package that defines an import, as Go to Definition
    // does (false with the reason in the status bar and the log).
    bool GoBack();
    bool GoForward();
    bool FollowReference(int32_t reference);
    const psNavigationHistory& GetHistory() const { return m_history; }

    // Whether a job (Open Folder or Export All) runs beside the window.
    bool IsBusy() const { return m_job != nullptr; }

    pkgPackage* GetPackage() const { return m_package.get(); }
    pkgPackageSet* GetPackageSet() const { return m_set.get(); }
    psPackageSetFrame* GetSetFrame() const { return m_setFrame; }
    psNotebook* GetNotebook() const { return m_notebook; }
    psLogWindow* GetLog() const { return m_log; }
    psObjectPane* GetObjectPane() const { return m_objectPane; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }

    // A message in the status bar's first field in place of the open
    // package's path, which comes back on the next selection or after
    // StatusMessageMs; an empty message gives the path back at once.
    void ShowStatusMessage(const wxString& message);
    static constexpr int StatusMessageMs = 8000;

    // The log window's rectangle for a main frame of the given rectangle.
    static wxRect LogRect(const wxRect& frame);

    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id,
                                   const wxString& name) override;

protected:
    // Asks the user for a package's path; false when the dialog was cancelled.
    virtual bool ChooseFile(wxString& path);
    // Asks the user for a folder; false when the dialog was cancelled.
    virtual bool ChooseFolder(wxString& path);
    // Asks where to save an export's file, suggesting name; false when the
    // dialog was cancelled.
    virtual bool ChooseSavePath(const wxString& name, pkgAssetKind kind, wxString& path);
    // Asks for Export All's folder and kinds, starting from those given;
    // false when the dialog was cancelled.
    virtual bool ChooseExport(wxString& folder, psAssetKinds& kinds);
    // Export All's question, for a package or the set: ChooseExport started
    // at the last folder and kinds used (else the home folder and every
    // kind), which it remembers when the user agrees.
    bool AskForExport(wxString& folder, psAssetKinds& kinds);

    void OnOpen(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnToggleLog(wxCommandEvent& event);
    void OnFilterStatus(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnToggleObject(wxCommandEvent& event);
    void OnExportSelected(wxCommandEvent& event);

private:
    // The menu items and handlers of package sets.
    void AddSetCommands();
    void OnOpenFolder(wxCommandEvent& event);
    void OnFindInSet(wxCommandEvent& event);
    void OnDependencies(wxCommandEvent& event);
    void OnListActivated(wxListEvent& event);
    void OnTreeActivated(wxTreeEvent& event);
    void SelectExport(int32_t exportIndex);
    // Open Folder's end: logs how the load went and shows the set.
    void ShowLoadedSet(const wxString& folder, std::unique_ptr<pkgPackageSet> set,
                       const psStopwatch& watch, bool cancelled);

    // Edit > Copy and the context menus of the lists, trees and views
    // (wxPakscopeFrameEdit.cpp).
    void AddEditCommands();
    void OnCopy(wxCommandEvent& event);
    void OnCellMenu(wxCommandEvent& event);
    // Brings the Export Tree to the front with an export's node selected.
    void ShowInExportTree(int32_t exportIndex);

    // The object pane's first height in pixels.
    static constexpr int ObjectPaneHeight = 260;
    // The least height of the notebook and of the object pane.
    static constexpr int MinimumPaneHeight = 120;

    // The menu items, keys, mouse buttons and handlers of navigation; the
    // splitter's sizing.
    void AddNavigationCommands();
    void ArrangeSplitter();
    // Adds the export shown to the history, unless Back or Forward shows it.
    void RecordVisit(int32_t exportIndex);
    bool GoTo(const psNavigationHistory::Place& place);
    // Shows an export of the open package: selected in the pages where they
    // show it, in the object pane in any case.
    void ShowExport(int32_t exportIndex);
    void OnFollowReference(wxCommandEvent& event);
    void OnHexSelection(wxCommandEvent& event);
    void OnSplitterSize(wxSizeEvent& event);
    void OnSashChanged(wxSplitterEvent& event);

    // The menu items and handlers of Save As and Export All.
    void AddExportCommands();
    bool CanSaveSelected() const;
    void OnSaveAs(wxCommandEvent& event);
    void OnExportAll(wxCommandEvent& event);

    // A job beside the window, with a progress dialog modal to the
    // application meanwhile: show puts the counts the work reported in the
    // dialog and returns false once the user cancelled; done runs on this
    // thread when the work is over, told whether it was cancelled.
    using JobShow = std::function<bool(wxProgressDialog& dialog, size_t done, size_t total)>;
    using JobDone = std::function<void(bool cancelled)>;
    void StartJob(wxProgressDialog* dialog, psWorkerJob::Work work, JobShow show, JobDone done);
    // Waits for the job's thread, takes the dialog down and runs its done.
    void EndJob();
    void OnJobProgress(wxThreadEvent& event);
    void OnJobDone(wxThreadEvent& event);

    wxMenuBar* m_menuBar;
    wxMenu* m_menuFile;
    wxMenu* m_menuView;
    wxMenu* m_menuHelp;
    wxStatusBar* m_statusBar;
    wxToolBar* m_toolBar;
    psNotebook* m_notebook;
    psLogWindow* m_log;           // deleted by OnClose
    wxSplitterWindow* m_splitter; // the notebook above the object pane
    psObjectPane* m_objectPane;
    int m_selectedExport = -1;      // what the pages last selected, shown when the pane shows
    bool m_selectedSavable = false; // whether Save As can make its file
    std::unique_ptr<pkgPackage> m_package;   // null while no package is open
    std::unique_ptr<pkgPackageSet> m_set;    // null while no folder is open
    psPackageSetFrame* m_setFrame = nullptr; // made on first use; a child of ours
    psNavigationHistory m_history;
    bool m_navigating = false;                       // Back or Forward shows a place
    bool m_navigationPending = false;                // Back or Forward waits for its turn
    bool m_paneShareSet = false;                     // the splitter keeps the pane's first share
    std::unique_ptr<wxEventFilter> m_navigationKeys; // Alt+Left, buttons 8, 9 anywhere
    wxString m_saveFolder;                           // where Save As saved last
    wxTimer m_statusTimer;                           // gives the path back after a message
    wxString m_exportFolder;                         // where Export All wrote last
    psAssetKinds m_exportKinds = psEveryAssetKind();
    // The job running, null while none does; it goes before the package it
    // may read.
    std::unique_ptr<psWorkerJob> m_job;
    wxProgressDialog* m_jobDialog = nullptr; // the job's progress; a child of ours
    bool m_jobShowing = false;               // inside the dialog's Update
    JobShow m_jobShow;
    JobDone m_jobDone;

    wxDECLARE_EVENT_TABLE();
};
