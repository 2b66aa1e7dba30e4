// The object pane: selecting an export in the Exports page or the Export
// Tree fills its Properties, Source and Hex tabs; a property selects its
// bytes; the keyboard moves the selection; it empties where it shows nothing.

#include "GuiTest.h"

#include "app/psFrameCommandIds.h"
#include "controls/psFilterListCtrl.h"
#include "controls/psHexView.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "support/UE3PackageWriter.h"
#include "views/psColumnSets.h"
#include "views/psListPage.h"
#include "views/psNotebook.h"
#include "views/psObjectPane.h"
#include "views/psPropertyTree.h"
#include "views/psTreePage.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fdrepdlg.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace
{
const char* const Source = "class Door extends Actor;\r\nvar int Health;\r\n";

// The controls of a window and of its children, depth first, of one kind.
template <typename Control> std::vector<Control*> ControlsIn(wxWindow* window)
{
    std::vector<Control*> found;
    std::vector<wxWindow*> pending{window};
    while (!pending.empty())
    {
        wxWindow* next = pending.back();
        pending.pop_back();
        if (auto* control = dynamic_cast<Control*>(next))
            found.push_back(control);
        for (wxWindow* child : next->GetChildren())
            pending.push_back(child);
    }
    return found;
}

class ObjectPaneTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        PackageWriter w;
        PackageBuilder b(w);
        const int32_t core = b.ImportPackage("Core");
        const int32_t actor = b.ImportClass(core, "Actor");
        const int32_t textBuffer = b.ImportClass(core, "TextBuffer");
        const int32_t door =
            b.ClassWithSource(textBuffer, "Door", Source, actor, PackageBuilder::Standalone);
        PropertyBytes inner(w);
        inner.Int("Count", 3).End();
        PropertyBytes p(w);
        p.Int("Health", 5).Struct("Info", "DoorInfo", inner.Bytes).Float("Speed", 2.5f).End();
        m_door0 = w.Export(
            TestExport().OfClass(door).Named(b.Name("Door0")).Flags(PackageBuilder::Member),
            p.Bytes);
        PropertyBytes broken(w);
        broken.Bool("bOpen", true).Raw(PropertyBytes::Compact(900));
        m_broken = w.Export(
            TestExport().OfClass(door).Named(b.Name("Door1")).Flags(PackageBuilder::Member),
            broken.Bytes);
        // A struct whose tag list ends 3 bytes before its stated size.
        PropertyBytes range(w);
        range.Float("Min", 1).Float("Max", 2).End();
        PropertyBytes members(w);
        members.Struct("X", "Range", range.Bytes).End();
        PropertyBytes spread(w);
        spread
            .StructStating("Spread", "RangeVector", members.Bytes,
                           static_cast<uint16_t>(members.Bytes.size() + 3))
            .Int("After", 1)
            .End();
        m_spread = w.Export(
            TestExport().OfClass(door).Named(b.Name("Door2")).Flags(PackageBuilder::Member),
            spread.Bytes);
        m_writer = w;
        Open(w.Write(m_dir.File("Level.u")));
        m_pane = m_frame->GetObjectPane();
        m_frame->Raise();
        Pump(100);
    }

    psFilterList* ExportList() { return ShowExportsPage(m_frame); }

    std::vector<std::string> PropertyLines()
    {
        std::vector<std::string> lines;
        psPropertyTree* tree = m_pane->GetProperties();
        for (size_t i = 0; i < tree->GetVisibleCount(); ++i)
        {
            std::string line;
            for (int c = 0; c < 4; ++c)
                line +=
                    (c ? "|" : "") + tree->GetItemText(tree->GetVisibleItem(i), c).utf8_string();
            lines.push_back(line);
        }
        return lines;
    }

    std::string Hex(uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", value);
        return text;
    }

    PackageWriter m_writer;
    int32_t m_door0 = 0;
    int32_t m_broken = 0;
    int32_t m_spread = 0;
    psObjectPane* m_pane = nullptr;
};

