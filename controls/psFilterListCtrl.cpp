/*
 * A panel holding a virtual report list below a strip of one filter box per column.
 * LayoutFilterBar lines the boxes up with the columns; it runs on the panel's resizes and,
 * deferred, whenever the list scrolls, repaints or has a column resized. Each text change compiles
 * every box's filter in the model, colours invalid boxes red and sends status text up as
 * psEVT_FILTER_STATUS; Return passes all box texts to the model and shows the rows again. The
 * RegExp Options context menu edits the program-wide g_regExOptions in place.
 */
#include "controls/psFilterListCtrl.h"

#include "controls/psClassicScrollBars.h"
#include "controls/psRegExOptions.h"
#include "controls/psStatusLog.h"

#include <algorithm>
#include <exception>

#include <wx/log.h>
#include <wx/settings.h>

wxDEFINE_EVENT(psEVT_FILTER_STATUS, wxCommandEvent);

wxBEGIN_EVENT_TABLE(psFilterListCtrl, wxPanel)
    EVT_TEXT_ENTER(wxID_ANY, psFilterListCtrl::OnFilterEnter)
    EVT_TEXT(wxID_ANY, psFilterListCtrl::OnFilterChanged)
    EVT_SIZE(psFilterListCtrl::OnSize)
    EVT_CONTEXT_MENU(psFilterListCtrl::ShowRegExOptionsMenu)
    EVT_MENU(ID_REGEX_IGNORE_CASE, psFilterListCtrl::OnToggleCase)
    EVT_MENU(ID_REGEX_NO_BACKREFS, psFilterListCtrl::OnToggleBackReferences)
    EVT_MENU_RANGE(ID_REGEX_EXTENDED, ID_REGEX_BASIC, psFilterListCtrl::OnSyntax)
wxEND_EVENT_TABLE()

psFilterListCtrl::psFilterListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
{
    m_list = new psFilterList(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxLC_REPORT | wxLC_VIRTUAL | wxCLIP_CHILDREN, wxDefaultValidator,
                              "psFilterList");
    // The request is run through CallAfter, so it never runs inside this constructor, before
    // m_filterPanel exists.
    m_list->SetLayoutRequest([this] { LayoutFilterBar(); });
    m_filterPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel");
}

