// The main frame's Edit > Copy, and the context menus of the lists, trees,
// property lines and hex view.

#include "app/wxPakscopeFrame.h"

#include "app/psCellMenu.h"
#include "app/psFramePages.h"
#include "controls/psCopySource.h"
#include "controls/psFilterListCtrl.h"
#include "export/psAssetFile.h"
#include "views/psListPage.h"
#include "views/psNotebook.h"
#include "views/psPropertyTree.h"
#include "views/psTreePage.h"

namespace
{
// What the row a context menu was asked for shows.
struct CellTarget
{
    int32_t Import = -1;       // an import of the open package (its position)
    int32_t Export = -1;       // an export of the open package (its position)
    bool FromList = false;     // the row is one of the Exports page's
    bool FromTree = false;     // the node is one of the Export Tree's
    bool FromProperty = false; // a property line's object reference
};

// Tries the property tree first, then the list of an enclosing list page, then the tree of an
// enclosing tree page; any other control gets a target with both indexes at -1 and no flags set.
CellTarget TargetOf(wxWindow* control)
{
    CellTarget target;
    if (auto* properties = dynamic_cast<psPropertyTree*>(control))
    {
        const wxTreeItemId item = properties->GetSelection();
        // A reference of 0 means nothing. A positive n means export n-1 and a negative -n means
        // import n-1, so 3 gives Export 2 and -1 gives Import 0.
        int32_t reference = 0;
        if (!item.IsOk() || properties->IsErrorItem(item) ||
            !properties->GetReference(item, reference))
            reference = 0;
        if (reference > 0)
            target.Export = reference - 1;
        else if (reference < 0)
            target.Import = -reference - 1;
        // Set even when the line holds no reference, so OnCellMenu never offers the export-row
        // items for a property line.
        target.FromProperty = true;
        return target;
    }
    // Only the page's list itself matches here; another control inside the same page, such as its
    // filter box, falls through.
    if (auto* page = psEnclosing<psListPage>(control);
        page && page->GetFilterCtrl() &&
        static_cast<wxWindow*>(page->GetFilterCtrl()->GetList()) == control)
    {
        psFilterList& list = *page->GetFilterCtrl()->GetList();
        // The focused item is a position among the visible rows, and rows maps it back to a
        // record. With a filter showing records 4, 9 and 12, item 1 gives record 9; no focus (-1)
        // or a stale position gives an empty target.
        const long item = list.GetFocusedItem();
        const std::vector<int>& rows = list.GetModel().GetVisibleRows();
        if (item < 0 || item >= static_cast<long>(rows.size()))
            return target;
        const int record = rows[static_cast<size_t>(item)];
        const psPageInfo* imports = psPageOf("imports", psPageKind::List);
        const psPageInfo* exports = psPageOf("exports", psPageKind::List);
        // A page is told apart by its window name. A list page other than Imports or Exports gives
        // an empty target.
        if (imports && page->GetName() == imports->WindowName)
            target.Import = record;
        else if (exports && page->GetName() == exports->WindowName)
        {
            target.Export = record;
            target.FromList = true;
        }
        return target;
    }
    if (auto* page = psEnclosing<psTreePage>(control);
        page && static_cast<wxWindow*>(page->GetTree()) == control)
    {
        const wxTreeItemId item = page->GetTree()->GetSelection();
        const psTreeItemData* data = item.IsOk() ? page->GetTree()->GetItemData(item) : nullptr;
        // Nodes without data or with a negative row, such as captions, name no record.
        const int row = data && data->m_node ? data->m_node->Row : -1;
        if (row < 0)
            return target;
        const psPageInfo* imports = psPageOf("imports", psPageKind::Tree);
        const psPageInfo* exports = psPageOf("exports", psPageKind::Tree);
        if (imports && page->GetName() == imports->WindowName)
            target.Import = row;
        else if (exports && page->GetName() == exports->WindowName)
        {
            target.Export = row;
            target.FromTree = true;
        }
    }
    return target;
}
} // namespace

void wxPakscopeFrame::AddEditCommands()
{
    // As GNOME and KDE programs place it: after File.
    auto* edit = new wxMenu;
    edit->Append(wxID_COPY, psCellMenuLabel::Copy,
                 "Copy the selected rows, property lines, bytes or text");
    m_menuBar->Insert(1, edit, psCellMenuLabel::EditMenu);
    Bind(wxEVT_MENU, &wxPakscopeFrame::OnCopy, this, wxID_COPY);
    Bind(psEVT_CELL_MENU, &wxPakscopeFrame::OnCellMenu, this);
}

