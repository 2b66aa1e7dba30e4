// The token walk: every token with its operands in each engine family's
// layout, memory offsets against file offsets, the tokens' tree, label
// tables, and where and why a walk stops on code it cannot read.

#include "package/pkgBytecode.h"
#include "package/pkgPackage.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

namespace
{
struct Family
{
    const char* Label;
    uint16_t Version;
    uint16_t Licensee;
};
constexpr Family UE1{"UT99", 69, 0};
constexpr Family UE2{"UT2004", 128, 29};
constexpr Family Shrek{"Shrek 2", 128, 0};
constexpr Family Duke{"DNF 2001", 68, 2};
constexpr Family Lineage{"Lineage II 133", 133, 40};

constexpr uint32_t FileBase = 0x1000; // where the fixture's code "lies" in its file

// A package of one family whose names and objects the code names: "Alpha"
// (name 1), "Far" (a name index above 8191: a compact index of 3 bytes),
// "L" and exports Thing and Thing.Count.
class Fixture
{
public:
    // Each family gets one package built on disk, so every name and export index used in the byte
    // sequences below is fixed when this constructor returns.
    explicit Fixture(const Family& family)
    {
        PackageWriter w;
        w.Version = family.Version;
        w.SubVersion = family.Licensee;
        PackageBuilder b(w);
        Alpha = b.Name("Alpha");
        Label = b.Name("L");
        // Filler names are added until the table holds 9000 entries. "Far" is then given an index
        // above 8191, which makes its compact index take 3 bytes on disk.
        while (w.Names.size() < 9000)
            b.Name("Filler" + std::to_string(w.Names.size()));
        Far = b.Name("Far");
        Thing = b.Export("Thing").Flags(b.Standalone);
        Count = b.Export("Count").In(Thing).Flags(b.Member);
        // The package is written into m_dir and opened. m_dir is declared before Package, so the
        // file exists first and outlives the open package when the fixture is destroyed.
        Package.OpenFile(w.Write(m_dir.File("Fixture.u")));
    }

