#include "GuiTest.h"

#include "app/psLogWindow.h"

#include "controls/psFilterListCtrl.h"
#include "controls/psRegExOptions.h"
#include "support/PackageBuilder.h"
#include "support/PackageWriter.h"
#include "views/psColumnWidths.h"
#include "views/psListPage.h"
#include "views/psNotebook.h"
#include "views/psPageSet.h"

#include <gtest/gtest.h>

#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

namespace
{
// Names, exports and imports with something to sort and filter.
std::string Fixture(const std::string& path)
{
    PackageWriter writer;
    PackageBuilder b(writer, PackageBuilder::Plain);
    writer.PackageFlags = 0x8001;
    const int32_t core = b.ImportPackage("Core");
    const int32_t object = b.ImportClass(core, "Object");
    const int32_t actor = b.Export("Actor").Extends(object).Flags(0x4).Serial(20, 300);
    b.Export("beta").OfClass(actor).In(actor).Flags(0x400);
    b.Export("Alpha").OfClass(actor).Flags(0x80000001).Serial(5, static_cast<int32_t>(0x90000000u));
    return writer.Write(path);
}

class ListPageTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_path = Fixture(m_dir.File("Fixture.u"));
        Open(m_path);
        ASSERT_EQ(m_frame->GetNotebook()->GetPageCount(), psPageSet().size());
    }

    void TearDown() override
    {
        g_regExOptions = psRegExOptions();
        FrameTest::TearDown();
    }

    psListPage* Page(size_t index)
    {
        return dynamic_cast<psListPage*>(m_frame->GetNotebook()->GetPage(index));
    }

    // Shows a page and lets its filter bar lay itself out.
    psFilterListCtrl* Show(size_t index)
    {
        m_frame->GetNotebook()->SetSelection(index);
        psFilterListCtrl* control = Page(index)->GetFilterCtrl();
        PumpUntil(
            [&] {
                return control->GetFilterBoxes().size() ==
                       control->GetList()->GetModel().GetColumns().size();
            });
        Pump(100);
        return control;
    }

    std::vector<std::string> Column(psFilterListCtrl* control, int column)
    {
        std::vector<std::string> texts;
        psFilterList* list = control->GetList();
        for (long i = 0; i < list->GetItemCount(); ++i)
            texts.push_back(list->GetItemText(i, column).utf8_string());
        return texts;
    }

    // Types into a box as the user does: a change event per keystroke.
    void Type(wxTextCtrl* box, const wxString& text)
    {
        box->SetValue(text);
        Pump();
    }

    void Enter(wxTextCtrl* box)
    {
        wxCommandEvent event(wxEVT_TEXT_ENTER, box->GetId());
        event.SetEventObject(box);
        event.SetString(box->GetValue());
        box->GetEventHandler()->ProcessEvent(event);
        Pump();
    }

    std::string m_path;
};

TEST_F(ListPageTest, TheFourListPagesInNotebookOrder)
{
    psNotebook* notebook = m_frame->GetNotebook();
    const char* captions[] = {"Tables", "Names", "Exports", "Imports"};
    const char* names[] = {"pvTables", "pvNames", "pvExports", "pvImports"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(notebook->GetPageText(i), captions[i]);
        EXPECT_EQ(notebook->GetPage(i)->GetName(), names[i]);
        ASSERT_NE(Page(i), nullptr);
        EXPECT_EQ(Page(i)->GetFilterCtrl()->GetName(), "psFilterListCtrl");
        EXPECT_EQ(Page(i)->GetFilterCtrl()->GetList()->GetName(), "psFilterList");
    }
    // The first page is selected and was told so: its list has the focus.
    EXPECT_EQ(notebook->GetSelection(), 0);
    EXPECT_EQ(wxWindow::FindFocus(), Page(0)->GetFilterCtrl()->GetList());
    // Selecting another tab tells that page.
    notebook->SetSelection(2);
    Pump();
    EXPECT_EQ(wxWindow::FindFocus(), Page(2)->GetFilterCtrl()->GetList());
}