TEST_F(ObjectPaneTest, ClickingAnExportFillsTheThreeTabs)
{
    ASSERT_TRUE(m_frame->GetSplitter()->IsSplit());
    EXPECT_EQ(m_pane->GetExportIndex(), -1);
    EXPECT_EQ(m_pane->GetProperties()->GetVisibleCount(), 0u);
    EXPECT_EQ(m_pane->GetHex()->GetSize(), 0u);
    EXPECT_EQ(m_pane->GetTabs()->GetPageText(0), "Properties");
    EXPECT_EQ(m_pane->GetTabs()->GetPageText(1), "Source");
    EXPECT_EQ(m_pane->GetTabs()->GetPageText(2), "Hex");

    psFilterList* list = ExportList();
    ClickListRow(list, m_door0 - 1);
    ASSERT_TRUE(PumpUntil([&] { return m_pane->GetExportIndex() == m_door0 - 1; }));
    const uint32_t at = m_writer.DataOffset(m_door0);
    EXPECT_EQ(PropertyLines(), (std::vector<std::string>{
                                   "Health|IntProperty|5|" + Hex(at),
                                   "Info|StructProperty DoorInfo|(Count=3)|" + Hex(at + 6),
                                   "Speed|FloatProperty|2.500000|" + Hex(at + 17),
                               }));
    // The struct's members lie under it.
    psPropertyTree* tree = m_pane->GetProperties();
    tree->Expand(tree->GetVisibleItem(1));
    EXPECT_EQ(PropertyLines()[2], "Count|IntProperty|3|" + Hex(at + 10));
    EXPECT_EQ(m_pane->GetSource()->GetText(), "");
    EXPECT_TRUE(m_pane->GetSourceNote()->IsShown());
    EXPECT_EQ(m_pane->GetSourceNote()->GetLabel(), "This object has no script source or text.");
    psHexView* hex = m_pane->GetHex();
    EXPECT_EQ(hex->GetOffset(), at);
    EXPECT_EQ(hex->GetSize(), m_writer.DataOffset(m_broken) - at);
    char head[16];
    std::snprintf(head, sizeof head, "%08X: ", at);
    EXPECT_EQ(hex->GetLineText(0).substr(0, 10), head);

    // The class: its script in the Source tab, read-only, with line numbers.
    ClickListRow(list, 0);
    ASSERT_TRUE(PumpUntil([&] { return m_pane->GetExportIndex() == 0; }));
    wxStyledTextCtrl* source = m_pane->GetSource();
    EXPECT_EQ(source->GetText(), Source);
    EXPECT_TRUE(source->GetReadOnly());
    // The class's data are a stand-in: the note says that no defaults could
    // be appended, and why.
    EXPECT_TRUE(m_pane->GetSourceNote()->IsShown());
    EXPECT_TRUE(m_pane->GetSourceNote()->GetLabel().StartsWith(
        "The class's default properties cannot be decoded: "))
        << m_pane->GetSourceNote()->GetLabel();
    EXPECT_GT(source->GetMarginWidth(0), 0);
    source->Colourise(0, -1);
    EXPECT_EQ(source->GetStyleAt(0), wxSTC_C_WORD); // "class"
    EXPECT_EQ(m_pane->GetProperties()->GetVisibleCount(), 0u);

    // Ctrl+F in the source opens the find dialog; finding selects the text.
    m_pane->GetTabs()->SetSelection(1);
    source->SetFocus();
    Pump(100);
    wxUIActionSimulator keys;
    keys.Char('f', wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([] { return wxWindow::FindWindowByLabel("Find") != nullptr; }));
    EXPECT_TRUE(m_pane->FindInSource("Health", wxFR_DOWN));
    EXPECT_EQ(source->GetSelectedText(), "Health");
    EXPECT_FALSE(m_pane->FindInSource("Nowhere", wxFR_DOWN));
}

