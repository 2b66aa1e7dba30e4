/*
 * Tests the main frame and its log window through the GUI fixture: window geometry for a screen
 * size, start-up state, menus and tool bar, opening good, encrypted, broken and missing packages,
 * and how the log file is written on exit. Each fixture test drives the frame with Open, Command,
 * Pump and mouse simulation, then checks the log. It reads the log through LogLines and
 * WithoutTimeStamp, counting lines from a size taken before the action, so only lines the action
 * added are compared. Packages come from PackageWriter into the fixture's folder m_dir.
 * DialogAnswer answers any modal dialog the frame opens, and StderrCapture collects what the
 * process prints to standard error.
 */
#include "GuiTest.h"

#include "app/psLogWindow.h"
#include "support/PackageWriter.h"
#include "views/psColumnSets.h"
#include "views/psListPage.h"
#include "views/psNotebook.h"
#include "views/psPageSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/regex.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

namespace
{
// Builds a one-export package at path: an import named Core of class Package, and one export of
// that class named thing. Returns what Write returns, which every caller passes straight to Open
// as the file's path.
std::string SmallPackage(const std::string& path, const std::string& thing = "Thing")
{
    PackageWriter writer;
    const int32_t core = writer.Import(TestImport()
                                           .ClassIn(writer.Name("Core"))
                                           .OfClass(writer.Name("Package"))
                                           .Named(writer.Name("Core")));
    writer.Export(TestExport().OfClass(core).Named(writer.Name(thing)).Flags(0x4).Serial(4, 100));
    return writer.Write(path);
}

// True while the log window is visible. ID_TOGGLE_LOG and the log's close box change this, and a
// failed open sets it again.
bool Shown(wxPakscopeFrame* frame)
{
    return frame->GetLog()->GetFrame()->IsShown();
}

TEST(FrameGeometry, RectanglesFromTheScreenSize)
{
    // One screen size, with the frame and log rectangles expected for it.
    struct Case
    {
        int W, H;
        wxRect Frame, Log;
    };
    // In both cases the log keeps the frame's x and width and starts at the frame's bottom edge:
    // 52 + 675 = 727 and 39 + 506 = 545.
    const Case cases[] = {
        {1280, 1024, wxRect(32, 52, 1215, 675), wxRect(32, 727, 1215, 202)},
        {1024, 768, wxRect(26, 39, 972, 506), wxRect(26, 545, 972, 151)},
    };
    for (const Case& c : cases)
    {
        const wxRect frame = wxPakscopeApp::FrameRectForScreen(c.W, c.H);
        EXPECT_EQ(frame, c.Frame) << c.W;
        EXPECT_EQ(wxPakscopeFrame::LogRect(frame), c.Log) << c.W;
    }
    // A negative width is not a usable screen, and gets the default position and size instead of a
    // computed rectangle.
    EXPECT_EQ(wxPakscopeApp::FrameRectForScreen(-1, 768), wxRect(wxDefaultPosition, wxDefaultSize));
}

TEST_F(FrameTest, StartUpState)
{
    EXPECT_EQ(m_frame->GetTitle(), "Pakscope");
    EXPECT_EQ(m_frame->GetName(), "wxPakscopeFrame");
    // The path, and the version and licensee version of the open package.
    EXPECT_EQ(m_frame->GetStatusBar()->GetFieldsCount(), 2);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "");
    EXPECT_EQ(m_frame->GetStatusBar()->GetName(), "status_line");
    EXPECT_EQ(m_frame->GetPackage(), nullptr);
    EXPECT_EQ(m_frame->GetNotebook()->GetPageCount(), 0u);
    EXPECT_EQ(m_frame->GetNotebook()->GetName(), "psNotebook");
    EXPECT_TRUE(m_frame->IsShown());
    // At least four icon sizes are expected, so the window manager can choose one that fits.
    EXPECT_TRUE(m_frame->GetIcons().GetIconCount() >= 4);

