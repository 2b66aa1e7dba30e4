#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxKeyEvent;
class wxListCtrl;
class wxWindow;

// Sent by a list, a tree or the hex view (a command event, so it travels up
// to the frame) when its context menu is asked for: a right-click, which
// first selects the row or byte under the pointer where it is not selected
// yet, the Menu key or Shift+F10. The event object is the control; what
// the menu is about is in its psCopySource.
wxDECLARE_EVENT(psEVT_CELL_MENU, wxCommandEvent);

// A control whose selection can be copied as text, and whose context menu
// names a cell: the lists, the trees and the hex view.
class psCopySource
{
public:
    virtual ~psCopySource() = default;

    // What Copy puts on the clipboard for the selection; empty when nothing
    // is selected.
    virtual wxString GetCopyText() const = 0;

    // The text of the cell the context menu was last asked for, and its
    // column (-1 where the menu names no cell).
    const wxString& GetMenuCell() const { return m_menuCell; }
    int GetMenuColumn() const { return m_menuColumn; }
    // Where the menu goes, in the control's client area.
    wxPoint GetMenuPosition() const { return m_menuPosition; }

protected:
    // Remembers the cell and sends psEVT_CELL_MENU from the control.
    void SendCellMenu(wxWindow* control, const wxPoint& position, int column, const wxString& cell);

private:
    wxString m_menuCell;
    int m_menuColumn = -1;
    wxPoint m_menuPosition;
};

// The selected rows of a report list in the order shown, a line each, the
// texts of its columns shown (those of some width) separated by TABs.
wxString psListSelectionText(const wxListCtrl& list);

// Whether a key asks for a context menu: the Menu key, or Shift+F10.
bool psIsMenuKey(const wxKeyEvent& event);

// Whether a cell's text is wider than the room it has: its tooltip then
// shows the whole text.
bool psIsTextCut(const wxWindow& window, const wxString& text, int room);
