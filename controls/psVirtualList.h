#pragma once

#include "controls/psCopySource.h"
#include "controls/psListModel.h"

#include <memory>

#include <wx/listctrl.h>

// Sent by a virtual list (a command event, so it travels up to its page)
// when the record its selection shows changes: GetInt() holds the record
// (the model's row index, whatever the order) or -1 when the selection
// shows none. Selecting the row of another record sends it; so does a
// filter that hides the selected record. Sorting or filtering that keeps
// the record moves the selection to its new row and sends nothing.
wxDECLARE_EVENT(psEVT_LIST_RECORD_SELECTED, wxCommandEvent);

// A virtual report list that owns its row model, asks it for every cell text
// and sorts it when a column header is clicked. Its selection follows a
// record through every new order of the rows. Copy takes its selected rows;
// its context menu names the cell under the pointer, and a cell too narrow
// for its text shows the whole text as a tooltip.
class psVirtualList : public wxListView, public psCopySource
{
public:
    psVirtualList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                  long style, const wxValidator& validator, const wxString& name);

    psListModel& GetModel() const { return *m_model; }

    // Shows on the header which column the rows are sorted by, and which
    // way, as the model has them; no mark while they are sorted by none.
    void ShowSortOrder();

    // Shows the model's visible rows after they were filtered or sorted
    // again: the selection moves to the selected record's new row, scrolled
    // into view, or goes when the record is no longer shown.
    void ShowRows();

    // The record the selection shows, or -1.
    int GetSelectedRecord() const { return m_selectedRecord; }
    // Selects the row of a record alone, focuses it and scrolls it into
    // view; false, changing nothing, when no visible row shows the record.
    bool SelectRecord(int record);
    // The item that shows a record, or -1 when none does.
    long ItemOfRecord(int record) const;

    // The selected rows in the order shown, a line each, the texts of the
    // columns shown (those of some width) separated by TABs.
    wxString GetCopyText() const override;
    // The item and column of a point of the list's client area; false
    // where it is on no cell.
    bool CellAt(const wxPoint& point, long& item, int& column) const;
    // The inner window that paints the rows.
    wxWindow* GetRowsWindow() const { return m_rowsWindow; }
    // The tooltip the rows show now (empty for none).
    wxString GetCellTip() const;

protected:
    wxString OnGetItemText(long item, long column) const override;
    void OnColumnClick(wxListEvent& event);
    void OnItemSelected(wxListEvent& event);
    void OnItemDeselected(wxListEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

private:
    // Sends the context menu of a cell (a column of -1: the item's row).
    void ShowCellMenu(long item, int column, const wxPoint& position);
    // A point of our client area in the rows' window.
    wxPoint RowsPoint(const wxPoint& point) const;
    void OnRowsKeyDown(wxKeyEvent& event);
    void OnRowsMotion(wxMouseEvent& event);

    // Remembers the selected record, telling the page when it changed.
    void SetSelectedRecord(int record);
    // Selects one item alone, focused and in view, without reporting it.
    void SelectItemQuietly(long item);

    std::unique_ptr<psListModel> m_model;
    wxWindow* m_rowsWindow = nullptr;
    int m_selectedRecord = -1;
    bool m_reselecting = false; // while the list moves its own selection
    long m_keepInView = -1;     // an item the list scrolled to, kept in view while it is sized
    long m_tipItem = -1;        // the cell whose tooltip the rows show
    int m_tipColumn = -1;

    wxDECLARE_EVENT_TABLE();
};