TEST_F(ObjectPaneTest, SelectingAPropertySelectsItsBytesAndTheErrorLineIsRed)
{
    m_pane->ShowExport(m_frame->GetPackage(), m_door0 - 1);
    psPropertyTree* tree = m_pane->GetProperties();
    psHexView* hex = m_pane->GetHex();
    const struct
    {
        int Line;
        uint64_t Start, Length;
    } cases[] = {{0, 0, 6}, {1, 6, 11}, {2, 17, 6}};
    for (const auto& c : cases)
    {
        tree->SelectLine(c.Line);
        Pump();
        EXPECT_EQ(hex->GetSelectionStart(), c.Start) << c.Line;
        EXPECT_EQ(hex->GetSelectionLength(), c.Length) << c.Line;
    }
    // A struct's bytes end at its list's "None", where the next tag begins.
    m_pane->ShowExport(m_frame->GetPackage(), m_spread - 1);
    for (const auto& c : {std::pair<int, uint64_t>{0, 0}, {1, 22}})
    {
        tree->SelectLine(c.first);
        Pump();
        EXPECT_EQ(hex->GetSelectionStart(), c.second) << c.first;
        EXPECT_EQ(hex->GetSelectionLength(), c.first == 0 ? 22u : 6u) << c.first;
    }
    m_pane->ShowExport(m_frame->GetPackage(), m_door0 - 1);
    // A real click on the first line.
    m_pane->GetTabs()->SetSelection(0);
    Pump(100);
    wxUIActionSimulator mouse;
    mouse.MouseMove(
        tree->GetRowsWindow()->ClientToScreen(tree->GetLineRect(0).GetPosition() + wxPoint(40, 4)));
    Pump(50);
    mouse.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return hex->GetSelectionStart() == 0; }));

    m_pane->ShowExport(m_frame->GetPackage(), m_broken - 1);
    const uint32_t error = m_writer.DataOffset(m_broken) + 2;
    EXPECT_EQ(PropertyLines(),
              (std::vector<std::string>{"bOpen|BoolProperty|True|" + Hex(error - 2),
                                        "Error||Name index 900 of the tag at " + Hex(error) +
                                            " is out of range|" + Hex(error)}));
    const wxTreeItemId last = tree->GetVisibleItem(1);
    EXPECT_TRUE(tree->IsErrorItem(last));
    EXPECT_EQ(tree->OnGetItemColour(tree->GetItemData(last)), *wxRED);
    EXPECT_FALSE(tree->OnGetItemColour(tree->GetItemData(tree->GetVisibleItem(0))).IsOk());
    tree->SelectLine(1);
    EXPECT_EQ(hex->GetSelectionStart(), 2u);
    EXPECT_EQ(hex->GetOffset() + 2, error);
}

TEST_F(ObjectPaneTest, TheKeyboardMovesTheSelectionAndThePaneFollows)
{
    psFilterList* list = ExportList();
    ClickListRow(list, 0);
    ASSERT_TRUE(PumpUntil([&] { return m_pane->GetExportIndex() == 0; }));
    wxUIActionSimulator keys;
    for (int expected = 1; expected <= 3; ++expected)
    {
        keys.Char(WXK_DOWN);
        EXPECT_TRUE(PumpUntil([&] { return m_pane->GetExportIndex() == expected; })) << expected;
    }
    EXPECT_EQ(m_pane->GetProperties()->GetVisibleCount(), 2u); // Door1: a tag and the error

    // In the hex view the arrows move the selected byte.
    psHexView* hex = m_pane->GetHex();
    m_pane->GetTabs()->SetSelection(2);
    hex->SetFocus();
    hex->SetSelection(0, 1);
    Pump(100);
    ASSERT_EQ(hex->GetSize(), 4u);
    keys.Char(WXK_DOWN); // a line down: past the end, so the last byte
    EXPECT_TRUE(PumpUntil([&] { return hex->GetSelectionStart() == 3; }));
    keys.Char(WXK_LEFT);
    EXPECT_TRUE(PumpUntil([&] { return hex->GetSelectionStart() == 2; }));
}