    // Where the frame and the log window stand, from this display's size.
    const wxRect rect = static_cast<wxPakscopeApp*>(wxTheApp)->GetFrameRect();
    // The frame must take exactly the rectangle the app computed for this display, and the log the
    // one LogRect derives from it.
    EXPECT_EQ(m_frame->GetRect(), rect);
    psLogFrame* log = m_frame->GetLog()->GetFrame();
    EXPECT_EQ(log->GetRect(), wxPakscopeFrame::LogRect(rect));
    EXPECT_TRUE(log->IsShown());
    EXPECT_EQ(log->GetTitle(), "Pakscope Log");
    EXPECT_TRUE(log->HasFlag(wxFRAME_FLOAT_ON_PARENT));
    EXPECT_TRUE(log->HasFlag(wxFRAME_NO_TASKBAR));
    EXPECT_EQ(log->GetParent(), m_frame);

    // The log holds its two first lines, time-stamped.
    const std::vector<std::string> lines = LogLines(m_frame);
    // Only the log-file line and the Init timing line are there before any package is opened.
    ASSERT_EQ(lines.size(), 2u);
    // The log-file line carries today's date, so the expected pattern is built at run time.
    const wxString today = wxDateTime::Now().Format("%Y-%m-%d");
    EXPECT_TRUE(
        wxRegEx("^[0-9]{2}:[0-9]{2}:[0-9]{2}: Log file open: " + today + "$").Matches(lines[0]))
        << lines[0];
    EXPECT_TRUE(wxRegEx("^[0-9:]{8}: Init: [0-9]+\\.[0-9]{2}ms$").Matches(lines[1])) << lines[1];
}