    TempDir m_dir;
    pkgPackage Package;
    // These are the builder's indices for the fixture's names and exports. Tests splice them into
    // bytes with Idx, so the bytes follow whatever indices the builder hands out.
    int32_t Alpha = 0, Label = 0, Far = 0, Thing = 0, Count = 0;
};

// Fixtures are cached for the test program's life, keyed by Family::Label, so each family's
// package is built once and shared by every test that asks for it.
Fixture& FixtureOf(const Family& family)
{
    static std::map<std::string, std::unique_ptr<Fixture>> fixtures;
    auto& fixture = fixtures[family.Label];
    if (!fixture)
        fixture = std::make_unique<Fixture>(family);
    return *fixture;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    return PropertyBytes::Join(parts);
}
std::vector<uint8_t> Idx(int32_t value)
{
    return PropertyBytes::Compact(value);
}
std::vector<uint8_t> Le32(uint32_t value)
{
    return PropertyBytes::Le32(value);
}
// Float's raw IEEE bits are written as a little-endian 32-bit value, the same way the constants'
// operands are laid out.
std::vector<uint8_t> Float(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return Le32(bits);
}

// The walk over bytes lying at FileBase, and the cursor's position after it.
pkgScriptCode Walk(const pkgPackage& package, const std::vector<uint8_t>& bytes,
                   uint32_t scriptSize, size_t* position = nullptr)
{
    // The cursor starts at FileBase, so each file offset the walk reports is FileBase plus the
    // byte's position in the vector.
    pkgByteCursor cursor(bytes.data(), bytes.size(), FileBase);
    pkgScriptCode code = pkgWalkScript(package, cursor, scriptSize);
    if (position)
        *position = cursor.Position();
    return code;
}

// A walk that drops its tokens ends where the walk that keeps them ends,
// whole or stopped for the same reason, and holds no tokens.
void ExpectDroppedWalkAgrees(const pkgPackage& package, const std::vector<uint8_t>& bytes,
                             uint32_t scriptSize, const pkgScriptCode& kept)
{
    pkgByteCursor cursor(bytes.data(), bytes.size(), FileBase);
    const pkgScriptCode dropped =
        pkgWalkScript(package, cursor, scriptSize, pkgCodeTokens::Dropped);
    EXPECT_EQ(dropped.Complete, kept.Complete);
    EXPECT_EQ(dropped.Error, kept.Error);
    EXPECT_EQ(dropped.FileEnd, kept.FileEnd);
    // The dropping walk must leave its own cursor exactly where the keeping walk's FileEnd says,
    // even when it stops early.
    EXPECT_EQ(cursor.FileOffset(), kept.FileEnd);
    EXPECT_EQ(dropped.Labels.size(), kept.Labels.size());
    EXPECT_TRUE(dropped.Tokens.empty() && dropped.Statements.empty() && dropped.Texts.empty());
}

// The disassembly: "MMMM depth Kind operands" per token, memory in hex.
std::string Listing(const pkgPackage& package, const pkgScriptCode& code)
{
    std::string text;
    for (const pkgToken& token : code.Tokens)
    {
        char memory[16];
        // Memory is printed with at least four hex digits; wider values such as 0x40000 print in
        // full.
        std::snprintf(memory, sizeof memory, "%04X ", token.Memory);
        const std::string operands = pkgTokenOperandText(package, code, token);
        text += memory + std::to_string(token.Depth) + " " + pkgTokenName(token.Kind) +
                (operands.empty() ? "" : " " + operands) + "\n";
    }
    return text;
}

// Checks the tree that Parent, Depth and End state against each other.
void ExpectConsistentTree(const pkgScriptCode& code)
{
    std::vector<uint32_t> statements;
    for (uint32_t i = 0; i < code.Tokens.size(); ++i)
    {
        const pkgToken& token = code.Tokens[i];
        // End is exclusive and counts the token itself, so it is always past the token's own
        // index. For example, a token with two children and no grandchildren at index 0 has End 3.
        EXPECT_GT(token.End, i);
        EXPECT_LE(token.End, code.Tokens.size());
        // Tokens without a parent are the statements. They must sit at depth 0, and taken in order
        // they must equal code.Statements.
        if (token.Parent < 0)
        {
            statements.push_back(i);
            EXPECT_EQ(token.Depth, 0);
            continue;
        }
        const pkgToken& parent = code.Tokens[static_cast<size_t>(token.Parent)];
        EXPECT_LT(static_cast<uint32_t>(token.Parent), i);
        EXPECT_EQ(token.Depth, parent.Depth + 1);
        // A child's subtree lies inside its parent's: it starts after the parent in both token
        // order and memory, and ends no later.
        EXPECT_LE(token.End, parent.End);
        EXPECT_LT(parent.Memory, token.Memory);
    }
    EXPECT_EQ(code.Statements, statements);
}

TEST(BytecodeTest, TokensWithTheirOperandsAndMemoryOffsets)
{
    struct Case
    {
        const Family* In;
        std::vector<uint8_t> Bytes;
        uint32_t ScriptSize;
        std::string Expected;
    };
    // Names and objects take 4 bytes in memory whatever their index takes
    // on disk; the references below are filled in per family.
    std::vector<Case> cases;
    // These cases hold for both UE1 and UE2, because their layouts agree here. Each family's own
    // indices are used, taken from its fixture.
    for (const Family* family : {&UE1, &UE2})
    {
        const Fixture& f = FixtureOf(*family);
        // Let sits at memory 0 and LocalVariable at 1. Its object reference takes 4 bytes in
        // memory, so IntConst is at 6. IntConst takes 1 + 4 bytes, so Return is at 0x0B and
        // Nothing at 0x0C, which gives a ScriptSize of 13.
        cases.push_back({family, Join({{0x0F, 0x00}, Idx(f.Count), {0x1D}, Le32(5), {0x04, 0x0B}}),
                         13,
                         "0000 0 Let\n0001 1 LocalVariable Thing.Count\n0006 1 IntConst 5\n"
                         "000B 0 Return\n000C 1 Nothing\n"});
        // A name whose index takes 3 bytes on disk.
        cases.push_back({family, Join({{0x1B}, Idx(f.Far), {0x26, 0x16}}), 7,
                         "0000 0 VirtualFunction 'Far'\n0005 1 IntOne\n0006 1 EndFunctionParms\n"});
        // Context is at 0 and InstanceVariable runs from 1 to 6. Then come a 2-byte skip and a
        // 1-byte size, so the second InstanceVariable is at 9, and 9 + 5 = 14.
        cases.push_back(
            {family, Join({{0x19, 0x01}, Idx(f.Thing), {0x05, 0x00, 0x04, 0x01}, Idx(f.Count)}), 14,
             "0000 0 Context 0x0005 4\n0001 1 InstanceVariable Thing\n"
             "0009 1 InstanceVariable Thing.Count\n"});
        // A native call of an operator with a nested call, an extended
        // native number and a skip.
        cases.push_back({family,
                         {0x82, 0x27, 0x18, 0x04, 0x00, 0x61, 0x12, 0x16, 0x16},
                         9,
                         "0000 0 NativeFunction 130\n0001 1 True\n0002 1 Skip 0x0004\n"
                         "0005 2 NativeFunction 274\n0007 3 EndFunctionParms\n"
                         "0008 1 EndFunctionParms\n"});
        // The "Case 0xFFFF" entry reads no expression after it: the next token is at depth 0. Each
        // Case and jump takes 3 bytes, which is why the offsets step from 0x0C to 0x0F to 0x12.
        cases.push_back(
            {family,
             Join({{0x05, 0x04, 0x01},
                   Idx(f.Count),
                   {0x0A, 0x0E, 0x00, 0x24, 0x07},
                   {0x06, 0x34, 0x12},
                   {0x0A, 0xFF, 0xFF},
                   {0x07, 0x00, 0x00, 0x28}}),
             22,
             "0000 0 Switch 4\n0002 1 InstanceVariable Thing.Count\n0007 0 Case 0x000E\n"
             "000A 1 ByteConst 7\n000C 0 Jump 0x1234\n000F 0 Case 0xFFFF\n"
             "0012 0 JumpIfNot 0x0000\n0015 1 False\n"});
        // Each constant's bytes follow its token. The string ends at its zero byte, and the
        // rotator's 0xFFFFC000 reads as signed -16384. The two-byte-per-character string ends at a
        // two-byte zero, 7 bytes in all from 0x2A to 0x31. An object index of 0 prints as None.
        cases.push_back(
            {family,
             Join({{0x1F, 'a', '"', 0x00},
                   {0x21},
                   Idx(f.Alpha),
                   {0x1E},
                   Float(1.5f),
                   {0x22},
                   Le32(16384),
                   Le32(0xFFFFC000),
                   Le32(0),
                   {0x23},
                   Float(1.0f),
                   Float(-0.25f),
                   Float(1e-10f),
                   {0x2C, 0xFF},
                   {0x34, 'h', 0x00, 'i', 0x00, 0x00, 0x00},
                   {0x20, 0x00},
                   {0x2A, 0x17}}),
             56,
             "0000 0 StringConst \"a\\\"\"\n0004 0 NameConst 'Alpha'\n0009 0 FloatConst 1.5\n"
             "000E 0 RotatorConst rot(16384,-16384,0)\n"
             "001B 0 VectorConst vect(1.0,-0.25,0.0000000001)\n0028 0 IntConstByte 255\n"
             "002A 0 UnicodeStringConst \"hi\"\n0031 0 ObjectConst None\n0036 0 NoObject\n"
             "0037 0 Self\n"});
    }

    const Fixture& ue1 = FixtureOf(UE1);
    // Unreal Engine 1 conversions are tokens of their own.
    cases.push_back({&UE1,
                     {0x53, 0x26, 0x39, 0x01, 0x00},
                     8,
                     "0000 0 Conversion 0x53 IntToString\n0001 1 IntOne\n"
                     "0002 0 Conversion 0x39 RotatorToVector\n0003 1 InstanceVariable None\n"});
    // DNF 2001: Switch, Context and ClassContext take 2-byte sizes.
    const Fixture& duke = FixtureOf(Duke);
    // Here the skip and the size each take 2 bytes, against UE1's 2 and 1. So ObjectConst ends at
    // 10, DefaultVariable lands at 0x0E, and 0x0E + 5 = 19.
    cases.push_back({&Duke,
                     Join({{0x05, 0x04, 0x00, 0x25},
                           {0x12, 0x20},
                           Idx(duke.Thing),
                           {0x05, 0x00, 0x04, 0x00, 0x02},
                           Idx(duke.Count)}),
                     19,
                     "0000 0 Switch 4\n0003 1 IntZero\n0004 0 ClassContext 0x0005 4\n"
                     "0005 1 ObjectConst Thing\n000E 1 DefaultVariable Thing.Count\n"});
    // Unreal Engine 2: a conversion is token 0x39 and a code byte; dynamic
    // arrays, delegates, debug info.
    const Fixture& ue2 = FixtureOf(UE2);
    // Token 0x39 takes a second byte naming the conversion. DelegateFunction holds an object and a
    // name, 1 + 4 + 4 bytes, so EndFunctionParms is at 0x14. DebugInfo's three 32-bit values and
    // one byte reach 0x26 + 14 = 0x34.
    cases.push_back(
        {&UE2,
         Join({{0x39, 0x53, 0x26},
               {0x40, 0x01},
               Idx(ue2.Count),
               {0x25, 0x26},
               {0x43},
               Idx(ue2.Count),
               Idx(ue2.Far),
               {0x16},
               {0x45, 0x01},
               Idx(ue2.Count),
               {0x44},
               Idx(ue2.Alpha),
               {0x37, 0x01},
               Idx(ue2.Count),
               {0x42},
               Le32(100),
               Le32(7),
               Le32(8),
               {0x09},
               {0x47}}),
         53,
         "0000 0 Conversion 0x53 IntToString\n0002 1 IntOne\n0003 0 DynArrayInsert\n"
         "0004 1 InstanceVariable Thing.Count\n0009 1 IntZero\n000A 1 IntOne\n"
         "000B 0 DelegateFunction Thing.Count 'Far'\n0014 1 EndFunctionParms\n"
         "0015 0 LetDelegate\n0016 1 InstanceVariable Thing.Count\n"
         "001B 1 DelegateProperty 'Alpha'\n0020 0 DynArrayLength\n"
         "0021 1 InstanceVariable Thing.Count\n0026 0 DebugInfo 100 7 8 9\n0034 0 EndOfScript\n"});
    // Lineage II 133: an 8-byte constant and a dynamic array's sort.
    const Fixture& lineage = FixtureOf(Lineage);
    // The two 32-bit halves combine low first: 1 + (2 << 32) = 8589934593. The constant takes 1 +
    // 8 bytes, so DynArraySort is at 9. Token 0x47 means DynArraySort here but EndOfScript in UE2.
    cases.push_back({&Lineage,
                     Join({{0x46},
                           Le32(1),
                           Le32(2),
                           {0x47, 0x01},
                           Idx(lineage.Count),
                           {0x01},
                           Idx(lineage.Thing)}),
                     20,
                     "0000 0 Int64Const 8589934593\n0009 0 DynArraySort\n"
                     "000A 1 InstanceVariable Thing.Count\n000F 1 InstanceVariable Thing\n"});
    // State code: Stop, padding so that the label entries start 4-aligned,
    // the table up to its "None" entry.
    cases.push_back({&UE1,
                     Join({{0x08, 0x0B, 0x0B, 0x0C}, Idx(ue1.Label), Le32(1), Idx(0), Le32(0)}), 20,
                     "0000 0 Stop\n0001 0 Nothing\n0002 0 Nothing\n0003 0 LabelTable\n"});

    // The last case's ScriptSize of 20 is the 4 bytes up to the table, plus one label entry, plus
    // the "None" entry that ends the table. Each entry is a 4-byte name and a 4-byte offset.
    // LabelTable shows as one token; its entries go to Labels.
    for (const Case& c : cases)
    {
        const pkgPackage& package = FixtureOf(*c.In).Package;
        SCOPED_TRACE(c.In->Label + std::string(": ") + c.Expected);
        size_t position = 0;
        const pkgScriptCode code = Walk(package, c.Bytes, c.ScriptSize, &position);
        EXPECT_EQ(code.Error, "");
        EXPECT_TRUE(code.Complete);
        EXPECT_EQ(Listing(package, code), c.Expected);
        // A complete walk must use every byte it was given; no trailing byte is left unread.
        EXPECT_EQ(position, c.Bytes.size());
        EXPECT_EQ(code.File, FileBase);
        EXPECT_EQ(code.FileEnd, FileBase + c.Bytes.size());
        ExpectConsistentTree(code);
        ExpectDroppedWalkAgrees(package, c.Bytes, c.ScriptSize, code);
    }
}

TEST(BytecodeTest, FileOffsetsAndOperandValues)
{
    const Fixture& f = FixtureOf(UE2);
    // A call on a name of 3 bytes on disk, then one of 1 byte.
    const std::vector<uint8_t> bytes =
        Join({{0x1B}, Idx(f.Far), {0x1D}, Le32(0xFFFFFFFF), {0x16}, {0x38}, Idx(f.Alpha), {0x16}});
    // The ScriptSize of 17 counts memory: 1 + 4 + 1 + 4 + 1 for the call, plus 1 + 4 + 1 for the
    // second. On disk the same code is 13 bytes, because the names take 3 and 1 bytes.
    const pkgScriptCode code = Walk(f.Package, bytes, 17);
    ASSERT_TRUE(code.Complete) << code.Error;
    ASSERT_EQ(code.Tokens.size(), 5u);
    const pkgToken& call = code.Tokens[0];
    EXPECT_EQ(call.Name, f.Far);
    EXPECT_EQ(call.File, FileBase);
    // On disk the call spans its token, Far's 3 index bytes, the 5-byte IntConst and
    // EndFunctionParms: 1 + 3 + 5 + 1 = 10.
    EXPECT_EQ(call.FileEnd, FileBase + 10);
    EXPECT_EQ(call.End, 3u);
    EXPECT_EQ(code.Tokens[1].File, FileBase + 4);
    // The argument is 4 bytes into the file but 5 into memory, because Far's 3 disk bytes become
    // 4.
    EXPECT_EQ(code.Tokens[1].Memory, 5u);
    // The operand 0xFFFFFFFF is read as a signed value.
    EXPECT_EQ(code.Tokens[1].Int, -1);
    EXPECT_EQ(code.Tokens[1].Parent, 0);
    EXPECT_EQ(code.Tokens[3].File, FileBase + 10);
    EXPECT_EQ(code.Tokens[3].Memory, 11u);
    EXPECT_EQ(code.Tokens[3].Name, f.Alpha);
    // Only the two calls are statements. Their arguments and EndFunctionParms hang beneath them,
    // as the call's End of 3 shows.
    EXPECT_EQ(code.Statements, (std::vector<uint32_t>{0, 3}));
}

TEST(BytecodeTest, LabelTableEntries)
{
    const Fixture& f = FixtureOf(UE2);
    const std::vector<uint8_t> bytes = Join(
        {{0x08, 0x0B, 0x0B, 0x0C}, Idx(f.Label), Le32(0), Idx(f.Far), Le32(2), Idx(0), Le32(0)});
    // The ScriptSize of 28 is 4 bytes before the table, plus two entries and the ending "None"
    // entry at 8 bytes each in memory.
    const pkgScriptCode code = Walk(f.Package, bytes, 28);
    ASSERT_TRUE(code.Complete) << code.Error;
    ASSERT_EQ(code.Labels.size(), 2u);
    EXPECT_EQ(code.Labels[0].Name, f.Label);
    EXPECT_EQ(code.Labels[0].Memory, 0u);
    EXPECT_EQ(code.Labels[1].Name, f.Far);
    EXPECT_EQ(code.Labels[1].Memory, 2u);
}

TEST(BytecodeTest, WalksStopWhereCodeCannotBeRead)
{
    struct Case
    {
        const Family* In;
        std::vector<uint8_t> Bytes;
        uint32_t ScriptSize;
        std::string Error;
        size_t Tokens; // read before the stop
    };
    const Fixture& ue1 = FixtureOf(UE1);
    // Each case names the bytes, the error text expected and how many tokens the walk keeps before
    // stopping. A token that fails while reading its own operands is still counted among them.
    const std::vector<Case> cases = {
        {&UE1,
         {0x0B, 0x35},
         2,
         "Token 0x35 at memory 0x0001 (file 0x00001001) is not a known token",
         1},
        {&UE1, {0x03}, 1, "Token 0x03 at memory 0x0000 (file 0x00001000) is not a known token", 0},
        {&UE1, {0x5A}, 1, "Token 0x5A at memory 0x0000 (file 0x00001000) is not a known token", 0},
        // Unreal Engine 2 leaves 0x3A to 0x3F and 0x48 on unread, and 0x46
        // and 0x47 outside the families that have them.
        {&UE2,
         {0x3A, 0x25},
         2,
         "Token 0x3A at memory 0x0000 (file 0x00001000) is not a known token",
         0},
        {&UE2, {0x48}, 1, "Token 0x48 at memory 0x0000 (file 0x00001000) is not a known token", 0},
        {&UE2, {0x46}, 1, "Token 0x46 at memory 0x0000 (file 0x00001000) is not a known token", 0},
        {&Shrek,
         {0x47},
         1,
         "Token 0x47 at memory 0x0000 (file 0x00001000) is not a known token",
         0},
        {&UE2,
         {0x39, 0x20, 0x25},
         3,
         "Token 0x39 at memory 0x0000 (file 0x00001000) holds conversion 32, which is not a "
         "known conversion",
         1},
        // An operand or an expression beyond ScriptSize.
        {&UE1,
         {0x1D, 1, 0, 0, 0},
         4,
         "Token 0x1D at memory 0x0000 (file 0x00001000) runs past ScriptSize 0x0004",
         1},
        {&UE1, Join({{0x0F, 0x00}, Idx(ue1.Count), {0x25}}), 6,
         "Token 0x0F at memory 0x0000 (file 0x00001000) runs past ScriptSize 0x0006", 2},
        {&UE1, Join({{0x00}, Idx(ue1.Count)}), 3,
         "Token 0x00 at memory 0x0000 (file 0x00001000) runs past ScriptSize 0x0003", 1},
        // Bytes that end inside a token, or before one.
        {&UE1,
         {0x1D, 1, 0},
         5,
         "Token 0x1D at memory 0x0000 (file 0x00001000) runs past the end of the data",
         1},
        {&UE1,
         {0x1F, 'a', 'b'},
         9,
         "Token 0x1F at memory 0x0000 (file 0x00001000) runs past the end of the data",
         1},
        {&UE1,
         {0x0F, 0x25},
         9,
         "Code at memory 0x0002 (file 0x00001002) runs past the end of the data",
         2},
        {&UE1,
         {0x1B, 0x45},
         9,
         "Token 0x1B at memory 0x0000 (file 0x00001000) runs past the end of the data",
         1},
        {&UE1,
         {0x0C},
         9,
         "Token 0x0C at memory 0x0000 (file 0x00001000) runs past the end of the data",
         1},
        // References that name nothing.
        {&UE1, Join({{0x21}, Idx(-5)}), 5,
         "Token 0x21 at memory 0x0000 (file 0x00001000) names no name (-5)", 1},
        {&UE1,
         {0x20, 0x30},
         5,
         "Token 0x20 at memory 0x0000 (file 0x00001000) names no object (48)",
         1},
    };
    // For each case, the message must name the token, its memory and file offsets and the reason.
    // The walk must still report what it read, and the dropping walk must stop in the same place.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Error);
        const pkgPackage& package = FixtureOf(*c.In).Package;
        const pkgScriptCode code = Walk(package, c.Bytes, c.ScriptSize);
        EXPECT_FALSE(code.Complete);
        EXPECT_EQ(code.Error, c.Error);
        EXPECT_EQ(code.Tokens.size(), c.Tokens);
        // Even a stopped walk leaves every kept token's End inside the kept tokens, so the tree
        // stays usable.
        for (const pkgToken& token : code.Tokens)
            EXPECT_LE(token.End, code.Tokens.size());
        ExpectDroppedWalkAgrees(package, c.Bytes, c.ScriptSize, code);
    }
}

