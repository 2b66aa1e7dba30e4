#pragma once

#include "controls/psVirtualList.h"

#include <memory>
#include <vector>

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

class psFilterListCtrl;

// Ids of the "RegExp Options" menu.
enum
{
    ID_REGEX_IGNORE_CASE = 6000,
    ID_REGEX_NO_BACKREFS = 6001,
    ID_REGEX_EXTENDED = 6002,
    ID_REGEX_ADVANCED = 6003,
    ID_REGEX_BASIC = 6004
};

// The "RegExp Options" menu, checked as the program-wide options stand.
std::unique_ptr<wxMenu> psBuildRegExOptionsMenu();

// The list inside a filtered list panel: whenever it scrolls, repaints or a
// column is resized it has the panel re-place the filter boxes.
class psFilterList : public psVirtualList
{
public:
    psFilterList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 long style, const wxValidator& validator, const wxString& name);

    psFilterListCtrl* m_owner = nullptr;

    // The inner window that paints and scrolls the rows (the list itself
    // where there is none).
    wxWindow* GetRowsWindow() const { return m_rows; }

private:
    void OnScroll(wxScrollWinEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnColumnEndDrag(wxListEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void ScheduleLayout();

    bool m_layoutPending = false;
    wxWindow* m_rows = this;

    wxDECLARE_EVENT_TABLE();
};

// A report list with a filter box above each column. Return in a box applies
// every filter of the panel; each keystroke validates every box, turning the
// invalid ones red.
class psFilterListCtrl : public wxPanel
{
public:
    psFilterListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name);

    // Creates missing boxes and places the boxes, their strip and the list.
    void LayoutFilterBar();

    psFilterList* GetList() const { return m_list; }
    wxPanel* GetFilterPanel() const { return m_filterPanel; }
    const std::vector<wxTextCtrl*>& GetFilterBoxes() const { return m_filterBoxes; }

protected:
    void OnFilterEnter(wxCommandEvent& event);
    void OnFilterChanged(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void ShowRegExOptionsMenu(wxContextMenuEvent& event);
    void OnToggleCase(wxCommandEvent& event);
    void OnToggleBackReferences(wxCommandEvent& event);
    void OnSyntax(wxCommandEvent& event);

private:
    psFilterList* m_list;
    wxPanel* m_filterPanel;
    std::vector<wxTextCtrl*> m_filterBoxes;
    std::vector<wxRect> m_filterRects;

    wxDECLARE_EVENT_TABLE();
};
