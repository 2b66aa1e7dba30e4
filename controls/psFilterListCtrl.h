#pragma once

#include "controls/psFilterList.h"

#include <memory>
#include <vector>

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

// Sent by a filtered list panel (a command event, so it travels up to the
// frame) whenever validating its boxes has a text for the status bar: the
// error of a filter that does not compile, or an empty text once every box
// of the panel validates. GetString() holds the text.
wxDECLARE_EVENT(psEVT_FILTER_STATUS, wxCommandEvent);

// The commands of the "RegExp Options" menu, counting up from wxID_HIGHEST;
// the three syntaxes are consecutive, in the order of their
// psRegExOptions::Syntax values.
enum psRegExCommandId
{
    ID_REGEX_EXTENDED = wxID_HIGHEST + 1,
    ID_REGEX_ADVANCED,
    ID_REGEX_BASIC,
    ID_REGEX_IGNORE_CASE,
    ID_REGEX_NO_BACKREFS,

    // The last command id the controls use: the windows above count on
    // from here, so that no two commands share an id.
    ID_CONTROLS_LAST = ID_REGEX_NO_BACKREFS,
};

// The "RegExp Options" menu, checked as the program-wide options stand.
std::unique_ptr<wxMenu> psBuildRegExOptionsMenu();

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

    // Puts into a column's box what lets the cells of that text, and no
    // others, pass, and applies the filters as Return in the box does.
    void FilterByValue(int column, const wxString& cellText);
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
    void SendStatus(const wxString& text);

    psFilterList* m_list;
    wxPanel* m_filterPanel;
    std::vector<wxTextCtrl*> m_filterBoxes;
    std::vector<wxRect> m_filterRects;
    // What the last layout placed, to tell whether anything moved since.
    std::vector<wxRect> m_placedRects;
    wxSize m_placedClient;
    int m_placedBar = -1;
    size_t m_placedBoxes = 0;

    wxDECLARE_EVENT_TABLE();
};
