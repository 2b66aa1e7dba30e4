// Edit > Copy and Ctrl+C on lists, trees, property lines, bytes and source
// text; the context menus of rows, nodes, property lines and the hex view;
// tooltips of cut-off cells. Real keys and clicks, the clipboard read back.

#include "GuiTest.h"

#include "base/psHexText.h"
#include "controls/psFilterListCtrl.h"
#include "controls/psHexView.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "views/psListPage.h"
#include "views/psNotebook.h"
#include "views/psObjectPane.h"
#include "views/psPageSet.h"
#include "views/psPropertyTree.h"
#include "views/psTreePage.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/notebook.h>
#include <wx/stc/stc.h>
#include <wx/uiaction.h>

namespace
{
// A Str of 300 characters, so that the tooltip test has a value wider than the property tree's
// Value column; the expected tip is this text in double quotes.
const std::string LongNote(300, 'n');

// Holds the clipboard lock only for this call. It returns the marker "<nothing>" when the
// clipboard cannot be opened or holds no text, so a failed read shows in an assertion as that word
// rather than as an empty string.
std::string Clipboard()
{
    wxClipboardLocker locker;
    wxTextDataObject data;
    if (!locker || !wxTheClipboard->GetData(data))
        return "<nothing>";
    return data.GetText().utf8_string();
}

// wxTheClipboard takes ownership of the data object allocated here, so it is not deleted by the
// caller.
void SetClipboard(const std::string& text)
{
    wxClipboardLocker locker;
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
}

// Each test gets one package, Level.u, which imports Core, Core.Actor and Core.TextBuffer and
// exports the class Door (with its source) and Door0, an instance of Door. The m_ fields keep the
// references returned while building it; the tests turn them into record indices, e.g. m_door0 - 1
// for Door0's export record.
class CopyMenuTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        PackageWriter w;
        PackageBuilder b(w);
        const int32_t core = b.ImportPackage("Core");
        m_actor = b.ImportClass(core, "Actor");
        const int32_t textBuffer = b.ImportClass(core, "TextBuffer");
        // Door is stored with its source text, whose first ten characters "class Door" are what
        // the Source tab test selects and copies.
        m_door = b.ClassWithSource(textBuffer, "Door", "class Door extends Actor;\r\n", m_actor,
                                   PackageBuilder::Standalone);
        PropertyBytes p(w);
        // Door0's four properties cover the menu cases the tests need: a plain number (Health), a
        // reference to an export (Other, the class Door), a reference to an import (Base, Actor)
        // and the long Str (Note).
        p.Int("Health", 5)
            .Object("Other", m_door)
            .Object("Base", m_actor)
            .Str("Note", LongNote)
            .End();
        m_door0 = w.Export(
            TestExport().OfClass(m_door).Named(b.Name("Door0")).Flags(PackageBuilder::Member),
            p.Bytes);
        // The package is written into the test's own folder and opened in the frame.
        Open(w.Write(m_dir.File("Level.u")));
        m_pane = m_frame->GetObjectPane();
        // The frame is raised and pumped before any simulated input, because wxUIActionSimulator
        // sends its keys and clicks to whatever window is on screen and focused.
        m_frame->Raise();
        Pump(100);
    }

    // A page of the page set, shown.
    wxWindow* ShowPage(const char* name, psPageKind kind)
    {
        // Matches on both kind and name, because "exports" names both a List page and a Tree page.
        // It selects notebook page i for page-set entry i, so the notebook must hold the pages in
        // page-set order. It returns nullptr when nothing matches.
        for (size_t i = 0; i < psPageSet().size(); ++i)
            if (psPageSet()[i].Kind == kind && std::string(psPageSet()[i].Name) == name)
            {
                m_frame->GetNotebook()->SetSelection(i);
                Pump(150);
                return m_frame->GetNotebook()->GetPage(i);
            }
        return nullptr;
    }

    psFilterList* ShowList(const char* name)
    {
        // For a page that is not a psListPage, dynamic_cast yields null, and so does this
        // function.
        auto* page = dynamic_cast<psListPage*>(ShowPage(name, psPageKind::List));
        return page ? page->GetFilterCtrl()->GetList() : nullptr;
    }

    // The centre of a list's cell, on screen.
    wxPoint CellPoint(psFilterList* list, long item, int column)
    {
        // The row is scrolled into view first; otherwise the rectangle of a row outside the view
        // gives a point the simulated mouse cannot hit.
        list->EnsureVisible(item);
        Pump(50);
        wxRect rect;
        list->GetSubItemRect(item, column, rect);
        // The point is 10 pixels in from the cell's left edge and halfway down, converted to
        // screen coordinates because wxUIActionSimulator works in those.
        return list->ClientToScreen(wxPoint(rect.x + 10, rect.y + rect.height / 2));
    }

    // The centre of a tree line's cell, on screen.
    wxPoint TreePoint(psTreeList* tree, size_t line, int column)
    {
        // The text rectangle is in the rows window's coordinates, not the tree's, so it is that
        // window that converts the point to the screen.
        const wxRect cell = tree->GetCellTextRect(line, static_cast<size_t>(column));
        return tree->GetRowsWindow()->ClientToScreen(wxPoint(cell.x + 4, cell.y + cell.height / 2));
    }

    // The pointer moves and the events are pumped before the button goes down, so the control has
    // seen the pointer over it. The second pump lets handlers, menus and clipboard writes finish
    // before the caller checks them.
    void Click(const wxPoint& at, int button = wxMOUSE_BTN_LEFT)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(at);
        Pump(50);
        mouse.MouseClick(button);
        Pump(150);
    }

    // Moves the pointer only, with no click; the tooltip checks use this to hover over a cell.
    void MoveTo(const wxPoint& at)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(at);
        Pump(150);
    }

    // Ctrl+C as the user types it; what the clipboard then holds.
    std::string CtrlC()
    {
        // Seeding "<before>" makes a Ctrl+C that copies nothing show up as that marker, rather
        // than as text left from an earlier step.
        SetClipboard("<before>");
        wxUIActionSimulator keys;
        keys.Char('c', wxMOD_CONTROL);
        Pump(150);
        return Clipboard();
    }

    // The line of the property tree whose Name is name.
    size_t PropertyLine(const std::string& name)
    {
        psPropertyTree* tree = m_pane->GetProperties();
        for (size_t i = 0; i < tree->GetVisibleCount(); ++i)
            if (tree->GetItemText(tree->GetVisibleItem(i), psPropertyTree::Name) == name)
                return i;
        ADD_FAILURE() << "no property " << name;
        return 0;
    }

    // Shows Door0 in the object pane, from the Exports page.
    void ShowDoor0()
    {
        // The click goes through the list, and the wait lasts until the pane shows that export.
        // Then the pane's first tab is selected and pumped, so property lines are laid out before
        // any clicks.
        psFilterList* list = ShowList("exports");
        ClickListRow(list, list->ItemOfRecord(m_door0 - 1));
        ASSERT_TRUE(PumpUntil([&] { return m_pane->GetExportIndex() == m_door0 - 1; }));
        m_pane->GetTabs()->SetSelection(0);
        Pump(100);
    }

    // The column of a title in a list.
    int ColumnTitled(psFilterList* list, const char* title)
    {
        const auto& columns = list->GetModel().GetColumns();
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].Title == title)
                return static_cast<int>(c);
        // As in PropertyLine, a missing title fails the test and falls back to column 0.
        ADD_FAILURE() << "no column " << title;
        return 0;
    }

    // The text of the hex view's selected byte, as a pair or as the text
    // column shows it.
    std::string SelectedByte(psHexView* hex, bool text)
    {
        const uint64_t at = hex->GetSelectionStart();
        const wxString line = hex->GetLineText(static_cast<size_t>(at / psHexBytesPerLine));
        const auto byte = static_cast<size_t>(at % psHexBytesPerLine);
        return (text ? line.Mid(psHexTextColumn + byte, 1) : line.Mid(psHexPairColumn(byte), 2))
            .utf8_string();
    }

    std::string ListRowText(psFilterList* list, long item)
    {
        // Columns are joined with tabs and zero-width columns are skipped, with no tab before the
        // first; this is the format the copy is expected to produce.
        std::string text;
        for (int c = 0; c < list->GetColumnCount(); ++c)
            if (list->GetColumnWidth(c) > 0)
                text += (text.empty() ? "" : "\t") + list->GetItemText(item, c).utf8_string();
        return text;
    }

    int32_t m_actor = 0;
    int32_t m_door = 0;
    int32_t m_door0 = 0;
    psObjectPane* m_pane = nullptr;
};