TEST_F(ListPageTest, ColumnsOfEveryPage)
{
    struct Expected
    {
        std::vector<const char*> Titles;
        std::vector<int> Widths;
        std::vector<int> Formats;
    };
    const int L = wxLIST_FORMAT_LEFT, R = wxLIST_FORMAT_RIGHT;
    const Expected pages[] = {
        {{"Name", "Size", "Items", "Offset"}, {200, 75, 75, 75}, {L, R, R, L}},
        {{"#", "Name", "Flags"}, {45, 200, 500}, {L, L, L}},
        {{"#", "# of", "ObjectName", "# of", "Package", "# of", "Class", "# of", "Super",
          "SerialSize", "SerialOffset", "ObjectFlags"},
         {45, 45, 200, 45, 215, 45, 200, 45, 215, 75, 75, 500},
         {L, R, L, R, L, R, L, R, L, R, L, L}},
        {{"#", "# of", "ObjectName", "# of", "Package", "# of", "ClassPackage", "# of",
          "ClassName"},
         {45, 45, 200, 45, 215, 45, 215, 45, 215},
         {L, R, L, R, L, R, L, R, L}},
    };
    for (size_t p = 0; p < 4; ++p)
    {
        psFilterList* list = Page(p)->GetFilterCtrl()->GetList();
        ASSERT_EQ(list->GetColumnCount(), static_cast<int>(pages[p].Titles.size())) << p;
        for (int c = 0; c < list->GetColumnCount(); ++c)
        {
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH);
            list->GetColumn(c, column);
            EXPECT_EQ(column.GetText(), pages[p].Titles[static_cast<size_t>(c)]) << p << c;
            // The widths chosen for an 8-point Windows font, scaled to this one.
            EXPECT_EQ(list->GetColumnWidth(c),
                      psScaledColumnWidth(pages[p].Widths[static_cast<size_t>(c)],
                                          psColumnWidthScale(*list)))
                << p << c;
            EXPECT_EQ(column.GetAlign(), pages[p].Formats[static_cast<size_t>(c)]) << p << c;
        }
    }
}

TEST_F(ListPageTest, ColumnsAreWideEnoughForWhatTheyHold)
{
    // In the fonts of this desktop: each title fits its header, with the
    // header's margins; the offsets fit their cells, with the list's margins
    // (4 pixels a side); the "#" box has room for a number in hex.
    const int headerMargin = wxRendererNative::Get().GetHeaderButtonMargin(m_frame);
    for (size_t p = 0; p < 4; ++p)
    {
        psFilterList* list = Page(p)->GetFilterCtrl()->GetList();
        for (int c = 0; c < list->GetColumnCount(); ++c)
        {
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT);
            list->GetColumn(c, column);
            EXPECT_LE(list->GetTextExtent(column.GetText()).x + 2 * headerMargin,
                      list->GetColumnWidth(c))
                << p << " " << column.GetText();
        }
    }
    struct Cell
    {
        size_t Page;
        int Column;
    };
    for (const Cell cell : {Cell{0, 3}, Cell{2, 10}}) // Offset, SerialOffset
    {
        psFilterList* list = Page(cell.Page)->GetFilterCtrl()->GetList();
        EXPECT_LE(list->GetTextExtent("0x00000000").x + 8, list->GetColumnWidth(cell.Column))
            << cell.Page;
    }
    psFilterListCtrl* exports = Show(2);
    wxTextCtrl* number = exports->GetFilterBoxes()[0];
    EXPECT_LE(number->GetSizeFromText("0x10").x, number->GetSize().x);
}