TEST_F(FrameTest, MenusAndTools)
{
    wxMenuBar* bar = m_frame->GetMenuBar();
    // Menu positions below count separators as items, which is why File's Exit sits at position 5
    // and View skips positions 2 and 5.
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Edit");
    EXPECT_EQ(bar->GetMenuLabel(2), "&View");
    EXPECT_EQ(bar->GetMenuLabel(3), "&Help");

    struct Item
    {
        size_t Menu, Position;
        int Id;
        const char* Label;
        const char* Help;
        // Left null for items that must have no accelerator; the loop checks that no accelerator
        // is present and that one is present exactly when expected.
        const char* Accelerator = nullptr;
        wxItemKind Kind = wxITEM_NORMAL;
    };
    const Item items[] = {
        {0, 0, wxID_OPEN, "&Open", "Open file"},
        {0, 1, ID_OPEN_FOLDER, "Open &Folder...",
         "Open every package of a folder and its subfolders"},
        {0, 2, wxID_SAVEAS, "Save &As...",
         "Save the selected texture as PNG, sound or song as its file, class source as .uc, mesh "
         "as glTF (.glb)",
         "Ctrl+Shift+S"},
        {0, 3, ID_EXPORT_ALL, "&Export All...",
         "Write every texture, sound, song, class source and mesh as files"},
        {0, 5, wxID_EXIT, "E&xit", "Exit"},
        {1, 0, wxID_COPY, "&Copy", "Copy the selected rows, property lines, bytes or text",
         "Ctrl+C"},
        {2, 0, ID_TOGGLE_LOG, "&Log", "Toggle Log Window"},
        {2, 1, ID_TOGGLE_OBJECT, "&Object", "Show or hide the object pane", nullptr, wxITEM_CHECK},
        {2, 3, ID_FIND_IN_SET, "&Find in Packages...",
         "Search the object names of every package of the open folder", "Ctrl+Shift+F"},
        {2, 4, ID_DEPENDENCIES, "&Dependencies", "The packages the open package imports from"},
        {2, 6, wxID_BACKWARD, "&Back", "Show the export looked at before", "Alt+Left"},
        {2, 7, wxID_FORWARD, "&Forward", "Show the export looked at after, as Back left it",
         "Alt+Right"},
        {3, 0, wxID_ABOUT, "&About", "About"},
    };
    EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 6u);
    EXPECT_TRUE(bar->GetMenu(0)->FindItemByPosition(4)->IsSeparator());
    EXPECT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 1u);
    EXPECT_EQ(bar->GetMenu(2)->GetMenuItemCount(), 8u);
    EXPECT_TRUE(bar->GetMenu(2)->FindItemByPosition(2)->IsSeparator());
    EXPECT_TRUE(bar->GetMenu(2)->FindItemByPosition(5)->IsSeparator());
    for (const Item& item : items)
    {
        wxMenuItem* menuItem = bar->GetMenu(item.Menu)->FindItemByPosition(item.Position);
        EXPECT_EQ(menuItem->GetId(), item.Id);
        // The label is compared without any tab-separated accelerator text that wx appends to it.
        EXPECT_EQ(menuItem->GetItemLabel().BeforeFirst('\t'), item.Label);
        EXPECT_EQ(menuItem->GetHelp(), item.Help);
        EXPECT_EQ(menuItem->GetKind(), item.Kind);
        // GetAccel hands back a newly allocated entry that the caller must delete, which the
        // unique_ptr does.
        const std::unique_ptr<wxAcceleratorEntry> accel(menuItem->GetAccel());
        EXPECT_EQ(accel != nullptr, item.Accelerator != nullptr) << item.Label;
        if (accel && item.Accelerator)
        {
            EXPECT_EQ(accel->ToString(), item.Accelerator);
        }
    }
    // A command of the filter bars' pop-up menu reaching the frame is not
    // taken for View > Log: every command has an id of its own.
    const bool logShown = Shown(m_frame);
    for (int id : {ID_REGEX_EXTENDED, ID_REGEX_ADVANCED, ID_REGEX_BASIC, ID_REGEX_IGNORE_CASE,
                   ID_REGEX_NO_BACKREFS})
    {
        Command(id);
        EXPECT_EQ(Shown(m_frame), logShown) << id;
    }

    wxToolBar* tools = m_frame->GetToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->HasFlag(wxTB_VERTICAL));
    EXPECT_EQ(tools->GetName(), "toolbar");
    // The loop below reads the first three positions, so exactly three tools are required before
    // it indexes them.
    ASSERT_EQ(tools->GetToolsCount(), 3u);
    const std::pair<int, const char*> tips[] = {
        {wxID_OPEN, "Open file"}, {ID_TOGGLE_LOG, "Toggle Log"}, {wxID_ABOUT, "About Pakscope"}};
    for (size_t i = 0; i < 3; ++i)
    {
        const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(i));
        EXPECT_EQ(tool->GetId(), tips[i].first);
        EXPECT_EQ(tool->GetShortHelp(), tips[i].second);
        // Tools carry a short tip only, with no long help text.
        EXPECT_EQ(tool->GetLongHelp(), "");
        EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL);
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
    }
}

TEST_F(FrameTest, ToggleLogHidesAndShowsKeepingTheLines)
{
    const std::vector<std::string> before = LogLines(m_frame);
    Command(ID_TOGGLE_LOG);
    EXPECT_FALSE(Shown(m_frame));
    Open(SmallPackage(m_dir.File("a.u"))); // lines logged while hidden stay
    Command(ID_TOGGLE_LOG);
    EXPECT_TRUE(Shown(m_frame));
    const std::vector<std::string> after = LogLines(m_frame);
    // Strictly greater: opening the package while hidden must have added lines. This also makes
    // std::equal below stay within after.
    ASSERT_GT(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));

    // The log window's own close box hides it; the next toggle shows it again.
    psLogFrame* log = m_frame->GetLog()->GetFrame();
    log->Close();
    Pump();
    EXPECT_FALSE(Shown(m_frame));
    // Closing only hides the window: the same log frame object is still there for the next toggle.
    EXPECT_EQ(m_frame->GetLog()->GetFrame(), log);
    Command(ID_TOGGLE_LOG);
    EXPECT_TRUE(Shown(m_frame));
    // Hiding and showing again leaves the text exactly as it was.
    EXPECT_EQ(LogLines(m_frame), after);
}

