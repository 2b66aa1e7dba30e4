/*
 * Drives the real main frame and its event loop for the window tests. Pump and PumpUntil run the
 * loop for a time or until a condition holds, and the click, view-pick and page helpers use them
 * so the frame can handle what they cause. TestFrame answers file, folder and save prompts from
 * queues that tests fill, one entry per prompt, and shows the real dialog once a queue is empty.
 * Its menu chooser records the labels and returns the picked item's id. FrameTest moves into a
 * temporary directory and shows the frame, then exits it and goes back on teardown.
 */
#include "GuiTest.h"

#include "app/psLogWindow.h"
#include "controls/psFilterListCtrl.h"
#include "views/psListPage.h"
#include "views/psNotebook.h"
#include "views/psPageSet.h"
#include "views/psTreePage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <unistd.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/tokenzr.h>
#include <wx/uiaction.h>

void Pump(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The do-while makes at least one pass, even for zero milliseconds.
    do
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        // The sleep lets events from the X server arrive without spinning the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    // One last round handles what came in during the final sleep.
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
}

bool PumpUntil(const std::function<bool()>& condition, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // A condition that already holds returns true without pumping, and each pump is followed by a
    // fresh check.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Pump(10);
    }
    return true;
}

void ClickListRow(psFilterList* list, long row)
{
    list->EnsureVisible(row);
    Pump(50);
    wxRect rect;
    list->GetItemRect(row, rect);
    wxUIActionSimulator mouse;
    // The point is 20 pixels in from the row's left edge, at half its height: a row at y 40 and 18
    // high is hit at y 49.
    mouse.MouseMove(list->ClientToScreen(rect.GetPosition() + wxPoint(20, rect.height / 2)));
    Pump(50);
    mouse.MouseClick();
    Pump(100);
}