TEST(BytecodeTest, NestingAndCountAreBounded)
{
    const Fixture& f = FixtureOf(UE1);
    // Bool reads of bool reads, far deeper than any code nests; then the
    // same shallow enough to read.
    std::vector<uint8_t> deep(100000, 0x2D);
    // Each 0x2D here opens one more nested token and takes one byte. So the token at memory 0x03E7
    // (999) is the one refused for nesting past 1000, with 1000 tokens kept and the file offset at
    // 0x1000 + 999.
    deep.push_back(0x27);
    const pkgScriptCode code = Walk(f.Package, deep, static_cast<uint32_t>(deep.size()));
    EXPECT_FALSE(code.Complete);
    EXPECT_EQ(code.Error,
              "Token 0x2D at memory 0x03E7 (file 0x000013E7) nests deeper than 1000 tokens");
    EXPECT_EQ(code.Tokens.size(), 1000u);
    ExpectDroppedWalkAgrees(f.Package, deep, static_cast<uint32_t>(deep.size()), code);

    // With 900 nested reads the innermost True sits at depth 900. The outermost token's End of 901
    // covers every token.
    std::vector<uint8_t> shallow(900, 0x2D);
    shallow.push_back(0x27);
    const pkgScriptCode read = Walk(f.Package, shallow, 901);
    ASSERT_TRUE(read.Complete) << read.Error;
    EXPECT_EQ(read.Tokens.back().Depth, 900);
    EXPECT_EQ(read.Tokens.front().End, 901u);

    // A block of more statements than any real one holds.
    const std::vector<uint8_t> many((1 << 18) + 1, 0x0B);
    const pkgScriptCode tooMany = Walk(f.Package, many, static_cast<uint32_t>(many.size()));
    EXPECT_FALSE(tooMany.Complete);
    EXPECT_EQ(tooMany.Error, "Token 0x0B at memory 0x40000 (file 0x00041000) is one more than "
                             "the 262144 tokens a code block holds");
    EXPECT_EQ(tooMany.Tokens.size(), size_t(1) << 18);
    // A walk that drops each statement's tokens counts them all the same.
    ExpectDroppedWalkAgrees(f.Package, many, static_cast<uint32_t>(many.size()), tooMany);
    // Dropping one byte leaves exactly 262144 statements, which must be read whole.
    const std::vector<uint8_t> fewer(many.begin() + 1, many.end());
    const pkgScriptCode enough = Walk(f.Package, fewer, static_cast<uint32_t>(fewer.size()));
    EXPECT_TRUE(enough.Complete) << enough.Error;
    ExpectDroppedWalkAgrees(f.Package, fewer, static_cast<uint32_t>(fewer.size()), enough);
}

TEST(BytecodeTest, FloatLiterals)
{
    // The expected texts keep ".0" on whole numbers and write 1e-10 out without an exponent. They
    // also give only as many digits as bring back the same float, so 3.14159274f prints as
    // 3.1415927.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0.0"},
        {1.0f, "1.0"},
        {-3.5f, "-3.5"},
        {0.1f, "0.1"},
        {65536.0f, "65536.0"},
        {1e-10f, "0.0000000001"},
        {3.14159274f, "3.1415927"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(pkgFloatLiteral(value), text);
}
} // namespace