TEST_F(FrameTest, ClickingTheToggleLogTool)
{
    // A real click in the middle of the second of the three tools, which
    // share the tool bar's height.
    wxToolBar* tools = m_frame->GetToolBar();
    // The frame is raised and events pumped first, so the simulated mouse reaches this window and
    // not whatever lies above it.
    m_frame->Raise();
    Pump(200);
    // Each of the three tools is taken as a third of the bar's best height. With a height of 90,
    // button is 30 and the click lands at y 45, the middle of the second tool.
    const int button = tools->GetBestSize().y / 3;
    const wxPoint second =
        tools->ClientToScreen(wxPoint(tools->GetClientSize().x / 2, button + button / 2));
    wxUIActionSimulator mouse;
    mouse.MouseMove(second);
    Pump(100);
    mouse.MouseClick();
    // The click's effect arrives through the event loop, so the test pumps until the log is hidden
    // and fails if that never happens.
    EXPECT_TRUE(PumpUntil([&] { return !Shown(m_frame); }));
}

TEST_F(FrameTest, OpeningAPackage)
{
    const std::string path = SmallPackage(m_dir.File("Engine.u"));
    const size_t before = LogLines(m_frame).size();
    Open(path);
    ASSERT_NE(m_frame->GetPackage(), nullptr);
    EXPECT_EQ(m_frame->GetTitle(), "Engine.u");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), path);
    // PackageWriter's defaults give version 69 and licensee 0 when no Version or SubVersion is
    // set.
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "Version 69, licensee 0");

    // A plain package with the usual signature: no line on its kind.
    std::vector<std::string> lines = LogLines(m_frame);
    // Drops the lines logged before the open; the cast gives the signed difference type that
    // iterator arithmetic uses.
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
    ASSERT_EQ(lines.size(), 7u);
    const char* labels[] = {"operator`>>' ",
                            "operator`>>' ",
                            "pkgExportTable::InitTable ",
                            "operator`>>' ",
                            "pkgImportTable::InitTable ",
                            "pkgSerializer::OpenFile "};
    // The six loader lines are matched by prefix only, since timings follow each label.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(WithoutTimeStamp(lines[i]).rfind(labels[i], 0), 0u) << lines[i];
    EXPECT_TRUE(wxRegEx("^Open: [0-9]+\\.[0-9]{2}ms (.*)$").Matches(WithoutTimeStamp(lines[6])));
    // The text after "ms " in the Open line must be the full path that was opened.
    EXPECT_EQ(WithoutTimeStamp(lines[6]).substr(WithoutTimeStamp(lines[6]).find("ms ") + 3), path);
}

