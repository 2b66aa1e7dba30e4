#include "controls/psFilterList.h"

#include "controls/psClassicScrollBars.h"

wxBEGIN_EVENT_TABLE(psFilterList, psVirtualList)
    EVT_SCROLLWIN_TOP(psFilterList::OnScroll)
    EVT_SCROLLWIN_BOTTOM(psFilterList::OnScroll)
    EVT_SCROLLWIN_LINEUP(psFilterList::OnScroll)
    EVT_SCROLLWIN_LINEDOWN(psFilterList::OnScroll)
    EVT_SCROLLWIN_PAGEUP(psFilterList::OnScroll)
    EVT_SCROLLWIN_PAGEDOWN(psFilterList::OnScroll)
    EVT_SCROLLWIN_THUMBTRACK(psFilterList::OnScroll)
    EVT_SCROLLWIN_THUMBRELEASE(psFilterList::OnScroll)
    EVT_PAINT(psFilterList::OnPaint)
    EVT_LIST_COL_END_DRAG(wxID_ANY, psFilterList::OnColumnEndDrag)
wxEND_EVENT_TABLE()

psFilterList::psFilterList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxValidator& validator, const wxString& name)
    : psVirtualList(parent, id, pos, size, style, validator, name)
{
    // The list's scroll bars are its own, around the rows and the header.
    psUseClassicScrollBars(this);
    // The rows' paints (after every scroll, programmatic ones included)
    // move the boxes too.
    if (wxWindow* rows = GetRowsWindow())
        rows->Bind(wxEVT_PAINT,
                   [this](wxPaintEvent& event)
                   {
                       ScheduleLayout();
                       event.Skip();
                   });
}

void psFilterList::ScheduleLayout()
{
    // The boxes are placed once the scroll or paint has happened, not while
    // it is under way.
    if (m_layoutPending || !m_layoutRequest)
        return;
    m_layoutPending = true;
    CallAfter(
        [this]
        {
            m_layoutPending = false;
            if (m_layoutRequest)
                m_layoutRequest();
        });
}

void psFilterList::OnScroll(wxScrollWinEvent& event)
{
    ScheduleLayout();
    event.Skip();
}

void psFilterList::OnPaint(wxPaintEvent& event)
{
    ScheduleLayout();
    event.Skip();
}

void psFilterList::OnColumnEndDrag(wxListEvent& event)
{
    ScheduleLayout();
    Refresh(true);
    event.Skip();
}
