// Many packages in the window: File > Open Folder... and the Packages
// window, Find across the set, Go to Definition on the imports, and View >
// Dependencies, driven through real events.

#include "GuiTest.h"

#include "app/psDependenciesDialog.h"
#include "app/psLogWindow.h"
#include "app/psPackageSetFrame.h"
#include "controls/psFilterListCtrl.h"
#include "support/GameFolders.h"
#include "support/PackageBuilder.h"
#include "views/psColumnSets.h"
#include "views/psListPage.h"
#include "views/psNotebook.h"
#include "views/psObjectPane.h"
#include "views/psSetColumns.h"
#include "views/psTreePage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <wx/clipbrd.h>
#include <wx/uiaction.h>

namespace
{
// Each test gets a Game folder inside the test's folder, filled by WriteGameFolders. The tests
// rely on the Maps, System and Textures folders and on the packages in them.
class SetWindowTest : public FrameTest
{
protected:
    std::string m_game;

    void SetUp() override
    {
        FrameTest::SetUp();
        m_game = m_dir.File("Game");
        // The folder must exist before WriteGameFolders writes into it; mode 0700 limits it to the
        // current user.
        mkdir(m_game.c_str(), 0700);
        WriteGameFolders(m_game);
    }

    // Double-clicks an item of a list as the user does.
    void DoubleClick(psFilterList* list, long item)
    {
        wxRect rect;
        // The assert stops the caller when the list has no rectangle for the item.
        ASSERT_TRUE(list->GetItemRect(item, rect));
        // The window is raised so the simulated mouse events reach this list. The pumps give the
        // pointer time to move before the double-click.
        wxGetTopLevelParent(list)->Raise();
        Pump(200);
        wxUIActionSimulator mouse;
        // The point is 20 pixels in from the row's left edge, at its vertical middle.
        mouse.MouseMove(list->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
        Pump(100);
        // Nothing waits after the double-click; callers wait with Opened.
        mouse.MouseDblClick();
    }

    bool Opened(const std::string& file)
    {
        // The open package's file name is compared with the bare name, for example "Engine.u".
        // False means it did not open before PumpUntil gave up.
        return PumpUntil(
            [&] { return m_frame->GetPackage() && m_frame->GetPackage()->GetFileName() == file; });
    }

    // The Exports page shown, and the items selected in it.
    std::vector<long> SelectedExports()
    {
        auto* page = dynamic_cast<psListPage*>(
            m_frame->GetNotebook()->GetPackagePage(m_frame->GetNotebook()->GetSelection()));
        std::vector<long> selected;
        // Any other page gives an empty vector, so a comparison with an expected selection fails
        // rather than crashing.
        if (!page || page->GetName() != "pvExports")
            return selected;
        psFilterList* list = page->GetFilterCtrl()->GetList();
        for (long item = list->GetFirstSelected(); item >= 0; item = list->GetNextSelected(item))
            selected.push_back(item);
        return selected;
    }
};

TEST_F(SetWindowTest, OpenFolderListsThePackagesAndFindOpensAnExport)
{
    // The path is queued as the folder dialog's answer, which the Open Folder command takes.
    m_frame->FolderChoices.push_back(m_game);
    Command(ID_OPEN_FOLDER);
    ASSERT_TRUE(PumpUntil([&] { return !m_frame->IsBusy(); }));
    psPackageSetFrame* window = m_frame->GetSetFrame();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return window->IsShown(); }));

    psFilterList* packages = window->GetPackageList()->GetList();
    // The game folders hold ten packages. Row 0 is the file that does not load, with its error in
    // the Error column.
    ASSERT_EQ(packages->GetItemCount(), 10);
    EXPECT_EQ(packages->GetItemText(0, psSetColumns::File), "Broken.ut2");
    EXPECT_EQ(packages->GetItemText(0, psSetColumns::Error), "Unknown Format");
    // What a file that did not load has not: blank, not 0; its size it has.
    for (int column : {psSetColumns::Version, psSetColumns::Licensee, psSetColumns::Names,
                       psSetColumns::Exports, psSetColumns::Imports})
        EXPECT_EQ(packages->GetItemText(0, column), "") << column;
    EXPECT_NE(packages->GetItemText(0, psSetColumns::Size), "");
    EXPECT_EQ(packages->GetItemText(6, psSetColumns::File), "Engine.u");
    EXPECT_EQ(packages->GetItemText(6, psSetColumns::Folder), m_game + "/System");
    EXPECT_EQ(packages->GetItemText(6, psSetColumns::Version), "69");
    EXPECT_EQ(packages->GetItemText(6, psSetColumns::Exports), "3");
    EXPECT_EQ(packages->GetItemText(6, psSetColumns::Imports), "3");

    // The filter bar of the list pages works here too.
    psFilterListCtrl* bar = window->GetPackageList();
    // ChangeValue sends no text event, so the Enter event is built and processed by hand to apply
    // the filter. "1" in the Exports column leaves six of the ten rows.
    bar->GetFilterBoxes()[psSetColumns::Exports]->ChangeValue("1");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, bar->GetFilterBoxes()[psSetColumns::Exports]->GetId());
    enter.SetEventObject(bar->GetFilterBoxes()[psSetColumns::Exports]);
    bar->GetFilterBoxes()[psSetColumns::Exports]->GetEventHandler()->ProcessEvent(enter);
    EXPECT_TRUE(PumpUntil([&] { return packages->GetItemCount() == 6; }));

    // Ctrl+Shift+F in the main frame shows the Find page.
    m_frame->Raise();
    m_frame->SetFocus();
    Pump(200);
    wxUIActionSimulator keys;
    keys.Char('F', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(PumpUntil([&] { return window->GetBook()->GetSelection() == 1; }));
    window->GetFindBox()->SetFocus();
    Pump(200);
    // The anchors make the pattern match the whole name, so only Actor.Default is found.
    keys.Text("^default$");
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return window->GetResultList() != nullptr; }));
    psFilterList* results = window->GetResultList()->GetList();
    ASSERT_EQ(results->GetItemCount(), 1);
    EXPECT_EQ(results->GetItemText(0, psFindColumns::Package), m_game + "/System/Engine.u");
    EXPECT_EQ(results->GetItemText(0, psFindColumns::Path), "Actor.Default");
    EXPECT_EQ(results->GetItemText(0, psFindColumns::Class), "Actor");
    EXPECT_EQ(results->GetItemText(0, psFindColumns::Export), "2");
    const std::vector<std::string> log = LogLines(m_frame);
    ASSERT_FALSE(log.empty());
    // The * stands in for the elapsed milliseconds in the log line Find writes.
    EXPECT_TRUE(wxString::FromUTF8(WithoutTimeStamp(log.back()))
                    .Matches("Find in Packages: *ms 1 found for '^default$'"))
        << log.back();

    DoubleClick(results, 0);
    ASSERT_TRUE(Opened("Engine.u"));
    // The result's Export column said 2, and the same row is selected in Engine.u's Exports page.
    EXPECT_EQ(SelectedExports(), std::vector<long>{2});

    // A class (Class 0) is of class Core.Class in the Find, which the Class
    // box matches; its Exports page leaves the cell empty.
    window->GetFindBox()->ChangeValue("^Actor$");
    window->GetClassBox()->ChangeValue("^Core\\.Class$");
    // RunFind is called directly here, with no key events. It returns true when the pattern
    // compiles.
    ASSERT_TRUE(window->RunFind());
    results = window->GetResultList()->GetList();
    ASSERT_EQ(results->GetItemCount(), 1);
    EXPECT_EQ(results->GetItemText(0, psFindColumns::Path), "Actor");
    EXPECT_EQ(results->GetItemText(0, psFindColumns::Class), "Core.Class");
    auto* exports = dynamic_cast<psListPage*>(
        m_frame->GetNotebook()->GetPackagePage(m_frame->GetNotebook()->GetSelection()));
    ASSERT_TRUE(exports);
    // The selected page is the Exports page of the package opened above; row 0, Actor, has an
    // empty Class cell.
    EXPECT_EQ(exports->GetFilterCtrl()->GetList()->GetItemText(0, psExportColumns::Class), "");

    // A pattern that does not compile finds nothing and says why.
    window->GetFindBox()->ChangeValue("(");
    // "(" does not compile as a regular expression, so RunFind returns false and the status bar
    // names the pattern.
    EXPECT_FALSE(window->RunFind());
    EXPECT_EQ(window->GetStatusBar()->GetStatusText(), "Invalid regular expression '('");
}