TEST_F(FrameTest, PackagesOfOtherKindsTellTheirKindAfterTheOpen)
{
    // Per case: how to build the file and what the frame must show for it. Kind lists the log
    // lines expected after the Open line, and is empty for a plain package.
    const struct
    {
        const char* File;
        uint32_t Signature;
        uint16_t Version, Licensee;
        const char* Encryption; // the Lineage II version, if any
        uint8_t Key;
        std::vector<std::string> Kind;
        const char* Status;
    } cases[] = {
        {"ChatIcons.utx",
         0x9E2A83C2,
         128,
         29,
         nullptr,
         0,
         {"Signature: 0x9E2A83C2"},
         "Version 128, licensee 29"},
        {"Liquids.utx", 0x9E2A83C1, 61, 0, nullptr, 0, {}, "Version 61, licensee 0"},
        // "engine.u" sums to 0x319.
        {"ENGINE.U",
         0x9E2A83C1,
         123,
         0,
         "121",
         0x19,
         {"Format: Lineage2Ver121, key 0x19"},
         "Version 123, licensee 0"},
        {"Engine.u",
         0x9E2A83C2,
         128,
         29,
         "111",
         0xAC,
         {"Format: Lineage2Ver111, key 0xAC", "Signature: 0x9E2A83C2"},
         "Version 128, licensee 29"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.File);
        PackageWriter writer;
        // The signature, version and licensee go into the package header, and the status bar must
        // repeat the last two.
        writer.Signature = c.Signature;
        writer.Version = c.Version;
        writer.SubVersion = c.Licensee;
        const int32_t core = writer.Import(TestImport()
                                               .ClassIn(writer.Name("Core"))
                                               .OfClass(writer.Name("Package"))
                                               .Named(writer.Name("Core")));
        writer.Export(
            TestExport().OfClass(core).Named(writer.Name("Water")).Flags(0x4).Serial(4, 100));
        const std::string path = m_dir.File(c.File);
        // Encrypted cases wrap the plain bytes with Lineage2File under the case's version string
        // and key; the others are written as they are.
        if (c.Encryption)
            WriteFile(path, Lineage2File(writer.Bytes(), c.Encryption, c.Key));
        else
            writer.Write(path);
        const size_t before = LogLines(m_frame).size();
        Open(path);
        ASSERT_NE(m_frame->GetPackage(), nullptr);
        EXPECT_EQ(m_frame->GetTitle(), c.File);
        EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), path);
        EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), c.Status);
        // Page 2 is expected to be the export list; the row shows the package really loaded,
        // through decryption where there is one.
        auto* exports = dynamic_cast<psListPage*>(m_frame->GetNotebook()->GetPage(2));
        ASSERT_NE(exports, nullptr);
        EXPECT_EQ(exports->GetFilterCtrl()->GetList()->GetItemText(0, psExportColumns::ObjectName),
                  "Water");

        // The lines after the "Open:" line, up to the end of the log.
        std::vector<std::string> texts;
        const std::vector<std::string> lines = LogLines(m_frame);
        for (size_t i = before; i < lines.size(); ++i)
            texts.push_back(WithoutTimeStamp(lines[i]));
        // The Open line is found by its prefix, as loader lines of varying count come before it.
        const auto open =
            std::find_if(texts.begin(), texts.end(),
                         [](const std::string& text) { return text.rfind("Open: ", 0) == 0; });
        ASSERT_NE(open, texts.end());
        // Kind lines come after the Open line and nothing else follows them; an empty Kind means
        // none at all.
        EXPECT_EQ(std::vector<std::string>(open + 1, texts.end()), c.Kind);
    }

    // A Lineage II file of another encryption fails as any file that does
    // not load.
    const std::string rsa = m_dir.File("Monsters.ukx");
    // An empty package, wrapped as version 413, which the loader refuses.
    WriteFile(rsa, Lineage2File(PackageWriter().Bytes(), "413", 0));
    const size_t before = LogLines(m_frame).size();
    Open(rsa);
    EXPECT_EQ(m_frame->GetPackage(), nullptr);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "");
    const std::vector<std::string> lines = LogLines(m_frame);
    // Five lines are added as for any failed open, with the error third. The error names the
    // version and that RSA is not supported.
    ASSERT_EQ(lines.size(), before + 5);
    EXPECT_EQ(WithoutTimeStamp(lines[before + 2]),
              "Error: " + rsa + " -- Lineage2Ver413: encrypted with RSA, not supported");
}