TEST_F(CopyMenuTest, CtrlCCopiesTheSelectedRowsOfListsAndTrees)
{
    wxMenuBar* bar = m_frame->GetMenuBar();
    // Checks that Edit is the second menu and carries the standard Copy item.
    ASSERT_EQ(bar->GetMenuLabelText(1), "Edit"); // after File, as on GNOME and KDE
    ASSERT_NE(bar->GetMenu(1)->FindItem(wxID_COPY), nullptr);

    // Two rows, Ctrl+clicked, in the order shown; a column of no width is
    // not copied.
    psFilterList* list = ShowList("exports");
    // Column 1 is given no width, which hides it from the copied text.
    list->SetColumnWidth(1, 0);
    const long door = list->ItemOfRecord(m_door - 1);
    const long door0 = list->ItemOfRecord(m_door0 - 1);
    ASSERT_GE(door, 0);
    ASSERT_GE(door0, 0);
    // Door0 is clicked first. Control is then held through its own KeyDown and KeyUp, so the click
    // on Door adds a second row to the selection instead of replacing it.
    ClickListRow(list, door0);
    wxUIActionSimulator input;
    input.KeyDown(WXK_CONTROL);
    Click(CellPoint(list, door, 0));
    input.KeyUp(WXK_CONTROL);
    Pump(100);
    // The rows are copied in display order, whatever order they were clicked in, so the
    // expectation sorts the two items.
    const long first = std::min(door, door0);
    const long second = std::max(door, door0);
    const std::string expected = ListRowText(list, first) + "\n" + ListRowText(list, second);
    EXPECT_EQ(CtrlC(), expected);
    EXPECT_NE(expected.find("Door0\t"), std::string::npos);
    // One of the columns is hidden, so each row has GetColumnCount() - 1 cells and
    // GetColumnCount() - 2 tabs; with 5 columns that is 3 tabs per row, 6 in all.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\t'), 2 * (list->GetColumnCount() - 2));

    // Edit > Copy does the same.
    SetClipboard("<before>");
    Command(wxID_COPY);
    EXPECT_EQ(Clipboard(), expected);

    // A filter box copies its own selection.
    auto* filters = dynamic_cast<psFilterListCtrl*>(list->GetParent());
    // With focus in the first filter box, Ctrl+C copies the box's selected text, not the list's
    // rows.
    wxTextCtrl* box = filters->GetFilterBoxes()[0];
    box->SetFocus();
    box->ChangeValue("typed");
    box->SelectAll();
    Pump(50);
    EXPECT_EQ(CtrlC(), "typed");

    // A tree node: its columns.
    auto* page = dynamic_cast<psTreePage*>(ShowPage("exports", psPageKind::Tree));
    ASSERT_NE(page, nullptr);
    psTreeList* tree = page->GetTree();
    ASSERT_GT(tree->GetVisibleCount(), 0u);
    Click(TreePoint(tree, 0, tree->GetMainColumn()));
    std::string node;
    for (size_t c = 0; c < tree->GetColumnCount(); ++c)
        node += (c ? "\t" : "") + tree->GetItemText(tree->GetVisibleItem(0), int(c)).utf8_string();
    EXPECT_EQ(CtrlC(), node);
}