TEST_F(ObjectPaneTest, TheSelectionFollowsItsObjectThroughSortsAndFilters)
{
    psFilterList* list = ExportList();
    auto* bar = dynamic_cast<psFilterListCtrl*>(list->GetParent());
    ASSERT_NE(bar, nullptr);
    // The rows the list selects, the export the pane shows, and Save As.
    const auto state = [&]
    {
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        std::string text;
        for (long item = list->GetFirstSelected(); item >= 0; item = list->GetNextSelected(item))
            text += "row " + std::to_string(item) + ", ";
        text += "pane " + std::to_string(m_pane->GetExportIndex());
        return text + (m_frame->GetMenuBar()->IsEnabled(wxID_SAVEAS) ? ", Save As" : "");
    };
    wxUIActionSimulator input;
    const auto clickHeader = [&](int column)
    {
        int x = 30;
        for (int c = 0; c < column; ++c)
            x += list->GetColumnWidth(c);
        input.MouseMove(list->ClientToScreen(wxPoint(x, 8)));
        Pump(50);
        input.MouseClick();
        Pump(600); // the next click is not a double-click
    };
    const auto filterNames = [&](const std::string& text)
    {
        wxTextCtrl* box = bar->GetFilterBoxes()[psExportColumns::ObjectName];
        box->SetFocus();
        box->SelectAll();
        Pump(100);
        if (text.empty())
            input.Char(WXK_DELETE);
        else
            input.Text(text.c_str());
        input.Char(WXK_RETURN);
        Pump(200);
    };

    // The class: its source can be saved. The pane keeps what it shows (a
    // selected text) while its object stays selected.
    ClickListRow(list, 0);
    ASSERT_TRUE(PumpUntil([&] { return m_pane->GetExportIndex() == 0; }));
    EXPECT_EQ(state(), "row 0, pane 0, Save As");
    m_pane->GetSource()->SetSelection(0, 5);

    // By name, then the reverse: the class goes last (after its
    // ScriptText, Door2, Door1 and Door0), and stays selected.
    clickHeader(psExportColumns::ObjectName);
    clickHeader(psExportColumns::ObjectName);
    ASSERT_EQ(list->GetItemText(4, psExportColumns::ObjectName), "Door");
    EXPECT_EQ(state(), "row 4, pane 0, Save As");
    EXPECT_EQ(m_pane->GetSource()->GetSelectedText(), "class");

    // A filter that drops it keeps another object at its row: nothing is
    // selected, the pane is empty and there is nothing to save.
    filterNames("Door1");
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(state(), "pane -1");
    ClickListRow(list, 0);
    EXPECT_TRUE(PumpUntil([&] { return m_pane->GetExportIndex() == m_broken - 1; }));
    EXPECT_EQ(state(), "row 0, pane " + std::to_string(m_broken - 1));

    // Every row again: the selection stays on Door1, at its row among them.
    filterNames("");
    ASSERT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(state(), "row 2, pane " + std::to_string(m_broken - 1));

    // The pane shows the selection of the page in front: the class in the
    // Export Tree, then Door1 again back on the Exports page.
    m_frame->GetNotebook()->SetSelection(4);
    Pump(100);
    psTreeList* tree = dynamic_cast<psTreePage*>(m_frame->GetNotebook()->GetPage(4))->GetTree();
    ASSERT_TRUE(tree->SelectRecord(0));
    EXPECT_EQ(m_pane->GetExportIndex(), 0);
    list = ExportList();
    EXPECT_EQ(state(), "row 2, pane " + std::to_string(m_broken - 1));
    m_frame->GetNotebook()->SetSelection(4);
    Pump(100);
    EXPECT_EQ(state(), "row 2, pane 0, Save As");
}