void psFilterListCtrl::LayoutFilterBar()
{
    const wxSize client = GetClientSize();
    // With no rows, origin stays (0, 0) and indent 0, and the boxes line up with unscrolled
    // columns; otherwise the first row's x follows horizontal scrolling.
    const bool hasItem = m_list->GetItemCount() > 0;

    wxPoint origin(0, 0);
    int indent = 0;
    if (hasItem)
    {
        m_list->GetItemPosition(0, origin);
        wxRect label, bounds;
        m_list->GetItemRect(0, label, wxLIST_RECT_LABEL);
        m_list->GetItemRect(0, bounds, wxLIST_RECT_BOUNDS);
        // The first column's label may start right of the row's edge. The first box is widened by
        // that and moved left, so it covers the whole column: width 100 and indent 20 give x =
        // origin.x - 20 and width 120, and the next box starts at origin.x + 100.
        indent = label.x - bounds.x;
    }

    const int columns = m_list->GetColumnCount();
    m_filterRects.assign(static_cast<size_t>(columns), wxRect());
    int offset = 0;
    for (int i = 0; i < columns; ++i)
    {
        int width = m_list->GetColumnWidth(i);
        if (i == 0)
        {
            width += indent;
            offset -= indent;
        }
        m_filterRects[static_cast<size_t>(i)] = wxRect(origin.x + offset, 0, width, -1);
        offset += width;
    }

    const psListModel& model = m_list->GetModel();
    // Boxes are only ever added, never removed; a box beyond the model's columns gets an empty
    // title in its tooltip.
    while (m_filterBoxes.size() < m_filterRects.size())
    {
        const size_t i = m_filterBoxes.size();
        // Return must raise the text-enter event, which GTK entries only do when asked.
        auto* box = new wxTextCtrl(m_filterPanel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
        const wxString title = i < model.GetColumns().size() ? model.GetColumns()[i].Title : "";
        box->SetToolTip("\"" + title + "\" filter");
        m_filterBoxes.push_back(box);
    }

    if (!m_filterRects.empty())
    {
        // The last box stretches to the panel's right edge, so the strip has no gap after the
        // columns.
        wxRect& last = m_filterRects.back();
        if (last.x + last.width < client.x)
            last.width = client.x - last.x;
    }

    // Every repaint of the list asks for a layout, and placing the boxes
    // repaints them: only a change of a column's place or width, of the
    // scroll position or of the panel's size places them again.
    const int bar = m_filterBoxes.empty() ? 0 : m_filterBoxes.front()->GetBestSize().y;
    // Without this check, placing the boxes would repaint the list, which asks for another layout,
    // endlessly.
    if (m_filterRects == m_placedRects && client == m_placedClient && bar == m_placedBar &&
        m_filterBoxes.size() == m_placedBoxes)
        return;
    m_placedRects = m_filterRects;
    m_placedClient = client;
    m_placedBar = bar;
    m_placedBoxes = m_filterBoxes.size();

    for (size_t i = 0; i < m_filterBoxes.size() && i < m_filterRects.size(); ++i)
    {
        wxTextCtrl* box = m_filterBoxes[i];
        // Only x and width follow the columns; each box keeps its own height.
        box->SetSize(m_filterRects[i].x, 0, m_filterRects[i].width, box->GetSize().y);
    }

    // A list lower than its scroll bars need (the pane above the object
    // pane pressed to its least height) is not shown at all: GTK cannot
    // draw the bars squeezed, and complains.
    int height = client.y - bar;
    // A height of 0 hides the list.
    if (height < psScrollBarsMinimumHeight(m_list))
        height = 0;
    m_list->SetSize(0, bar, client.x, height);
    m_filterPanel->SetSize(0, 0, client.x, bar);

    for (wxTextCtrl* box : m_filterBoxes)
    {
        box->ClearBackground();
        box->Refresh(true);
    }
}

void psFilterListCtrl::OnSize(wxSizeEvent& event)
{
    LayoutFilterBar();
    event.Skip();
}

// Layout runs first, so the box for the column exists even if no layout has happened yet.
void psFilterListCtrl::FilterByValue(int column, const wxString& cellText)
{
    psListModel& model = m_list->GetModel();
    if (column < 0 || column >= static_cast<int>(model.GetColumns().size()))
        return;
    LayoutFilterBar();
    if (column >= static_cast<int>(m_filterBoxes.size()))
        return;
    wxTextCtrl* box = m_filterBoxes[static_cast<size_t>(column)];
    // As typed: the boxes are checked as each change is, then applied.
    box->ChangeValue(model.GetFilter(column).ExactText(cellText, GetRegExFlags()));
    // Sending the change before the enter runs validation, colouring and status, as if typed,
    // before the filters apply.
    wxCommandEvent changed(wxEVT_TEXT, box->GetId());
    changed.SetEventObject(box);
    OnFilterChanged(changed);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, box->GetId());
    enter.SetEventObject(box);
    OnFilterEnter(enter);
}

void psFilterListCtrl::OnFilterEnter(wxCommandEvent&)
{
    try
    {
        // Texts are passed in box order, one per box, which may be more than the model has
        // columns.
        std::vector<wxString> texts;
        for (wxTextCtrl* box : m_filterBoxes)
            texts.push_back(box->GetValue());
        m_list->GetModel().ApplyFilters(texts, GetRegExFlags());
        m_list->ShowRows();
    }
    catch (const std::exception& e)
    {
        // An exception from applying is logged as an error instead of leaving the event handler.
        wxLogError("%s", wxString::FromUTF8(e.what()));
    }
}