TEST_F(CopyMenuTest, CtrlCCopiesPropertyLinesBytesAndSourceText)
{
    ShowDoor0();
    psPropertyTree* properties = m_pane->GetProperties();
    // The Type column is clicked, yet the whole line is copied as Name=Value, so the column
    // clicked does not change the result.
    Click(TreePoint(properties, PropertyLine("Health"), psPropertyTree::Type));
    EXPECT_EQ(CtrlC(), "Health=5");
    Click(TreePoint(properties, PropertyLine("Other"), psPropertyTree::Offset));
    // A reference to an export is copied as the class and the package-qualified name.
    EXPECT_EQ(CtrlC(), "Other=Class'Level.Door'");

    // The byte clicked, as a hex pair, or as the text column shows it.
    m_pane->GetTabs()->SetSelection(static_cast<size_t>(m_pane->FindTab("Hex")));
    Pump(150);
    psHexView* hex = m_pane->GetHex();
    ASSERT_GT(hex->GetSize(), 16u);
    hex->ScrollToRow(0);
    Pump(50);
    const wxString line = hex->GetLineText(0);
    const int width = hex->GetCharWidth();
    // One and a half character heights plus 2 pixels lands in the middle of the first data line,
    // below the heading line.
    const int y = hex->GetCharHeight() + hex->GetCharHeight() / 2 + 2; // below the heading
    // The x position is the pair column of byte 2, counted in characters, times the character
    // width, plus 2 pixels into the character.
    Click(hex->ClientToScreen(wxPoint(int(psHexPairColumn(2)) * width + 2, y)));
    EXPECT_EQ(hex->GetSelectionStart() % psHexBytesPerLine, 2u);
    EXPECT_EQ(CtrlC(), SelectedByte(hex, false));
    Click(hex->ClientToScreen(wxPoint(int(psHexTextColumn + 3) * width + 2, y)));
    EXPECT_EQ(hex->GetSelectionStart() % psHexBytesPerLine, 3u);
    EXPECT_EQ(CtrlC(), SelectedByte(hex, true));
    // A range: pairs with blanks between.
    hex->SetCopyAsText(false);
    hex->SetSelection(0, 4);
    EXPECT_EQ(CtrlC(), line.Mid(psHexPairColumn(0), 11).utf8_string());

    // The Source tab's selection.
    psFilterList* list = ShowList("exports");
    // The test switches to the class Door, since Door0 is an instance and only the class carries
    // source text.
    ClickListRow(list, list->ItemOfRecord(m_door - 1));
    ASSERT_TRUE(PumpUntil([&] { return m_pane->GetExportIndex() == m_door - 1; }));
    m_pane->GetTabs()->SetSelection(static_cast<size_t>(m_pane->FindTab("Source")));
    // Waits for the Source tab to fill before selecting in it, so the selection is not applied to
    // an empty control.
    ASSERT_TRUE(PumpUntil([&] { return !m_pane->GetSource()->GetText().empty(); }));
    m_pane->GetSource()->SetFocus();
    m_pane->GetSource()->SetSelection(0, 10);
    Pump(50);
    EXPECT_EQ(CtrlC(), "class Door");
}

