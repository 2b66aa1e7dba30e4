#include "controls/psVirtualList.h"

#include "base/psStrings.h"

#include <algorithm>

wxDEFINE_EVENT(psEVT_LIST_RECORD_SELECTED, wxCommandEvent);

wxBEGIN_EVENT_TABLE(psVirtualList, wxListView)
    EVT_LIST_COL_CLICK(wxID_ANY, psVirtualList::OnColumnClick)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, psVirtualList::OnItemSelected)
    EVT_LIST_ITEM_DESELECTED(wxID_ANY, psVirtualList::OnItemDeselected)
    EVT_SIZE(psVirtualList::OnSize)
    EVT_SCROLLWIN(psVirtualList::OnScroll)
    EVT_CONTEXT_MENU(psVirtualList::OnContextMenu)
wxEND_EVENT_TABLE()

psVirtualList::psVirtualList(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator,
                             const wxString& name)
    : wxListView(parent, id, pos, size, style, validator, name),
      m_model(std::make_unique<psListModel>())
{
    // The rows are painted by an inner window: its keys and pointer moves
    // are ours.
    for (wxWindow* child : GetChildren())
        if (static_cast<void*>(child) == static_cast<void*>(m_mainWin))
            m_rowsWindow = child;
    if (!m_rowsWindow)
        return;
    m_rowsWindow->Bind(wxEVT_KEY_DOWN, &psVirtualList::OnRowsKeyDown, this);
    m_rowsWindow->Bind(wxEVT_MOTION, &psVirtualList::OnRowsMotion, this);
    // A second right-click soon after the first is a double-click: it asks
    // for the menu all the same.
    m_rowsWindow->Bind(wxEVT_RIGHT_DCLICK,
                       [this](wxMouseEvent& event)
                       {
                           wxContextMenuEvent menu(
                               wxEVT_CONTEXT_MENU, GetId(),
                               m_rowsWindow->ClientToScreen(event.GetPosition()));
                           OnContextMenu(menu);
                       });
    m_rowsWindow->Bind(wxEVT_LEAVE_WINDOW,
                       [this](wxMouseEvent& event)
                       {
                           event.Skip();
                           m_tipItem = -1;
                           m_tipColumn = -1;
                           m_rowsWindow->UnsetToolTip();
                       });
}

wxString psVirtualList::OnGetItemText(long item, long column) const
{
    if (item < 0 || item >= m_model->VisibleCount() || column < 0 ||
        column >= static_cast<long>(m_model->GetColumns().size()))
        return wxString();
    return psAnsiToWx(m_model->GetCellText(static_cast<int>(item), static_cast<int>(column)));
}

void psVirtualList::OnColumnClick(wxListEvent& event)
{
    const int column = event.GetColumn();
    if (column >= 0 && column < static_cast<int>(m_model->GetColumns().size()))
    {
        m_model->SortBy(column, false);
        ShowRows();
    }
    event.Skip();
}

void psVirtualList::ShowSortOrder()
{
    switch (m_model->GetSortOrder())
    {
    case psListModel::SortOrder::None:
        RemoveSortIndicator();
        break;
    case psListModel::SortOrder::Ascending:
        ShowSortIndicator(m_model->GetSortColumn(), true);
        break;
    case psListModel::SortOrder::Descending:
        ShowSortIndicator(m_model->GetSortColumn(), false);
        break;
    }
}

void psVirtualList::ShowRows()
{
    // The selected rows stand for records of the old order: they all go,
    // and the selected record's row comes back in the new one.
    m_reselecting = true;
    SetItemCount(m_model->VisibleCount());
    SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    const long item = ItemOfRecord(m_selectedRecord);
    m_keepInView = -1;
    if (item >= 0)
        SelectItemQuietly(item);
    m_reselecting = false;
    ShowSortOrder();
    Refresh(true);
    if (item < 0)
        SetSelectedRecord(-1);
}

long psVirtualList::ItemOfRecord(int record) const
{
    if (record < 0)
        return -1;
    const std::vector<int>& rows = m_model->GetVisibleRows();
    const auto found = std::find(rows.begin(), rows.end(), record);
    return found == rows.end() ? -1 : static_cast<long>(found - rows.begin());
}

bool psVirtualList::SelectRecord(int record)
{
    const long item = ItemOfRecord(record);
    if (item < 0)
        return false;
    m_reselecting = true;
    SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    SelectItemQuietly(item);
    m_reselecting = false;
    SetSelectedRecord(record);
    return true;
}

void psVirtualList::SelectItemQuietly(long item)
{
    Select(item);
    Focus(item);
    EnsureVisible(item);
    // A list that is still being laid out loses its scroll position as it
    // is sized: the item comes back into view after each new size, until
    // the user selects or scrolls.
    m_keepInView = item;
}

void psVirtualList::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (m_keepInView >= 0)
        CallAfter(
            [this]
            {
                if (m_keepInView >= 0 && m_keepInView < GetItemCount() && GetCountPerPage() > 0)
                    EnsureVisible(m_keepInView);
            });
}

