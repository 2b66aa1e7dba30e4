#include "GuiTest.h"

#include "support/PackageBuilder.h"
#include "support/PackageWriter.h"
#include "views/psColumnWidths.h"
#include "views/psNotebook.h"
#include "views/psObjectPane.h"
#include "views/psTreePage.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

namespace
{
// A class with three members whose names differ in case, a data object of an
// imported class, and imports under two packages.
std::string Fixture(const std::string& path)
{
    PackageWriter w;
    PackageBuilder b(w, PackageBuilder::Plain);
    const int32_t core = b.ImportPackage("Core");
    const int32_t object = b.ImportClass(core, "Object");
    const int32_t engine = b.ImportPackage("Engine");
    const int32_t texture = b.ImportClass(engine, "Texture");
    const int32_t holder = b.Export("Holder").Extends(object).Flags(4).Serial(10, 100);
    b.Export("Gamma").OfClass(texture).In(holder).Flags(4).Serial(1, 200);
    b.Export("alpha").OfClass(texture).In(holder).Flags(4).Serial(1, 201);
    b.Export("Beta").OfClass(texture).In(holder).Flags(4).Serial(1, 202);
    b.Export("Stone").OfClass(texture).Flags(4).Serial(1, 203);
    return w.Write(path);
}

class TreePageTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Open(Fixture(m_dir.File("Trees.u")));
        ASSERT_EQ(m_frame->GetNotebook()->GetPageCount(), 6u);
    }

    psTreePage* Page(size_t index)
    {
        return dynamic_cast<psTreePage*>(m_frame->GetNotebook()->GetPage(index));
    }

    // The top-level items: the children of the hidden root, as the view has them.
    std::vector<psTreeNode*> TopLevel(psTreePage* page)
    {
        std::vector<psTreeNode*> nodes;
        for (const auto& child : page->GetRoot()->Children)
            nodes.push_back(child.get());
        return nodes;
    }

    std::vector<std::string> Texts(psTreeList* tree, const std::vector<psTreeNode*>& nodes,
                                   int column)
    {
        std::vector<std::string> texts;
        for (psTreeNode* node : nodes)
            texts.push_back(tree->GetItemText(wxTreeItemId(node->Data), column).utf8_string());
        return texts;
    }
};

TEST_F(TreePageTest, SixPagesAndTheViewNames)
{
    psNotebook* notebook = m_frame->GetNotebook();
    const char* captions[] = {"Tables",  "Names",       "Exports",
                              "Imports", "Export Tree", "Import Tree"};
    const char* names[] = {"pvTables",  "pvNames",   "pvExports",
                           "pvImports", "ptExports", "ptImports"};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(notebook->GetPageText(i), captions[i]);
        EXPECT_EQ(notebook->GetPage(i)->GetName(), names[i]);
    }

    wxComboBox* exports = Page(4)->GetModeChoice();
    ASSERT_EQ(exports->GetCount(), 7u);
    EXPECT_EQ(exports->GetValue(), "All - Package Tree");
    EXPECT_EQ(exports->GetString(4), "Scripts - Inheritance Tree");
    EXPECT_EQ(exports->GetString(6), "Data - Class List");
    EXPECT_TRUE(exports->HasFlag(wxCB_READONLY));
    wxComboBox* imports = Page(5)->GetModeChoice();
    ASSERT_EQ(imports->GetCount(), 2u);
    EXPECT_EQ(imports->GetString(0), "All - Package Tree");
    EXPECT_EQ(imports->GetString(1), "All - Class List");

    // The columns of the list pages, the tree lines in "ObjectName".
    psTreeList* tree = Page(4)->GetTree();
    EXPECT_EQ(tree->GetName(), "psTreeList");
    ASSERT_EQ(tree->GetColumnCount(), 12u);
    EXPECT_EQ(tree->GetColumn(2).GetTitle(), "ObjectName");
    EXPECT_EQ(tree->GetColumn(11).GetWidth(), psScaledColumnWidth(500, psColumnWidthScale(*tree)));
    EXPECT_EQ(tree->GetColumn(1).GetAlignment(), wxALIGN_RIGHT);
    EXPECT_EQ(tree->GetMainColumn(), 2);
    EXPECT_EQ(Page(5)->GetTree()->GetColumnCount(), 9u);
}