TEST_F(ListPageTest, CellTexts)
{
    psFilterList* tables = Page(0)->GetFilterCtrl()->GetList();
    ASSERT_EQ(tables->GetItemCount(), 3);
    EXPECT_EQ(tables->GetItemText(0, 0), "NameTable");
    EXPECT_EQ(tables->GetItemText(1, 0), "ExportTable");
    EXPECT_EQ(tables->GetItemText(2, 0), "ImportTable");
    EXPECT_EQ(tables->GetItemText(0, 2), "7");
    EXPECT_EQ(tables->GetItemText(0, 3), "0x00000024");

    psFilterList* exports = Page(2)->GetFilterCtrl()->GetList();
    ASSERT_EQ(exports->GetItemCount(), 3);
    const char* first[] = {"0", "4",  "Actor",       "0",  "",           "0",
                           "",  "-2", "Core.Object", "20", "0x0000012C", "Public"};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(exports->GetItemText(0, c), first[c]) << c;
    EXPECT_EQ(exports->GetItemText(1, 4), "Actor");
    EXPECT_EQ(exports->GetItemText(1, 6), "Actor");
    EXPECT_EQ(exports->GetItemText(1, 10), "0x00000000");
    EXPECT_EQ(exports->GetItemText(1, 11), "HighlightedName/EliminateObject");
    EXPECT_EQ(exports->GetItemText(2, 11), "Transactional, DebugDestroy");

    psFilterList* imports = Page(3)->GetFilterCtrl()->GetList();
    ASSERT_EQ(imports->GetItemCount(), 2);
    EXPECT_EQ(imports->GetItemText(1, 4), "Core");
    EXPECT_EQ(imports->GetItemText(1, 6), "Core");
    EXPECT_EQ(imports->GetItemText(1, 8), "Class");
    EXPECT_EQ(imports->GetItemText(0, 4), "");
}

