/*
 * Defines the cell-menu event and the helpers the copyable controls share. SendCellMenu stores the
 * cell, column and position before dispatching the event synchronously, so handlers reading
 * GetMenuCell see the new values; the other functions test keys, measure text and join a list's
 * selection.
 */
#include "controls/psCopySource.h"

#include <wx/event.h>
#include <wx/listctrl.h>
#include <wx/window.h>

wxDEFINE_EVENT(psEVT_CELL_MENU, wxCommandEvent);

void psCopySource::SendCellMenu(wxWindow* control, const wxPoint& position, int column,
                                const wxString& cell)
{
    m_menuPosition = position;
    m_menuColumn = column;
    // A negative column means no cell, so the stored text is cleared rather than left from an
    // earlier menu.
    m_menuCell = column >= 0 ? cell : wxString();
    wxCommandEvent event(psEVT_CELL_MENU, control->GetId());
    event.SetEventObject(control);
    // The event is handled before this returns, starting at the control and, as a command event,
    // going on to its parents.
    control->ProcessWindowEvent(event);
}

bool psIsMenuKey(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    return (key == WXK_MENU && event.GetModifiers() == wxMOD_NONE) ||
           (key == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT);
}

bool psIsTextCut(const wxWindow& window, const wxString& text, int room)
{
    if (text.empty())
        return false;
    return window.GetTextExtent(text).x > room;
}

wxString psListSelectionText(const wxListCtrl& list)
{
    wxString text;
    const int columns = list.GetColumnCount();
    long item = -1;
    // Starting from -1, GetNextItem walks selected rows in index order and returns -1 after the
    // last.
    while ((item = list.GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) >= 0)
    {
        if (!text.empty())
            text += '\n';
        bool first = true;
        for (int column = 0; column < columns; ++column)
        {
            // Zero-width columns are hidden ones and are left out: widths 80, 0 and 60 with texts
            // a, b and c give "a\tc".
            if (list.GetColumnWidth(column) <= 0)
                continue;
            if (!first)
                text += '\t';
            text += list.GetItemText(item, column);
            first = false;
        }
    }
    return text;
}
