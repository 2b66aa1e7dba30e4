#pragma once

#include <functional>
#include <vector>

#include <wx/headerctrl.h>

// The column header of a tree list: resizable columns whose widths the rows
// follow.
class psTreeHeader : public wxHeaderCtrl
{
public:
    // columns is the tree's own list, which the header reads and resizes;
    // resized is called after every change of a width.
    psTreeHeader(wxWindow* parent, std::vector<wxHeaderColumnSimple>& columns,
                 std::function<void()> resized);

protected:
    const wxHeaderColumn& GetColumn(unsigned int idx) const override;

private:
    void OnResizing(wxHeaderCtrlEvent& event);

    std::vector<wxHeaderColumnSimple>& m_columns;
    std::function<void()> m_resized;
};