TEST_F(CopyMenuTest, AnExportRowsMenuCopiesFiltersShowsAndSaves)
{
    psFilterList* list = ShowList("exports");
    const long door = list->ItemOfRecord(m_door - 1);
    const int nameColumn = ColumnTitled(list, "ObjectName");
    const wxPoint name = CellPoint(list, door, nameColumn);

    // Right-click selects the row and names the cell.
    m_frame->MenuPick = "Copy Cell";
    Click(name, wxMOUSE_BTN_RIGHT);
    ASSERT_EQ(m_frame->MenusShown, 1);
    EXPECT_EQ(list->GetSelectedRecord(), m_door - 1);
    EXPECT_EQ(m_frame->MenuLabels,
              (std::vector<std::string>{"Copy", "Copy Cell", "Show in Export Tree", "Save As...",
                                        "Filter by This Value"}));
    // Copy Cell copies only the ObjectName cell under the pointer.
    EXPECT_EQ(Clipboard(), "Door");

    // The cell's text, exactly: "Door" and not "Door0".
    m_frame->MenuPick = "Filter by This Value";
    Click(name, wxMOUSE_BTN_RIGHT);
    psFilterListCtrl* filters = dynamic_cast<psFilterListCtrl*>(list->GetParent());
    // The cell's value goes into that column's filter box anchored as ^Door$, so Door0, which only
    // starts with Door, is filtered out and one row is left.
    EXPECT_EQ(filters->GetFilterBoxes()[static_cast<size_t>(nameColumn)]->GetValue(), "^Door$");
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, nameColumn), "Door");

    m_frame->MenuPick = "Show in Export Tree";
    // Door is now row 0, the only row left.
    Click(CellPoint(list, 0, 0), wxMOUSE_BTN_RIGHT);
    Pump(150);
    // Show in Export Tree switched the notebook to a tree page; the cast checks that, and the
    // check below confirms the node selected is Door's.
    auto* page = dynamic_cast<psTreePage*>(m_frame->GetNotebook()->GetPage(
        static_cast<size_t>(m_frame->GetNotebook()->GetSelection())));
    ASSERT_NE(page, nullptr);
    const wxTreeItemId selected = page->GetTree()->GetSelection();
    ASSERT_TRUE(selected.IsOk());
    EXPECT_EQ(page->GetTree()->NodeFromItem(selected)->Row, m_door - 1);

    // Back from the tree's node, whose menu offers Show in Exports.
    const int line = page->GetTree()->GetLineOf(selected);
    m_frame->MenuPick = "Show in Exports";
    Click(TreePoint(page->GetTree(), size_t(line), page->GetTree()->GetMainColumn()),
          wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(m_frame->MenuLabels,
              (std::vector<std::string>{"Copy", "Copy Cell", "Show in Exports", "Save As..."}));
    // The list's parent is the filter control and its parent is the list page, which is the
    // notebook page expected to be shown again.
    EXPECT_EQ(m_frame->GetNotebook()->GetCurrentPage(), list->GetParent()->GetParent());

    // Save As saves the row right-clicked.
    m_frame->SaveChoices.push_back(m_dir.File("Door.uc"));
    m_frame->MenuPick = "Save As...";
    Click(CellPoint(list, list->ItemOfRecord(m_door - 1), 0), wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(m_frame->SuggestedName, "Door.uc");
    EXPECT_TRUE(wxFileExists(m_dir.File("Door.uc")));
}

TEST_F(CopyMenuTest, ImportsAndReferencesGoToTheirDefinition)
{
    // An import's row: Go to Definition, which looks for its package.
    psFilterList* imports = ShowList("imports");
    // ImportClass's value is a negative reference, so -m_actor - 1 gives the zero-based import
    // record; for example, -1 becomes 0.
    const long actor = imports->ItemOfRecord(-m_actor - 1);
    ASSERT_GE(actor, 0);
    m_frame->MenuPick = "Go to Definition";
    Click(CellPoint(imports, actor, 0), wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(m_frame->MenuLabels,
              (std::vector<std::string>{"Copy", "Copy Cell", "Go to Definition",
                                        "Filter by This Value"}));
    // rfind with position 0 tests for a prefix, so any log line beginning "Go to Definition: "
    // ends the wait.
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            for (const std::string& text : LogLines(m_frame))
                if (WithoutTimeStamp(text).rfind("Go to Definition: ", 0) == 0)
                    return true;
            return false;
        }));

    // The menu key and Shift+F10 ask for the focused row's menu.
    for (int key : {int(WXK_MENU), int(WXK_F10)})
    {
        const int shown = m_frame->MenusShown;
        wxUIActionSimulator keys;
        keys.Char(key, key == WXK_F10 ? wxMOD_SHIFT : wxMOD_NONE);
        Pump(150);
        EXPECT_EQ(m_frame->MenusShown, shown + 1) << key;
        EXPECT_EQ(m_frame->MenuLabels.front(), "Copy") << key;
    }

    // Property lines: a reference to an export selects it; to an import,
    // Go to Definition too; a number, none.
    ShowDoor0();
    psPropertyTree* properties = m_pane->GetProperties();
    // A number offers no definition to go to, so its menu has only the two copy items.
    Click(TreePoint(properties, PropertyLine("Health"), psPropertyTree::Value), wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(m_frame->MenuLabels, (std::vector<std::string>{"Copy", "Copy Cell"}));
    Click(TreePoint(properties, PropertyLine("Base"), psPropertyTree::Value), wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(m_frame->MenuLabels,
              (std::vector<std::string>{"Copy", "Copy Cell", "Go to Definition"}));
    m_frame->MenuPick = "Go to Definition";
    Click(TreePoint(properties, PropertyLine("Other"), psPropertyTree::Value), wxMOUSE_BTN_RIGHT);
    // Other refers to Door in this package, so going to its definition shows Door in the pane and
    // selects its row on the Exports page.
    EXPECT_TRUE(PumpUntil([&] { return m_pane->GetExportIndex() == m_door - 1; }));
    EXPECT_EQ(ShowList("exports")->GetSelectedRecord(), m_door - 1);

    // The hex view: Copy alone.
    ShowDoor0();
    m_pane->GetTabs()->SetSelection(static_cast<size_t>(m_pane->FindTab("Hex")));
    Pump(150);
    psHexView* hex = m_pane->GetHex();
    hex->ScrollToRow(0);
    Pump(50);
    m_frame->MenuPick = "Copy";
    // The right-click on byte 1 of the first data line also moves the selection there, which is
    // why Copy then copies that byte's pair.
    Click(hex->ClientToScreen(wxPoint(int(psHexPairColumn(1)) * hex->GetCharWidth() + 2,
                                      hex->GetCharHeight() * 3 / 2 + 2)),
          wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(m_frame->MenuLabels, (std::vector<std::string>{"Copy"}));
    EXPECT_EQ(hex->GetSelectionStart() % psHexBytesPerLine, 1u);
    EXPECT_EQ(Clipboard(), SelectedByte(hex, false));
}

TEST_F(CopyMenuTest, CutOffCellsShowTheirWholeTextAsATooltip)
{
    ShowDoor0();
    psPropertyTree* properties = m_pane->GetProperties();
    // A Str wider than the Value column, and short texts.
    MoveTo(TreePoint(properties, PropertyLine("Note"), psPropertyTree::Value));
    // The tip holds the whole value as the Value column shows it, in quotes.
    EXPECT_EQ(properties->GetCellTip(), "\"" + LongNote + "\"");
    MoveTo(TreePoint(properties, PropertyLine("Health"), psPropertyTree::Value));
    // No tip is shown where the text fits: a short value, or the Type column of the long one.
    EXPECT_EQ(properties->GetCellTip(), "");
    MoveTo(TreePoint(properties, PropertyLine("Note"), psPropertyTree::Type));
    EXPECT_EQ(properties->GetCellTip(), "");

    // A list cell narrower than its text, then wide enough.
    psFilterList* list = ShowList("exports");
    const long door0 = list->ItemOfRecord(m_door0 - 1);
    const int nameColumn = ColumnTitled(list, "ObjectName");
    // At 20 pixels the column is narrower than "Door0".
    list->SetColumnWidth(nameColumn, 20);
    Pump(100);
    // CellPoint lies 10 pixels into the cell; moving 6 left keeps the pointer inside the 20-pixel
    // cell, 4 pixels from its edge.
    MoveTo(CellPoint(list, door0, nameColumn) - wxPoint(6, 0));
    EXPECT_EQ(list->GetCellTip(), "Door0");
    list->SetColumnWidth(nameColumn, 200);
    Pump(100);
    // The pointer leaves for column 0 and comes back, so the name cell is hovered afresh after it
    // was widened.
    MoveTo(CellPoint(list, door0, 0));
    MoveTo(CellPoint(list, door0, nameColumn));
    EXPECT_EQ(list->GetCellTip(), "");
}
} // namespace