TEST_F(SetWindowTest, GoToDefinitionFromTheImportsAndTheImportTree)
{
    // No folder is open: the folders around the package are searched.
    Open(m_game + "/Maps/DM-Test.ut2");
    ASSERT_TRUE(Opened("DM-Test.ut2"));
    psNotebook* book = m_frame->GetNotebook();

    // Enter on Engine.Actor in the Imports page.
    book->SetSelection(3);
    auto* imports = dynamic_cast<psListPage*>(book->GetPackagePage(3));
    ASSERT_NE(imports, nullptr);
    psFilterList* list = imports->GetFilterCtrl()->GetList();
    m_frame->Raise();
    list->SetFocus();
    // The row is both selected and focused, so the Enter key acts on row 1.
    list->Select(1);
    list->Focus(1);
    Pump(200);
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    ASSERT_TRUE(Opened("Engine.u"));
    // Export 0 of Engine.u is Actor, the definition of the import.
    EXPECT_EQ(SelectedExports(), std::vector<long>{0});

    // A double-click on Missing.Thing in the Import Tree: nothing opens, and
    // the status bar and the log say what was looked for where.
    Open(m_game + "/Maps/DM-Test.ut2");
    ASSERT_TRUE(Opened("DM-Test.ut2"));
    // Page 5 is the Import Tree.
    book->SetSelection(5);
    auto* tree = dynamic_cast<psTreePage*>(book->GetPackagePage(5));
    ASSERT_NE(tree, nullptr);
    psTreeList* control = tree->GetTree();
    // Only visible lines are searched, matched on column 2, so a child is found only after its
    // parent is expanded; -1 means not found.
    const auto lineOf = [control](const std::string& text)
    {
        for (size_t line = 0; line < control->GetVisibleCount(); ++line)
            if (control->GetItemText(control->GetVisibleItem(line), 2) == text)
                return static_cast<int>(line);
        return -1;
    };
    const auto doubleClick = [&](int line)
    {
        m_frame->Raise();
        Pump(200);
        // Line rectangles are relative to the rows window, so that window converts the point to
        // the screen.
        const wxRect rect = control->GetLineRect(static_cast<size_t>(line));
        wxUIActionSimulator mouse;
        mouse.MouseMove(control->GetRowsWindow()->ClientToScreen(
            wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
        Pump(100);
        mouse.MouseDblClick();
    };
    // Missing is expanded first so that its child Thing becomes a visible line.
    control->Expand(control->GetVisibleItem(static_cast<size_t>(lineOf("Missing"))));
    Pump();
    const int thing = lineOf("Thing");
    ASSERT_GE(thing, 0);
    doubleClick(thing);
    // The message lists the folders searched, Maps and then System. StartsWith allows for text
    // that may follow.
    const wxString expected =
        "Go to Definition: Package Missing not found in " + m_game + "/Maps, " + m_game + "/System";
    ASSERT_TRUE(
        PumpUntil([&] { return m_frame->GetStatusBar()->GetStatusText(0).StartsWith(expected); }))
        << m_frame->GetStatusBar()->GetStatusText(0);
    // A failed lookup leaves the open package as it was.
    EXPECT_EQ(m_frame->GetPackage()->GetFileName(), "DM-Test.ut2");
    bool logged = false;
    for (const std::string& line : LogLines(m_frame))
        logged = logged || wxString::FromUTF8(WithoutTimeStamp(line)).StartsWith(expected);
    EXPECT_TRUE(logged);

    // Skins.Red is a texture of the Textures folder beside Maps.
    control->Expand(control->GetVisibleItem(static_cast<size_t>(lineOf("Skins"))));
    Pump();
    doubleClick(lineOf("Red"));
    ASSERT_TRUE(Opened("Skins.utx"));
    EXPECT_EQ(SelectedExports(), std::vector<long>{0});
}

TEST_F(SetWindowTest, AStatusMessageGivesThePathBackAtTheNextSelection)
{
    const std::string path = m_game + "/System/Engine.u";
    Open(path);
    ASSERT_TRUE(Opened("Engine.u"));
    wxStatusBar* status = m_frame->GetStatusBar();
    // No folder is open: Find in Packages says so in place of the path.
    Command(ID_FIND_IN_SET);
    EXPECT_EQ(status->GetStatusText(0),
              "Find in Packages: open a folder first (File > Open Folder...)");
    ClickListRow(ShowExportsPage(m_frame), 1);
    EXPECT_TRUE(PumpUntil([&] { return status->GetStatusText(0) == path; }))
        << status->GetStatusText(0);
}

TEST_F(SetWindowTest, AFarExportOpensScrolledIntoViewInTheListAndTheExportTree)
{
    // Thing1 to Thing599 in a group: Thing500 lies far down both pages.
    {
        // Group is written first as export 0, so Thing i lands in row i and Thing500 is row 500 in
        // both pages. Group is of class Core.Package, and the things are Engine.Texture members
        // inside it.
        PackageWriter writer;
        PackageBuilder build(writer);
        const int32_t core = build.ImportPackage("Core");
        const int32_t group =
            build.Export("Group").OfClass(build.ImportClass(core, "Package")).Serial(0);
        const int32_t texture = build.ImportClass(build.ImportPackage("Engine"), "Texture");
        for (int i = 1; i < 600; ++i)
            build.Export("Thing" + std::to_string(i))
                .OfClass(texture)
                .In(group)
                .Flags(PackageBuilder::Member)
                .Serial(8);
        writer.Write(m_game + "/Textures/Many.utx");
    }
    m_frame->FolderChoices.push_back(m_game);
    Command(ID_OPEN_FOLDER);
    ASSERT_TRUE(PumpUntil([&] { return !m_frame->IsBusy(); }));
    psPackageSetFrame* window = m_frame->GetSetFrame();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return window->IsShown(); }));
    window->ShowFind();
    window->GetFindBox()->ChangeValue("^Thing500$");
    ASSERT_TRUE(window->RunFind());
    ASSERT_EQ(window->GetResultList()->GetList()->GetItemCount(), 1);
    // Scrolling pages that were never shown, and closing them scrolled,
    // must not upset GTK (which says so on the standard error).
    testing::internal::CaptureStderr();
    DoubleClick(window->GetResultList()->GetList(), 0);
    const bool opened = Opened("Many.utx");
    // The captured error output is read before the assert on opened, so the capture is ended even
    // when the package fails to open.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("CRITICAL"), std::string::npos);
    ASSERT_TRUE(opened);
    ASSERT_EQ(SelectedExports(), std::vector<long>{500});

    auto* page = dynamic_cast<psListPage*>(
        m_frame->GetNotebook()->GetPackagePage(m_frame->GetNotebook()->GetSelection()));
    psFilterList* list = page->GetFilterCtrl()->GetList();
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            const long top = list->GetTopItem();
            // The row counts as in view when top <= 500 < top + rows per page; the count must be
            // positive, since it is 0 before the list is laid out.
            return list->GetCountPerPage() > 0 && top <= 500 && 500 < top + list->GetCountPerPage();
        }))
        << "rows " << list->GetTopItem() << " and " << list->GetCountPerPage() << " below";

    // The Export Tree has it selected too, its group expanded, in view.
    psNotebook* book = m_frame->GetNotebook();
    // Page 4 is the Export Tree.
    book->SetSelection(4);
    auto* treePage = dynamic_cast<psTreePage*>(book->GetPackagePage(4));
    ASSERT_NE(treePage, nullptr);
    psTreeList* tree = treePage->GetTree();
    Pump(200);
    const wxTreeItemId selected = tree->GetSelection();
    ASSERT_TRUE(selected.IsOk());
    const psTreeNode* node = tree->NodeFromItem(selected);
    EXPECT_EQ(node->Row, 500);
    ASSERT_NE(node->Parent, nullptr);
    // Row 0 is Group, so the selected thing sits inside its expanded group.
    EXPECT_EQ(node->Parent->Row, 0);
    const wxRect line = tree->GetLineRect(static_cast<size_t>(tree->GetLineOf(selected)));
    const wxSize client = tree->GetRowsWindow()->GetClientSize();
    // The line's top and bottom must both lie inside the rows window's client area.
    EXPECT_GE(line.y, 0);
    EXPECT_LE(line.GetBottom(), client.y);
    EXPECT_EQ(m_frame->GetObjectPane()->GetExportIndex(), 500);

    // Closing the package while its pages are scrolled must not write GTK criticals either.
    testing::internal::CaptureStderr();
    m_frame->ClosePackage();
    Pump();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("CRITICAL"), std::string::npos);
}

