#include "controls/psListModel.h"
#include "package/pkgFlags.h"
#include "package/pkgPackage.h"
#include "support/PackageBuilder.h"
#include "support/TestSupport.h"
#include "views/psColumnSets.h"
#include "views/psTreeBuilders.h"
#include "views/psTreeWalk.h"

#include <gtest/gtest.h>

namespace
{
// The tree as the page shows it with every node expanded: one line a node,
// two blanks per level, each level sorted as the control sorts it. Item
// nodes carry their row after a '#'.
std::string Render(const pkgPackage& package, psTreeNode& root, bool exports)
{
    psListModel model;
    if (exports)
        DefineExportColumns(model, package);
    else
        DefineImportColumns(model, package);
    constexpr int Main = psObjectColumns::ObjectName;
    std::string out;
    psWalkExpandedTree(model, root, Main,
                       [&](psTreeNode& node, int depth)
                       {
                           out += std::string(static_cast<size_t>(depth) * 2, ' ') +
                                  psNodeText(model, node, Main, Main);
                           if (node.Row != -1)
                               out += "#" + std::to_string(node.Row);
                           out += "\n";
                       });
    return out;
}

class TreeBuilderTest : public ::testing::Test
{
protected:
    std::unique_ptr<pkgPackage> Load(const PackageWriter& writer)
    {
        auto package = std::make_unique<pkgPackage>();
        package->OpenFile(writer.Write(m_dir.File("tree.u")));
        return package;
    }

    std::string Exports(const pkgPackage& package, int mode)
    {
        auto root = BuildExportTree(package, mode);
        EXPECT_EQ(root->Row, -1);
        EXPECT_TRUE(root->SortChildren);
        if (mode >= 0 && mode < 7)
        {
            EXPECT_EQ(root->Caption, ExportTreeModes()[static_cast<size_t>(mode)]);
        }
        return Render(package, *root, true);
    }

    std::string Imports(const pkgPackage& package, int mode)
    {
        auto root = BuildImportTree(package, mode);
        return Render(package, *root, false);
    }

    // Exports of every kind: classes deriving from imported and exported
    // classes, loops of superclasses, data objects nested at several depths
    // and blank exports.
    PackageWriter ScriptsAndData()
    {
        PackageWriter w;
        PackageBuilder b(w, PackageBuilder::Plain);
        const int32_t core = b.ImportPackage("Core");
        const int32_t object = b.ImportClass(core, "Object");
        const int32_t engine = b.ImportPackage("Engine");
        const int32_t texture = b.ImportClass(engine, "Texture");
        const int32_t a = b.Export("A").Extends(object).Flags(4);
        b.Export("B").Extends(a).Flags(4);
        const int32_t c = b.Export("C").Extends(object).Flags(4);
        b.Export("D").Extends(texture).Flags(4);
        b.Export("Blank");
        const int32_t tex = b.Export("Tex1").OfClass(texture).Flags(4);
        b.Export("Inner").In(tex); // blank, inside a data object
        const int32_t prop = b.Export("Prop").OfClass(c).In(a).Flags(4);
        b.Export("Deep").OfClass(c).In(prop).Flags(4);
        const int32_t nested = b.Export("Nested").In(a).Flags(4);
        b.Export("Hidden").OfClass(c).In(nested).Flags(4);
        const int32_t self = static_cast<int32_t>(w.Exports.size() + 1);
        b.Export("Self").Extends(self).Flags(4);
        const int32_t p1 = static_cast<int32_t>(w.Exports.size() + 1);
        b.Export("P1").Extends(p1 + 1).Flags(4);
        b.Export("P2").Extends(p1).Flags(4);
        b.Export("Max").Extends(0x7FFFFFFF).Flags(4);
        (void)object;
        return w;
    }

