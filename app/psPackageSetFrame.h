#pragma once

#include "views/psPackageFind.h"

#include <vector>

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

class pkgPackageSet;
class psFilterListCtrl;
class wxPakscopeFrame;

// The "Packages" window of an open folder: a "Packages" page listing every
// package of the set, and a "Find" page that searches the names of every
// export of the set. Activating a package opens it in the main frame;
// activating a find result opens its package with the export selected.
// Closing the window only hides it.
class psPackageSetFrame : public wxFrame
{
public:
    explicit psPackageSetFrame(wxPakscopeFrame* owner);

    // Lists the packages of a set (which must outlive the window or the
    // next call) and forgets the last find.
    void ShowSet(const pkgPackageSet* set);
    // Shows the Find page with its box focused.
    void ShowFind();
    // Searches the set for the texts of the boxes; false with the reason in
    // the status bar when a pattern does not compile.
    bool RunFind();

    wxNotebook* GetBook() const { return m_book; }
    psFilterListCtrl* GetPackageList() const { return m_packages; }
    psFilterListCtrl* GetResultList() const { return m_results; }
    wxTextCtrl* GetFindBox() const { return m_findBox; }
    wxTextCtrl* GetClassBox() const { return m_classBox; }
    const std::vector<psFindHit>& GetHits() const { return m_hits; }

private:
    // A new list of a model's columns in place of old (which may be null).
    template <class Define>
    psFilterListCtrl* MakeList(wxWindow* parent, psFilterListCtrl* old, Define define);
    void OnPackageActivated(wxListEvent& event);
    void OnResultActivated(wxListEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    // The lists' context menus: Copy, Copy Cell, Filter by This Value.
    void OnCellMenu(wxCommandEvent& event);

    wxPakscopeFrame* m_owner;
    const pkgPackageSet* m_set = nullptr;
    std::vector<psFindHit> m_hits;
    wxNotebook* m_book;
    wxPanel* m_packagePage;
    wxPanel* m_findPage;
    psFilterListCtrl* m_packages = nullptr;
    psFilterListCtrl* m_results = nullptr;
    wxTextCtrl* m_findBox;
    wxTextCtrl* m_classBox;
};