TEST_F(SetWindowTest, DependenciesListTheProvidingFilesOrMissing)
{
    Open(m_game + "/Maps/DM-Test.ut2");
    ASSERT_TRUE(Opened("DM-Test.ut2"));
    std::vector<std::string> rows;
    DialogAnswer answer(
        [&](wxDialog* dialog)
        {
            auto* dependencies = dynamic_cast<psDependenciesDialog*>(dialog);
            // Any other dialog is cancelled, so only the Dependencies dialog's rows are gathered.
            if (!dependencies)
                return wxID_CANCEL;
            wxListView* list = dependencies->GetList();
            for (long item = 0; item < list->GetItemCount(); ++item)
                rows.push_back(
                    (list->GetItemText(item, 0) + "=" + list->GetItemText(item, 1)).utf8_string());
            return wxID_OK;
        });
    Command(ID_DEPENDENCIES);
    // Rows pair each imported package with its providing file, or "missing". ZED is found as
    // Zed.u, a file whose name differs in case.
    const std::vector<std::string> expected = {
        "Engine=" + m_game + "/System/Engine.u",
        "Skins=" + m_game + "/Textures/Skins.utx",
        "Missing=missing",
        "Core=" + m_game + "/System/Core.u",
        "ZED=" + m_game + "/System/Zed.u",
    };
    // The dialog must be shown exactly once for the single command.
    EXPECT_EQ(answer.Shown, 1);
    EXPECT_EQ(rows, expected);
}
} // namespace