void PickTreeView(psTreePage* page, int mode)
{
    wxComboBox* choice = page->GetModeChoice();
    // SetSelection sends no change event, so one is built and sent by hand, carrying the mode as
    // its int.
    choice->SetSelection(mode);
    wxCommandEvent event(wxEVT_COMBOBOX, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(mode);
    choice->GetEventHandler()->ProcessEvent(event);
    Pump();
}

psFilterList* ShowExportsPage(wxPakscopeFrame* frame)
{
    // The list page of the export table, wherever the page set puts it.
    size_t exports = 0;
    // The loop stops at the first list page of the export table in page-set order.
    while (exports < psPageSet().size() && !(psPageSet()[exports].Kind == psPageKind::List &&
                                             psPageSet()[exports].Table == psPageTable::Exports))
        ++exports;
    frame->GetNotebook()->SetSelection(exports);
    auto* page = dynamic_cast<psListPage*>(frame->GetNotebook()->GetPage(exports));
    Pump(100);
    return page->GetFilterCtrl()->GetList();
}

std::vector<std::string> LogLines(wxPakscopeFrame* frame)
{
    std::vector<std::string> lines;
    const wxString text = frame->GetLog()->GetFrame()->GetText()->GetValue();
    // wxTOKEN_RET_EMPTY keeps blank lines: "a\n\nb\n" gives "a", "", "b" and a trailing "".
    wxStringTokenizer tokens(text, "\n", wxTOKEN_RET_EMPTY);
    while (tokens.HasMoreTokens())
        lines.push_back(tokens.GetNextToken().utf8_string());
    if (!lines.empty() && lines.back().empty())
        lines.pop_back(); // after the last line end
    return lines;
}

std::string WithoutTimeStamp(const std::string& line)
{
    // The clock's own colons have no space after them, so the first ": " ends the stamp. A line
    // without one comes back whole.
    const size_t colon = line.find(": ");
    return colon == std::string::npos ? line : line.substr(colon + 2);
}

DialogAnswer::DialogAnswer(std::function<int(wxDialog*)> answer) : m_answer(std::move(answer))
{
    // Dialogs are answered only while this object lives.
    Register();
}

DialogAnswer::~DialogAnswer()
{
    Unregister();
}

int DialogAnswer::Enter(wxDialog* dialog)
{
    // This counts every dialog entered, including those answered with wxID_NONE.
    ++Shown;
    return m_answer(dialog);
}

namespace
{
// The next scripted answer of a dialog: a path, Cancel for an empty entry,
// or None when the script has run out and the real dialog is shown.
enum class Scripted
{
    Chosen,
    Cancelled,
    None,
};

Scripted NextChoice(std::deque<std::string>& choices, wxString& choice)
{
    if (choices.empty())
        return Scripted::None;
    const std::string next = choices.front();
    choices.pop_front();
    // An empty entry means Cancel and leaves the choice untouched.
    if (next.empty())
        return Scripted::Cancelled;
    choice = wxString::FromUTF8(next);
    return Scripted::Chosen;
}
} // namespace

bool TestFrame::ChooseFile(wxString& choice)
{
    const Scripted scripted = NextChoice(Choices, choice);
    return scripted == Scripted::None ? wxPakscopeFrame::ChooseFile(choice)
                                      : scripted == Scripted::Chosen;
}

bool TestFrame::ChooseFolder(wxString& choice)
{
    const Scripted scripted = NextChoice(FolderChoices, choice);
    return scripted == Scripted::None ? wxPakscopeFrame::ChooseFolder(choice)
                                      : scripted == Scripted::Chosen;
}

bool TestFrame::ChooseSavePath(const wxString& name, pkgAssetKind kind, wxString& choice)
{
    // The name and kind are recorded before the queue is read, so they are kept even when the real
    // dialog shows.
    SuggestedName = name;
    SuggestedKind = kind;
    const Scripted scripted = NextChoice(SaveChoices, choice);
    return scripted == Scripted::None ? wxPakscopeFrame::ChooseSavePath(name, kind, choice)
                                      : scripted == Scripted::Chosen;
}

int TestFrame::ChooseFromMenu(wxWindow*, wxMenu& menu, const wxPoint&)
{
    ++MenusShown;
    MenuLabels.clear();
    int chosen = wxID_NONE;
    for (const wxMenuItem* item : menu.GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        const std::string label = item->GetItemLabelText().utf8_string();
        MenuLabels.push_back((item->IsEnabled() ? "" : "-") + label);
        // Only an enabled item with an exactly equal label is chosen. If several match, the last
        // one wins.
        if (label == MenuPick && item->IsEnabled())
            chosen = item->GetId();
    }
    // The pick applies to one menu only; with no match, wxID_NONE is returned.
    MenuPick.clear();
    return chosen;
}

void FrameTest::SetUp()
{
    char cwd[4096];
    // If getcwd fails, "." is used instead.
    m_previousDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
    // A failed assertion returns from SetUp before any frame exists.
    ASSERT_EQ(chdir(m_dir.Path().c_str()), 0);
    m_frame = wxPakscopeApp::ShowMainFrame<TestFrame>(
        static_cast<wxPakscopeApp*>(wxTheApp)->GetFrameRect());
    Pump();
}

void FrameTest::TearDown()
{
    // m_frame is null when SetUp stopped early or a test already called Exit.
    if (m_frame)
        Exit();
    if (chdir(m_previousDir.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << m_previousDir;
}

void FrameTest::Command(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_frame);
    m_frame->GetEventHandler()->ProcessEvent(event);
    Pump();
}

void FrameTest::Open(const std::string& path)
{
    m_frame->Choices.push_back(path);
    Command(wxID_OPEN);
}

void FrameTest::Exit()
{
    Command(wxID_EXIT);
    // This waits up to the default 3000 ms for every top-level window to close. Clearing m_frame
    // keeps TearDown from exiting twice.
    PumpUntil([] { return wxTopLevelWindows.empty(); });
    m_frame = nullptr;
}