void wxPakscopeFrame::OnCopy(wxCommandEvent&)
{
    psCopyFocused(wxWindow::FindFocus());
}

// Returns the chosen item's id, or wxID_NONE when the menu is dismissed, which falls to the
// default case below.
int wxPakscopeFrame::ChooseFromMenu(wxWindow* control, wxMenu& menu, const wxPoint& at)
{
    return control->GetPopupMenuSelectionFromUser(menu, at);
}

void wxPakscopeFrame::OnCellMenu(wxCommandEvent& event)
{
    auto* control = dynamic_cast<wxWindow*>(event.GetEventObject());
    const psCopySource* source = psCopySourceOf(control);
    // Without a copy source or an open package no menu is shown.
    if (!control || !source || !m_package)
        return;
    psFilterListCtrl* filters = psFiltersOf(control);
    // filters may be null; it is handed unchanged to psAddFilterItem and psRunCellItem.
    const CellTarget target = TargetOf(control);

    wxMenu menu;
    psAddCopyItems(menu, *source);
    // Go to Definition is offered for an import row of a list or tree, or for a property line that
    // holds a reference; the export-row items only for rows of the Exports list or the Export
    // Tree.
    const bool reference = target.FromProperty && (target.Import >= 0 || target.Export >= 0);
    const bool exportRow = target.Export >= 0 && !target.FromProperty;
    // A separator is only needed when one of the items below will follow the copy items.
    if (target.Import >= 0 || reference || exportRow)
        menu.AppendSeparator();
    if (target.Import >= 0 || reference)
        menu.Append(ID_GO_TO_DEFINITION, psCellMenuLabel::GoToDefinition);
    if (exportRow && target.FromList)
        menu.Append(ID_SHOW_IN_EXPORT_TREE, psCellMenuLabel::ShowInExportTree);
    if (exportRow && target.FromTree)
        menu.Append(ID_SHOW_IN_EXPORTS, psCellMenuLabel::ShowInExports);
    if (exportRow)
    {
        const pkgExportItem* item = m_package->Exports.Find(target.Export);
        // Save As... is offered only when the export exists and can be written as a file.
        if (item && psCanMakeFile(*m_package, *item))
            menu.Append(wxID_SAVEAS, psCellMenuLabel::SaveAs);
    }
    psAddFilterItem(menu, *source, filters);

    const int chosen = ChooseFromMenu(control, menu, source->GetMenuPosition());
    // Copy and filter items are carried out there; anything else is handled by the switch.
    if (psRunCellItem(chosen, *source, filters))
        return;
    switch (chosen)
    {
    case ID_GO_TO_DEFINITION:
        if (target.FromProperty)
        {
            // As following the link does: into the history, across packages.
            const int32_t reference = target.Export >= 0 ? target.Export + 1 : -(target.Import + 1);
            CallAfter([this, reference] { FollowReference(reference); });
        }
        else if (target.Import >= 0)
        {
            // Opening replaces the window that asked: once it is over.
            const int32_t import = target.Import;
            CallAfter([this, import] { GoToDefinition(import); });
        }
        else if (target.Export >= 0)
        {
            SelectExport(target.Export);
        }
        break;
    case ID_SHOW_IN_EXPORT_TREE:
        ShowInExportTree(target.Export);
        break;
    case ID_SHOW_IN_EXPORTS:
        SelectExport(target.Export);
        break;
    case wxID_SAVEAS:
    {
        // The row under the pointer was selected for the menu: it is the
        // export Save As... saves.
        wxCommandEvent save(wxEVT_MENU, wxID_SAVEAS);
        // OnSaveAs saves m_selectedExport, not target.Export; the two agree only because the row
        // was selected.
        OnSaveAs(save);
        break;
    }
    default:
        break;
    }
}

// Switches to the first notebook page whose window name is the Export Tree's and stops there. The
// tree gets the focus only when SelectRecord finds the export; nothing happens when no such page
// exists.
void wxPakscopeFrame::ShowInExportTree(int32_t exportIndex)
{
    const psPageInfo* exportTree = psPageOf("exports", psPageKind::Tree);
    for (size_t i = 0; exportTree && i < m_notebook->GetPageCount(); ++i)
    {
        auto* page = dynamic_cast<psTreePage*>(m_notebook->GetPackagePage(i));
        if (!page || page->GetName() != exportTree->WindowName || !page->GetTree())
            continue;
        m_notebook->SetSelection(i);
        if (page->GetTree()->SelectRecord(exportIndex))
            page->GetTree()->SetFocus();
        return;
    }
}