namespace
{
TEST_F(SetWindowTest, PackagesWindowCopiesAndFiltersFromItsMenu)
{
    m_frame->FolderChoices.push_back(m_game);
    Command(ID_OPEN_FOLDER);
    ASSERT_TRUE(PumpUntil([&] { return !m_frame->IsBusy(); }));
    psPackageSetFrame* window = m_frame->GetSetFrame();
    ASSERT_NE(window, nullptr);
    window->Raise();
    Pump(200);
    psFilterListCtrl* packages = window->GetPackageList();
    psFilterList* list = packages->GetList();
    ASSERT_GT(list->GetItemCount(), 1);
    const wxString name = list->GetItemText(0, 0);

    // A right-click: Copy, Copy Cell and Filter by This Value; the cell is
    // copied, then filtered on.
    wxRect rect;
    ASSERT_TRUE(list->GetSubItemRect(0, 0, rect));
    const wxPoint cell = list->ClientToScreen(wxPoint(rect.x + 10, rect.y + rect.height / 2));
    wxUIActionSimulator input;
    input.MouseMove(cell);
    Pump(100);
    // MenuPick names the item the frame chooses when the context menu opens, and MenuLabels
    // records the labels the menu offered.
    m_frame->MenuPick = "Copy Cell";
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    Pump(200);
    EXPECT_EQ(m_frame->MenuLabels,
              (std::vector<std::string>{"Copy", "Copy Cell", "Filter by This Value"}));
    {
        // The locker keeps the clipboard open only for this block, so it is closed again before
        // the next right-click.
        wxClipboardLocker locker;
        wxTextDataObject data;
        ASSERT_TRUE(wxTheClipboard->GetData(data));
        EXPECT_EQ(data.GetText(), name);
    }
    Pump(600); // not a double-click
    m_frame->MenuPick = "Filter by This Value";
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    Pump(200);
    // Filtering on the cell leaves only the row whose first cell is that value.
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 0), name);

    // Ctrl+C in the window: the selected row.
    list->SetFocus();
    Pump(100);
    input.Char('c', wxMOD_CONTROL);
    Pump(200);
    wxClipboardLocker locker;
    wxTextDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    // Ctrl+C copies the whole selected row with tab-separated cells, so the text starts with the
    // first cell and a tab.
    EXPECT_TRUE(data.GetText().StartsWith(name + "\t")) << data.GetText();
}
} // namespace
