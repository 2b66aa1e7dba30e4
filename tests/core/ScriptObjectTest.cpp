// Script objects read from their exports: every kind of field in each
// engine family's layout, a class's tree of fields, and the objects of the
// real sample packages, each of which must read whole.

#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgScriptObject.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>

namespace
{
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
    const std::vector<std::string> files = SampleFiles();
    if (files.empty())
        GTEST_SKIP() << "no sample packages beside the project (../shared/samples)";
    size_t total = 0;
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        pkgPackage package;
        package.OpenFile(file);
        std::map<pkgScriptKind, size_t> whole;
        size_t failed = 0;
        size_t tokens = 0;
        size_t labels = 0;
        for (size_t i = 0; i < package.Exports.Records.size(); ++i)
        {
            pkgScriptKind kind;
            pkgScriptType type;
            if (!pkgScriptKindOf(package, package.Exports.Records[i], kind, type))
                continue;
            pkgScriptObject object;
            std::string error;
            const auto index = static_cast<int32_t>(i);
            if (pkgReadScriptObject(package, index, object, error))
            {
                ++whole[kind];
                tokens += object.Code.Tokens.size();
                labels += object.Code.Labels.size();
                continue;
            }
            if (++failed <= 10)
                ADD_FAILURE() << package.GetObjectPath(index + 1) << " ("
                              << pkgClassNameOf(package, package.Exports.Records[i]) << ", "
                              << package.Exports.Records[i].SerialSize.Value << " bytes, flags "
                              << std::hex << package.Exports.Records[i].ObjectFlags << std::dec
                              << "): " << error;
        }
        std::string counts;
        size_t read = 0;
        for (const auto& [kind, count] : whole)
        {
            counts += " " + std::to_string(count) + " " + KindName(kind);
            read += count;
        }
        std::printf("%s: %zu script objects read whole (%s), %zu tokens, %zu labels, %zu not\n",
                    package.GetFileName().utf8_string().c_str(), read,
                    counts.empty() ? "" : counts.c_str() + 1, tokens, labels, failed);
        EXPECT_EQ(failed, 0u);
        total += read;
    }
    EXPECT_GT(total, 3000u);
}
} // namespace

namespace
{
struct Family
{
    const char* Label;
    uint16_t Version;
    uint16_t Licensee;
};

// Bytes of one object's fields, in the layout a family's features give.
class Fields
{
public:
    Fields(const pkgFeatures& features) : F(features) {}
    Fields& Idx(int32_t value) { return PackageWriter::PutCompact(Bytes, value), *this; }
    Fields& U8(uint8_t value) { return Bytes.push_back(value), *this; }
    Fields& U16(uint16_t value) { return PackageWriter::Put16(Bytes, value), *this; }
    Fields& U32(uint32_t value) { return PackageWriter::Put32(Bytes, value), *this; }
    Fields& Raw(const std::vector<uint8_t>& bytes)
    {
        Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Fields& Str(const std::string& text)
    {
        Idx(static_cast<int32_t>(text.size() + 1));
        Bytes.insert(Bytes.end(), text.begin(), text.end());
        return U8(0);
    }
    // SWAT 4's header, and the "None" tag list of every script object but
    // a class.
    Fields& Start(bool isClass)
    {
        if (F.SwatObjectHeader)
            U32(3).U32(0).U32(1);
        return isClass ? *this : Idx(0);
    }
    Fields& Field(int32_t super, int32_t next) { return Idx(super).Idx(next); }
    // The struct fields up to ScriptSize, then the code (its memory size
    // given).
    Fields& Struct(int32_t children, int32_t friendlyName, const std::vector<uint8_t>& code,
                   uint32_t scriptSize)
    {
        Idx(0).Idx(children).Idx(friendlyName);
        if (F.DukeNukemForever)
            U32(0).Idx(0);
        if (F.StructCppText)
            Idx(0);
        if (F.StructFlags)
            U32(0x10);
        if (F.StructProcessedText)
            Idx(0);
        return U32(7).U32(0xFFFFFFFF).U32(scriptSize).Raw(code);
    }
    Fields& Property(uint32_t flags, int32_t category)
    {
        U32(1).U32(flags).Idx(category);
        return (flags & 0x20) ? U16(0) : *this;
    }

    const pkgFeatures& F;
    std::vector<uint8_t> Bytes;
};

// A class Thing with a replicated int Count (whose default is 5), a byte
// Mode of enum EMode, a dynamic array Items, a const Pi, a function Go(int
// A) and an auto state Idle with a label Begin, written in a family's
// layout; breaks the fixture as a test asks.
struct ScriptFixture
{
    enum Break
    {
        None,
        ExtraByte,  // a byte after Pi's fields
        Cycle,      // Idle's Next is Count
        BadCode,    // Go's code holds token 0x35
        ShortConst, // Pi's text runs past its data
    };