TEST_F(ListPageTest, FilterBoxesFollowTheirColumns)
{
    psFilterListCtrl* control = Show(2);
    const auto& boxes = control->GetFilterBoxes();
    ASSERT_EQ(boxes.size(), 12u);
    EXPECT_EQ(boxes[2]->GetToolTipText(), "\"ObjectName\" filter");
    EXPECT_EQ(boxes[0]->GetToolTipText(), "\"#\" filter");

    psFilterList* list = control->GetList();
    auto expectAligned = [&]
    {
        wxPoint origin;
        list->GetItemPosition(0, origin);
        int x = origin.x;
        for (int c = 1; c < 12; ++c)
        {
            x += list->GetColumnWidth(c - 1);
            EXPECT_EQ(boxes[static_cast<size_t>(c)]->GetPosition().x, x) << c;
        }
        // Box 0 ends where box 1 starts; the others are as wide as their columns.
        EXPECT_EQ(boxes[0]->GetRect().GetRight() + 1, boxes[1]->GetPosition().x);
        for (int c = 1; c < 11; ++c)
            EXPECT_EQ(boxes[static_cast<size_t>(c)]->GetSize().x, list->GetColumnWidth(c)) << c;
    };
    expectAligned();
    // The strip sits above the list, as high as a box.
    EXPECT_EQ(list->GetPosition().y, boxes[0]->GetBestSize().y);

    // Scrolled to the right, the boxes move with their columns.
    const int before = boxes[5]->GetPosition().x;
    for (wxEventType type : {wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
    {
        wxScrollWinEvent scroll(type, 20, wxHORIZONTAL);
        scroll.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(scroll);
    }
    EXPECT_TRUE(PumpUntil([&] { return boxes[5]->GetPosition().x != before; }));
    EXPECT_LT(boxes[5]->GetPosition().x, before);
    expectAligned();

    // A column resized by dragging its divider resizes its box at the end of the drag.
    list->SetColumnWidth(3, 120);
    wxListEvent drag(wxEVT_LIST_COL_END_DRAG, list->GetId());
    drag.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(drag);
    Pump(100);
    EXPECT_EQ(boxes[3]->GetSize().x, 120);
    expectAligned();
}

TEST_F(ListPageTest, TheLastBoxReachesTheRightEdge)
{
    psFilterListCtrl* control = Show(0); // four narrow columns
    const auto& boxes = control->GetFilterBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    const wxRect last = boxes.back()->GetRect();
    EXPECT_EQ(last.GetRight() + 1, control->GetFilterPanel()->GetClientSize().x);
    EXPECT_GT(last.width, 75);
}

TEST_F(ListPageTest, TypingValidatesEveryBox)
{
    psFilterListCtrl* control = Show(2);
    const auto& boxes = control->GetFilterBoxes();
    wxStatusBar* status = m_frame->GetStatusBar();
    const wxColour normal = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const size_t logLines = LogLines(m_frame).size();

    Type(boxes[2], "Act(");
    EXPECT_EQ(boxes[2]->GetForegroundColour(), *wxRED);
    EXPECT_NE(status->GetStatusText(0).Find("Act("), wxNOT_FOUND) << status->GetStatusText(0);
    // The other boxes are empty: the text ones validate, the number ones don't
    // (an empty number never does) and stay as they were coloured.
    EXPECT_EQ(boxes[4]->GetForegroundColour(), normal);
    EXPECT_EQ(boxes[0]->GetForegroundColour(), *wxRED);
    // Validation goes to the status bar, not the log window, and filters nothing.
    EXPECT_EQ(LogLines(m_frame).size(), logLines);
    EXPECT_EQ(control->GetList()->GetItemCount(), 3);

    Type(boxes[2], "Act");
    EXPECT_EQ(boxes[2]->GetForegroundColour(), normal);

    Type(boxes[1], "0x");
    EXPECT_EQ(boxes[1]->GetForegroundColour(), *wxRED);
    EXPECT_EQ(status->GetStatusText(0), "Invalid number '0x', use: '[!][+-]123' or '[!][+-]0xABC'");
}

TEST_F(ListPageTest, ThePathComesBackOnceEveryBoxValidates)
{
    psFilterListCtrl* control = Show(1); // names: "#" takes a number, the others text
    const auto& boxes = control->GetFilterBoxes();
    wxStatusBar* status = m_frame->GetStatusBar();
    Type(boxes[0], "0");
    Type(boxes[1], "[");
    EXPECT_EQ(boxes[1]->GetForegroundColour(), *wxRED);
    EXPECT_NE(status->GetStatusText(0), "");
    Type(boxes[1], "[C]");
    EXPECT_EQ(boxes[1]->GetForegroundColour(),
              wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    EXPECT_EQ(status->GetStatusText(0), m_path);
}

TEST_F(ListPageTest, RealKeystrokesInAFilterBox)
{
    psFilterListCtrl* control = Show(2);
    wxTextCtrl* box = control->GetFilterBoxes()[2];
    m_frame->Raise();
    box->SetFocus();
    Pump(200);
    wxUIActionSimulator keys;
    keys.Text("(");
    EXPECT_TRUE(PumpUntil([&] { return box->GetForegroundColour() == *wxRED; }));
    EXPECT_NE(m_frame->GetStatusBar()->GetStatusText(0).Find("("), wxNOT_FOUND);
    keys.Char(WXK_BACK);
    keys.Text("^B");
    EXPECT_TRUE(PumpUntil([&] { return box->GetValue() == "^B"; }));
    EXPECT_NE(box->GetForegroundColour(), *wxRED);
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return control->GetList()->GetItemCount() == 1; }));
    EXPECT_EQ(control->GetList()->GetItemText(0, 2), "beta");
}