TEST_F(FrameTest, OpeningASecondPackageClosesTheFirstBeforeReading)
{
    Open(SmallPackage(m_dir.File("a.u"), "First"));
    const size_t before = LogLines(m_frame).size();
    Open(SmallPackage(m_dir.File("b.u"), "Second"));
    ASSERT_NE(m_frame->GetPackage(), nullptr);
    EXPECT_EQ(m_frame->GetTitle(), "b.u");
    // Every page shows the second package, none a page of the first.
    psNotebook* notebook = m_frame->GetNotebook();
    // A full page set, with the notebook pointing at the current package, shows that nothing from
    // the first package remains.
    EXPECT_EQ(notebook->GetPageCount(), psPageSet().size());
    EXPECT_EQ(notebook->GetPackage(), m_frame->GetPackage());
    auto* exports = dynamic_cast<psListPage*>(notebook->GetPage(2));
    ASSERT_NE(exports, nullptr);
    EXPECT_EQ(exports->GetFilterCtrl()->GetList()->GetItemText(0, psExportColumns::ObjectName),
              "Second");
    const std::vector<std::string> lines = LogLines(m_frame);
    ASSERT_GE(lines.size(), before + 3);
    // The first package is closed, and its Close line plus a blank line are logged before reading
    // of the second begins.
    EXPECT_EQ(WithoutTimeStamp(lines[before]).rfind("Close: ", 0), 0u);
    // The blank line still carries a time stamp, followed by an empty text.
    EXPECT_TRUE(wxRegEx("^[0-9:]{8}: $").Matches(lines[before + 1])) << lines[before + 1];
    EXPECT_EQ(WithoutTimeStamp(lines[before + 2]).rfind("operator`>>' ", 0), 0u);

    // The same file again simply reloads it.
    Open(m_dir.File("b.u"));
    EXPECT_EQ(m_frame->GetTitle(), "b.u");
    // Opening the current file again reads it anew, ending with a fresh Open line.
    EXPECT_EQ(WithoutTimeStamp(LogLines(m_frame).back()).rfind("Open: ", 0), 0u);
}

TEST_F(FrameTest, AFailedOpenIsOneErrorLineAndLeavesNoPackage)
{
    Open(SmallPackage(m_dir.File("good.u")));
    // The log is hidden first so the test can see the failure make it visible again.
    Command(ID_TOGGLE_LOG); // hidden: the failure shows it again
    ASSERT_FALSE(Shown(m_frame));
    const std::string bad = m_dir.File("not-a-package.u");
    // Plain text with no package signature, which the loader rejects.
    WriteFile(bad, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    const size_t before = LogLines(m_frame).size();
    // Any modal dialog during the failed open fails the test; errors go to the log only.
    DialogAnswer noBoxes(
        [](wxDialog*)
        {
            ADD_FAILURE() << "a failed open shows no dialog";
            return wxID_OK;
        });
    Open(bad);

    EXPECT_TRUE(Shown(m_frame));
    EXPECT_EQ(m_frame->GetPackage(), nullptr);
    // After the failure the title falls back to the application name, and the status fields and
    // pages are empty.
    EXPECT_EQ(m_frame->GetTitle(), "Pakscope");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "");
    EXPECT_EQ(m_frame->GetNotebook()->GetPageCount(), 0u);
    const std::vector<std::string> lines = LogLines(m_frame);
    // In order: the Close and blank line of good.u, the error, then a Close and blank line for the
    // failed attempt.
    ASSERT_EQ(lines.size(), before + 5);
    EXPECT_EQ(WithoutTimeStamp(lines[before]).rfind("Close: ", 0), 0u);
    EXPECT_EQ(WithoutTimeStamp(lines[before + 1]), "");
    EXPECT_EQ(WithoutTimeStamp(lines[before + 2]), "Error: " + bad + " -- Unknown Format");
    EXPECT_EQ(WithoutTimeStamp(lines[before + 3]).rfind("Close: ", 0), 0u);
    EXPECT_EQ(WithoutTimeStamp(lines[before + 4]), "");
}

TEST_F(FrameTest, AFileThatCannotBeOpened)
{
    const std::string missing = m_dir.File("gone.u");
    Open(missing);
    EXPECT_EQ(m_frame->GetPackage(), nullptr);
    const std::vector<std::string> lines = LogLines(m_frame);
    // The file layer's own error, then ours.
    ASSERT_GE(lines.size(), 4u);
    // The error line is third from the end, followed by two more lines; the file layer's own error
    // comes just before it.
    EXPECT_EQ(WithoutTimeStamp(lines[lines.size() - 3]),
              "Error: " + missing + " -- Cannot open file");
    EXPECT_NE(WithoutTimeStamp(lines[lines.size() - 4]).find("Error: "), std::string::npos);
}