TEST_F(TreePageTest, ChildrenAreMadeAndSortedOnFirstExpansion)
{
    m_frame->GetNotebook()->SetSelection(4);
    Pump();
    psTreePage* page = Page(4);
    psTreeList* tree = page->GetTree();

    // The top level is there at once, sorted; deeper levels are not.
    const std::vector<psTreeNode*> top = TopLevel(page);
    EXPECT_EQ(Texts(tree, top, 2), (std::vector<std::string>{"Holder", "Stone"}));
    psTreeNode* holder = top[0];
    EXPECT_EQ(tree->ItemCount(), 3u); // the root and two items
    // An expand button before any child item exists.
    EXPECT_TRUE(tree->ItemHasChildren(wxTreeItemId(holder->Data)));
    EXPECT_TRUE(tree->GetModel().GetColumns().size() == 12u);
    EXPECT_FALSE(holder->Populated);
    EXPECT_EQ(holder->Children[0]->Data, nullptr);
    EXPECT_FALSE(tree->ItemHasChildren(wxTreeItemId(top[1]->Data)));

    // First expansion: the children, sorted ignoring case.
    tree->Expand(wxTreeItemId(holder->Data));
    Pump();
    EXPECT_TRUE(tree->IsExpanded(wxTreeItemId(holder->Data)));
    std::vector<psTreeNode*> children;
    for (const auto& child : holder->Children)
        children.push_back(child.get());
    EXPECT_EQ(Texts(tree, children, 2), (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
    EXPECT_EQ(Texts(tree, children, 11), (std::vector<std::string>{"Public", "Public", "Public"}));
    EXPECT_EQ(tree->ItemCount(), 6u);
    // The view shows them in that order, one level in.
    const int first = tree->GetLineOf(wxTreeItemId(children[0]->Data));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(tree->GetLineOf(wxTreeItemId(children[2]->Data)), 3);
    EXPECT_EQ(tree->GetDepth(1), 1);
    EXPECT_EQ(tree->GetLineOf(wxTreeItemId(top[1]->Data)), 4);

    // Collapsed and expanded again: nothing is added, nothing sorted again.
    tree->Collapse(wxTreeItemId(holder->Data));
    Pump();
    EXPECT_EQ(tree->GetVisibleCount(), 2u);
    tree->Expand(wxTreeItemId(holder->Data));
    Pump();
    EXPECT_EQ(tree->ItemCount(), 6u);
    EXPECT_EQ(tree->GetVisibleCount(), 5u);
}

TEST_F(TreePageTest, ClickingAnExpandButtonAndTheKeyboard)
{
    m_frame->GetNotebook()->SetSelection(4);
    m_frame->Raise();
    Pump(200);
    psTreeList* tree = Page(4)->GetTree();
    ASSERT_EQ(tree->GetVisibleCount(), 2u);
    const wxRect button = tree->GetButtonRect(0);
    wxUIActionSimulator mouse;
    mouse.MouseMove(tree->GetRowsWindow()->ClientToScreen(button.GetPosition() + wxPoint(3, 3)));
    Pump(100);
    mouse.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return tree->GetVisibleCount() == 5u; }));
    EXPECT_EQ(tree->GetItemText(tree->GetVisibleItem(1), 2), "alpha");

    // Keyboard: Home selects the first line, Left collapses it.
    tree->SetFocus();
    Pump(100);
    wxUIActionSimulator keys;
    keys.Char(WXK_HOME);
    ASSERT_TRUE(PumpUntil([&] { return tree->GetSelection() == tree->GetVisibleItem(0); }));
    keys.Char(WXK_LEFT);
    EXPECT_TRUE(PumpUntil([&] { return tree->GetVisibleCount() == 2u; }));
    keys.Char(WXK_DOWN);
    EXPECT_TRUE(PumpUntil([&] { return tree->GetSelection() == tree->GetVisibleItem(1); }));
}

TEST_F(TreePageTest, PickingAViewRebuildsTheTree)
{
    psTreePage* page = Page(4);
    psTreeList* tree = page->GetTree();
    tree->Expand(wxTreeItemId(TopLevel(page)[0]->Data));
    Pump();

    PickTreeView(page, 6); // "Data - Class List": caption-only groups
    EXPECT_EQ(page->GetRoot()->Caption, "Data - Class List");
    const std::vector<psTreeNode*> groups = TopLevel(page);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->Row, -1);
    EXPECT_EQ(Texts(tree, groups, 2), (std::vector<std::string>{"Texture"}));
    for (int column : {0, 1, 3, 11})
        EXPECT_EQ(Texts(tree, groups, column), (std::vector<std::string>{""})) << column;
    // Rebuilt collapsed: the root and the top level only.
    EXPECT_EQ(tree->ItemCount(), 2u);
    EXPECT_FALSE(tree->IsExpanded(wxTreeItemId(groups[0]->Data)));

    PickTreeView(page, 0);
    EXPECT_EQ(Texts(tree, TopLevel(page), 2), (std::vector<std::string>{"Holder", "Stone"}));
    EXPECT_EQ(tree->ItemCount(), 3u);

    // The import tree's class list groups by class name.
    psTreePage* imports = Page(5);
    PickTreeView(imports, 1);
    EXPECT_EQ(Texts(imports->GetTree(), TopLevel(imports), 2),
              (std::vector<std::string>{"Class", "Package"}));
}

TEST_F(TreePageTest, SelectingThePageFocusesTheTree)
{
    psTreePage* page = Page(5);
    m_frame->GetNotebook()->SetSelection(5);
    Pump();
    EXPECT_EQ(wxWindow::FindFocus(), page->GetTree()->GetRowsWindow());
    EXPECT_TRUE(page->GetTree()->IsExpanded(page->GetTree()->GetRootItem()));
    EXPECT_EQ(page->GetTree()->GetVisibleCount(), 2u); // Core and Engine
}