    TempDir m_dir;
};

TEST_F(TreeBuilderTest, ModeNames)
{
    EXPECT_EQ(ExportTreeModes(),
              (std::vector<std::string>{"All - Package Tree", "All - Class List",
                                        "Scripts - Package Tree", "Scripts - Class List",
                                        "Scripts - Inheritance Tree", "Data - Package Tree",
                                        "Data - Class List"}));
    EXPECT_EQ(ImportTreeModes(),
              (std::vector<std::string>{"All - Package Tree", "All - Class List"}));
}

TEST_F(TreeBuilderTest, PackageTreesOfExports)
{
    auto package = Load(ScriptsAndData());
    // Blank top-level exports show nowhere; below the top level everything shows.
    EXPECT_EQ(Exports(*package, 0), "A#0\n"
                                    "  Nested#9\n"
                                    "    Hidden#10\n"
                                    "  Prop#7\n"
                                    "    Deep#8\n"
                                    "B#1\n"
                                    "C#2\n"
                                    "D#3\n"
                                    "Max#14\n"
                                    "P1#12\n"
                                    "P2#13\n"
                                    "Self#11\n"
                                    "Tex1#5\n"
                                    "  Inner#6\n");
    EXPECT_EQ(Exports(*package, 2), "A#0\n"
                                    "  Nested#9\n"
                                    "    Hidden#10\n"
                                    "  Prop#7\n"
                                    "    Deep#8\n"
                                    "B#1\n"
                                    "C#2\n"
                                    "D#3\n"
                                    "Max#14\n"
                                    "P1#12\n"
                                    "P2#13\n"
                                    "Self#11\n");
    EXPECT_EQ(Exports(*package, 5), "Tex1#5\n"
                                    "  Inner#6\n");
}

TEST_F(TreeBuilderTest, ClassListsOfExports)
{
    auto package = Load(ScriptsAndData());
    // Grouped by class across depths; only the data objects directly inside
    // top-level classes start a walk, and blank or class exports (class 0)
    // are left out with everything below them.
    EXPECT_EQ(Exports(*package, 1), "C\n"
                                    "  Deep#8\n"
                                    "  Prop#7\n"
                                    "Texture\n"
                                    "  Tex1#5\n");
    EXPECT_EQ(Exports(*package, 3), "C\n"
                                    "  Deep#8\n"
                                    "  Prop#7\n");
    EXPECT_EQ(Exports(*package, 6), "Texture\n"
                                    "  Tex1#5\n");
}

TEST_F(TreeBuilderTest, InheritanceTree)
{
    auto package = Load(ScriptsAndData());
    // B under A; A and C share one group for the imported Object; loops of
    // superclasses (Self, P1 and P2) are left out; a superclass reference of
    // 0x7FFFFFFF names no class, so Max stands at the top.
    EXPECT_EQ(Exports(*package, 4), "Max#14\n"
                                    "Object\n"
                                    "  A#0\n"
                                    "    B#1\n"
                                    "  C#2\n"
                                    "Texture\n"
                                    "  D#3\n");
}

TEST_F(TreeBuilderTest, EmptyViewsAndUnknownModes)
{
    PackageWriter scripts;
    const int32_t object = scripts.Import(TestImport().Named(scripts.Name("Object")));
    scripts.Export(TestExport().Extends(object).Named(scripts.Name("Only")).Flags(4));
    auto package = Load(scripts);
    EXPECT_EQ(Exports(*package, 5), "");
    EXPECT_EQ(Exports(*package, 6), "");
    EXPECT_EQ(Exports(*package, 3), "");
    EXPECT_EQ(Exports(*package, 7), "");
    EXPECT_EQ(Exports(*package, -1), "");
    EXPECT_EQ(Imports(*package, 2), "");

    PackageWriter data;
    const int32_t cls = data.Import(TestImport().Named(data.Name("Sound")));
    data.Export(TestExport().OfClass(cls).Named(data.Name("Bang")).Flags(4).Serial(10, 100));
    package = Load(data);
    EXPECT_EQ(Exports(*package, 2), "");
    EXPECT_EQ(Exports(*package, 3), "");
    EXPECT_EQ(Exports(*package, 4), "");
    EXPECT_EQ(Exports(*package, 6), "Sound\n  Bang#0\n");
}

TEST_F(TreeBuilderTest, ImportViews)
{
    PackageWriter w;
    PackageBuilder b(w, PackageBuilder::Plain);
    w.Name("Zero"); // name index 0: a class of that index is left out
    const int32_t core = b.ImportPackage("Core");
    b.ImportClass(core, "Object");
    const int32_t engine = b.ImportPackage("Engine");
    b.ImportClass(engine, "Actor");
    b.ImportObject("Engine", "Texture", engine, "Rock");
    const int32_t odd = w.Import(TestImport().ClassIn(b.Name("Core")).Named(b.Name("Odd")));
    b.ImportClass(odd, "UnderOdd");
    auto package = Load(w);

    EXPECT_EQ(Imports(*package, 0), "Core#0\n"
                                    "  Object#1\n"
                                    "Engine#2\n"
                                    "  Actor#3\n"
                                    "  Rock#4\n"
                                    "Odd#5\n"
                                    "  UnderOdd#6\n");
    EXPECT_EQ(Imports(*package, 1), "Class\n"
                                    "  Actor#3\n"
                                    "  Object#1\n"
                                    "Package\n"
                                    "  Core#0\n"
                                    "  Engine#2\n"
                                    "Texture\n"
                                    "  Rock#4\n");
}

TEST_F(TreeBuilderTest, SiblingsSortIgnoringCaseAndKeepTheirOrderWhenEqual)
{
    PackageWriter w;
    PackageBuilder b(w, PackageBuilder::Plain);
    b.Export("Gamma").Flags(4);
    b.Export("beta").Flags(4);
    b.Export("alpha").Flags(4);
    b.Export("Beta").Flags(4);
    b.Export("beta").Flags(4);
    b.Export("_under").Flags(4);
    auto package = Load(w);
    EXPECT_EQ(Exports(*package, 0), "_under#5\nalpha#2\nbeta#1\nBeta#3\nbeta#4\nGamma#0\n");
}

TEST_F(TreeBuilderTest, GroupsOfEqualNamesStayApart)
{
    // An imported and an exported class of the same name: two groups.
    PackageWriter w;
    PackageBuilder b(w, PackageBuilder::Plain);
    const int32_t imported = w.Import(TestImport().Named(b.Name("Light")));
    const int32_t exported = b.Export("Light").Extends(imported).Flags(4);
    b.Export("L1").OfClass(imported).Flags(4);
    b.Export("L2").OfClass(exported).Flags(4);
    auto package = Load(w);
    EXPECT_EQ(Exports(*package, 6), "Light\n  L2#2\nLight\n  L1#1\n");
}

TEST_F(TreeBuilderTest, EveryViewStandsAlone)
{
    // Views are built, walked and sorted over and over on one package while
    // it stays open: none may leave a mark on the package or on the next
    // view. Each, built after all the others were walked, is the view of a
    // package just loaded.
    const PackageWriter writer = ScriptsAndData();
    auto used = Load(writer);
    std::vector<std::unique_ptr<psTreeNode>> kept;
    for (int mode = 6; mode >= 0; --mode)
    {
        kept.push_back(BuildExportTree(*used, mode));
        Render(*used, *kept.back(), true);
    }
    for (int mode = 0; mode < 7; ++mode)
    {
        const std::string walked = Exports(*used, mode);
        auto fresh = std::make_unique<pkgPackage>();
        fresh->OpenFile(writer.Write(m_dir.File("fresh.u")));
        EXPECT_EQ(walked, Exports(*fresh, mode)) << mode;
    }
}

TEST_F(TreeBuilderTest, AChainOfAMillionNeverRecurses)
{
    // Each export inside the one before: building, walking and destroying the
    // tree must not go a million calls deep.
    PackageWriter w;
    const int32_t name = w.Name("Link");
    constexpr int32_t Count = 1000000;
    w.Exports.reserve(Count);
    for (int32_t i = 0; i < Count; ++i)
        w.Exports.push_back(TestExport().In(i).Named(name).Flags(4));
    auto package = Load(w);
    for (int mode : {0, 2})
    {
        auto root = BuildExportTree(*package, mode);
        size_t depth = 0;
        for (psTreeNode* node = root.get(); node->HasChildren(); node = node->Children[0].get())
            ++depth;
        EXPECT_EQ(depth, static_cast<size_t>(Count));
    }
    // A million classes, each deriving from the one before.
    PackageWriter classes;
    const int32_t link = classes.Name("Class");
    classes.Exports.reserve(Count);
    for (int32_t i = 0; i < Count; ++i)
        classes.Exports.push_back(TestExport().Extends(i).Named(link).Flags(4));
    package = Load(classes);
    auto root = BuildExportTree(*package, 4);
    size_t depth = 0;
    for (psTreeNode* node = root.get(); node->HasChildren(); node = node->Children[0].get())
        ++depth;
    EXPECT_EQ(depth, static_cast<size_t>(Count));
}
} // namespace