TEST_F(ListPageTest, ReturnAppliesTheFiltersOfThePage)
{
    psFilterListCtrl* control = Show(2);
    const auto& boxes = control->GetFilterBoxes();
    psFilterList* list = control->GetList();

    Type(boxes[2], "a");
    Enter(boxes[2]);
    EXPECT_EQ(Column(control, 2), (std::vector<std::string>{"Actor", "beta", "Alpha"}));
    Type(boxes[2], "^a");
    Enter(boxes[2]);
    EXPECT_EQ(Column(control, 2), (std::vector<std::string>{"Actor", "Alpha"}));
    // A number on "# of" beside Class: exports of class export 1 (Actor).
    Type(boxes[5], "1");
    Enter(boxes[5]);
    EXPECT_EQ(Column(control, 2), (std::vector<std::string>{"Alpha"}));
    // An invalid box does not filter; its error reaches the log window.
    Type(boxes[5], "");
    Type(boxes[2], "(");
    const size_t logLines = LogLines(m_frame).size();
    Enter(boxes[2]);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_GT(LogLines(m_frame).size(), logLines);
    // Every box empty: every row.
    Type(boxes[2], "");
    Enter(boxes[2]);
    EXPECT_EQ(list->GetItemCount(), 3);
}

TEST_F(ListPageTest, HeaderClicksSortAndReverse)
{
    psFilterListCtrl* control = Show(2);
    psFilterList* list = control->GetList();
    auto click = [&](int column)
    {
        wxListEvent event(wxEVT_LIST_COL_CLICK, list->GetId());
        event.SetEventObject(list);
        event.m_col = column;
        list->GetEventHandler()->ProcessEvent(event);
        Pump();
    };
    // The header's sort mark: on which column, and whether ascending.
    auto mark = [&]
    {
        const int column = list->GetSortIndicator();
        return column < 0
                   ? std::string("none")
                   : std::to_string(column) + (list->IsAscendingSortIndicator() ? " up" : " down");
    };
    EXPECT_EQ(mark(), "none"); // in the table's order, before any click
    // Column 0 is the sort column at first: the first click reverses.
    click(0);
    EXPECT_EQ(Column(control, 0), (std::vector<std::string>{"2", "1", "0"}));
    EXPECT_EQ(mark(), "0 down");
    click(2); // by name, ignoring case
    EXPECT_EQ(Column(control, 2), (std::vector<std::string>{"Actor", "Alpha", "beta"}));
    EXPECT_EQ(mark(), "2 up");
    click(2);
    EXPECT_EQ(Column(control, 2), (std::vector<std::string>{"beta", "Alpha", "Actor"}));
    EXPECT_EQ(mark(), "2 down");
    click(10); // SerialOffset compares signed: 0x90000000 is negative
    EXPECT_EQ(Column(control, 10),
              (std::vector<std::string>{"0x90000000", "0x00000000", "0x0000012C"}));
    EXPECT_EQ(mark(), "10 up");
    click(11); // ObjectFlags compare unsigned
    EXPECT_EQ(Column(control, 0), (std::vector<std::string>{"0", "1", "2"}));
    // Return re-sorts ascending by the sort column.
    click(11);
    EXPECT_EQ(mark(), "11 down");
    Enter(control->GetFilterBoxes()[0]);
    EXPECT_EQ(Column(control, 0), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(mark(), "11 up");

    // The tables stand in file order, not by name: reversing that order sorts
    // by nothing, and Return sorts by name.
    psFilterListCtrl* tables = Show(0);
    list = tables->GetList();
    click(0);
    EXPECT_EQ(Column(tables, 0),
              (std::vector<std::string>{"ImportTable", "ExportTable", "NameTable"}));
    EXPECT_EQ(mark(), "none");
    Enter(tables->GetFilterBoxes()[0]);
    EXPECT_EQ(Column(tables, 0),
              (std::vector<std::string>{"ExportTable", "ImportTable", "NameTable"}));
    EXPECT_EQ(mark(), "0 up");
}

TEST_F(ListPageTest, ARealClickOnAHeaderSorts)
{
    psFilterListCtrl* control = Show(1); // names
    psFilterList* list = control->GetList();
    m_frame->Raise();
    Pump(200);
    // The header row is at the top of the list; its second column is "Name".
    const wxPoint header = list->ClientToScreen(wxPoint(list->GetColumnWidth(0) + 30, 8));
    wxUIActionSimulator mouse;
    mouse.MouseMove(header);
    Pump(100);
    mouse.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return list->GetModel().GetSortColumn() == 1; }));
    EXPECT_EQ(list->GetSortIndicator(), 1);
    EXPECT_TRUE(list->IsAscendingSortIndicator());
    const std::vector<std::string> names = Column(control, 1);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [](const std::string& a, const std::string& b)
                               { return wxString(a).CmpNoCase(b) < 0; }));
}

