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
wxEND_EVENT_TABLE()

psVirtualList::psVirtualList(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator,
                             const wxString& name)
    : wxListView(parent, id, pos, size, style, validator, name),
      m_model(std::make_unique<psListModel>())
{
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
