/*
 * A header that has no column list of its own: it reads the tree's vector and writes drag-resized
 * widths back into it. Each width change then redraws that column and tells the tree.
 */
#include "controls/psTreeHeader.h"

psTreeHeader::psTreeHeader(wxWindow* parent, std::vector<wxHeaderColumnSimple>& columns,
                           std::function<void()> resized)
    : wxHeaderCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "header"),
      m_columns(columns), m_resized(std::move(resized))
{
    Bind(wxEVT_HEADER_RESIZING, &psTreeHeader::OnResizing, this);
    Bind(wxEVT_HEADER_END_RESIZE, &psTreeHeader::OnResizing, this);
}

const wxHeaderColumn& psTreeHeader::GetColumn(unsigned int idx) const
{
    return m_columns[idx];
}

void psTreeHeader::OnResizing(wxHeaderCtrlEvent& event)
{
    const unsigned int column = static_cast<unsigned int>(event.GetColumn());
    // An event naming a column outside the shared list is ignored, so it never indexes past the
    // vector.
    if (column < m_columns.size())
    {
        m_columns[column].SetWidth(event.GetWidth());
        UpdateColumn(column);
        m_resized();
    }
}