TEST_F(ListPageTest, APointerMovingOverTheListLeavesItAlone)
{
    // Nothing in the list follows the pointer: moving it over the rows must
    // not have them painted again and again (as GTK's fading overlay scroll
    // bars have them, a frame at a time).
    psFilterListCtrl* control = Show(2);
    wxWindow* rows = control->GetList()->GetRowsWindow();
    ASSERT_NE(rows, nullptr);
    m_frame->Raise();
    wxUIActionSimulator mouse;
    const wxRect area = rows->GetScreenRect();
    mouse.MouseMove(area.GetPosition() + wxPoint(area.width / 4, area.height / 4));
    Pump(1500); // whatever the first move started is over
    int paints = 0;
    rows->Bind(wxEVT_PAINT,
               [&](wxPaintEvent& event)
               {
                   ++paints;
                   event.Skip();
               });
    for (int i = 0; i < 8; ++i)
    {
        mouse.MouseMove(area.GetPosition() + wxPoint(area.width / 4 + i * area.width / 20,
                                                     area.height / 3 + i % 2 * 20));
        Pump(100);
    }
    Pump(1500);
    EXPECT_LE(paints, 2);
}

TEST_F(ListPageTest, CtrlPageDownAndUpChangePagesFromAnywhere)
{
    psNotebook* notebook = m_frame->GetNotebook();
    psFilterListCtrl* exports = Show(2);
    m_frame->Raise();
    Pump(200);
    wxUIActionSimulator keys;
    auto press = [&](int key, size_t expected)
    {
        keys.Char(key, wxMOD_CONTROL);
        return PumpUntil([&] { return notebook->GetSelection() == static_cast<int>(expected); });
    };
    // From a list, from a filter box, from a tree, and around the ends.
    exports->GetList()->SetFocus();
    Pump(100);
    EXPECT_TRUE(press(WXK_PAGEDOWN, 3));
    EXPECT_TRUE(press(WXK_PAGEUP, 2));
    exports->GetFilterBoxes()[2]->SetFocus();
    Pump(100);
    EXPECT_TRUE(press(WXK_PAGEUP, 1));
    EXPECT_TRUE(press(WXK_PAGEUP, 0));
    EXPECT_TRUE(press(WXK_PAGEUP, 5));
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            return wxWindow::FindFocus() != nullptr &&
                   notebook->GetPage(5)->IsDescendant(wxWindow::FindFocus());
        }));
    EXPECT_TRUE(press(WXK_PAGEDOWN, 0));
    // The page that comes takes the keyboard, as a click on its tab gives it.
    EXPECT_TRUE(
        PumpUntil([&] { return wxWindow::FindFocus() == Page(0)->GetFilterCtrl()->GetList(); }));
    // Without Ctrl, PageDown stays the list's own.
    keys.Char(WXK_PAGEDOWN);
    Pump(200);
    EXPECT_EQ(notebook->GetSelection(), 0);
}