void psFilterListCtrl::OnFilterChanged(wxCommandEvent&)
{
    const int flags = GetRegExFlags();
    int invalid = 0;
    psListModel& model = m_list->GetModel();
    const size_t columns = model.GetColumns().size();
    for (size_t i = 0; i < m_filterBoxes.size() && i < columns; ++i)
    {
        wxTextCtrl* box = m_filterBoxes[i];
        psColumnFilter& filter = model.GetFilter(static_cast<int>(i));
        wxString status;
        {
            // The psStatusLog lives only for the Compile call; any text it holds after that goes
            // to the status bar.
            psStatusLog toStatusBar;
            filter.Compile(box->GetValue(), flags);
            status = toStatusBar.GetStatus();
        }
        if (!status.empty())
            SendStatus(status);
        if (filter.IsValid())
        {
            box->SetOwnForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        }
        else
        {
            ++invalid;
            box->SetOwnForegroundColour(*wxRED);
        }
        box->Refresh(true);
    }
    // The empty status, clearing an earlier error, is sent only when every box is valid; otherwise
    // the last error sent stays.
    if (invalid == 0)
        SendStatus(wxEmptyString);
}

void psFilterListCtrl::SendStatus(const wxString& text)
{
    wxCommandEvent event(psEVT_FILTER_STATUS, GetId());
    event.SetEventObject(this);
    event.SetString(text);
    ProcessWindowEvent(event);
}

// ---------------------------------------------------------------------------
// The "RegExp Options" menu

std::unique_ptr<wxMenu> psBuildRegExOptionsMenu()
{
    auto menu = std::make_unique<wxMenu>("RegExp Options");
    menu->AppendRadioItem(ID_REGEX_EXTENDED, "&Extended Syntax");
    menu->AppendRadioItem(ID_REGEX_ADVANCED, "&Advanced Syntax");
    menu->AppendRadioItem(ID_REGEX_BASIC, "&Basic Syntax");
    menu->AppendSeparator();
    menu->AppendCheckItem(ID_REGEX_IGNORE_CASE, "Ignore &Case");
    menu->AppendCheckItem(ID_REGEX_NO_BACKREFS, "Don't set Back &References");
    // Relies on the syntax ids being consecutive: Syntax 1 checks ID_REGEX_ADVANCED. Ignore Case
    // is checked when the options are not case-sensitive.
    menu->Check(ID_REGEX_EXTENDED + g_regExOptions.Syntax, true);
    menu->Check(ID_REGEX_IGNORE_CASE, !g_regExOptions.CaseSensitive);
    menu->Check(ID_REGEX_NO_BACKREFS, !g_regExOptions.BackReferences);
    return menu;
}

void psFilterListCtrl::ShowRegExOptionsMenu(wxContextMenuEvent& event)
{
    wxPoint position = event.GetPosition();
    // A menu asked for from the keyboard comes with wxDefaultPosition; one from the mouse comes in
    // screen coordinates and is turned into this panel's client coordinates.
    if (position == wxDefaultPosition)
    {
        // Asked for from the keyboard: at the focused window.
        wxWindow* focus = wxWindow::FindFocus();
        position = focus ? focus->GetPosition() : wxPoint(0, 0);
    }
    else
    {
        position = ScreenToClient(position);
    }
    std::unique_ptr<wxMenu> menu = psBuildRegExOptionsMenu();
    // PopupMenu returns only after the menu closes, so the menu can be freed here; its commands go
    // to this panel's event table.
    PopupMenu(menu.get(), position);
}

void psFilterListCtrl::OnToggleCase(wxCommandEvent&)
{
    // The menu is rebuilt from g_regExOptions each time it is shown, so its checks follow these
    // toggles.
    g_regExOptions.CaseSensitive = !g_regExOptions.CaseSensitive;
}

void psFilterListCtrl::OnToggleBackReferences(wxCommandEvent&)
{
    g_regExOptions.BackReferences = !g_regExOptions.BackReferences;
}

void psFilterListCtrl::OnSyntax(wxCommandEvent& event)
{
    // ID_REGEX_BASIC gives Syntax 2.
    g_regExOptions.Syntax = event.GetId() - ID_REGEX_EXTENDED;
}