TEST_F(ObjectPaneTest, ExportTreeImportsViewObjectAndClosing)
{
    // A record node of the Export Tree shows its export.
    m_frame->GetNotebook()->SetSelection(4);
    Pump(100);
    auto* treePage = dynamic_cast<psTreePage*>(m_frame->GetNotebook()->GetPage(4));
    psTreeList* tree = treePage->GetTree();
    tree->ExpandRoot();
    Pump();
    ASSERT_GT(tree->GetVisibleCount(), 0u);
    tree->SelectLine(0);
    const int row = tree->NodeFromItem(tree->GetVisibleItem(0))->Row;
    ASSERT_GE(row, 0);
    EXPECT_EQ(m_pane->GetExportIndex(), row);

    // Another view starts with nothing selected, and the pane empty.
    PickTreeView(treePage, 1);
    EXPECT_EQ(m_pane->GetExportIndex(), -1);

    // An import shows nothing.
    m_frame->GetNotebook()->SetSelection(3);
    auto* imports = dynamic_cast<psListPage*>(m_frame->GetNotebook()->GetPage(3));
    Pump(100);
    ClickListRow(imports->GetFilterCtrl()->GetList(), 0);
    EXPECT_TRUE(PumpUntil([&] { return m_pane->GetExportIndex() == -1; }));

    // View > Object hides the pane; shown again it shows the selection.
    m_pane->ShowExport(m_frame->GetPackage(), m_door0 - 1);
    Command(ID_TOGGLE_OBJECT);
    EXPECT_FALSE(m_frame->GetSplitter()->IsSplit());
    EXPECT_FALSE(m_frame->GetMenuBar()->IsChecked(ID_TOGGLE_OBJECT));
    EXPECT_EQ(m_pane->GetExportIndex(), -1);
    psFilterList* list = ExportList();
    ClickListRow(list, m_broken - 1);
    Command(ID_TOGGLE_OBJECT);
    EXPECT_TRUE(m_frame->GetSplitter()->IsSplit());
    EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(ID_TOGGLE_OBJECT));
    EXPECT_EQ(m_pane->GetExportIndex(), m_broken - 1);

    // Closing the package empties the pane.
    m_frame->ClosePackage();
    Pump();
    EXPECT_EQ(m_pane->GetExportIndex(), -1);
    EXPECT_EQ(m_pane->GetProperties()->GetVisibleCount(), 0u);
    EXPECT_EQ(m_pane->GetHex()->GetSize(), 0u);
    EXPECT_EQ(m_pane->GetSource()->GetText(), "");
}
TEST_F(ObjectPaneTest, TheFindDialogSelectsAndScrollsToTheMatch)
{
    // Far apart in a long script: names that differ in case and one that
    // only begins with the word.
    std::string script = "class Door extends Actor;\r\n";
    for (int line = 1; line < 240; ++line)
        script += line == 60    ? "var int HealthMax;\r\n"
                  : line == 120 ? "var int health;\r\n"
                  : line == 180 ? "var int Health;\r\n"
                                : "// line " + std::to_string(line) + "\r\n";
    PackageWriter w;
    PackageBuilder b(w);
    b.ClassWithSource(b.ImportClass(b.ImportPackage("Core"), "TextBuffer"), "Door", script);
    Open(w.Write(m_dir.File("Door.u")));
    m_pane->ShowExport(m_frame->GetPackage(), 0);
    m_pane->GetTabs()->SetSelection(1);
    wxStyledTextCtrl* source = m_pane->GetSource();
    ASSERT_EQ(source->GetLineCount(), 241);
    source->SetFocus();
    Pump(100);

    wxUIActionSimulator input;
    input.Char('f', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return m_pane->GetFindDialog() != nullptr; }));
    wxFindReplaceDialog* dialog = m_pane->GetFindDialog();
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsShown(); }));
    const auto texts = ControlsIn<wxTextCtrl>(dialog);
    const auto boxes = ControlsIn<wxCheckBox>(dialog);
    const auto directions = ControlsIn<wxRadioBox>(dialog);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(directions.size(), 1u);
    wxCheckBox* wholeWord = nullptr;
    wxCheckBox* matchCase = nullptr;
    for (wxCheckBox* box : boxes)
        (box->GetLabel().Lower().Contains("case") ? matchCase : wholeWord) = box;
    ASSERT_TRUE(wholeWord && matchCase);
    Pump(200);
    texts[0]->SetFocus();
    Pump(100);
    input.Text("Health");
    ASSERT_TRUE(PumpUntil([&] { return texts[0]->GetValue() == "Health"; }));

    // Each step presses Return in the dialog (the last clicks Find) with
    // its options set; the match is selected and its line on screen.
    const struct
    {
        bool WholeWord, MatchCase, Down;
        int Line;
        const char* Selected;
    } steps[] = {
        {false, false, true, 60, "Health"},   // HealthMax
        {false, false, true, 120, "health"},  // any case
        {false, false, true, 180, "Health"},  // the next
        {false, false, true, 60, "Health"},   // round the end
        {true, true, true, 180, "Health"},    // neither HealthMax nor health
        {true, false, false, 120, "health"},  // up
        {false, false, false, 60, "Health"},  // up again
        {false, false, false, 180, "Health"}, // round the start
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        const auto& step = steps[i];
        wholeWord->SetValue(step.WholeWord);
        matchCase->SetValue(step.MatchCase);
        directions[0]->SetSelection(step.Down ? 1 : 0);
        const int before = source->GetSelectionStart();
        if (i + 1 < std::size(steps))
        {
            texts[0]->SetFocus();
            Pump();
            input.Char(WXK_RETURN);
        }
        else
        {
            auto* find = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_FIND));
            ASSERT_TRUE(find);
            input.MouseMove(
                find->ClientToScreen(wxPoint(find->GetSize().x / 2, find->GetSize().y / 2)));
            Pump(100);
            input.MouseClick();
        }
        ASSERT_TRUE(PumpUntil([&] { return source->GetSelectionStart() != before; })) << i;
        const int line = source->LineFromPosition(source->GetSelectionStart());
        EXPECT_EQ(line, step.Line) << i;
        EXPECT_EQ(source->GetSelectedText(), step.Selected) << i;
        EXPECT_LE(source->GetFirstVisibleLine(), line) << i;
        EXPECT_LT(line, source->GetFirstVisibleLine() + source->LinesOnScreen()) << i;
    }

    // Closed, the dialog comes back with Ctrl+F.
    auto* close = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL));
    ASSERT_TRUE(close);
    input.MouseMove(close->ClientToScreen(wxPoint(close->GetSize().x / 2, close->GetSize().y / 2)));
    Pump(100);
    input.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return m_pane->GetFindDialog() == nullptr; }));
    source->SetFocus();
    Pump(100);
    input.Char('f', wxMOD_CONTROL);
    EXPECT_TRUE(
        PumpUntil([&] { return m_pane->GetFindDialog() && m_pane->GetFindDialog()->IsShown(); }));
}
} // namespace