    ScriptFixture(const Family& family, Break broken = None)
    {
        PackageWriter w;
        w.Version = family.Version;
        w.SubVersion = family.Licensee;
        PackageBuilder b(w);
        const pkgFeatures f = pkgFeatures::Unreal12(family.Version, family.Licensee);
        const int32_t core = b.ImportPackage("Core");
        const int32_t object = b.ImportClass(core, "Object");
        std::map<std::string, int32_t> cls;
        for (const char* name :
             {"Function", "State", "Enum", "Const", "IntProperty", "ByteProperty", "ArrayProperty"})
            cls[name] = b.ImportClass(core, name);
        const std::vector<std::string> names = {"Thing", "Count", "Mode",   "Items",   "EMode",
                                                "Pi",    "Go",    "Idle",   "A",       "M_One",
                                                "M_Two", "Begin", "System", "Movement"};
        std::map<std::string, int32_t> n;
        for (const std::string& name : names)
            n[name] = b.Name(name);
        // The exports' references, in the order they are added.
        enum : int32_t
        {
            Thing = 1,
            Count,
            Mode,
            Items,
            EMode,
            Pi,
            Go,
            Idle,
            Inner,
            A,
        };
        const uint32_t member = PackageBuilder::Member;
        const auto add = [&](const std::string& name, int32_t ofClass, int32_t in,
                             const Fields& data, uint32_t flags)
        {
            return w.Export(TestExport()
                                .Named(n.count(name) ? n[name] : b.Name(name))
                                .OfClass(ofClass)
                                .In(in)
                                .Flags(flags),
                            data.Bytes);
        };
        const std::vector<uint8_t> end =
            f.EndOfScriptToken ? std::vector<uint8_t>{0x47} : std::vector<uint8_t>{};
        const uint32_t endSize = static_cast<uint32_t>(end.size());

        Fields thing(f);
        std::vector<uint8_t> replication = {0x27};
        replication.insert(replication.end(), end.begin(), end.end());
        thing.Start(true).Field(object, 0).Struct(Count, n["Thing"], replication, 1 + endSize);
        thing.U32(0).U32(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U16(0xFFFF).U32(0);
        if (f.ClassRecordSize)
            thing.U32(0);
        thing.U32(0x4 | 0x1).Raw(std::vector<uint8_t>(16, 0xAB));
        thing.Idx(1).Idx(Thing);
        if (!f.DukeNukemForever)
            thing.U32(1);
        thing.U32(0xC0FFEE);
        thing.Idx(1).Idx(b.Name("Core"));
        if (f.ClassWithinAndConfig)
            thing.Idx(object).Idx(n["System"]);
        if (f.ClassHideCategories)
            thing.Idx(1).Idx(n["Movement"]);
        if (f.SwatClassFields)
            thing.Raw(std::vector<uint8_t>(16, 0)).Str("").Str("").Idx(0).Idx(0).Idx(0);
        PropertyBytes defaults(w);
        defaults.Int("Count", 5).End();
        thing.Raw(defaults.Bytes);
        add("Thing", 0, 0, thing, PackageBuilder::Standalone);

        Fields count(f);
        count.Start(false).Field(0, Mode).Property(0x20 | 0x1, n["Thing"]);
        add("Count", cls["IntProperty"], Thing, count, member);
        Fields mode(f);
        mode.Start(false).Field(0, Items).Property(0, 0).Idx(EMode);
        add("Mode", cls["ByteProperty"], Thing, mode, member);
        Fields items(f);
        items.Start(false).Field(0, EMode).Property(0, 0).Idx(Inner);
        add("Items", cls["ArrayProperty"], Thing, items, member);
        Fields eMode(f);
        eMode.Start(false).Field(0, Pi).Idx(2).Idx(n["M_One"]).Idx(n["M_Two"]);
        add("EMode", cls["Enum"], Thing, eMode, member);
        Fields pi(f);
        pi.Start(false).Field(0, Go).Str("3.14");
        if (broken == ExtraByte)
            pi.U8(0);
        if (broken == ShortConst)
            pi.Bytes.resize(pi.Bytes.size() - 2);
        add("Pi", cls["Const"], Thing, pi, member);

        Fields go(f);
        std::vector<uint8_t> body = {broken == BadCode ? uint8_t(0x35) : uint8_t(0x04), 0x0B};
        body.insert(body.end(), end.begin(), end.end());
        go.Start(false).Field(0, Idle).Struct(A, n["Go"], body, 2 + endSize);
        if (f.FunctionOldFields)
            go.U16(4);
        go.U16(0);
        if (f.FunctionOldFields)
            go.U8(1);
        go.U8(0);
        if (f.FunctionOldFields)
            go.U16(0);
        go.U32(0x2 | 0x40).U16(0);
        add("Go", cls["Function"], Thing, go, member);

        Fields idle(f);
        Fields labels(f);
        labels.U8(0x08).U8(0x0B).U8(0x0B).U8(0x0C).Idx(n["Begin"]).U32(0).Idx(0).U32(0);
        labels.Raw(end);
        idle.Start(false)
            .Field(0, broken == Cycle ? Count : 0)
            .Struct(0, n["Idle"], labels.Bytes, 20 + endSize);
        idle.U32(0x100).U32(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF).U16(4).U32(2);
        add("Idle", cls["State"], Thing, idle, member);

        Fields inner(f);
        inner.Start(false).Field(0, 0).Property(0, 0);
        add("Items", cls["IntProperty"], Items, inner, member);
        Fields a(f);
        a.Start(false).Field(0, 0).Property(0x80, 0);
        add("A", cls["IntProperty"], Go, a, member);

        Package.OpenFile(w.Write(m_dir.File("Thing.u")));
    }

    TempDir m_dir;
    pkgPackage Package;
};

const Family Families[] = {
    {"UT99", 69, 0},     {"DNF 2001", 68, 2},     {"UT2004", 128, 29}, {"UT2003", 119, 25},
    {"Shrek 2", 129, 0}, {"Lineage II", 133, 40}, {"SWAT 4", 129, 27}, {"Unreal 61", 61, 0},
};

// The tree as lines "depth kind name", depth first in chain order.
std::string Outline(const pkgPackage& package, const pkgScriptTree& tree)
{
    std::string text;
    std::vector<std::pair<uint32_t, int>> work = {{0, 0}};
    while (!work.empty())
    {
        const auto [at, depth] = work.back();
        work.pop_back();
        const pkgScriptObject& object = tree.Objects[at];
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
        ASSERT_TRUE(pkgReadScriptTree(package, 0, tree, error)) << error;
        EXPECT_EQ(tree.Problems, std::vector<std::string>());
        EXPECT_EQ(Outline(package, tree), "0 classes Thing\n1 properties Count\n"
                                          "1 properties Mode\n1 properties Items\n"
                                          "2 properties Items\n1 enums EMode\n1 consts Pi\n"
                                          "1 functions Go\n2 properties A\n1 states Idle\n");
        for (const pkgScriptObject& object : tree.Objects)
        {
            EXPECT_EQ(object.Error, "") << package.GetObjectName(object.Export + 1);
            EXPECT_EQ(tree.Find(object.Export), &object);
        }
        EXPECT_EQ(tree.Find(10), nullptr);

        const pkgScriptObject& thing = tree.Objects[0];
        EXPECT_EQ(thing.Kind, pkgScriptKind::Class);
        EXPECT_EQ(package.GetObjectPath(thing.SuperField), "Core.Object");
        EXPECT_EQ(package.GetName(thing.FriendlyName), "Thing");
        EXPECT_EQ(thing.Line, 7u);
        EXPECT_EQ(thing.TextPos, -1);
        EXPECT_EQ(thing.StructFlags, package.Header.Features.StructFlags ? 0x10u : 0u);
        EXPECT_EQ(thing.Code.Tokens.at(0).Kind, pkgTokenKind::True);
        EXPECT_EQ(thing.ClassFlags, 0x5u);
        EXPECT_EQ(thing.ClassGuid[15], 0xAB);
        ASSERT_EQ(thing.Dependencies.size(), 1u);
        EXPECT_EQ(thing.Dependencies[0].Class, 1);
        EXPECT_EQ(thing.Dependencies[0].Deep, package.Header.Features.DukeNukemForever ? 0u : 1u);
        EXPECT_EQ(thing.Dependencies[0].ScriptTextCrc, 0xC0FFEEu);
        ASSERT_EQ(thing.PackageImports.size(), 1u);
        EXPECT_EQ(package.GetName(thing.PackageImports[0]), "Core");
        if (package.Header.Version >= 62)
        {
            EXPECT_EQ(package.GetObjectPath(thing.ClassWithin), "Core.Object");
            EXPECT_EQ(package.GetName(thing.ClassConfigName), "System");
        }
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
        ScriptFixture extra(ut2004, ScriptFixture::ExtraByte);
        pkgScriptObject pi;
        std::string error;
        EXPECT_FALSE(pkgReadScriptObject(extra.Package, 5, pi, error));
        EXPECT_EQ(pi.ConstValue, "3.14");
        const pkgExportItem& item = extra.Package.Exports.Records[5];
        char expected[128];
        std::snprintf(expected, sizeof expected,
                      "The object's fields end at 0x%08X, 1 bytes before the end of its data",
                      item.SerialOffset.Value + item.SerialSize.Value - 1);
        EXPECT_EQ(error, expected);

        ScriptFixture cut(ut2004, ScriptFixture::ShortConst);
        EXPECT_FALSE(pkgReadScriptObject(cut.Package, 5, pi, error));
        std::snprintf(expected, sizeof expected,
                      "The constant's value at 0x%08X runs past the end of the data",
                      cut.Package.Exports.Records[5].SerialOffset.Value + 3);
        EXPECT_EQ(error, expected);
    }
    {
        // Code that cannot be read: the function stays with what was read
        // and the chain goes on.
        ScriptFixture bad(ut2004, ScriptFixture::BadCode);
        pkgScriptTree tree;
        std::string error;
        ASSERT_TRUE(pkgReadScriptTree(bad.Package, 0, tree, error)) << error;
        const pkgScriptObject* go = tree.Find(6);
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->Next, 8);
        EXPECT_NE(tree.Find(7), nullptr);
        ASSERT_EQ(tree.Problems.size(), 1u);
        EXPECT_EQ(tree.Problems[0].rfind("Thing.Go: Token 0x35 at memory 0x0000", 0), 0u)
            << tree.Problems[0];
        EXPECT_EQ(go->Error, tree.Problems[0].substr(10));
    }
    {
        // A chain that comes back to a field already met.
        ScriptFixture cycle(ut2004, ScriptFixture::Cycle);
        pkgScriptTree tree;
        std::string error;
        ASSERT_TRUE(pkgReadScriptTree(cycle.Package, 0, tree, error)) << error;
        EXPECT_EQ(tree.Objects.size(), 10u);
        EXPECT_EQ(tree.Problems, std::vector<std::string>{
                                     "Thing: its fields meet Thing.Count a second time: a cycle"});
    }
    {
        // Not a script object, and an index outside the table.
        ScriptFixture fixture(ut2004);
        pkgScriptObject object;
        std::string error;
        EXPECT_FALSE(pkgReadScriptObject(fixture.Package, 10, object, error));
        EXPECT_EQ(error, "Export 10 is not in the table");
    }
}
} // namespace
