// The Source and Bytecode tabs of classes, states and functions, on the
// sample packages: a stripped class decompiled, a stored source with its
// defaults appended and the Decompiled check box, a function's own code,
// the tokens of its code selecting their bytes in Hex, and the natives named
// through the packages beside the one open, in the tab and in the files
// Save As and Export All write.

#include "GuiTest.h"

#include "app/psFrameCommandIds.h"
#include "controls/psHexView.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "views/psBytecodeTab.h"
#include "views/psObjectPane.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace
{
class ScriptTabsTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (SamplesDir().empty() || ReadWholeFile(Sample("ut99-Core.u")).empty())
            GTEST_SKIP() << "no sample packages in ../shared/samples beside the project";
        m_pane = m_frame->GetObjectPane();
    }

    static std::string Sample(const std::string& name) { return SamplesDir() + "/" + name; }

    // Copies a sample into the test's folder under another name.
    std::string Copy(const std::string& sample, const std::string& name)
    {
        return CopySample(m_dir, sample, name);
    }

    // The export of that path in the open package, clicked in the Exports
    // page.
    int32_t Select(const std::string& path)
    {
        const pkgPackage& package = *m_frame->GetPackage();
        int32_t index = -1;
        for (const pkgExportItem& item : package.Exports.Records)
            if (package.GetObjectPath(item.Index + 1) == path)
                index = item.Index;
        EXPECT_GE(index, 0) << path;
        ClickListRow(ShowExportsPage(m_frame), index);
        EXPECT_TRUE(PumpUntil([&] { return m_pane->GetExportIndex() == index; })) << path;
        return index;
    }

    void PickTab(const wxString& caption)
    {
        const int tab = m_pane->FindTab(caption);
        ASSERT_GE(tab, 0) << caption;
        m_pane->GetTabs()->SetSelection(static_cast<size_t>(tab));
        Pump(100);
    }

    std::vector<wxString> Tabs()
    {
        std::vector<wxString> tabs;
        for (size_t i = 0; i < m_pane->GetTabs()->GetPageCount(); ++i)
            tabs.push_back(m_pane->GetTabs()->GetPageText(i));
        return tabs;
    }

    std::string SourceText() { return m_pane->GetSource()->GetText().utf8_string(); }

    void Click(wxWindow* window, const wxPoint& at)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(window->ClientToScreen(at));
        Pump(50);
        mouse.MouseClick();
        Pump(100);
    }

    psObjectPane* m_pane = nullptr;
};

const std::vector<wxString> ScriptTabs = {"Properties", "Source", "Bytecode", "Hex"};

