// Getting about: a range of bytes selected in the Hex tab with the mouse and
// the keys, Back and Forward through the exports looked at (keys, mouse
// buttons 8 and 9) across packages, object references in the Properties tab
// followed as links, and the layout as the frame shrinks to 480x320.

#include "GuiTest.h"

#include "base/psHexText.h"
#include "controls/psFilterListCtrl.h"
#include "controls/psHexView.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "views/psObjectPane.h"
#include "views/psPropertyTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/uiaction.h>

namespace
{
// Runs xdotool as a person at the keyboard and mouse would act; false where
// it fails.
bool XdoTool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

class NavigationTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Beta.u defines Thing, which Alpha.u imports.
        PackageWriter beta;
        PackageBuilder bb(beta);
        const int32_t texture = bb.ImportClass(bb.ImportPackage("Engine"), "Texture");
        for (const char* name : {"Other", "Thing"})
        {
            PropertyBytes p(beta);
            p.Int("Width", 8).End();
            beta.Export(TestExport()
                            .OfClass(texture)
                            .Named(bb.Name(name))
                            .Flags(PackageBuilder::Standalone),
                        p.Bytes);
        }
        m_beta = beta.Write(m_dir.File("Beta.u"));

        PackageWriter w;
        PackageBuilder b(w);
        const int32_t actor = b.ImportClass(b.ImportPackage("Engine"), "Actor");
        const int32_t thing = b.ImportObject("Engine", "Texture", b.ImportPackage("Beta"), "Thing");
        PropertyBytes gate(w);
        gate.Int("Health", 5).Str("Message", "The gate opens slowly to the north").End();
        m_gateBytes = gate.Bytes;
        m_gate = w.Export(
            TestExport().OfClass(actor).Named(b.Name("Gate")).Flags(PackageBuilder::Member),
            gate.Bytes);
        PropertyBytes door(w);
        door.Int("Health", 7).Object("Exit", m_gate).Object("Skin", thing).End();
        m_door = w.Export(
            TestExport().OfClass(actor).Named(b.Name("Door")).Flags(PackageBuilder::Member),
            door.Bytes);
        for (const char* name : {"Lamp", "Chair", "Table"})
        {
            PropertyBytes p(w);
            p.Int("Health", 1).End();
            w.Export(TestExport().OfClass(actor).Named(b.Name(name)).Flags(PackageBuilder::Member),
                     p.Bytes);
        }
        m_alpha = w.Write(m_dir.File("Alpha.u"));
        Open(m_alpha);
        m_pane = m_frame->GetObjectPane();
        m_frame->Raise();
        Pump(100);
    }

    // The file and export the frame shows.
    std::pair<std::string, int> Shown() const
    {
        const pkgPackage* package = m_frame->GetPackage();
        return {package ? package->GetFileName().utf8_string() : std::string(),
                m_pane->GetExportIndex()};
    }

    bool WaitFor(const std::string& file, int exportIndex)
    {
        return PumpUntil([&] { return Shown() == std::make_pair(file, exportIndex); });
    }

    std::string StatusText() const
    {
        return m_frame->GetStatusBar()->GetStatusText(0).utf8_string();
    }

    void ShowTab(const wxString& caption)
    {
        m_pane->GetTabs()->SetSelection(static_cast<size_t>(m_pane->FindTab(caption)));
        Pump(100);
    }

    // The middle of a byte of the hex view on the screen.
    wxPoint BytePoint(uint64_t position, bool textColumn = false)
    {
        psHexView* hex = m_pane->GetHex();
        const wxRect rect = hex->GetByteRect(position, textColumn);
        EXPECT_FALSE(rect.IsEmpty()) << position;
        return hex->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    }

    // Double-clicks a line of the Properties tab.
    void DoubleClickProperty(int line)
    {
        psPropertyTree* tree = m_pane->GetProperties();
        wxUIActionSimulator mouse;
        mouse.MouseMove(tree->GetRowsWindow()->ClientToScreen(
            tree->GetLineRect(static_cast<size_t>(line)).GetPosition() + wxPoint(40, 4)));
        Pump(50);
        mouse.MouseDblClick();
        Pump(100);
    }

    // Moves the pointer over the Exports list.
    void PointAtList()
    {
        psFilterList* list = ShowExportsPage(m_frame);
        wxUIActionSimulator mouse;
        mouse.MouseMove(list->ClientToScreen(wxPoint(60, list->GetClientSize().y - 10)));
        Pump(100);
    }

    std::string m_alpha, m_beta;
    std::vector<uint8_t> m_gateBytes;
    int32_t m_gate = 0;
    int32_t m_door = 0;
    psObjectPane* m_pane = nullptr;
};

