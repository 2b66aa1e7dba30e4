// Unreal Engine 3 packages in the window: the pages, a tree, the status bar,
// the log's kind lines and the object pane's tabs, for a fixture stored
// plain and compressed and for every real sample at hand.

#include "GuiTest.h"

#include "base/psHexText.h"
#include "controls/psFilterList.h"
#include "controls/psHexView.h"
#include "support/UE3Fixture.h"
#include "views/psColumnSets.h"
#include "views/psListPage.h"
#include "views/psNotebook.h"
#include "views/psObjectPane.h"
#include "views/psPropertyTree.h"
#include "views/psTreePage.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <wx/dcclient.h>
#include <wx/uiaction.h>

namespace
{
// Helpers that select a notebook page before reading from it, pick tree views, read the log after
// an open, and list the object pane's tab captions.
class UE3WindowTest : public FrameTest
{
protected:
    psFilterList* List(size_t page)
    {
        // The page is selected and events pumped first, so the list is shown before it is read;
        // the cast expects a psListPage at that index, which here is pages 1 to 3.
        m_frame->GetNotebook()->SetSelection(page);
        Pump();
        return dynamic_cast<psListPage*>(m_frame->GetNotebook()->GetPage(page))
            ->GetFilterCtrl()
            ->GetList();
    }

    psTreePage* TreePage(size_t page, int mode)
    {
        m_frame->GetNotebook()->SetSelection(page);
        // The mode is an index into the page's view choice; on page 5, for example, 1 is "All -
        // Class List".
        auto* tree = dynamic_cast<psTreePage*>(m_frame->GetNotebook()->GetPage(page));
        PickTreeView(tree, mode);
        return tree;
    }

    // The log's lines after the "Open:" line of the last open, from before on.
    std::vector<std::string> KindLines(size_t before)
    {
        std::vector<std::string> texts;
        const std::vector<std::string> lines = LogLines(m_frame);
        for (size_t i = before; i < lines.size(); ++i)
            texts.push_back(WithoutTimeStamp(lines[i]));
        // rfind with position 0 is a prefix test: it matches only lines that begin with "Open: ".
        auto open =
            std::find_if(texts.begin(), texts.end(),
                         [](const std::string& text) { return text.rfind("Open: ", 0) == 0; });
        // With no Open line, the single entry "no Open line" makes the comparison fail with a
        // readable value rather than an empty list.
        return open == texts.end() ? std::vector<std::string>{"no Open line"}
                                   : std::vector<std::string>(open + 1, texts.end());
    }

    std::vector<wxString> Tabs()
    {
        std::vector<wxString> tabs;
        // The tabs are listed in page order, so tests compare the whole sequence, not just the set
        // of captions.
        wxNotebook* notebook = m_frame->GetObjectPane()->GetTabs();
        for (size_t i = 0; i < notebook->GetPageCount(); ++i)
            tabs.push_back(notebook->GetPageText(i));
        return tabs;
    }
};

TEST_F(UE3WindowTest, AFixtureShowsItsNumberedNamesFlagsTreeAndUncompressedBytes)
{
    // Each case pairs a compression code with the log lines expected after Open and the hex view's
    // heading; the plain case has no heading at all.
    const struct
    {
        const char* Note;
        uint32_t Compression;
        std::vector<std::string> Kind;
        wxString Heading;
    } cases[] = {
        {"plain", 0, {"Format: Unreal Engine 3"}, ""},
        {"LZO",
         2,
         {"Format: Unreal Engine 3", "Compression: LZO, 1 chunks"},
         "Offsets and bytes of the uncompressed package"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Note);
        const UE3PackageWriter writer = UE3FixtureWriter(c.Compression, 64);
        const std::string path = writer.Write(m_dir.File("Fixture.upk"));
        // The frame's log keeps the lines of earlier cases, so only lines from this count on are
        // searched for this open's "Open:" line.
        const size_t before = LogLines(m_frame).size();
        Open(path);
        ASSERT_NE(m_frame->GetPackage(), nullptr);
        EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), "Version 868, licensee 0");
        EXPECT_EQ(KindLines(before), c.Kind);

        psFilterList* names = List(1);
        EXPECT_EQ(names->GetItemText(6, psNamesColumns::Flags), "0x8000000000000001");
        psFilterList* exports = List(2);
        EXPECT_EQ(exports->GetItemText(2, psExportColumns::ObjectName), "Mesh_2");
        EXPECT_EQ(exports->GetItemText(2, psExportColumns::Package), "Mesh");
        EXPECT_EQ(exports->GetItemText(2, psExportColumns::ObjectFlags), "0x8000000000000001");
        char offset[16];
        // The offset is written as "0x" and eight uppercase hex digits; for 416 that is
        // "0x000001A0", ten characters plus the terminator in a 16-byte buffer.
        std::snprintf(offset, sizeof offset, "0x%08X", writer.DataOffset(3));
        EXPECT_EQ(exports->GetItemText(2, psExportColumns::SerialOffset), offset);
        psFilterList* imports = List(3);
        EXPECT_EQ(imports->GetItemText(4, psImportColumns::ObjectName), "Mesh_4");
        EXPECT_EQ(imports->GetItemText(4, psImportColumns::ClassName), "StaticMeshActor_1");