TEST_F(ListPageTest, TheRegExpOptionsMenu)
{
    // The items after the title (which GTK shows as an item of its own).
    auto labels = [](wxMenu& menu)
    {
        std::vector<std::string> items;
        bool started = false;
        for (size_t i = 0; i < menu.GetMenuItemCount(); ++i)
        {
            wxMenuItem* item = menu.FindItemByPosition(i);
            started = started || item->GetId() == ID_REGEX_EXTENDED;
            if (!started)
                continue;
            const bool checked = item->IsCheckable() && item->IsChecked();
            items.push_back(item->IsSeparator()
                                ? "-"
                                : (item->GetItemLabel() + (checked ? " [x]" : "")).utf8_string());
        }
        return items;
    };
    std::unique_ptr<wxMenu> menu = psBuildRegExOptionsMenu();
    EXPECT_EQ(menu->GetTitle(), "RegExp Options");
    EXPECT_EQ(labels(*menu),
              (std::vector<std::string>{"&Extended Syntax [x]", "&Advanced Syntax", "&Basic Syntax",
                                        "-", "Ignore &Case [x]", "Don't set Back &References"}));

    // The panel's commands change the options; the log window is not toggled
    // although "Ignore Case" shares its id with View > Log.
    psFilterListCtrl* control = Show(2);
    auto choose = [&](int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
        Pump();
    };
    choose(ID_REGEX_BASIC);
    choose(ID_REGEX_IGNORE_CASE);
    choose(ID_REGEX_NO_BACKREFS);
    EXPECT_TRUE(m_frame->GetLog()->GetFrame()->IsShown());
    EXPECT_EQ(GetRegExFlags(), 2 | 8);
    menu = psBuildRegExOptionsMenu();
    EXPECT_EQ(labels(*menu),
              (std::vector<std::string>{"&Extended Syntax", "&Advanced Syntax", "&Basic Syntax [x]",
                                        "-", "Ignore &Case", "Don't set Back &References [x]"}));

    // The new options apply at the next Return: basic syntax has no '+'.
    const auto& boxes = control->GetFilterBoxes();
    Type(boxes[2], "l+");
    Enter(boxes[2]);
    EXPECT_EQ(control->GetList()->GetItemCount(), 0);
    choose(ID_REGEX_EXTENDED);
    Enter(boxes[2]);
    EXPECT_EQ(control->GetList()->GetItemCount(), 1); // Alpha; case matters now
}

TEST_F(ListPageTest, RightClickingABoxPopsUpTheMenu)
{
    psFilterListCtrl* control = Show(2);
    wxTextCtrl* box = control->GetFilterBoxes()[2];
    m_frame->Raise();
    Pump(200);
    wxString shown;
    // The menu is modal: once it is up, it is dismissed from inside its own loop.
    control->Bind(wxEVT_MENU_OPEN,
                  [&](wxMenuEvent& event)
                  {
                      if (event.GetMenu())
                      {
                          shown = event.GetMenu()->GetTitle();
                          wxMenu* menu = event.GetMenu();
                          control->CallAfter(
                              [menu]
                              {
                                  wxUIActionSimulator keys;
                                  keys.Char(WXK_ESCAPE);
                                  (void)menu;
                              });
                      }
                      event.Skip();
                  });
    wxUIActionSimulator input;
    input.MouseMove(box->GetScreenRect().GetPosition() + wxPoint(10, 5));
    Pump(100);
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(PumpUntil([&] { return !shown.empty(); }));
    Pump(200);
    EXPECT_EQ(shown, "RegExp Options");

    // The rows never show the filter bar's menu.
    shown.clear();
    wxContextMenuEvent rows(wxEVT_CONTEXT_MENU, control->GetList()->GetId(), wxDefaultPosition);
    rows.SetEventObject(control->GetList());
    control->GetList()->GetEventHandler()->ProcessEvent(rows);
    Pump();
    EXPECT_TRUE(shown.empty());
}

TEST_F(ListPageTest, ReopeningAndAFailedOpenReplaceThePages)
{
    Open(Fixture(m_dir.File("again.u")));
    EXPECT_EQ(m_frame->GetNotebook()->GetPageCount(), 6u); // never eight
    WriteFile(m_dir.File("bad.u"), {1, 2, 3, 4, 5});
    Open(m_dir.File("bad.u"));
    EXPECT_EQ(m_frame->GetNotebook()->GetPageCount(), 0u);
    EXPECT_EQ(m_frame->GetNotebook()->GetPackage(), nullptr);
}
} // namespace