TEST_F(NavigationTest, TheMouseAndShiftedKeysSelectARangeOfBytes)
{
    psFilterList* list = ShowExportsPage(m_frame);
    ClickListRow(list, m_gate - 1);
    ASSERT_TRUE(WaitFor("Alpha.u", m_gate - 1));
    ShowTab("Hex");
    psHexView* hex = m_pane->GetHex();
    ASSERT_EQ(hex->GetSize(), m_gateBytes.size());
    ASSERT_GT(m_gateBytes.size(), 40u);
    const uint64_t base = hex->GetOffset();
    const auto selected = [&](uint64_t start, uint64_t length)
    { return hex->GetSelectionStart() == start && hex->GetSelectionLength() == length; };
    const auto offset = [&](uint64_t at)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(base + at));
        return std::string(text);
    };

    // A click, then a Shift+click further on, in the text column.
    wxUIActionSimulator input;
    input.MouseMove(BytePoint(2));
    Pump(50);
    input.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return selected(2, 1); }));
    EXPECT_EQ(StatusText(), "Selected " + offset(2) + ", 1 byte");
    input.MouseMove(BytePoint(20, true));
    Pump(50);
    input.KeyDown(WXK_SHIFT);
    input.MouseClick();
    input.KeyUp(WXK_SHIFT);
    ASSERT_TRUE(PumpUntil([&] { return selected(2, 19); }));
    EXPECT_EQ(StatusText(), "Selected " + offset(2) + " to " + offset(20) + ", 19 bytes");
    // What Copy takes: the bytes as hex pairs and as the text column shows them.
    std::string pairs;
    std::string text;
    for (size_t i = 2; i <= 20; ++i)
    {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", m_gateBytes[i]);
        pairs += (i > 2 ? " " : "") + std::string(pair);
        text += wxString(psHexTextChar(m_gateBytes[i])).utf8_string();
    }
    EXPECT_EQ(hex->GetSelectionHex().utf8_string(), pairs);
    EXPECT_EQ(hex->GetSelectionText().utf8_string(), text);

    // Shifted keys move the end from the Shift+click, the start staying.
    hex->SetFocus();
    Pump(50);
    input.Char(WXK_LEFT, wxMOD_SHIFT);
    EXPECT_TRUE(PumpUntil([&] { return selected(2, 18); }));
    input.Char(WXK_DOWN, wxMOD_SHIFT);
    EXPECT_TRUE(PumpUntil([&] { return selected(2, 34); }));
    // Across the anchor: the range turns round it.
    for (int i = 0; i < 3; ++i)
        input.Char(WXK_UP, wxMOD_SHIFT);
    EXPECT_TRUE(PumpUntil([&] { return selected(0, 3); }));
    EXPECT_EQ(StatusText(), "Selected " + offset(0) + " to " + offset(2) + ", 3 bytes");
    // Unshifted, a key selects one byte again.
    input.Char(WXK_RIGHT);
    EXPECT_TRUE(PumpUntil([&] { return selected(1, 1); }));

    // A drag from a byte to one of the next line, and back before the start.
    input.MouseMove(BytePoint(5));
    Pump(50);
    input.MouseDown();
    Pump(50);
    input.MouseMove(BytePoint(16 + 9));
    EXPECT_TRUE(PumpUntil([&] { return selected(5, 21); }));
    input.MouseMove(BytePoint(3, true));
    EXPECT_TRUE(PumpUntil([&] { return selected(3, 3); }));
    input.MouseUp();
    Pump(50);
    EXPECT_EQ(StatusText(), "Selected " + offset(3) + " to " + offset(5) + ", 3 bytes");
    // Released, the pointer moves without selecting.
    input.MouseMove(BytePoint(30));
    Pump(100);
    EXPECT_TRUE(selected(3, 3));
}

TEST_F(NavigationTest, BackAndForwardWalkTheExportsLookedAtAcrossPackages)
{
    ASSERT_TRUE(std::getenv("DISPLAY")) << "xdotool needs the X display";
    psFilterList* list = ShowExportsPage(m_frame);
    ClickListRow(list, m_gate - 1);
    ASSERT_TRUE(WaitFor("Alpha.u", m_gate - 1));
    ClickListRow(list, m_door - 1);
    ASSERT_TRUE(WaitFor("Alpha.u", m_door - 1));
    list->SetFocus();
    Pump(50);

    ASSERT_TRUE(XdoTool("key alt+Left"));
    EXPECT_TRUE(WaitFor("Alpha.u", m_gate - 1));
    ASSERT_TRUE(XdoTool("key alt+Right"));
    EXPECT_TRUE(WaitFor("Alpha.u", m_door - 1));

    // Door's Skin refers to Thing of Beta.u: a double-click opens it there.
    ShowTab("Properties");
    psPropertyTree* tree = m_pane->GetProperties();
    ASSERT_EQ(tree->GetVisibleCount(), 3u);
    EXPECT_EQ(tree->GetItemText(tree->GetVisibleItem(2), psPropertyTree::Value),
              "Texture'Beta.Thing'");
    DoubleClickProperty(2);
    EXPECT_TRUE(WaitFor("Beta.u", 1));

    // Mouse button 8 goes back into Alpha.u, reopened; 9 forward again.
    PointAtList();
    ASSERT_TRUE(XdoTool("click 8"));
    EXPECT_TRUE(WaitFor("Alpha.u", m_door - 1));
    PointAtList();
    ASSERT_TRUE(XdoTool("click 9"));
    EXPECT_TRUE(WaitFor("Beta.u", 1));
    // At the end, Forward stays.
    EXPECT_FALSE(m_frame->GetHistory().CanGoForward());
    PointAtList();
    ASSERT_TRUE(XdoTool("click 9"));
    Pump(200);
    EXPECT_EQ(Shown(), std::make_pair(std::string("Beta.u"), 1));

    // Back twice and look elsewhere: what lay ahead is dropped.
    EXPECT_TRUE(m_frame->GoBack());
    EXPECT_TRUE(m_frame->GoBack());
    EXPECT_TRUE(WaitFor("Alpha.u", m_gate - 1));
    ClickListRow(ShowExportsPage(m_frame), 4);
    ASSERT_TRUE(WaitFor("Alpha.u", 4));
    EXPECT_FALSE(m_frame->GetHistory().CanGoForward());
    EXPECT_TRUE(m_frame->GoBack());
    EXPECT_TRUE(WaitFor("Alpha.u", m_gate - 1));
}