// An Unreal Engine 3 package: its objects' tags, with the state frame and
// NetIndex before them, fill the Properties tab.
TEST_F(ObjectPaneTest, TheSourceTabColoursStringsNamesKeywordsAndComments)
{
    // The last string is left open at the end of its line, as a broken or
    // cut source has it: it is coloured all the same.
    const std::string script = "class Door extends Actor;\r\n"
                               "// a comment\r\n"
                               "var string Greeting;\r\n"
                               "defaultproperties\r\n"
                               "{\r\n"
                               "    Greeting=\"Hello, world\"\r\n"
                               "    Tag='DoorTag'\r\n"
                               "    Label=\"Open ended\r\n"
                               "}\r\n";
    PackageWriter w;
    PackageBuilder b(w);
    b.ClassWithSource(b.ImportClass(b.ImportPackage("Core"), "TextBuffer"), "Door", script);
    Open(w.Write(m_dir.File("Door.u")));
    m_pane->ShowExport(m_frame->GetPackage(), 0);
    m_pane->GetTabs()->SetSelection(1);
    wxStyledTextCtrl* source = m_pane->GetSource();
    ASSERT_TRUE(PumpUntil([&] { return source->GetText().Contains("Hello"); }));
    Pump(200);
    source->Colourise(0, -1);
    // The colour shown at the second character of a text of the source.
    const auto colourAt = [&](const char* text)
    {
        const int at = source->FindText(0, source->GetLength(), text, 0);
        EXPECT_GE(at, 0) << text;
        return source->StyleGetForeground(source->GetStyleAt(at + 1));
    };
    const wxColour plain = colourAt("Greeting;");
    for (const char* text :
         {"\"Hello", "'DoorTag'", "\"Open ended", "defaultproperties", "// a comment"})
    {
        SCOPED_TRACE(text);
        EXPECT_NE(colourAt(text), plain);
    }
    // A string and a name each have a colour of their own.
    EXPECT_NE(colourAt("\"Hello"), colourAt("'DoorTag'"));
    EXPECT_EQ(colourAt("world\""), colourAt("\"Hello"));
    EXPECT_EQ(colourAt("ended"), colourAt("\"Hello"));
}