void psVirtualList::OnScroll(wxScrollWinEvent& event)
{
    event.Skip();
    m_keepInView = -1;
}

void psVirtualList::OnItemSelected(wxListEvent& event)
{
    event.Skip();
    const long item = event.GetIndex();
    if (m_reselecting || item < 0 || item >= m_model->VisibleCount())
        return;
    m_keepInView = -1;
    SetSelectedRecord(m_model->GetVisibleRows()[static_cast<size_t>(item)]);
}

void psVirtualList::OnItemDeselected(wxListEvent& event)
{
    event.Skip();
    // Moving the selection to another row deselects the old one first:
    // the record is only forgotten here, so that the next one replaces it
    // without an empty selection between.
    const long item = event.GetIndex();
    if (m_reselecting || item < 0 || item >= m_model->VisibleCount())
        return;
    if (m_model->GetVisibleRows()[static_cast<size_t>(item)] == m_selectedRecord)
        m_selectedRecord = -1;
}

void psVirtualList::SetSelectedRecord(int record)
{
    if (record == m_selectedRecord)
        return;
    m_selectedRecord = record;
    wxCommandEvent event(psEVT_LIST_RECORD_SELECTED, GetId());
    event.SetEventObject(this);
    event.SetInt(record);
    ProcessWindowEvent(event);
}

// ---------------------------------------------------------------------------
// Copy, the context menu and tooltips

wxString psVirtualList::GetCopyText() const
{
    return psListSelectionText(*this);
}

wxPoint psVirtualList::RowsPoint(const wxPoint& point) const
{
    return m_rowsWindow ? m_rowsWindow->ScreenToClient(ClientToScreen(point)) : point;
}

bool psVirtualList::CellAt(const wxPoint& point, long& item, int& column) const
{
    // The list's hit test takes a point of the rows' window.
    int flags = 0;
    item = HitTest(RowsPoint(point), flags);
    if (item < 0 || item >= GetItemCount())
        return false;
    for (int c = 0; c < GetColumnCount(); ++c)
    {
        wxRect rect;
        if (GetColumnWidth(c) > 0 && GetSubItemRect(item, c, rect) && point.x >= rect.x &&
            point.x < rect.x + rect.width)
        {
            column = c;
            return true;
        }
    }
    return false;
}

wxString psVirtualList::GetCellTip() const
{
    return m_rowsWindow ? m_rowsWindow->GetToolTipText() : wxString();
}

void psVirtualList::OnContextMenu(wxContextMenuEvent& event)
{
    if (event.GetPosition() == wxDefaultPosition)
    {
        // From the keyboard: the focused row's first cell.
        long item = GetFocusedItem();
        if (item < 0)
            item = GetFirstSelected();
        ShowCellMenu(item, 0, wxDefaultPosition);
        return;
    }
    const wxPoint point = ScreenToClient(event.GetPosition());
    long item = -1;
    int column = -1;
    if (!CellAt(point, item, column))
    {
        int flags = 0;
        item = HitTest(RowsPoint(point), flags);
    }
    ShowCellMenu(item, column, point);
}

void psVirtualList::ShowCellMenu(long item, int column, const wxPoint& position)
{
    if (item < 0 || item >= GetItemCount())
        return;
    // The menu is about the row under the pointer: it is selected, alone,
    // unless it is one of the rows selected already.
    if (!IsSelected(item))
    {
        for (long selected = GetFirstSelected(); selected >= 0;
             selected = GetNextSelected(selected))
            Select(selected, false);
        Select(item);
    }
    Focus(item);
    wxPoint at = position;
    if (at == wxDefaultPosition)
    {
        wxRect rect;
        GetItemRect(item, rect);
        at = wxPoint(rect.x + rect.height, rect.y + rect.height);
    }
    SendCellMenu(this, at, column, column >= 0 ? OnGetItemText(item, column) : wxString());
}

void psVirtualList::OnRowsKeyDown(wxKeyEvent& event)
{
    if (!psIsMenuKey(event))
    {
        event.Skip();
        return;
    }
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, GetId(), wxDefaultPosition);
    OnContextMenu(menu);
}

void psVirtualList::OnRowsMotion(wxMouseEvent& event)
{
    event.Skip();
    const wxPoint point = ScreenToClient(m_rowsWindow->ClientToScreen(event.GetPosition()));
    long item = -1;
    int column = -1;
    if (!CellAt(point, item, column))
        item = -1, column = -1;
    if (item == m_tipItem && column == m_tipColumn)
        return;
    m_tipItem = item;
    m_tipColumn = column;
    wxString text;
    wxRect rect;
    if (item >= 0 && GetSubItemRect(item, column, rect))
    {
        text = OnGetItemText(item, column);
        // The list leaves a few pixels of margin on either side of a text.
        if (!psIsTextCut(*this, text, rect.width - 8))
            text.clear();
    }
    if (text.empty())
        m_rowsWindow->UnsetToolTip();
    else
        m_rowsWindow->SetToolTip(text);
}