TEST_F(TreePageTest, ClickingTheTabGivesTheKeyboardToTheTree)
{
    // A click on the tab, as a person selects the page: the keys that
    // follow move in the tree, and the view stays as it is.
    psNotebook* notebook = m_frame->GetNotebook();
    m_frame->Raise();
    Pump(200);
    for (size_t index : {4, 5})
    {
        // Where the tab is: the notebook tells which tab a point is on.
        wxPoint tab;
        for (int y = 2; y < 60 && tab == wxPoint(); y += 4)
            for (int x = 2; x < notebook->GetClientSize().x && tab == wxPoint(); x += 4)
                if (notebook->HitTest(wxPoint(x, y)) == static_cast<int>(index))
                    tab = wxPoint(x + 6, y + 4);
        ASSERT_NE(tab, wxPoint()) << "no tab " << index;
        wxUIActionSimulator input;
        input.MouseMove(notebook->ClientToScreen(tab));
        Pump(100);
        input.MouseClick();
        ASSERT_TRUE(PumpUntil([&] { return notebook->GetSelection() == static_cast<int>(index); }));
        Pump(300);

        psTreePage* page = Page(index);
        psTreeList* tree = page->GetTree();
        const wxString view = page->GetModeChoice()->GetValue();
        EXPECT_EQ(wxWindow::FindFocus(), tree->GetRowsWindow()) << index;
        input.Char(WXK_DOWN);
        Pump(300);
        EXPECT_EQ(page->GetModeChoice()->GetValue(), view) << index;
        EXPECT_EQ(tree->GetSelection(), tree->GetVisibleItem(0)) << index;
        input.Char(WXK_DOWN);
        EXPECT_TRUE(PumpUntil([&] { return tree->GetSelection() == tree->GetVisibleItem(1); }))
            << index;
        EXPECT_EQ(page->GetModeChoice()->GetValue(), view) << index;
    }
}

TEST_F(TreePageTest, OpeningAPackageOverATreeWithASelectedNodeWarnsOfNothing)
{
    // A group of more exports than the page shows: a node picked with the
    // mouse, then the last one with the keyboard, scrolls the tree; the
    // pages then go while GTK still knows of the selection and the scroll.
    PackageWriter w;
    PackageBuilder b(w, PackageBuilder::Plain);
    const int32_t texture = b.ImportClass(b.ImportPackage("Engine"), "Texture");
    const int32_t group = b.Export("Group").Flags(4).Serial(1, 100);
    for (int i = 0; i < 300; ++i)
        b.Export("Item" + std::to_string(i)).OfClass(texture).In(group).Flags(4).Serial(1, 200);
    Open(w.Write(m_dir.File("Tall.u")));
    m_frame->GetNotebook()->SetSelection(4);
    m_frame->Raise();
    Pump(200);
    psTreeList* tree = Page(4)->GetTree();
    tree->Expand(wxTreeItemId(TopLevel(Page(4))[0]->Data));
    Pump(100);
    const wxRect row = tree->GetButtonRect(1);
    wxUIActionSimulator input;
    input.MouseMove(tree->GetRowsWindow()->ClientToScreen(row.GetPosition() + wxPoint(40, 3)));
    Pump(100);
    input.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return tree->GetSelection() == tree->GetVisibleItem(1); }));
    input.Char(WXK_END);
    ASSERT_TRUE(PumpUntil([&] { return tree->GetSelection() == tree->GetVisibleItem(300); }));

    testing::internal::CaptureStderr();
    Open(m_dir.File("Trees.u"));
    Pump(200);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("CRITICAL"), std::string::npos) << errors;
    EXPECT_EQ(m_frame->GetNotebook()->GetPageCount(), 6u);
}

TEST_F(TreePageTest, APointerMovingOverTheTreeLeavesItAlone)
{
    // Nothing in the tree follows the pointer: moving it over the rows of a
    // tree long enough to scroll must not have them painted again and again
    // (as GTK's fading overlay scroll bars have them, a frame at a time).
    PackageWriter w;
    PackageBuilder b(w, PackageBuilder::Plain);
    const int32_t object = b.ImportClass(b.ImportPackage("Core"), "Object");
    for (int i = 0; i < 300; ++i)
        b.Export("Item" + std::to_string(i)).Extends(object).Flags(4).Serial(1, 100 + i);
    Open(w.Write(m_dir.File("Long.u")));
    psNotebook* notebook = m_frame->GetNotebook();
    notebook->SetSelection(4);
    m_frame->Raise();
    Pump(300);
    wxWindow* rows = Page(4)->GetTree()->GetRowsWindow();
    ASSERT_GT(Page(4)->GetTree()->GetVisibleCount() * 20, static_cast<size_t>(rows->GetSize().y));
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

TEST_F(TreePageTest, ClosingThePackageReleasesTheTrees)
{
    // Every page, with its node tree, goes before the package does.
    Open(m_dir.File("Trees.u"));
    EXPECT_EQ(m_frame->GetNotebook()->GetPageCount(), 6u);
    WriteFile(m_dir.File("bad.u"), {0, 0, 0, 0});
    Open(m_dir.File("bad.u"));
    EXPECT_EQ(m_frame->GetNotebook()->GetPageCount(), 0u);
}
} // namespace
