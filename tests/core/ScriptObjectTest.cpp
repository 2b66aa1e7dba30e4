// Script objects read from their exports: every kind of field in each
// engine family's layout, a class's tree of fields, and the objects of the
// real sample packages, each of which must read whole.

#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgScriptObject.h"
#include "support/PackageBuilder.h"
#include "support/ScriptPackage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>

namespace
{
// Gives the plural word for a script kind by indexing a fixed array with the enum's numeric value,
// so the seven words must stay in the enumerators' order. The expected outline in
// AClassAndItsFieldsInEveryLayout spells these same words.
const char* KindName(pkgScriptKind kind)
{
    static const char* const Names[] = {"classes",    "states", "functions", "structs",
                                        "properties", "enums",  "consts"};
    return Names[static_cast<size_t>(kind)];
}

// On every sample package: every script object reads to exactly its
// export's end, its code to exactly its ScriptSize.
TEST(ScriptObjectTest, EverySampleScriptObjectReadsWhole)
{
    // Mesh sample packages are appended, so script objects inside them are checked as well.
    std::vector<std::string> files = SampleFiles();
    for (const std::string& file : MeshSampleFiles())
        files.push_back(file);
    if (files.empty())
        GTEST_SKIP() << "no sample packages beside the project (../shared/samples)";
    size_t total = 0;
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        pkgPackage package;
        package.OpenFile(file);
        // A std::map keyed by kind, so the printed counts come out in the enum's order and kinds
        // with no objects are left out.
        std::map<pkgScriptKind, size_t> whole;
        size_t failed = 0;
        size_t tokens = 0;
        size_t labels = 0;
        size_t defaults = 0; // the classes' default properties
        size_t inTrees = 0;  // objects in the classes' trees
        for (size_t i = 0; i < package.Exports.Records.size(); ++i)
        {
            pkgScriptKind kind;
            pkgScriptType type;
            // Exports that are not script objects are skipped here and never count as failures.
            if (!pkgScriptKindOf(package, package.Exports.Records[i], kind, type))
                continue;
            pkgScriptObject object;
            std::string error;
            // The zero-based index into Exports.Records; name and path lookups below take index +
            // 1.
            const auto index = static_cast<int32_t>(i);
            if (pkgReadScriptObject(package, index, object, error))
            {
                ++whole[kind];
                tokens += object.Code.Tokens.size();
                labels += object.Code.Labels.size();
                defaults += object.Defaults.Properties.size();
                // Only classes get a tree read; any problem met while walking it fails the test,
                // though the object itself already read whole.
                if (kind == pkgScriptKind::Class)
                {
                    // Its tree holds every field under it, each once.
                    pkgScriptTree tree;
                    EXPECT_TRUE(pkgReadScriptTree(package, index, tree, error)) << error;
                    EXPECT_EQ(tree.Problems, std::vector<std::string>());
                    inTrees += tree.Objects.size();
                }
                continue;
            }
            // Every failure is counted, so the check after the loop sees all of them, but only the
            // first ten per package print their path, class, size, flags and error.
            if (++failed <= 10)
                ADD_FAILURE() << package.GetObjectPath(index + 1) << " ("
                              << pkgClassNameOf(package, package.Exports.Records[i]) << ", "
                              << package.Exports.Records[i].SerialSize.Value << " bytes, flags "
                              << std::hex << package.Exports.Records[i].ObjectFlags << std::dec
                              << "): " << error;
        }
        std::string counts;
        size_t read = 0;
        // Builds text such as " 12 classes 40 functions", with a leading space that the printf
        // skips through c_str() + 1; an empty map prints an empty string.
        for (const auto& [kind, count] : whole)
        {
            counts += " " + std::to_string(count) + " " + KindName(kind);
            read += count;
        }
        std::printf("%s: %zu script objects read whole (%s), %zu tokens, %zu labels, %zu "
                    "default properties, %zu objects in class trees, %zu not\n",
                    package.GetFileName().utf8_string().c_str(), read,
                    counts.empty() ? "" : counts.c_str() + 1, tokens, labels, defaults, inTrees,
                    failed);
        EXPECT_EQ(failed, 0u);
        total += read;
    }
    // The sum over all packages must pass 3000 objects read whole, so a run that skips most
    // objects still fails.
    EXPECT_GT(total, 3000u);
}
} // namespace

