#pragma once

// Helpers of the window tests: they run in one process under a (virtual) X
// display, with real windows and real events.

#include "app/wxPakscopeApp.h"
#include "app/wxPakscopeFrame.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>

// Lets the event loop run: pending events, idle processing and what the X
// server sends, for at least the given time.
void Pump(int milliseconds = 50);

// Pumps until the condition holds or the time runs out; returns the condition.
bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 3000);

class psFilterList;

// Clicks a row of a list with the mouse, as the user does, scrolling it
// into view first.
void ClickListRow(psFilterList* list, long row);

class psTreePage;

// Picks a view of a tree page in its view box, as choosing it there does,
// and lets the page rebuild.
void PickTreeView(psTreePage* page, int mode);

// Brings the Exports page of the frame's notebook to the front; its list.
psFilterList* ShowExportsPage(wxPakscopeFrame* frame);

// Lines of the log window, without their line ends.
std::vector<std::string> LogLines(wxPakscopeFrame* frame);

// A log line without its time stamp ("14:03:27: text" gives "text").
std::string WithoutTimeStamp(const std::string& line);

// Answers modal dialogs instead of the user: each dialog that is about to be
// shown is handed to the answer function, whose result is what ShowModal
// returns (wxID_NONE shows the dialog after all).
class DialogAnswer : public wxModalDialogHook
{
public:
    explicit DialogAnswer(std::function<int(wxDialog*)> answer);
    ~DialogAnswer() override;

    int Shown = 0;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxDialog*)> m_answer;
};

// The main frame with a scripted Open dialog: each File > Open takes the
// next entry (a path, or an empty text for Cancel); with none left the real
// dialog is shown.
class TestFrame : public wxPakscopeFrame
{
public:
    using wxPakscopeFrame::wxPakscopeFrame;

    std::deque<std::string> Choices;
    std::deque<std::string> FolderChoices; // the same for File > Open Folder...
    std::deque<std::string> SaveChoices;   // the same for Save As...
    // What Save As... suggested last: the file name and the kind.
    wxString SuggestedName;
    pkgAssetKind SuggestedKind = pkgAssetKind::None;
    // Context menus: the item labels of the last one shown (a disabled
    // item's with a "-" before it), and the label of the item to choose
    // in the next (none when empty, as Escape does).
    std::vector<std::string> MenuLabels;
    std::string MenuPick;
    int MenusShown = 0;

    int ChooseFromMenu(wxWindow* control, wxMenu& menu, const wxPoint& at) override;

protected:
    bool ChooseFile(wxString& path) override;
    bool ChooseFolder(wxString& path) override;
    bool ChooseSavePath(const wxString& name, pkgAssetKind kind, wxString& path) override;
};

// A fresh main frame as the program shows it at start, in a working
// directory of its own (where the log file is written).
class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends a menu or tool command to the frame, as a click does.
    void Command(int id);
    // Opens a file through File > Open.
    void Open(const std::string& path);
    // Closes the frame as File > Exit does and waits until it is gone.
    void Exit();

    TempDir m_dir;
    std::string m_previousDir;
    TestFrame* m_frame = nullptr;
};