TEST_F(NavigationTest, PropertyLinksLeadToTheirExport)
{
    m_pane->ShowExport(m_frame->GetPackage(), m_door - 1);
    ShowTab("Properties");
    psPropertyTree* tree = m_pane->GetProperties();
    // Exit refers to Gate in this package: Enter on its line shows it.
    int32_t reference = 0;
    EXPECT_FALSE(tree->GetReference(tree->GetVisibleItem(0), reference)); // an Int
    ASSERT_TRUE(tree->GetReference(tree->GetVisibleItem(1), reference));
    EXPECT_EQ(reference, m_gate);
    tree->SelectLine(1);
    tree->SetFocus();
    Pump(50);
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(WaitFor("Alpha.u", m_gate - 1));
    // A double-click on a line that is no link changes nothing.
    DoubleClickProperty(0);
    Pump(100);
    EXPECT_EQ(Shown(), std::make_pair(std::string("Alpha.u"), m_gate - 1));

    // An import whose package is nowhere: said in the status bar, the
    // export stays.
    ASSERT_EQ(std::remove(m_beta.c_str()), 0);
    m_pane->ShowExport(m_frame->GetPackage(), m_door - 1);
    ShowTab("Properties");
    DoubleClickProperty(2);
    EXPECT_TRUE(PumpUntil([&] { return StatusText().rfind("Go to Definition: ", 0) == 0; }))
        << StatusText();
    EXPECT_EQ(Shown(), std::make_pair(std::string("Alpha.u"), m_door - 1));
}

TEST_F(NavigationTest, TheListAndTheObjectPaneShareTheFrameDownTo480x320)
{
    wxSplitterWindow* splitter = m_frame->GetSplitter();
    m_frame->SetSize(1024, 768);
    ASSERT_TRUE(PumpUntil([&] { return m_frame->GetSize() == wxSize(1024, 768); }));
    Pump(200);
    const double share = static_cast<double>(m_pane->GetSize().y) / splitter->GetClientSize().y;

    m_frame->SetSize(480, 320);
    ASSERT_TRUE(PumpUntil([&] { return m_frame->GetSize() == wxSize(480, 320); }))
        << m_frame->GetSize().x << "x" << m_frame->GetSize().y;
    Pump(200);
    psFilterList* list = ShowExportsPage(m_frame);
    ClickListRow(list, 0);
    const wxRect frameRect = m_frame->GetScreenRect();
    // The list shows at least two whole rows, inside the frame.
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(1, row));
    EXPECT_LE(row.GetBottom(), list->GetClientSize().y) << "the list shows under two rows";
    EXPECT_GE(list->GetClientSize().x, 240);
    EXPECT_TRUE(frameRect.Contains(list->GetScreenRect()));
    // The pane keeps its share, about; its Save As button shows whole.
    const double smallShare =
        static_cast<double>(m_pane->GetSize().y) / splitter->GetClientSize().y;
    EXPECT_NEAR(smallShare, share, 0.12);
    EXPECT_GE(m_pane->GetSize().y, 100);
    wxButton* saveAs = m_pane->GetSaveAs();
    const wxRect button = saveAs->GetScreenRect();
    EXPECT_TRUE(m_pane->GetScreenRect().Contains(button))
        << button.x << "," << button.y << " " << button.width << "x" << button.height;
    EXPECT_TRUE(frameRect.Contains(button));
    EXPECT_GE(button.width, saveAs->GetBestSize().x);

    // Grown again, the pane grows with the frame.
    m_frame->SetSize(1024, 768);
    ASSERT_TRUE(PumpUntil([&] { return m_frame->GetSize() == wxSize(1024, 768); }));
    Pump(200);
    EXPECT_NEAR(static_cast<double>(m_pane->GetSize().y) / splitter->GetClientSize().y, share,
                0.05);
}
} // namespace