TEST_F(ScriptTabsTest, AStrippedClassShowsItsDecompiledSourceOnceTheTabIsShown)
{
    Open(Sample("swat4-SwatAmmo2.u"));
    Select("HK69GL_Ammo");
    EXPECT_EQ(Tabs(), ScriptTabs);
    // Decompiling waits for the tab.
    EXPECT_EQ(SourceText(), "");
    PickTab("Source");
    const std::string text = SourceText();
    EXPECT_EQ(text.rfind("// Decompiled: the package stores no source for this class\n"
                         "class HK69GL_Ammo extends RoundBasedAmmo",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\ndefaultproperties\n{\n    DefaultEnemyRounds=8\n"), std::string::npos)
        << text;
    EXPECT_FALSE(m_pane->GetSourceNote()->IsShown());
    // Nothing stored to compare with: the box is checked and cannot be
    // unchecked.
    wxCheckBox* box = m_pane->GetDecompiled();
    EXPECT_TRUE(box->IsShown());
    EXPECT_TRUE(box->GetValue());
    EXPECT_FALSE(box->IsEnabled());

    // With the Source tab in front, the next class shows at once.
    Select("HK69GL_TripleBatonAmmo");
    EXPECT_NE(SourceText().find("\nclass HK69GL_TripleBatonAmmo extends "), std::string::npos);
}

TEST_F(ScriptTabsTest, TheCheckBoxTurnsAStoredSourceDecompiledAndBack)
{
    const std::string core = Sample("ut99-Core.u");
    Open(core);
    Select("Object");
    PickTab("Source");
    // The stored text, then the decoded defaults under their line, with
    // the stored text's line ends.
    wxString stored;
    std::string error;
    const pkgExportItem& object = m_frame->GetPackage()->Exports.Records[m_pane->GetExportIndex()];
    ASSERT_EQ(pkgReadObjectText(*m_frame->GetPackage(), object, stored, error),
              pkgTextResult::Text);
    const std::string withDefaults =
        stored.utf8_string() + "\r\n// defaultproperties (decoded from the class's defaults)\r\n"
                               "defaultproperties\r\n{\r\n}\r\n";
    EXPECT_EQ(SourceText(), withDefaults);
    wxCheckBox* box = m_pane->GetDecompiled();
    ASSERT_TRUE(box->IsShown());
    EXPECT_TRUE(box->IsEnabled());
    EXPECT_FALSE(box->GetValue());

    // A click shows the decompiled form, with no line saying the package
    // has no source; a second the stored one again.
    const wxPoint middle(box->GetSize().x / 2, box->GetSize().y / 2);
    Click(box, middle);
    ASSERT_TRUE(PumpUntil([&] { return box->GetValue(); }));
    const std::string decompiled = SourceText();
    EXPECT_EQ(decompiled.rfind("class Object\n", 0), 0u) << decompiled.substr(0, 200);
    EXPECT_EQ(decompiled.find("\r"), std::string::npos);

    // The choice stays from class to class.
    Select("Commandlet");
    EXPECT_TRUE(box->GetValue());
    EXPECT_EQ(SourceText().rfind("class Commandlet extends Object\n", 0), 0u);
    Select("Object");
    EXPECT_EQ(SourceText(), decompiled);

    Click(box, middle);
    ASSERT_TRUE(PumpUntil([&] { return !box->GetValue(); }));
    EXPECT_EQ(SourceText(), withDefaults);

    // An object that is no script hides the box.
    Select("Object.Vector.X");
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(m_pane->FindTab("Bytecode"), -1);
}

TEST_F(ScriptTabsTest, AFunctionShowsItsCodeAndItsTokensSelectTheirBytes)
{
    // A copy in which a second function's first token is one never written.
    const std::string path = Copy("ut99-Core.u", "Core.u");
    {
        FILE* file = std::fopen(path.c_str(), "r+b");
        ASSERT_TRUE(file);
        std::fseek(file, 0xC3A1, SEEK_SET); // TestFunction's first token
        std::fputc(0x35, file);
        std::fclose(file);
    }
    const std::string intact = Copy("ut99-Core.u", "Intact.u");
    Open(intact);
    Select("SimpleCommandlet.TestFunction");
    EXPECT_EQ(Tabs(), ScriptTabs);
    PickTab("Source");
    EXPECT_EQ(SourceText(), "function int TestFunction()\n{\n    return 666;\n}\n");
    EXPECT_FALSE(m_pane->GetDecompiled()->IsEnabled());

    PickTab("Bytecode");
    psBytecodeTab* list = m_pane->GetBytecodeTab();
    ASSERT_EQ(list->GetItemCount(), 4);
    const char* const rows[][4] = {
        {"0x0000", "0x0000C3A1", "Return", ""},
        {"0x0001", "0x0000C3A2", "  IntConst", "666"},
        {"0x0006", "0x0000C3A7", "Return", ""},
        {"0x0007", "0x0000C3A8", "  Nothing", ""},
    };
    for (long row = 0; row < 4; ++row)
        for (long column = 0; column < 4; ++column)
            EXPECT_EQ(list->GetCellText(row, column), rows[row][column]) << row << "," << column;

    // A click on the constant selects its token byte and its 4 bytes.
    psHexView* hex = m_pane->GetHex();
    wxRect rect;
    list->GetItemRect(1, rect);
    Click(list, rect.GetPosition() + wxPoint(20, rect.height / 2));
    ASSERT_TRUE(PumpUntil([&] { return hex->GetSelectionLength() == 5; }));
    EXPECT_EQ(hex->GetOffset() + hex->GetSelectionStart(), 0xC3A2u);
    PickTab("Hex");
    EXPECT_EQ(hex->GetOffset() + hex->GetSelectionStart(), 0xC3A2u);

    // Where the walk stops, the last row says why, in red; the Source tab
    // keeps the declaration, its body saying why the code cannot be shown.
    Open(path);
    Select("SimpleCommandlet.TestFunction");
    EXPECT_EQ(m_pane->GetTabs()->GetPageText(m_pane->GetTabs()->GetSelection()), "Hex");
    PickTab("Bytecode");
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetCellText(0, 2), "Error");
    EXPECT_NE(list->GetCellText(0, 3).Find("0x0000C3A1"), wxNOT_FOUND) << list->GetCellText(0, 3);
    ASSERT_NE(list->OnGetItemAttr(0), nullptr);
    EXPECT_EQ(list->OnGetItemAttr(0)->GetTextColour(), *wxRED);
    PickTab("Source");
    EXPECT_EQ(SourceText(),
              "function int TestFunction()\n{\n    // Cannot decompile: Token 0x35 at "
              "memory 0x0000 (file 0x0000C3A1) is not a known token\n}\n");
}

TEST_F(ScriptTabsTest, NativesAreNamedThroughThePackagesBesideTheOneOpen)
{
    // The same state with and without Core beside UWindow: the operator
    // where Core is found, its number where not.
    const std::string uwindow = Copy("ut99-UWindow.u", "UWindow.u");
    for (const bool withCore : {false, true})
    {
        SCOPED_TRACE(withCore);
        if (withCore)
            Copy("ut99-Core.u", "Core.u");
        Open(uwindow);
        Select("WindowConsole.UWindow");
        PickTab("Source");
        const std::string text = SourceText();
        EXPECT_EQ(text.rfind("state UWindow\n{\n", 0), 0u) << text.substr(0, 200);
        EXPECT_EQ(text.find("if (Root != None)") != std::string::npos, withCore);
        EXPECT_EQ(text.find("native(119)(Root, None)") != std::string::npos, !withCore);
    }
    // Core, read for its natives, says nothing in the log: its lines are
    // those of the packages the user opened, one load each.
    Pump(100);
    size_t loads = 0;
    for (const std::string& line : LogLines(m_frame))
        loads += WithoutTimeStamp(line).rfind("pkgSerializer::OpenFile ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(loads, 2u);
}

TEST_F(ScriptTabsTest, SaveAsAndExportAllWriteTheDecompiledClassTheTabShows)
{
    // UWindow without its sources, Core beside it: the operators by name.
    const std::string uwindow = m_dir.File("UWindow.u");
    ASSERT_TRUE(CopyWithoutSources(Sample("ut99-UWindow.u"), uwindow));
    Copy("ut99-Core.u", "Core.u");
    Open(uwindow);
    Select("WindowConsole");
    PickTab("Source");
    const std::string shown = SourceText();
    EXPECT_EQ(shown.rfind("// Decompiled: the package stores no source for this class\n"
                          "class WindowConsole extends ",
                          0),
              0u)
        << shown.substr(0, 200);
    EXPECT_NE(shown.find("if (Root != None)"), std::string::npos);

    const std::string saved = m_dir.File("console.uc");
    m_frame->SaveChoices.push_back(saved);
    Command(wxID_SAVEAS);
    EXPECT_EQ(m_frame->SuggestedName, "WindowConsole.uc");
    EXPECT_EQ(ReadWholeFile(saved), shown);

    const std::string out = m_dir.File("out");
    DialogAnswer answer(
        [&](wxDialog* dialog)
        {
            auto* folder = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("psExportFolder"));
            if (!folder)
                return static_cast<int>(wxID_NONE);
            folder->SetValue(out);
            return static_cast<int>(wxID_OK);
        });
    Command(ID_EXPORT_ALL);
    ASSERT_TRUE(PumpUntil([&] { return !m_frame->IsBusy(); }, 20000));
    EXPECT_EQ(ReadWholeFile(out + "/UWindow/Classes/WindowConsole.uc"), shown);
}
} // namespace