TEST_F(FrameTest, CancellingTheOpenDialogChangesNothing)
{
    Open(SmallPackage(m_dir.File("kept.u")));
    pkgPackage* package = m_frame->GetPackage();
    const std::vector<std::string> before = LogLines(m_frame);
    wxString message;
    long style = 0;
    DialogAnswer cancel(
        [&](wxDialog* dialog)
        {
            auto* files = dynamic_cast<wxFileDialog*>(dialog);
            if (files)
            {
                message = files->GetMessage();
                style = files->GetWindowStyle();
            }
            return wxID_CANCEL;
        });
    // Sends the menu command, so the frame's real file dialog opens and the callback answers it
    // with Cancel.
    Command(wxID_OPEN); // the real dialog, answered with Cancel
    EXPECT_EQ(cancel.Shown, 1);
    EXPECT_EQ(message, "Open file");
    // Open mode only: existence of the file is not enforced by the dialog, a single file is
    // chosen, and the working directory stays unchanged.
    EXPECT_TRUE(style & wxFD_OPEN);
    EXPECT_FALSE(style & (wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE | wxFD_CHANGE_DIR));
    // A cancelled dialog must add no log line, keep the loaded package and keep its title.
    EXPECT_EQ(LogLines(m_frame), before);
    EXPECT_EQ(m_frame->GetPackage(), package);
    EXPECT_EQ(m_frame->GetTitle(), "kept.u");
}

TEST_F(FrameTest, AboutBox)
{
    wxString message, caption;
    DialogAnswer answer(
        [&](wxDialog* dialog)
        {
            if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            {
                message = box->GetMessage();
                caption = box->GetTitle();
            }
            return wxID_OK;
        });
    Command(wxID_ABOUT);
    // Shown counts the dialogs answered; exactly one, the about box, must have appeared.
    EXPECT_EQ(answer.Shown, 1);
    EXPECT_EQ(caption, "About Pakscope");
    EXPECT_EQ(message, "Pakscope v0.2\nCross-platform toolkit for Unreal Engine package files.");
}

TEST_F(FrameTest, LogLinesOfEachLevel)
{
    const size_t before = LogLines(m_frame).size();
    wxLogError("broken %d", 1);
    wxLogWarning("careful");
    wxLogMessage("plain");
    wxLogStatus("busy");
    // An empty status message adds no line.
    wxLogStatus(""); // dropped
    wxLog::AddTraceMask("pakscope");
    // Trace output is not logged even while its mask is enabled.
    wxLogTrace("pakscope", "traced"); // dropped
    wxLog::RemoveTraceMask("pakscope");
    // An empty message, unlike an empty status, is kept as a line with an empty text.
    wxLogMessage(""); // a line of its own
    std::vector<std::string> lines = LogLines(m_frame);
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
    std::vector<std::string> texts;
    for (const std::string& line : lines)
        texts.push_back(WithoutTimeStamp(line));
    // Errors, warnings and status lines carry a level prefix, while plain messages have none.
    EXPECT_EQ(texts, (std::vector<std::string>{"Error: broken 1", "Warning: careful", "plain",
                                               "Status: busy", ""}));
    for (const std::string& line : lines)
        EXPECT_TRUE(wxRegEx("^[0-9]{2}:[0-9]{2}:[0-9]{2}: ").Matches(line)) << line;
}

TEST_F(FrameTest, ExitWritesTheLogFile)
{
    Open(SmallPackage(m_dir.File("open.u")));
    // Taken before Exit, which closes the package and adds its Close and blank lines.
    std::vector<std::string> lines = LogLines(m_frame);
    Exit();
    const std::string log = ReadWholeFile(m_dir.File("Pakscope.log"));
    // Every line ends in CR LF; the closing lines of the package are there.
    std::vector<std::string> written;
    size_t start = 0;
    // Splits the file on CR LF. start ends just past the last separator, or stays 0 if the file
    // has none.
    for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2)
        written.push_back(log.substr(start, end - start));
    // If start stops short of the end, bytes follow the last CR LF, so the final line was not
    // terminated.
    EXPECT_EQ(start, log.size()) << "text after the last CR LF";
    // The first LF found must come directly after a CR, which rules out a lone LF line ending
    // before it.
    EXPECT_EQ(log.find('\n'), log.find("\r\n") + 1);
    // The file holds every line that was on screen, then the two closing lines of the package.
    ASSERT_EQ(written.size(), lines.size() + 2);
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), written.begin()));
    EXPECT_EQ(WithoutTimeStamp(written[lines.size()]).rfind("Close: ", 0), 0u);
    EXPECT_EQ(WithoutTimeStamp(written.back()), "");
}

