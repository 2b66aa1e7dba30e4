// The main frame's navigation: Back and Forward through the exports looked
// at (View menu, Alt+Left and Alt+Right, mouse buttons 8 and 9), object
// references followed from the Properties tab, the hex view's selection in
// the status bar, and how the notebook and the object pane share the frame.

#include "app/wxPakscopeFrame.h"

#include "controls/psHexView.h"
#include "views/psExportSelection.h"
#include "views/psObjectPane.h"

#include <algorithm>

#include <wx/splitter.h>

namespace
{
// Mouse buttons 8 and 9 (back and forward on most mice) over any window of
// the frame: their events go to the window under the pointer and never
// further up, so they are caught on their way. So are Alt+Left and
// Alt+Right, which a list or a text box would take for its own.
class psNavigationFilter : public wxEventFilter
{
public:
    explicit psNavigationFilter(wxPakscopeFrame* frame) : m_frame(frame)
    {
        wxEvtHandler::AddFilter(this);
    }
    ~psNavigationFilter() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        int command = wxID_NONE;
        if (type == wxEVT_AUX1_DOWN || type == wxEVT_AUX2_DOWN)
        {
            command = type == wxEVT_AUX1_DOWN ? wxID_BACKWARD : wxID_FORWARD;
        }
        else if (type == wxEVT_KEY_DOWN)
        {
            const auto& key = static_cast<wxKeyEvent&>(event);
            if (key.GetModifiers() == wxMOD_ALT && key.GetKeyCode() == WXK_LEFT)
                command = wxID_BACKWARD;
            else if (key.GetModifiers() == wxMOD_ALT && key.GetKeyCode() == WXK_RIGHT)
                command = wxID_FORWARD;
        }
        if (command == wxID_NONE)
            return Event_Skip;
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (!window || wxGetTopLevelParent(window) != m_frame)
            return Event_Skip;
        // As the menu item does.
        wxCommandEvent menu(wxEVT_MENU, command);
        menu.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(menu);
        return Event_Processed;
    }

private:
    wxPakscopeFrame* m_frame;
};
} // namespace

void wxPakscopeFrame::AddNavigationCommands()
{
    m_menuView->AppendSeparator();
    m_menuView->Append(wxID_BACKWARD, "&Back\tAlt+Left", "Show the export looked at before");
    m_menuView->Append(wxID_FORWARD, "&Forward\tAlt+Right",
                       "Show the export looked at after, as Back left it");
    // Opening replaces the window that has the focus or the pointer: once
    // the key or the click is over. A key that reaches both the menu and
    // the windows' filter goes once.
    const auto later = [this](bool back)
    {
        if (m_navigationPending)
            return;
        m_navigationPending = true;
        CallAfter(
            [this, back]
            {
                m_navigationPending = false;
                if (back)
                    GoBack();
                else
                    GoForward();
            });
    };
    Bind(
        wxEVT_MENU, [later](wxCommandEvent&) { later(true); }, wxID_BACKWARD);
    Bind(
        wxEVT_MENU, [later](wxCommandEvent&) { later(false); }, wxID_FORWARD);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_history.CanGoBack()); },
        wxID_BACKWARD);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_history.CanGoForward()); },
        wxID_FORWARD);
    Bind(psEVT_FOLLOW_REFERENCE, &wxPakscopeFrame::OnFollowReference, this);
    Bind(psEVT_HEX_SELECTION, &wxPakscopeFrame::OnHexSelection, this);
    m_navigationKeys = std::make_unique<psNavigationFilter>(this);
}

void wxPakscopeFrame::RecordVisit(int32_t exportIndex)
{
    if (m_navigating || !m_package || exportIndex < 0)
        return;
    m_history.Visit({m_package->GetFullPath(), exportIndex});
}

bool wxPakscopeFrame::GoBack()
{
    psNavigationHistory::Place place;
    return !m_job && m_history.GoBack(place) && GoTo(place);
}

bool wxPakscopeFrame::GoForward()
{
    psNavigationHistory::Place place;
    return !m_job && m_history.GoForward(place) && GoTo(place);
}

bool wxPakscopeFrame::GoTo(const psNavigationHistory::Place& place)
{
    // The package open stays where it is the place's; another is opened in
    // its stead, as the frame holds one package at a time.
    m_navigating = true;
    bool shown = true;
    if (m_package && m_package->GetFullPath() == place.Path)
        ShowExport(place.ExportIndex);
    else if ((shown = OpenPackageAt(place.Path, place.ExportIndex)))
        ShowExport(place.ExportIndex);
    m_navigating = false;
    return shown;
}

void wxPakscopeFrame::ShowExport(int32_t exportIndex)
{
    SelectExport(exportIndex);
    // A filter may hide it from the Exports page: the pane shows it anyway.
    if (m_selectedExport != exportIndex)
    {
        wxCommandEvent selected(psEVT_EXPORT_SELECTED, GetId());
        selected.SetInt(exportIndex);
        OnExportSelected(selected);
    }
}

bool wxPakscopeFrame::FollowReference(int32_t reference)
{
    if (!m_package)
        return false;
    if (reference > 0 && m_package->Exports.Find(reference - 1))
    {
        ShowExport(reference - 1);
        return true;
    }
    if (reference < 0 && m_package->Imports.Find(-reference - 1))
        return GoToDefinition(-reference - 1);
    return false;
}

void wxPakscopeFrame::OnFollowReference(wxCommandEvent& event)
{
    // The Properties tab that sent it shows another export once it is followed.
    const int32_t reference = event.GetInt();
    CallAfter([this, reference] { FollowReference(reference); });
}

void wxPakscopeFrame::OnHexSelection(wxCommandEvent& event)
{
    ShowStatusMessage(event.GetString());
}

// ---------------------------------------------------------------------------
// Layout: the notebook and the object pane share what the frame gains or
// loses in the proportion they had, the user's last drag deciding it, and
// neither goes below a height where it still shows its tabs and a few rows.

void wxPakscopeFrame::ArrangeSplitter()
{
    m_splitter->SetMinimumPaneSize(MinimumPaneHeight);
    m_splitter->SetSashGravity(0.5);
    m_splitter->Bind(wxEVT_SIZE, &wxPakscopeFrame::OnSplitterSize, this);
    m_splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, &wxPakscopeFrame::OnSashChanged, this);
}

void wxPakscopeFrame::OnSplitterSize(wxSizeEvent& event)
{
    event.Skip();
    const int height = event.GetSize().y;
    // The pane's first height gives the first share, once there is room for it.
    if (!m_paneShareSet && height > ObjectPaneHeight + MinimumPaneHeight)
    {
        m_paneShareSet = true;
        m_splitter->SetSashGravity(1.0 - static_cast<double>(ObjectPaneHeight) / height);
    }
}

void wxPakscopeFrame::OnSashChanged(wxSplitterEvent& event)
{
    event.Skip();
    const int height = m_splitter->GetClientSize().y;
    if (height > 0 && event.GetSashPosition() > 0)
        m_splitter->SetSashGravity(
            std::clamp(static_cast<double>(event.GetSashPosition()) / height, 0.1, 0.9));
}