        // The import tree's class list: a group for the numbered class name.
        psTreePage* importTree = TreePage(5, 1);
        std::vector<std::string> groups;
        for (const auto& child : importTree->GetRoot()->Children)
            groups.push_back(
                importTree->GetTree()->GetItemText(wxTreeItemId(child->Data), 2).utf8_string());
        EXPECT_EQ(groups, (std::vector<std::string>{"Class", "Package", "StaticMeshActor_1"}));

        // The numbered object: Properties and Hex only; the bytes are those
        // of the uncompressed package, and a compressed one says so.
        ClickListRow(List(2), 2);
        psObjectPane* pane = m_frame->GetObjectPane();
        ASSERT_TRUE(PumpUntil([&] { return pane->GetExportIndex() == 2; }));
        EXPECT_EQ(Tabs(), (std::vector<wxString>{"Properties", "Hex"}));
        psHexView* hex = pane->GetHex();
        EXPECT_EQ(hex->GetOffset(), writer.DataOffset(3));
        EXPECT_EQ(hex->GetSize(), 12u);
        EXPECT_EQ(hex->GetHeading(), c.Heading);
        // offset + 2 skips the "0x", so the hex line's first eight characters are compared with
        // the digits alone.
        EXPECT_EQ(hex->GetLineText(0).substr(0, 8), wxString(offset + 2));
        EXPECT_NE(hex->GetLineText(0).find("FF FF FF FF 00 00 00 00 00 00 00 00"), wxString::npos)
            << hex->GetLineText(0);
        // A click on the fifth byte of the first line of bytes, below the
        // heading where there is one, selects it.
        pane->GetTabs()->SetSelection(1);
        Pump(100);
        // The click point is computed from the view's own font: a character width and a line
        // height of character height plus 2.
        int charWidth = 0, lineHeight = 0;
        {
            wxClientDC dc(hex);
            dc.SetFont(hex->GetFont());
            charWidth = dc.GetCharWidth();
            lineHeight = dc.GetCharHeight() + 2;
        }
        const int row = c.Heading.empty() ? 0 : 1;
        wxUIActionSimulator mouse;
        // The x coordinate is the middle of the character cell at psHexPairColumn(4), the column
        // of the fifth byte (index 4), hence the selection start of 4.
        mouse.MouseMove(hex->ClientToScreen(
            wxPoint(static_cast<int>(psHexPairColumn(4)) * charWidth + charWidth / 2,
                    row * lineHeight + lineHeight / 2)));
        Pump();
        mouse.MouseClick();
        EXPECT_TRUE(PumpUntil([&] { return hex->GetSelectionLength() == 1; }));
        EXPECT_EQ(hex->GetSelectionStart(), 4u);
        EXPECT_FALSE(m_frame->FindWindowByName("psSaveAs")->IsEnabled());
        // Closing the package resets the pane, so its tabs go back to the set used for older
        // packages.
        m_frame->ClosePackage();
        Pump();
        // An Unreal Engine 1 or 2 object gets the Source tab back.
        EXPECT_EQ(Tabs(), (std::vector<wxString>{"Properties", "Source", "Hex"}));
    }
}

// Every real Unreal Engine 3 package opens in the window: every page and
// view, and every export in the object pane.
TEST_F(UE3WindowTest, EverySampleOpensWithEveryPageViewAndObject)
{
    const std::vector<std::string> samples = UE3SampleFiles();
    // Without sample packages the test is skipped, not failed.
    if (samples.empty())
        GTEST_SKIP() << "no Unreal Engine 3 sample packages in ../shared/ue3-samples beside the "
                        "project";
    for (const std::string& path : samples)
    {
        SCOPED_TRACE(path);
        Open(path);
        pkgPackage* package = m_frame->GetPackage();
        ASSERT_NE(package, nullptr);
        char status[64];
        // The expected status text is built from the parsed header, so it holds for any sample's
        // version numbers.
        std::snprintf(status, sizeof status, "Version %u, licensee %u", package->Header.Version,
                      package->Header.SubVersion);
        EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(1), status);
        EXPECT_EQ(List(1)->GetItemCount(), static_cast<int>(package->Names.Records.size()));
        EXPECT_EQ(List(2)->GetItemCount(), static_cast<int>(package->Exports.Records.size()));
        EXPECT_EQ(List(3)->GetItemCount(), static_cast<int>(package->Imports.Records.size()));
        // Export trees have seven views and import trees two, as in their choices; each one is
        // built in turn for every sample.
        for (int mode = 0; mode < 7; ++mode)
            EXPECT_EQ(TreePage(4, mode)->GetModeChoice()->GetSelection(), mode);
        for (int mode = 0; mode < 2; ++mode)
            TreePage(5, mode);
        psObjectPane* pane = m_frame->GetObjectPane();
        for (size_t i = 0; i < package->Exports.Records.size(); ++i)
        {
            // Exports are shown directly rather than clicked, so every index is covered quickly; a
            // negative SerialSize is clamped to an expected hex size of zero.
            pane->ShowExport(package, static_cast<int>(i));
            ASSERT_EQ(pane->GetExportIndex(), static_cast<int>(i));
            EXPECT_EQ(Tabs(), (std::vector<wxString>{"Properties", "Hex"}));
            EXPECT_EQ(
                pane->GetHex()->GetSize(),
                static_cast<uint64_t>(std::max(0, package->Exports.Records[i].SerialSize.Value)));
        }
        // Pending events are handled before the next sample replaces this package.
        Pump();
    }
}
} // namespace
