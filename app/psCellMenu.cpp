/*
 * Builds and runs the Copy and filter items shared by the context menus, and copies from whichever
 * focused control can give text. psCopyFocused walks up from the focus until it finds a window
 * that can copy. psAddCopyItems and psAddFilterItem fill a menu from a psCopySource, and
 * psRunCellItem then acts on the id the menu gave back, using the same source and filter panel.
 */
#include "app/psCellMenu.h"

#include "app/psFrameCommandIds.h"
#include "controls/psCopySource.h"
#include "controls/psFilterListCtrl.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/textentry.h>

bool psCopyText(const wxString& text)
{
    if (text.empty())
        return false;
    // The locker opens the clipboard for this scope and closes it on return; a failed open tests
    // false.
    wxClipboardLocker locker;
    if (!locker)
        return false;
    return wxTheClipboard->SetData(new wxTextDataObject(text));
}

psCopySource* psCopySourceOf(wxObject* control)
{
    return dynamic_cast<psCopySource*>(control);
}

bool psCopyFocused(wxWindow* focus)
{
    // The first window up the chain that is a text entry or a copy source decides the result, even
    // where it has nothing to copy. The walk stops at the top-level window, so it never reaches
    // that window's parent.
    for (wxWindow* window = focus; window; window = window->GetParent())
    {
        // A text box, or the Source tab: its own selection.
        if (auto* entry = dynamic_cast<wxTextEntryBase*>(window))
        {
            if (!entry->CanCopy())
                return false;
            entry->Copy();
            return true;
        }
        if (const psCopySource* source = psCopySourceOf(window))
            return psCopyText(source->GetCopyText());
        if (window->IsTopLevel())
            break;
    }
    return false;
}

psFilterListCtrl* psFiltersOf(wxWindow* control)
{
    auto* filters = control ? dynamic_cast<psFilterListCtrl*>(control->GetParent()) : nullptr;
    // Only the panel's own list counts: any other child of the panel gives null.
    return filters && static_cast<wxWindow*>(filters->GetList()) == control ? filters : nullptr;
}

void psAddCopyItems(wxMenu& menu, const psCopySource& source)
{
    menu.Append(wxID_COPY, psCellMenuLabel::Copy);
    menu.Enable(wxID_COPY, !source.GetCopyText().empty());
    // A negative column means the menu names no cell, so Copy Cell is left out.
    if (source.GetMenuColumn() >= 0)
    {
        menu.Append(ID_COPY_CELL, psCellMenuLabel::CopyCell);
        menu.Enable(ID_COPY_CELL, !source.GetMenuCell().empty());
    }
}

void psAddFilterItem(wxMenu& menu, const psCopySource& source, const psFilterListCtrl* filters)
{
    if (!filters || source.GetMenuColumn() < 0)
        return;
    menu.AppendSeparator();
    menu.Append(ID_FILTER_BY_VALUE, psCellMenuLabel::FilterByValue);
}

bool psRunCellItem(int id, const psCopySource& source, psFilterListCtrl* filters)
{
    switch (id)
    {
    case wxID_COPY:
        psCopyText(source.GetCopyText());
        return true;
    case ID_COPY_CELL:
        psCopyText(source.GetMenuCell());
        return true;
    case ID_FILTER_BY_VALUE:
        // The item counts as handled, and returns true, even where there is no filter panel.
        if (filters)
            filters->FilterByValue(source.GetMenuColumn(), source.GetMenuCell());
        return true;
    default:
        return false;
    }
}
