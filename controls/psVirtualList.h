#pragma once

#include "controls/psListModel.h"

#include <memory>

#include <wx/listctrl.h>

// A virtual report list that owns its row model, asks it for every cell text
// and sorts it when a column header is clicked.
class psVirtualList : public wxListView
{
public:
    psVirtualList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                  long style, const wxValidator& validator, const wxString& name);

    psListModel& GetModel() const { return *m_model; }

    // Shows on the header which column the rows are sorted by, and which
    // way, as the model has them; no mark while they are sorted by none.
    void ShowSortOrder();

protected:
    wxString OnGetItemText(long item, long column) const override;
    void OnColumnClick(wxListEvent& event);

private:
    std::unique_ptr<psListModel> m_model;

    wxDECLARE_EVENT_TABLE();
};