namespace
{
// An engine family's header version and licensee; the written package's layout follows from these
// two numbers.
struct Family
{
    const char* Label;
    uint16_t Version;
    uint16_t Licensee;
};

// A script package of a family, loaded.
struct ScriptFixture
{
    // Writes Thing.u into the temporary directory with the family's version and licensee,
    // optionally damaged in one of ScriptPackage's ways, then opens it. m_dir is declared before
    // Package, so it is built before this body uses it and destroyed after the package.
    ScriptFixture(const Family& family, ScriptPackage::Break broken = ScriptPackage::Whole)
    {
        ScriptPackage script;
        script.Version = family.Version;
        script.Licensee = family.Licensee;
        script.Broken = broken;
        Package.OpenFile(script.Write().Write(m_dir.File("Thing.u")));
    }

    TempDir m_dir;
    pkgPackage Package;
};

// Each test runs the same script package through every family, so each layout branch of the reader
// is reached; "Unreal 61" sits below the version-62 check further down.
const Family Families[] = {
    {"UT99", 69, 0},     {"DNF 2001", 68, 2},     {"UT2004", 128, 29}, {"UT2003", 119, 25},
    {"Shrek 2", 129, 0}, {"Lineage II", 133, 40}, {"SWAT 4", 129, 27}, {"Unreal 61", 61, 0},
};

// The tree as lines "depth kind name", depth first in chain order.
std::string Outline(const pkgPackage& package, const pkgScriptTree& tree)
{
    std::string text;
    // An explicit stack of (tree index, depth) pairs starting at the root, index 0. Children are
    // pushed in reverse, so the first child is popped first and the output is depth-first in chain
    // order; for example "Items" at depth 1 is followed at once by its own "Items" at depth 2.
    std::vector<std::pair<uint32_t, int>> work = {{0, 0}};
    while (!work.empty())
    {
        const auto [at, depth] = work.back();
        work.pop_back();
        const pkgScriptObject& object = tree.Objects[at];
        // object.Export is zero-based, so the name lookup adds one.
        text += std::to_string(depth) + " " + KindName(object.Kind) + " " +
                package.GetObjectName(object.Export + 1) + "\n";
        const auto& children = tree.Children[at];
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            work.push_back({*child, depth + 1});
    }
    return text;
}

TEST(ScriptObjectTest, AClassAndItsFieldsInEveryLayout)
{
    for (const Family& family : Families)
    {
        SCOPED_TRACE(family.Label);
        ScriptFixture fixture(family);
        pkgPackage& package = fixture.Package;
        pkgScriptTree tree;
        std::string error;
        // Export 0 is the class Thing, the root of the tree.
        ASSERT_TRUE(pkgReadScriptTree(package, 0, tree, error)) << error;
        EXPECT_EQ(tree.Problems, std::vector<std::string>());
        // Items appears twice, once as a field and once as its inner property at depth 2, and A
        // sits under the function Go.
        EXPECT_EQ(Outline(package, tree), "0 classes Thing\n1 properties Count\n"
                                          "1 properties Mode\n1 properties Items\n"
                                          "2 properties Items\n1 enums EMode\n1 consts Pi\n"
                                          "1 functions Go\n2 properties A\n1 states Idle\n");
        for (const pkgScriptObject& object : tree.Objects)
        {
            EXPECT_EQ(object.Error, "") << package.GetObjectName(object.Export + 1);
            // Find maps an export index back to the very object stored in the tree, not to a copy.
            EXPECT_EQ(tree.Find(object.Export), &object);
        }
        // Export 10 is past the last export, so Find gives nullptr.
        EXPECT_EQ(tree.Find(10), nullptr);

        const pkgScriptObject& thing = tree.Objects[0];
        EXPECT_EQ(thing.Kind, pkgScriptKind::Class);
        EXPECT_EQ(package.GetObjectPath(thing.SuperField), "Core.Object");
        EXPECT_EQ(package.GetName(thing.FriendlyName), "Thing");
        EXPECT_EQ(thing.Line, 7u);
        EXPECT_EQ(thing.TextPos, -1);
        // Struct flags are expected only when the header's features say the layout carries them;
        // otherwise they read as zero.
        EXPECT_EQ(thing.StructFlags, package.Header.Features.StructFlags ? 0x10u : 0u);
        EXPECT_EQ(thing.Code.Tokens.at(0).Kind, pkgTokenKind::True);
        EXPECT_EQ(thing.ClassFlags, 0x5u);
        EXPECT_EQ(thing.ClassGuid[15], 0xAB);
        ASSERT_EQ(thing.Dependencies.size(), 1u);
        EXPECT_EQ(thing.Dependencies[0].Class, 1);
        // Deep reads as 0 under the DukeNukemForever feature and as 1 in every other family.
        EXPECT_EQ(thing.Dependencies[0].Deep, package.Header.Features.DukeNukemForever ? 0u : 1u);
        EXPECT_EQ(thing.Dependencies[0].ScriptTextCrc, 0xC0FFEEu);
        ASSERT_EQ(thing.PackageImports.size(), 1u);
        EXPECT_EQ(package.GetName(thing.PackageImports[0]), "Core");
        // Fields checked only from version 62, which excludes the "Unreal 61" family.
        if (package.Header.Version >= 62)
        {
            EXPECT_EQ(package.GetObjectPath(thing.ClassWithin), "Core.Object");
            EXPECT_EQ(package.GetName(thing.ClassConfigName), "System");
        }
        // One hidden category from version 99 on; UT99 (69), DNF 2001 (68) and Unreal 61 expect
        // none.
        EXPECT_EQ(thing.HideCategories.size(), package.Header.Version >= 99 ? 1u : 0u);
        ASSERT_EQ(thing.Defaults.Properties.size(), 1u);
        EXPECT_EQ(package.GetName(thing.Defaults.Properties[0].Name), "Count");
        EXPECT_FALSE(thing.Defaults.Failed);

        const pkgScriptObject& count = *tree.Find(1);
        EXPECT_EQ(count.Type, pkgScriptType::Int);
        EXPECT_EQ(count.PropertyFlags, 0x21u);
        EXPECT_EQ(count.RepOffset, 0);
        EXPECT_EQ(package.GetName(count.Category), "Thing");
        const pkgScriptObject& mode = *tree.Find(2);
        EXPECT_EQ(mode.Type, pkgScriptType::Byte);
        EXPECT_EQ(mode.Reference, 5);
        // Mode's RepOffset is 0xFFFF, while Count's and Go's are 0, so each is read from the data
        // and not defaulted.
        EXPECT_EQ(mode.RepOffset, 0xFFFF);
        EXPECT_EQ(tree.Find(3)->Reference, 9);
        const pkgScriptObject& eMode = *tree.Find(4);
        ASSERT_EQ(eMode.EnumNames.size(), 2u);
        EXPECT_EQ(package.GetName(eMode.EnumNames[1]), "M_Two");
        EXPECT_EQ(tree.Find(5)->ConstValue, "3.14");
        const pkgScriptObject& go = *tree.Find(6);
        EXPECT_EQ(go.FunctionFlags, 0x42u);
        EXPECT_EQ(go.RepOffset, 0);
        EXPECT_EQ(go.Code.Tokens.at(0).Kind, pkgTokenKind::Return);
        const pkgScriptObject& idle = *tree.Find(7);
        EXPECT_EQ(idle.ProbeMask, 0x100u);
        // Every bit of the 64-bit ignore mask is set.
        EXPECT_EQ(idle.IgnoreMask, ~uint64_t(0));
        EXPECT_EQ(idle.LabelTableOffset, 4);
        EXPECT_EQ(idle.StateFlags, 2u);
        ASSERT_EQ(idle.Code.Labels.size(), 1u);
        EXPECT_EQ(package.GetName(idle.Code.Labels[0].Name), "Begin");
        EXPECT_EQ(tree.Find(9)->PropertyFlags, 0x80u);
    }
}

TEST(ScriptObjectTest, ObjectsThatDoNotReadWhole)
{
    const Family ut2004 = {"UT2004", 128, 29};
    {
        // Fields that end before the export does, or run past it.
        ScriptFixture extra(ut2004, ScriptPackage::ExtraByte);
        pkgScriptObject pi;
        std::string error;
        // The read fails, yet the fields already read stay filled in, so the constant's value is
        // still there.
        EXPECT_FALSE(pkgReadScriptObject(extra.Package, 5, pi, error));
        EXPECT_EQ(pi.ConstValue, "3.14");
        const pkgExportItem& item = extra.Package.Exports.Records[5];
        char expected[128];
        // The extra byte leaves the fields ending one byte short, at SerialOffset + SerialSize -
        // 1.
        std::snprintf(expected, sizeof expected,
                      "The object's fields end at 0x%08X, 1 bytes before the end of its data",
                      item.SerialOffset.Value + item.SerialSize.Value - 1);
        EXPECT_EQ(error, expected);

        ScriptFixture cut(ut2004, ScriptPackage::ShortConst);
        EXPECT_FALSE(pkgReadScriptObject(cut.Package, 5, pi, error));
        // The error names the offset of the constant's value inside the export, SerialOffset + 3.
        std::snprintf(expected, sizeof expected,
                      "The constant's value at 0x%08X runs past the end of the data",
                      cut.Package.Exports.Records[5].SerialOffset.Value + 3);
        EXPECT_EQ(error, expected);
    }
    {
        // Code that cannot be read: the function stays with what was read
        // and the chain goes on.
        ScriptFixture bad(ut2004, ScriptPackage::BadCode);
        pkgScriptTree tree;
        std::string error;
        // A code error does not fail the tree read; it is kept as a problem, and the chain goes on
        // past Go.
        ASSERT_TRUE(pkgReadScriptTree(bad.Package, 0, tree, error)) << error;
        const pkgScriptObject* go = tree.Find(6);
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->Next, 8);
        EXPECT_NE(tree.Find(7), nullptr);
        ASSERT_EQ(tree.Problems.size(), 1u);
        // rfind from position 0 returning 0 is a prefix test on the problem text.
        EXPECT_EQ(tree.Problems[0].rfind("Thing.Go: Token 0x35 at memory 0x0000", 0), 0u)
            << tree.Problems[0];
        // substr(10) removes the "Thing.Go: " prefix, so the object's own error is the problem
        // without its path.
        EXPECT_EQ(go->Error, tree.Problems[0].substr(10));
    }
    {
        // A chain that comes back to a field already met.
        ScriptFixture cycle(ut2004, ScriptPackage::Cycle);
        pkgScriptTree tree;
        std::string error;
        ASSERT_TRUE(pkgReadScriptTree(cycle.Package, 0, tree, error)) << error;
        // The repeated field is not added again, so the tree still holds ten objects and reports a
        // single cycle problem.
        EXPECT_EQ(tree.Objects.size(), 10u);
        EXPECT_EQ(tree.Problems, std::vector<std::string>{
                                     "Thing: its fields meet Thing.Count a second time: a cycle"});
    }
    {
        // Not a script object, and an index outside the table.
        ScriptFixture fixture(ut2004);
        pkgScriptObject object;
        std::string error;
        // Index 10 is one past the last export, so the read fails with the table-range error and
        // not a kind error.
        EXPECT_FALSE(pkgReadScriptObject(fixture.Package, 10, object, error));
        EXPECT_EQ(error, "Export 10 is not in the table");
    }
}
} // namespace
