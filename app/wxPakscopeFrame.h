#pragma once

#include "controls/psCommandIds.h"
#include "package/pkgSerializer.h"

#include <memory>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

class psLogWindow;
class psNotebook;
class psObjectPane;
class wxSplitterWindow;

// The main frame: menus, vertical tool bar, status bar, the package notebook
// as its client area and the log window below it. It owns the open package
// and the log target, and runs every user command.
class wxPakscopeFrame : public wxFrame
{
public:
    wxPakscopeFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                    const wxSize& size, long style, const wxString& name);

    // The document lifecycle: replace the open package by a newly loaded
    // one (throws on failure), or close it.
    void OpenPackage(const wxString& path);
    void ClosePackage();

    pkgSerializer* GetPackage() const { return m_package.get(); }
    psNotebook* GetNotebook() const { return m_notebook; }
    psLogWindow* GetLog() const { return m_log; }
    psObjectPane* GetObjectPane() const { return m_objectPane; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }

    // The log window's rectangle for a main frame of the given rectangle.
    static wxRect LogRect(const wxRect& frame);

    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id,
                                   const wxString& name) override;

protected:
    // Asks the user for a package's path; false when the dialog was cancelled.
    virtual bool ChooseFile(wxString& path);

    void OnOpen(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnToggleLog(wxCommandEvent& event);
    void OnFilterStatus(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnToggleObject(wxCommandEvent& event);
    void OnExportSelected(wxCommandEvent& event);

private:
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
    int m_selectedExport = -1; // what the pages last selected, shown when the pane shows
    std::unique_ptr<pkgSerializer> m_package; // null while no package is open

    wxDECLARE_EVENT_TABLE();
};