TEST_F(FrameTest, TheCloseBoxEndsLikeExitAndReplacesTheOldLogFile)
{
    // A stale log of 10000 'x' bytes; any 'x' left afterwards would show the file was appended to
    // instead of replaced.
    WriteFile(m_dir.File("Pakscope.log"), std::vector<uint8_t>(10000, 'x'));
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, m_frame->GetId());
    close.SetEventObject(m_frame);
    // Vetoable, as a close-box click is, so the test can check that the frame does not refuse it.
    close.SetCanVeto(true);
    m_frame->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(close.GetVeto());
    // The frame is destroyed through the event loop; the test waits until no top-level window is
    // left.
    EXPECT_TRUE(PumpUntil([] { return wxTopLevelWindows.empty(); }));
    // Cleared so that nothing later touches the frame, which is now destroyed.
    m_frame = nullptr;
    const std::string log = ReadWholeFile(m_dir.File("Pakscope.log"));
    EXPECT_EQ(log.find('x'), std::string::npos);
    EXPECT_NE(log.find("Init: "), std::string::npos);
}
// What the process writes to its standard error while the object lives:
// GTK's complaints go there.
class StderrCapture
{
public:
    // Flushes first so text already buffered goes to the old target. It keeps a duplicate of
    // descriptor 2, then points descriptor 2 at the file. Closing the FILE leaves the redirected
    // descriptor open. If fopen fails, standard error is left unchanged.
    explicit StderrCapture(const std::string& path) : m_path(path)
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        if (std::FILE* file = std::fopen(path.c_str(), "w"))
        {
            dup2(fileno(file), STDERR_FILENO);
            std::fclose(file);
        }
    }
    ~StderrCapture() { Restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores first, which flushes and releases the file, so the read sees everything written
    // while capturing.
    std::string Text()
    {
        Restore();
        return ReadWholeFile(m_path);
    }

private:
    // m_saved at -1 marks it as already restored, so the destructor after Text does nothing a
    // second time.
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    std::string m_path;
    // The saved duplicate of the original standard error, or -1 once restored.
    int m_saved = -1;
};

TEST_F(FrameTest, PressingTheListPaneToItsLeastHeightWarnsOfNothing)
{
    StderrCapture capture(m_dir.File("stderr.txt"));
    Open(SmallPackage(m_dir.File("Small.u")));
    ShowExportsPage(m_frame);
    m_frame->Raise();
    Pump(200);
    // The sash dragged up past the window's top, as a user collapses the
    // list pane.
    wxSplitterWindow* splitter = m_frame->GetSplitter();
    const int x = splitter->GetClientSize().x / 2;
    wxUIActionSimulator mouse;
    mouse.MouseMove(splitter->ClientToScreen(
        wxPoint(x, splitter->GetSashPosition() + splitter->GetSashSize() / 2)));
    Pump(100);
    mouse.MouseDown();
    // Starts at the sash and moves up in steps of 20 until past 40 pixels above the top. From a
    // sash at 100 that is 100, 80, ... down to -20.
    for (int y = splitter->GetSashPosition(); y > -40; y -= 20)
    {
        mouse.MouseMove(splitter->ClientToScreen(wxPoint(x, y)));
        Pump(30);
    }
    mouse.MouseUp();
    Pump(300);
    const std::string errors = capture.Text();
    // The drag must stop at the minimum pane size and print nothing to standard error.
    EXPECT_EQ(splitter->GetSashPosition(), splitter->GetMinimumPaneSize());
    EXPECT_EQ(errors, "");
}
} // namespace