class UE3ObjectPaneTest : public FrameTest
{
};

TEST_F(UE3ObjectPaneTest, ThePropertiesTabShowsTheTags)
{
    UE3PackageWriter w;
    const int32_t core = w.Import(
        UE3Import().ClassIn(w.NameOf("Core")).OfClass(w.NameOf("Package")).Named(w.NameOf("Core")));
    const int32_t actor = w.Import(UE3Import()
                                       .ClassIn(w.NameOf("Core"))
                                       .OfClass(w.NameOf("Class"))
                                       .In(core)
                                       .Named(w.NameOf("Actor")));
    UE3TagWriter members(w, w.Version);
    members.Int("Mask", 3);
    UE3TagWriter tags(w, w.Version);
    tags.Int("Health", 5)
        .Bool("bOpen", true)
        .Name("State", "UIState_Active", 2)
        .Struct("Input", "ExpressionInput", members.End());
    // A state frame at no node (18 bytes), then the NetIndex.
    std::vector<uint8_t> data(14, 0);
    UE3PackageWriter::Put32(data, 0);
    UE3PackageWriter::Put32(data, 7);
    const std::vector<uint8_t> list = tags.End();
    data.insert(data.end(), list.begin(), list.end());
    const int32_t door = w.Export(
        UE3Export().OfClass(actor).Named(w.NameOf("Door"), 1).Flags(0x0200000000000000ull), data);
    Open(w.Write(m_dir.File("Level.upk")));
    psObjectPane* pane = m_frame->GetObjectPane();
    psFilterList* exports = ShowExportsPage(m_frame);
    ClickListRow(exports, door - 1);
    ASSERT_TRUE(PumpUntil([&] { return pane->GetExportIndex() == door - 1; }));

    psPropertyTree* tree = pane->GetProperties();
    tree->Expand(tree->GetVisibleItem(3));
    std::vector<std::string> lines;
    for (size_t i = 0; i < tree->GetVisibleCount(); ++i)
    {
        std::string line;
        for (int c = 0; c < 4; ++c)
            line += (c ? "|" : "") + tree->GetItemText(tree->GetVisibleItem(i), c).utf8_string();
        lines.push_back(line);
    }
    // The tags after the frame and the NetIndex, and the struct's member.
    const uint32_t start = w.DataOffset(door) + 22;
    const auto at = [start](uint32_t offset)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", start + offset);
        return std::string(text);
    };
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Health|IntProperty|5|" + at(0),
                         "bOpen|BoolProperty|True|" + at(28),
                         "State|NameProperty|UIState_Active_1|" + at(53),
                         "Input|StructProperty ExpressionInput|(Mask=3)|" + at(85),
                         "Mask|IntProperty|3|" + at(85 + 32),
                     }));
}
