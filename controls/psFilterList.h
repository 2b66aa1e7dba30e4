#pragma once

#include "controls/psVirtualList.h"

#include <functional>

// The list of a filtered list panel: whenever it scrolls, repaints or a
// column is resized, it asks for the filter boxes above it to be placed
// again, once the scroll or paint is over.
class psFilterList : public psVirtualList
{
public:
    psFilterList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 long style, const wxValidator& validator, const wxString& name);

    // What places the boxes; nothing is asked before it is set.
    void SetLayoutRequest(std::function<void()> request) { m_layoutRequest = std::move(request); }

private:
    void OnScroll(wxScrollWinEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnColumnEndDrag(wxListEvent& event);
    void ScheduleLayout();

    std::function<void()> m_layoutRequest;
    bool m_layoutPending = false;

    wxDECLARE_EVENT_TABLE();
};
