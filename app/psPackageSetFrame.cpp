/*
 * Runs the floating Packages window, which lists the packages of a loaded package set and searches
 * them by object name and class. ShowSet must come first: it records the set, rebuilds the
 * Packages list and drops any earlier find results, and RunFind does nothing until a set is shown.
 * MakeList rebuilds both lists. Activating a row asks the owning main frame to open a package, or
 * a package at an export, once the event is over. A close that can be vetoed only hides the
 * window.
 */
#include "app/psPackageSetFrame.h"

#include "app/psCellMenu.h"
#include "app/psFrameCommandIds.h"
#include "app/wxPakscopeFrame.h"
#include "base/psStopwatch.h"
#include "controls/psCopySource.h"
#include "controls/psFilterListCtrl.h"
#include "controls/psRegExOptions.h"
#include "package/pkgPackageSet.h"
#include "views/psSetColumns.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

psPackageSetFrame::psPackageSetFrame(wxPakscopeFrame* owner)
    : wxFrame(owner, wxID_ANY, "Packages", wxDefaultPosition, wxSize(900, 560),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "psPackageSetFrame"),
      m_owner(owner)
{
    CreateStatusBar();
    // File > Export All...: every package of the set, as the main frame's
    // does for the open package.
    auto* file = new wxMenu;
    file->Append(
        ID_EXPORT_ALL, psExportAllLabel,
        "Write every texture, sound, song, class source and mesh of every package as files");
    auto* menuBar = new wxMenuBar;
    menuBar->Append(file, "&File");
    SetMenuBar(menuBar);
    // The command runs in the owning main frame, not here.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { m_owner->ExportSetThroughDialog(); }, ID_EXPORT_ALL);
    m_book = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "psSetBook");

    m_packagePage = new wxPanel(m_book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                "psPackagesPage");
    m_packagePage->SetSizer(new wxBoxSizer(wxVERTICAL));
    m_book->AddPage(m_packagePage, "Packages");

    m_findPage = new wxPanel(m_book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                             "psFindPage");
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    m_findBox =
        new wxTextCtrl(m_findPage, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(240, -1),
                       wxTE_PROCESS_ENTER, wxDefaultValidator, "psFindName");
    m_classBox =
        new wxTextCtrl(m_findPage, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(160, -1),
                       wxTE_PROCESS_ENTER, wxDefaultValidator, "psFindClass");
    auto* button = new wxButton(m_findPage, wxID_FIND, "&Find");
    bar->Add(new wxStaticText(m_findPage, wxID_ANY, "ObjectName:"), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 4);
    bar->Add(m_findBox, 1, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    bar->Add(new wxStaticText(m_findPage, wxID_ANY, "Class:"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             4);
    bar->Add(m_classBox, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    bar->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    auto* findSizer = new wxBoxSizer(wxVERTICAL);
    findSizer->Add(bar, 0, wxEXPAND);
    m_findPage->SetSizer(findSizer);
    m_book->AddPage(m_findPage, "Find");

    // Return in either box and the Find button all run the same search.
    m_findBox->Bind(wxEVT_TEXT_ENTER, &psPackageSetFrame::OnFind, this);
    m_classBox->Bind(wxEVT_TEXT_ENTER, &psPackageSetFrame::OnFind, this);
    button->Bind(wxEVT_BUTTON, &psPackageSetFrame::OnFind, this);
    Bind(wxEVT_CLOSE_WINDOW, &psPackageSetFrame::OnCloseWindow, this);

    // Ctrl+C copies here as Edit > Copy does in the main frame.
    wxAcceleratorEntry copy(wxACCEL_CTRL, 'C', wxID_COPY);
    // The accelerator is needed because this frame's menu bar has no Copy item to carry Ctrl+C.
    SetAcceleratorTable(wxAcceleratorTable(1, &copy));
    Bind(
        wxEVT_MENU, [](wxCommandEvent&) { psCopyFocused(wxWindow::FindFocus()); }, wxID_COPY);
    // Cell menu events from the lists in this window arrive here.
    Bind(psEVT_CELL_MENU, &psPackageSetFrame::OnCellMenu, this);
}

void psPackageSetFrame::OnCellMenu(wxCommandEvent& event)
{
    // The event object must be a window that is also a copy source; any other event is ignored.
    auto* control = dynamic_cast<wxWindow*>(event.GetEventObject());
    const psCopySource* source = psCopySourceOf(control);
    if (!control || !source)
        return;
    psFilterListCtrl* filters = psFiltersOf(control);
    wxMenu menu;
    psAddCopyItems(menu, *source);
    psAddFilterItem(menu, *source, filters);
    // The id chosen from the menu, as the owner returns it, goes to psRunCellItem, which ignores
    // any id it did not add.
    psRunCellItem(m_owner->ChooseFromMenu(control, menu, source->GetMenuPosition()), *source,
                  filters);
}

// Builds a filter list whose model the define callback fills, copies the model's columns into the
// view, and puts the list where the old list stood, or at the end of the parent's sizer.
template <class Define>
psFilterListCtrl* psPackageSetFrame::MakeList(wxWindow* parent, psFilterListCtrl* old,
                                              Define define)
{
    auto* list = new psFilterListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxCLIP_CHILDREN | wxTAB_TRAVERSAL, "psFilterListCtrl");
    psFilterList& view = *list->GetList();
    psListModel& model = view.GetModel();
    define(model);
    const auto& columns = model.GetColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        view.InsertColumn(static_cast<long>(i), columns[i].Title,
                          columns[i].Alignment == wxALIGN_RIGHT ? wxLIST_FORMAT_RIGHT
                                                                : wxLIST_FORMAT_LEFT,
                          columns[i].Width);
    // The view is given only the row count; no rows are inserted one by one.
    view.SetItemCount(model.RowCount());
    wxSizer* sizer = parent->GetSizer();
    if (old)
    {
        // Replacing keeps the new list at the old list's place in the sizer, and the old list is
        // destroyed only once it is out of the sizer.
        sizer->Replace(old, list);
        old->Destroy();
    }
    else
    {
        sizer->Add(list, 1, wxEXPAND);
    }
    parent->Layout();
    // The filter bar is laid out after the parent, once the list has its size.
    list->LayoutFilterBar();
    return list;
}

void psPackageSetFrame::ShowSet(const pkgPackageSet* set)
{
    m_set = set;
    // Hits hold entry indexes of the old set, so they and their list go before the new set is
    // shown, and the Find page keeps only its search boxes.
    m_hits.clear();
    if (m_results)
    {
        m_results->Destroy();
        m_results = nullptr;
    }
    m_packages = MakeList(m_packagePage, m_packages,
                          [set](psListModel& model) { DefineSetColumns(model, *set); });
    // Each new list needs its activation handler bound again.
    m_packages->GetList()->Bind(wxEVT_LIST_ITEM_ACTIVATED, &psPackageSetFrame::OnPackageActivated,
                                this);
    size_t failed = 0;
    // An entry with a null Package counts as not loaded; for example, 40 entries with 3 null give
    // "40 packages, 3 not loaded".
    for (const pkgSetEntry& entry : set->GetEntries())
        failed += entry.Package ? 0 : 1;
    if (set->GetEntries().empty())
        SetStatusText("No packages in this folder or its subfolders");
    else
        SetStatusText(
            wxString::Format("%zu packages, %zu not loaded", set->GetEntries().size(), failed));
    // Back to the Packages tab, since a new set has no find results yet.
    m_book->SetSelection(0);
}

void psPackageSetFrame::ShowFind()
{
    Show(true);
    Raise();
    m_book->SetSelection(1);
    m_findBox->SetFocus();
    m_findBox->SelectAll();
}

bool psPackageSetFrame::RunFind()
{
    if (!m_set)
        return false;
    psStopwatch watch;
    std::vector<psFindHit> hits;
    wxString error;
    // On a failed search the status bar shows the error, and the earlier hits and their list stay
    // as they were.
    if (!psFindInSet(*m_set, m_findBox->GetValue(), m_classBox->GetValue(), GetRegExFlags(), hits,
                     error))
    {
        SetStatusText(error);
        return false;
    }
    // The hits are stored before the list is made, because the column definitions read m_hits
    // through this.
    m_hits = std::move(hits);
    m_results = MakeList(m_findPage, m_results,
                         [this](psListModel& model) { DefineFindColumns(model, *m_set, m_hits); });
    m_results->GetList()->Bind(wxEVT_LIST_ITEM_ACTIVATED, &psPackageSetFrame::OnResultActivated,
                               this);
    SetStatusText(wxString::Format("%zu found", m_hits.size()));
    // The time logged covers both the search and the building of the results list.
    watch.Stop();
    wxLogMessage("Find in Packages: %s %zu found for '%s'", watch.Text(), m_hits.size(),
                 m_findBox->GetValue());
    return true;
}

void psPackageSetFrame::OnFind(wxCommandEvent&)
{
    RunFind();
}

void psPackageSetFrame::OnPackageActivated(wxListEvent& event)
{
    const psListModel& model = m_packages->GetList()->GetModel();
    const long item = event.GetIndex();
    // The event index is a row among the visible, filtered rows, so it is checked against
    // VisibleCount and mapped through GetVisibleRows to the set's entry index. For example, with a
    // filter that shows only entries 4 and 9, row 1 opens entry 9.
    if (!m_set || item < 0 || item >= model.VisibleCount())
        return;
    const wxString path =
        m_set->GetEntries()[static_cast<size_t>(model.GetVisibleRows()[static_cast<size_t>(item)])]
            .Path;
    // The list may go with what the open does: open once this event is over.
    m_owner->CallAfter([owner = m_owner, path] { owner->OpenPackageAt(path, -1); });
}

void psPackageSetFrame::OnResultActivated(wxListEvent& event)
{
    const psListModel& model = m_results->GetList()->GetModel();
    const long item = event.GetIndex();
    if (!m_set || item < 0 || item >= model.VisibleCount())
        return;
    // Visible rows map to hits, and each hit names the set entry to open and the export to show in
    // it.
    const psFindHit& hit =
        m_hits[static_cast<size_t>(model.GetVisibleRows()[static_cast<size_t>(item)])];
    const wxString path = m_set->GetEntries()[hit.Entry].Path;
    const int32_t exportIndex = hit.Export;
    // The open is deferred as for packages; path and index are copied into the call because
    // ShowSet may clear the hits before it runs.
    m_owner->CallAfter([owner = m_owner, path, exportIndex]
                       { owner->OpenPackageAt(path, exportIndex); });
}

void psPackageSetFrame::OnCloseWindow(wxCloseEvent& event)
{
    // A close that can be vetoed only hides the window, so the set and its results stay for when
    // it is shown again; a close that cannot be vetoed goes on.
    if (event.CanVeto())
    {
        Show(false);
        event.Veto();
        return;
    }
    event.Skip();
}
