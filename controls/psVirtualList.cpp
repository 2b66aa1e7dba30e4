#include "controls/psVirtualList.h"

#include "base/psStrings.h"

wxBEGIN_EVENT_TABLE(psVirtualList, wxListView)
    EVT_LIST_COL_CLICK(wxID_ANY, psVirtualList::OnColumnClick)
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
        ShowSortOrder();
        Refresh(true);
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
