// An object's data: its bytes read through the package, its tagged property
// list decoded tag by tag, its values as default-properties text, its text;
// and every way a hostile object can stop the decoding.

#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgPropertyText.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// Export flag marking objects whose data hold a state frame before the tag list; Frame below has
// this flag and a single data byte, and it fails on the frame rather than on a tag.
constexpr uint32_t HasStack = 0x02000000;

// Bytes as the value of a property shows them: hex pairs with blanks.
std::string HexPairs(const std::vector<uint8_t>& bytes)
{
    // Builds the text a value read as bytes shows: {0x0A, 0xFF} gives "0A FF", and no bytes give
    // an empty string.
    std::string text;
    // Two hex digits and the closing zero need three of its four chars.
    char pair[4];
    for (const uint8_t byte : bytes)
    {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        // The blank goes only between pairs, so the text neither starts nor ends with one.
        text += (text.empty() ? "" : " ") + std::string(pair);
    }
    return text;
}

// Each test adds exports to m_writer, then calls Load to write them to a temporary file and open
// it, then reads objects of that package through pkgObjectData.
class ObjectDataTest : public ::testing::Test
{
protected:
    // m_builder is bound to m_writer, which is declared before it and so is built first; the Core
    // imports made here give every test Actor and TextBuffer to use as classes.
    ObjectDataTest() : m_builder(m_writer)
    {
        const int32_t core = m_builder.ImportPackage("Core");
        m_actorClass = m_builder.ImportClass(core, "Actor");
        m_textClass = m_builder.ImportClass(core, "TextBuffer");
    }

    // An object of class Actor named name holding the bytes.
    int32_t Object(const std::string& name, const std::vector<uint8_t>& bytes,
                   uint32_t flags = PackageBuilder::Member, int32_t cls = 0)
    {
        // A class of 0 means Actor; the returned reference is what Item and Lines take later.
        return m_writer.Export(
            TestExport().OfClass(cls ? cls : m_actorClass).Named(m_builder.Name(name)).Flags(flags),
            bytes);
    }

    // Writes everything the writer holds now, versions included, and opens it as a new package;
    // the old package is destroyed, so items taken from it must be fetched again after each call.
    pkgPackage& Load()
    {
        m_package = std::make_unique<pkgPackage>();
        // Write returns the path it wrote, which goes straight to OpenFile.
        m_package->OpenFile(m_writer.Write(m_dir.File("Fixture.u")));
        return *m_package;
    }

    // The reference must name an export of the loaded package, since the pointer FindExport
    // returns is used without a check.
    const pkgExportItem& Item(int32_t reference) { return *m_package->FindExport(reference); }

    // The list as lines "Name|Type|Struct|Size|Value|depth", then "Error
    // OFFSET message" when it stopped.
    std::vector<std::string> Lines(int32_t reference)
    {
        // Each line joins name, type, struct name, size, value text and nesting depth, so a test
        // can compare a whole list as one vector.
        const pkgObjectData data(*m_package, Item(reference));
        // Reading the bytes must succeed in every case that calls this; a failing tag list shows
        // as the final Error line instead.
        EXPECT_EQ(data.ReadError(), "");
        std::vector<std::string> lines;
        const pkgPropertyList& list = data.Properties();
        for (size_t i = 0; i < list.Properties.size(); ++i)
        {
            const pkgProperty& p = list.Properties[i];
            // A struct name index below zero stands for none and leaves the field empty.
            lines.push_back(
                pkgPropertyNameText(*m_package, p).utf8_string() + "|" +
                pkgPropertyTypeName(p.Type) + "|" +
                (p.StructName.Index >= 0 ? m_package->GetName(p.StructName) : "") + "|" +
                std::to_string(p.Size) + "|" +
                pkgPropertyValueText(*m_package, list, i, data.Bytes().data(), data.Offset())
                    .utf8_string() +
                "|" + std::to_string(p.Depth));
        }
        if (list.Failed)
        {
            char at[16];
            // Same format as the offsets inside the list's messages: an error at 0x40 shows as
            // "Error 0x00000040" and then the message.
            std::snprintf(at, sizeof at, "0x%08llX",
                          static_cast<unsigned long long>(list.ErrorOffset));
            lines.push_back(std::string("Error ") + at + " " + list.Error);
        }
        return lines;
    }

    // Declared before m_builder, which the constructor binds to it.
    PackageWriter m_writer;
    PackageBuilder m_builder;
    int32_t m_actorClass = 0;
    int32_t m_textClass = 0;
    // Replaced by each Load, so one test can write, load, change the writer and load again.
    std::unique_ptr<pkgPackage> m_package;
    LogCapture m_quiet;
    TempDir m_dir;
};

TEST_F(ObjectDataTest, EveryValueTypeInDefaultPropertiesSyntax)
{
    PropertyBytes p(m_writer);
    // Thing will be the next export and references count from one, so this is its reference before
    // it exists, letting Self name the object that holds it.
    const int32_t self = static_cast<int32_t>(m_writer.Exports.size() + 1);
    // A negative length counts UTF-16 units, the closing zero included: -3 covers the six bytes
    // below, which with the length byte make Wide's size of 7.
    std::vector<uint8_t> wide = PropertyBytes::Compact(-3);
    for (int b : {0x48, 0, 0xAC, 0x20, 0, 0}) // "H€" in UTF-16LE and the final zero
        wide.push_back(static_cast<uint8_t>(b));
    // Array values are not decoded: the five-byte length and the byte after it show as six hex
    // pairs.
    std::vector<uint8_t> array = PropertyBytes::Compact(1000000000);
    array.push_back(0xAB);
    // The number given to Tag picks the type, as the expected lines show: 2 Int, 5 Object, 6 Name,
    // 7 String, 8 Class, 9 Array, 11 Vector, 12 Rotator, 13 Str, 14 Map, 15 FixedArray; the
    // trailing 5 on the empty tags is the size code that stores the size in one byte, here 0.
    p.Byte("Team", 7)
        .Int("Health", -42)
        .Bool("bHidden", true)
        .Bool("bStatic", false)
        .Float("DrawScale", 0.5f)
        .Object("Texture", m_actorClass)
        .Object("Self", self)
        .Object("Owner", 0)
        .NameValue("Tag", "Door")
        .Tag("OldText", 7, {'H', 'i', 0, 'x'})
        .Object("MyClass", m_textClass, 8)
        .Tag("Items", 9, array)
        .Tag("Location", 11, PropertyBytes::Floats(1, 2, 0))
        .Tag("Rotation", 12,
             []
             {
                 // The third value, all bits set, shows as Roll=-1 because rotator members read as
                 // signed.
                 std::vector<uint8_t> v;
                 for (uint32_t x : {0u, 16384u, 0xFFFFFFFFu})
                     PackageWriter::Put32(v, x);
                 return v;
             }())
        .Str("Message", "Hello \xE9")
        .Tag("Wide", 13, wide)
        .Tag("Pairs", 14, {1, 2})
        .Tag("Fixed", 15, {3})
        .Tag("ShortInt", 2, {1, 2})
        .Tag("BadRef", 5, PropertyBytes::Compact(999))
        .Tag("LongRef", 5, {0x00, 0x00})
        .Tag("EmptyRef", 5, {}, 0, "", 5)
        .Tag("EmptyName", 6, {}, 0, "", 5)
        .Tag("CutStr", 13, {0x05, 'a', 'b'})
        .Tag("LongStr", 13, {0x02, 'a', 0, 0})
        .End();
    // Thing is the only export, so its reference is the self computed above.
    Object("Thing", p.Bytes);
    Load();
    // Sizes count the bytes as stored: OldText's 4 include the "x" after the zero that ends its
    // text, and Message's 9 are its length byte, the seven chars of "Hello é" at one byte each,
    // and the zero.
    EXPECT_EQ(Lines(self), (std::vector<std::string>{
                               "Team|ByteProperty||1|7|0",
                               "Health|IntProperty||4|-42|0",
                               "bHidden|BoolProperty||0|True|0",
                               "bStatic|BoolProperty||0|False|0",
                               "DrawScale|FloatProperty||4|0.500000|0",
                               "Texture|ObjectProperty||1|Class'Core.Actor'|0",
                               "Self|ObjectProperty||1|Actor'Fixture.Thing'|0",
                               "Owner|ObjectProperty||1|None|0",
                               "Tag|NameProperty||1|Door|0",
                               "OldText|StringProperty||4|\"Hi\"|0",
                               "MyClass|ClassProperty||1|Class'Core.TextBuffer'|0",
                               "Items|ArrayProperty||6|40 A8 D6 B9 07 AB|0",
                               "Location|VectorProperty||12|(X=1.000000,Y=2.000000,Z=0.000000)|0",
                               "Rotation|RotatorProperty||12|(Pitch=0,Yaw=16384,Roll=-1)|0",
                               "Message|StrProperty||9|\"Hello é\"|0",
                               "Wide|StrProperty||7|\"H€\"|0",
                               "Pairs|MapProperty||2|01 02|0",
                               "Fixed|FixedArrayProperty||1|03|0",
                               // Values that do not fit their type show as bytes.
                               "ShortInt|IntProperty||2|01 02|0",
                               "BadRef|ObjectProperty||2|67 0F|0",
                               "LongRef|ObjectProperty||2|00 00|0",
                               // No bytes at all read as index 0.
                               "EmptyRef|ObjectProperty||0|None|0",
                               "EmptyName|NameProperty||0|None|0",
                               "CutStr|StrProperty||3|05 61 62|0",
                               "LongStr|StrProperty||4|02 61 00 00|0",
                           }));
}

TEST_F(ObjectDataTest, SizeCodesAndArrayIndexEncodings)
{
    PropertyBytes p(m_writer);
    // Codes 0 to 4 give fixed sizes; 5, 6 and 7 store the size in one, two or four bytes, and code
    // 7 may also hold a size as small as 5.
    const struct
    {
        size_t Size;
        int Code;
    } sizes[] = {{1, 0}, {2, 1}, {4, 2}, {12, 3}, {16, 4}, {3, 5}, {300, 6}, {70000, 7}, {5, 7}};
    for (const auto& s : sizes)
        p.Tag("Blob", 9, std::vector<uint8_t>(s.Size, 0x11), 0, "", s.Code);
    // Values on each side of 0x80 and 0x4000, and the largest, exercise each length the array
    // index can take.
    const int32_t indexes[] = {1, 0x7F, 0x80, 0x3FFF, 0x4000, 0x1FFFFFFF};
    for (int32_t index : indexes)
        p.Int("Slot", index, index);
    p.End();
    const int32_t thing = Object("Thing", p.Bytes);
    Load();
    const pkgObjectData data(*m_package, Item(thing));
    const auto& list = data.Properties().Properties;
    ASSERT_FALSE(data.Properties().Failed) << data.Properties().Error;
    // Every tag written must come back: none lost or merged as sizes and index lengths change.
    ASSERT_EQ(list.size(), std::size(sizes) + std::size(indexes));
    for (size_t i = 0; i < std::size(sizes); ++i)
        EXPECT_EQ(list[i].Size, sizes[i].Size) << "size code " << sizes[i].Code;
    for (size_t i = 0; i < std::size(indexes); ++i)
    {
        const pkgProperty& slot = list[std::size(sizes) + i];
        EXPECT_EQ(slot.ArrayIndex, indexes[i]);
        // The name carries its array index in parentheses, e.g. "Slot(128)".
        EXPECT_EQ(pkgPropertyNameText(*m_package, slot).utf8_string(),
                  "Slot(" + std::to_string(indexes[i]) + ")");
        EXPECT_EQ(pkgPropertyValueText(*m_package, data.Properties(), std::size(sizes) + i,
                                       data.Bytes().data(), data.Offset()),
                  std::to_string(indexes[i]));
    }
    // The long value shows its first 64 bytes.
    EXPECT_EQ(
        pkgPropertyValueText(*m_package, data.Properties(), 6, data.Bytes().data(), data.Offset())
            .utf8_string()
            .substr(189),
        "11 ...");
    // End is a file offset: the list ran to the last byte of the data, leaving nothing after its
    // None.
    EXPECT_EQ(data.Properties().End, data.Offset() + data.Bytes().size());
}

TEST_F(ObjectDataTest, StructsNestAsTagListsOrShowTheirMembersOrBytes)
{
    PropertyBytes inner(m_writer);
    // The innermost list, a Vector struct and a float ended by None; outer holds it as Mid and Top
    // holds outer, so tags reach depth 2.
    inner.Struct("Scale", "Vector", PropertyBytes::Floats(1, 1, 2)).Float("SheerRate", 0.25f).End();
    PropertyBytes outer(m_writer);
    outer.Int("A", 1).Struct("Mid", "Scale", inner.Bytes).End();
    PropertyBytes p(m_writer);
    // A struct whose value reads as a whole tag list shows its members in parentheses and also
    // lists each member as its own line, one depth further in.
    p.Struct("Top", "Wrap", outer.Bytes)
        .Struct("Where", "Vector", PropertyBytes::Floats(-1, 0.5f, 3))
        .Struct("Turn", "Rotator", PropertyBytes::Floats(0, 0, 0))
        .Struct("Tint", "Color", {1, 2, 3, 4})
        // A list whose "None" comes before the end of the value, with no
        // struct in it, is no tag list.
        .Struct("Short", "Color",
                [&]
                {
                    PropertyBytes early(m_writer);
                    early.End().Raw({9, 9});
                    return early.Bytes;
                }())
        .Struct("Early", "Wrap",
                [&]
                {
                    PropertyBytes early(m_writer);
                    early.Int("A", 1).End().Raw({9, 9});
                    return early.Bytes;
                }());
    // Lists that end where their values do but hold tags no real struct
    // holds: an Int of one byte, a Bool with a size, a Map.
    const uint8_t a = static_cast<uint8_t>(m_writer.NameOf("A"));
    const uint8_t none = static_cast<uint8_t>(m_writer.NameOf("None"));
    // A tag's second byte holds the type in its low four bits and the size code above them: 0x02
    // is Int with code 0, one byte; 0x13 is Bool with code 1; 0x0E is Map with code 0.
    const std::vector<uint8_t> odd[] = {{a, 0x02, 5, none}, {a, 0x13, none}, {a, 0x0E, 7, none}};
    for (const auto& value : odd)
        p.Struct("Odd", "Thing", value);
    // After still reads at depth 0 because each struct read as bytes ends at its stated size.
    p.Int("After", 9).End();
    const int32_t thing = Object("Thing", p.Bytes);
    Load();
    // In Early, 0x22 is Int with size code 2, four bytes; its None comes with two bytes still left
    // in the value, so the value shows as bytes.
    EXPECT_EQ(
        Lines(thing),
        (std::vector<std::string>{
            "Top|StructProperty|Wrap|" + std::to_string(outer.Bytes.size()) +
                "|(A=1,Mid=(Scale=(X=1.000000,Y=1.000000,Z=2.000000),SheerRate=0.250000))|0",
            "A|IntProperty||4|1|1",
            "Mid|StructProperty|Scale|" + std::to_string(inner.Bytes.size()) +
                "|(Scale=(X=1.000000,Y=1.000000,Z=2.000000),SheerRate=0.250000)|1",
            "Scale|StructProperty|Vector|12|(X=1.000000,Y=1.000000,Z=2.000000)|2",
            "SheerRate|FloatProperty||4|0.250000|2",
            "Where|StructProperty|Vector|12|(X=-1.000000,Y=0.500000,Z=3.000000)|0",
            "Turn|StructProperty|Rotator|12|(Pitch=0,Yaw=0,Roll=0)|0",
            "Tint|StructProperty|Color|4|(R=1,G=2,B=3,A=4)|0",
            "Short|StructProperty|Color|3|00 09 09|0",
            "Early|StructProperty|Wrap|9|" + HexPairs({a, 0x22, 1, 0, 0, 0, none, 9, 9}) + "|0",
            "Odd|StructProperty|Thing|4|" + HexPairs(odd[0]) + "|0",
            "Odd|StructProperty|Thing|3|" + HexPairs(odd[1]) + "|0",
            "Odd|StructProperty|Thing|4|" + HexPairs(odd[2]) + "|0",
            "After|IntProperty||4|9|0",
        }));
}

TEST_F(ObjectDataTest, TypeSevenIsADelegateInUnrealEngine2Packages)
{
    // The name's index serves as one byte of a value, and name holds the same byte as a one-char
    // string, as the string reading shows it.
    const auto onClick = static_cast<uint8_t>(m_writer.NameOf("OnClick"));
    const std::string name(1, static_cast<char>(onClick));
    // The compact form of the Actor class reference fits one byte, used as an object reference
    // inside the value.
    const auto actor = static_cast<uint8_t>(PropertyBytes::Compact(m_actorClass)[0]);
    const struct
    {
        std::vector<uint8_t> Value;
        std::string Ue1; // a string up to its zero byte
        std::string Ue2; // empty: the value's bytes
    } cases[] = {
        {{1, onClick}, "\"\x01" + name + "\"", "Thing.OnClick"},
        {{0, onClick}, "\"\"", "OnClick"},
        {{actor, onClick}, "\"\xE2\x80\x9A" + name + "\"", "Actor.OnClick"},
        // No object and name that fill the value: its bytes.
        {{1, 0x40, 0x7F}, "\"\x01@\x7F\"", ""},
        {{1, onClick, 0}, "\"\x01" + name + "\"", ""},
        {{0x67, 0x0F, onClick}, "\"g\x0F" + name + "\"", ""},
    };
    PropertyBytes p(m_writer);
    for (const auto& c : cases)
        p.Tag("__OnClick__Delegate", 7, c.Value);
    p.End();
    const int32_t thing = Object("Thing", p.Bytes);
    // The same export is written and loaded twice: under 69 type 7 reads as a string up to its
    // zero byte, under 127 as an object reference followed by a name.
    for (const uint16_t version : {69, 127})
    {
        SCOPED_TRACE(version);
        const bool ue2 = version == 127;
        // Load writes the version set here, so the second pass rereads the same bytes the other
        // way.
        m_writer.Version = version;
        Load();
        std::vector<std::string> expected;
        // In the 127 reading object 1 is Thing, the first export, giving "Thing.OnClick"; object 0
        // gives the name alone.
        for (const auto& c : cases)
            expected.push_back("__OnClick__Delegate|" +
                               std::string(ue2 ? "DelegateProperty" : "StringProperty") + "||" +
                               std::to_string(c.Value.size()) + "|" +
                               (!ue2            ? c.Ue1
                                : c.Ue2.empty() ? HexPairs(c.Value)
                                                : c.Ue2) +
                               "|0");
        EXPECT_EQ(Lines(thing), expected);
    }
}

TEST_F(ObjectDataTest, StructsOfAKnownLayoutAndSizeReadMemberByMember)
{
    // Floats go in as their bit patterns through Put32, four bytes each.
    auto floats = [](std::initializer_list<float> values)
    {
        std::vector<uint8_t> bytes;
        for (const float value : values)
        {
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            PackageWriter::Put32(bytes, bits);
        }
        return bytes;
    };
    auto join = [](std::vector<uint8_t> bytes, const std::vector<uint8_t>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return bytes;
    };
    // Thing will be the next export, so the PointRegion's zone can name it.
    const int32_t self = static_cast<int32_t>(m_writer.Exports.size() + 1);
    const uint8_t vbits = static_cast<uint8_t>(m_writer.NameOf("VBits"));
    const uint8_t none = static_cast<uint8_t>(m_writer.NameOf("None"));
    const std::string v123 = "(X=1.000000,Y=2.000000,Z=3.000000)";
    const std::string v456 = "(X=4.000000,Y=5.000000,Z=6.000000)";
    // A PointRegion: the zone as a compact reference, iLeaf as 32 bits, here all set and read as
    // -1, and ZoneNumber as one byte, six bytes in all.
    const std::vector<uint8_t> region =
        join(join(PropertyBytes::Compact(self), PropertyBytes::Le32(0xFFFFFFFF)), {3});
    // Struct names match regardless of case, as "color" shows, and a layout is used only when the
    // value's bytes fill it exactly; Color reads B, G, R, A here, unlike Tint in the test above,
    // written in the writer's default version.
    const struct
    {
        const char* Struct;
        std::vector<uint8_t> Value;
        std::string Text; // empty: the value's bytes
    } cases[] = {
        // A colour whose bytes read as a tag list: VBits=12, then "None".
        {"Color",
         {vbits, 0x01, 12, none},
         "(B=" + std::to_string(vbits) + ",G=1,R=12,A=" + std::to_string(none) + ")"},
        {"color", {1, 2, 3, 4}, "(B=1,G=2,R=3,A=4)"},
        {"Color", {1, 2, 3}, ""},
        {"Plane", floats({1, 2, 3, 4}), "(X=1.000000,Y=2.000000,Z=3.000000,W=4.000000)"},
        {"Sphere", floats({1, 2, 3, 4}), "(X=1.000000,Y=2.000000,Z=3.000000,W=4.000000)"},
        {"Quat", floats({1, 2, 3, 4}), "(X=1.000000,Y=2.000000,Z=3.000000,W=4.000000)"},
        {"Range", floats({0.5f, 2}), "(Min=0.500000,Max=2.000000)"},
        {"RangeVector", floats({1, 2, 3, 4, 5, 6}),
         "(X=(Min=1.000000,Max=2.000000),Y=(Min=3.000000,Max=4.000000),"
         "Z=(Min=5.000000,Max=6.000000))"},
        {"Box", join(floats({1, 2, 3, 4, 5, 6}), {1}),
         "(Min=" + v123 + ",Max=" + v456 + ",IsValid=1)"},
        {"Coords", floats({1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}),
         "(Origin=" + v123 + ",XAxis=" + v456 + ",YAxis=" + v123 + ",ZAxis=" + v456 + ")"},
        {"Scale", join(floats({1, 2, 3, 0.25f}), {5}),
         "(Scale=" + v123 + ",SheerRate=0.250000,SheerAxis=5)"},
        {"PointRegion", region, "(Zone=Actor'Fixture.Thing',iLeaf=-1,ZoneNumber=3)"},
        // A zone that names no object; a size that is not the layout's.
        {"PointRegion", join(PropertyBytes::Compact(999), {0, 0, 0, 0, 3}), ""},
        {"PointRegion", join(region, {0}), ""},
        {"Range", floats({1, 2, 3}), ""},
    };
    PropertyBytes p(m_writer);
    for (const auto& c : cases)
        p.Struct("Value", c.Struct, c.Value);
    p.Int("After", 9).End();
    Object("Thing", p.Bytes);
    // These expectations are for a package of version 127, sub-version 29, set before Load writes
    // it.
    m_writer.Version = 127;
    m_writer.SubVersion = 29;
    Load();
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back(std::string("Value|StructProperty|") + c.Struct + "|" +
                           std::to_string(c.Value.size()) + "|" +
                           (c.Text.empty() ? HexPairs(c.Value) : c.Text) + "|0");
    expected.push_back("After|IntProperty||4|9|0");
    // After follows the last struct, so each layout read must consume exactly its value's size.
    EXPECT_EQ(Lines(self), expected);
}

TEST_F(ObjectDataTest, AStructsTagListEndsAtItsNoneWhateverItsStatedSize)
{
    // A RangeVector of three Ranges as tag lists, stating 3 bytes more than
    // it holds: the next tag begins right after its "None".
    PropertyBytes range(m_writer);
    range.Float("Min", 1).Float("Max", 2).End();
    PropertyBytes members(m_writer);
    members.Struct("X", "Range", range.Bytes)
        .Struct("Y", "Range", range.Bytes)
        .Struct("Z", "Range", range.Bytes)
        .End();
    const auto stated = static_cast<uint16_t>(members.Bytes.size() + 3);
    const std::string text = "(Min=1.000000,Max=2.000000)";
    // Each Range value is 13 bytes: two float tags of a name byte, a type byte and four value
    // bytes, then the one-byte None.
    const std::vector<std::string> spread = {
        "Spread|StructProperty|RangeVector|" + std::to_string(stated) + "|(X=" + text +
            ",Y=" + text + ",Z=" + text + ")|0",
        "X|StructProperty|Range|13|" + text + "|1",
        "Min|FloatProperty||4|1.000000|2",
        "Max|FloatProperty||4|2.000000|2",
        "Y|StructProperty|Range|13|" + text + "|1",
        "Min|FloatProperty||4|1.000000|2",
        "Max|FloatProperty||4|2.000000|2",
        "Z|StructProperty|Range|13|" + text + "|1",
        "Min|FloatProperty||4|1.000000|2",
        "Max|FloatProperty||4|2.000000|2",
    };
    PropertyBytes p(m_writer);
    // Skipping the stated size would land three bytes into After's tag; stopping at the None keeps
    // After readable.
    p.StructStating("Spread", "RangeVector", members.Bytes, stated).Int("After", 9).End();
    const int32_t inside = Object("Inside", p.Bytes);
    // Its stated size runs past the end of the data.
    PropertyBytes last(m_writer);
    // Here the stated size runs past the end of the data, and the list is still read without an
    // error.
    last.StructStating("Spread", "RangeVector", members.Bytes, stated).End();
    const int32_t atEnd = Object("AtEnd", last.Bytes);
    Load();
    std::vector<std::string> expected = spread;
    expected.push_back("After|IntProperty||4|9|0");
    EXPECT_EQ(Lines(inside), expected);
    EXPECT_EQ(Lines(atEnd), spread);
    // The struct's bytes, as the hex view selects them, end at its "None".
    for (const int32_t object : {inside, atEnd})
    {
        const pkgObjectData data(*m_package, Item(object));
        const pkgProperty& tag = data.Properties().Properties.front();
        // The value's range is what was read up to its None, not the stated size.
        EXPECT_EQ(tag.ValueEnd - tag.ValueOffset, members.Bytes.size());
        EXPECT_EQ(data.Properties().End, data.Offset() + data.Bytes().size());
    }
}

TEST_F(ObjectDataTest, ALongStructsTextStopsWhileItsMembersStayLines)
{
    PropertyBytes members(m_writer);
    for (int i = 0; i < 500; ++i)
        members.Int("Member", 1000000 + i);
    members.End();
    PropertyBytes p(m_writer);
    p.Struct("Big", "Many", members.Bytes).End();
    const int32_t thing = Object("Thing", p.Bytes);
    Load();
    const pkgObjectData data(*m_package, Item(thing));
    // The struct and each of its 500 members count as properties of the list.
    ASSERT_EQ(data.Properties().Properties.size(), 501u);
    const wxString text =
        pkgPropertyValueText(*m_package, data.Properties(), 0, data.Bytes().data(), data.Offset());
    // The value text stops short of 1100 chars with ",...)" while every member keeps its own line.
    EXPECT_LT(text.length(), 1100u);
    EXPECT_TRUE(text.EndsWith(",...)")) << text.Right(20);
}

TEST_F(ObjectDataTest, StateFramesClassesAndEmptyObjects)
{
    // A state frame: Node, StateNode, ProbeMask (8 bytes), LatentAction (4
    // bytes), and Offset only when Node is not 0, whatever StateNode is.
    const struct
    {
        int32_t Node, StateNode;
        const char* Name;
    } frames[] = {{3, 4, "A"}, {0, 0, "B"}, {3, 0, "C"}, {0, 4, "D"}, {300, 0, "E"}};
    std::vector<int32_t> framed;
    for (const auto& f : frames)
    {
        PropertyBytes p(m_writer);
        p.StateFrame(f.Node, f.StateNode).Int(f.Name, 1).End();
        // Each object's only tag follows the frame, so a frame read at the wrong length would
        // misread that tag.
        framed.push_back(Object(f.Name, p.Bytes, PackageBuilder::Member | HasStack));
    }
    // A class's data begin with its super class: no tag list, even where
    // the bytes would read as one.
    PropertyBytes looksLikeList(m_writer);
    looksLikeList.Int("C", 3).End();
    // An export with Extends and no class is a class; its data read as raw bytes although they
    // form a valid list.
    const int32_t cls = m_writer.Export(TestExport()
                                            .Extends(m_actorClass)
                                            .Named(m_builder.Name("MyClass"))
                                            .Flags(PackageBuilder::Standalone),
                                        looksLikeList.Bytes);
    // An export written without bytes: its data are empty, with no error and no properties.
    const int32_t empty =
        m_writer.Export(TestExport().OfClass(m_actorClass).Named(m_builder.Name("Empty")));
    Load();
    for (size_t i = 0; i < framed.size(); ++i)
        EXPECT_EQ(Lines(framed[i]),
                  std::vector<std::string>{std::string(frames[i].Name) + "|IntProperty||4|1|0"})
            << frames[i].Node << ", " << frames[i].StateNode;
    const pkgObjectData classData(*m_package, Item(cls));
    EXPECT_FALSE(classData.Properties().HasList);
    EXPECT_TRUE(classData.Properties().Properties.empty());
    EXPECT_EQ(std::vector<uint8_t>(classData.Bytes().begin(), classData.Bytes().end()),
              looksLikeList.Bytes);
    const pkgObjectData emptyData(*m_package, Item(empty));
    EXPECT_TRUE(emptyData.Bytes().empty());
    EXPECT_EQ(emptyData.ReadError(), "");
    EXPECT_TRUE(emptyData.Properties().Properties.empty());
}

// SWAT 4 begins every object's data with three integers A, B and C (C
// only where A is 2 or 3), before a state frame and the tag list.
TEST_F(ObjectDataTest, SwatObjectsBeginWithTheirHeader)
{
    // The header is tested in a package of version 129, sub-version 27.
    m_writer.Version = 129;
    m_writer.SubVersion = 27;
    const auto header = [](uint32_t a)
    {
        // A comes with a zero B; C, here 1, is added only for A of 2 or 3, so headers are 8 or 12
        // bytes.
        std::vector<uint8_t> bytes =
            PropertyBytes::Join({PropertyBytes::Le32(a), PropertyBytes::Le32(0)});
        if (a == 2 || a == 3)
            bytes = PropertyBytes::Join({bytes, PropertyBytes::Le32(1)});
        return bytes;
    };
    PropertyBytes three(m_writer);
    three.Raw(header(3)).Int("A", 1).End();
    PropertyBytes one(m_writer);
    one.Raw(header(1)).Int("B", 2).End();
    PropertyBytes framed(m_writer);
    // This object has a header and then a state frame, both read in that order before the list.
    framed.Raw(header(2)).StateFrame(3, 4).Int("C", 3).End();
    const int32_t a = Object("A", three.Bytes);
    const int32_t b = Object("B", one.Bytes);
    const int32_t c = Object("C", framed.Bytes, PackageBuilder::Member | HasStack);
    // A of 3 needs a 12-byte header but only six bytes are there; the error gives the data's start
    // both as its offset and in its text.
    const int32_t cut = Object("Cut", {3, 0, 0, 0, 0, 0});
    Load();
    EXPECT_EQ(Lines(a), std::vector<std::string>{"A|IntProperty||4|1|0"});
    EXPECT_EQ(Lines(b), std::vector<std::string>{"B|IntProperty||4|2|0"});
    EXPECT_EQ(Lines(c), std::vector<std::string>{"C|IntProperty||4|3|0"});
    char expected[96];
    std::snprintf(expected, sizeof expected,
                  "Error 0x%08X The object header at 0x%08X runs past the end of the data",
                  m_writer.DataOffset(cut), m_writer.DataOffset(cut));
    EXPECT_EQ(Lines(cut), std::vector<std::string>{expected});
}

TEST_F(ObjectDataTest, TextBuffersAndClassSources)
{
    auto textBuffer = [&](const std::vector<uint8_t>& str)
    {
        PropertyBytes p(m_writer);
        // A TextBuffer's data: an empty tag list, two 32-bit integers, then the text as a string.
        p.End().Raw(PropertyBytes::Le32(5)).Raw(PropertyBytes::Le32(6)).Raw(str);
        return p.Bytes;
    };
    // Bytes 0x93 and 0x94 are read as Windows-1252 and come out as curly quotes in the UTF-8 text.
    const std::string source = "class Door extends Actor;\r\n// \x93quoted\x94\r\n";
    // The length counts the closing zero pushed below.
    std::vector<uint8_t> str = PropertyBytes::Compact(static_cast<int32_t>(source.size() + 1));
    str.insert(str.end(), source.begin(), source.end());
    str.push_back(0);
    // Door's own data are one byte; its text comes from the ScriptText inside it.
    const int32_t door = m_writer.Export(TestExport()
                                             .Extends(m_actorClass)
                                             .Named(m_builder.Name("Door"))
                                             .Flags(PackageBuilder::Standalone),
                                         {0x01});
    // The TextBuffer inside Door named ScriptText is what pkgFindScriptText returns for the class.
    const int32_t script = m_writer.Export(
        TestExport().OfClass(m_textClass).In(door).Named(m_builder.Name("ScriptText")),
        textBuffer(str));
    // Length -3: the two UTF-16 units of "OK" and their zero.
    std::vector<uint8_t> wide = PropertyBytes::Compact(-3);
    for (int c : {0x4F, 0, 0x4B, 0, 0, 0})
        wide.push_back(static_cast<uint8_t>(c));
    const int32_t notes = Object("Notes", textBuffer(wide), 0, m_textClass);
    // The text claims 100 chars and holds none; the error's offset, one past the data's start,
    // lies just after the one-byte None.
    const int32_t cut = Object("Cut", textBuffer(PropertyBytes::Compact(100)), 0, m_textClass);
    // A class with no ScriptText: reading its text gives None, not an error.
    const int32_t bare = m_writer.Export(TestExport()
                                             .Extends(m_actorClass)
                                             .Named(m_builder.Name("Bare"))
                                             .Flags(PackageBuilder::Standalone),
                                         {0x01});
    Load();

    wxString text;
    std::string error;
    EXPECT_EQ(pkgFindScriptText(*m_package, Item(door)), &Item(script));
    // Reading the class gives its script's text, the same as reading the TextBuffer itself.
    ASSERT_EQ(pkgReadObjectText(*m_package, Item(door), text, error), pkgTextResult::Text);
    EXPECT_EQ(text.utf8_string(), "class Door extends Actor;\r\n// \u201Cquoted\u201D\r\n");
    ASSERT_EQ(pkgReadObjectText(*m_package, Item(script), text, error), pkgTextResult::Text);
    EXPECT_EQ(text.utf8_string(), "class Door extends Actor;\r\n// \u201Cquoted\u201D\r\n");
    ASSERT_EQ(pkgReadObjectText(*m_package, Item(notes), text, error), pkgTextResult::Text);
    EXPECT_EQ(text, "OK");
    EXPECT_EQ(pkgReadObjectText(*m_package, Item(cut), text, error), pkgTextResult::Error);
    char expected[80];
    std::snprintf(expected, sizeof expected, "The text at 0x%08X runs past the end of the data",
                  m_writer.DataOffset(cut) + 1);
    EXPECT_EQ(error, expected);
    EXPECT_EQ(pkgReadObjectText(*m_package, Item(bare), text, error), pkgTextResult::None);
}

TEST_F(ObjectDataTest, HostileListsStopWithTheirOffsetAndKeepWhatWasRead)
{
    // Each case: the bytes after a good first tag "A" (6 bytes), and the
    // message; the error's offset is the failing tag's, 6 bytes in, unless
    // the message says otherwise.
    PropertyBytes probe(m_writer);
    // The bytes of a lone None tag, the innermost value of the chains below.
    const std::vector<uint8_t> none = probe.End().Bytes;
    // Forty levels of structs, each holding the next as a one-tag list ended by None.
    auto deep = [&]
    {
        std::vector<uint8_t> value = none;
        for (int depth = 0; depth < 40; ++depth)
        {
            PropertyBytes level(m_writer);
            level.Struct("S", "Deep", value).End();
            value = level.Bytes;
        }
        return value;
    }();
    // The same chain whose deepest struct states more bytes than there are:
    // its value, cut off by the depth, shows what lies in the data only.
    auto deepStating = [&]
    {
        // The deepest struct states 200 bytes around its one-byte None; sixteen levels wrap it.
        PropertyBytes last(m_writer);
        last.StructStating("S", "Deep", none, 200).End();
        std::vector<uint8_t> value = last.Bytes;
        for (int depth = 0; depth < 16; ++depth)
        {
            PropertyBytes level(m_writer);
            level.Struct("S", "Deep", value).End();
            value = level.Bytes;
        }
        return value;
    }();
    const struct
    {
        const char* Name;
        // In the tails, 0x72 is Int with size code 7, whose four bytes state 2147483647; 0x82 sets
        // the array flag on Int, and the index bytes stop short of the length their first byte
        // calls for.
        std::vector<uint8_t> Tail;
        std::string Message; // %s stands for the failing offset
        // In both deep cases 18: A and the seventeen structs read, the last being the one whose
        // nesting passes the limit.
        size_t Kept = 1;     // properties kept
    } cases[] = {
        {"no None", {}, "No \"None\" tag before the end of the data at %s"},
        {"name out of range", PropertyBytes::Compact(5000),
         "Name index 5000 of the tag at %s is out of range"},
        {"negative name", PropertyBytes::Compact(-1),
         "Name index -1 of the tag at %s is out of range"},
        {"type 0",
         {static_cast<uint8_t>(m_writer.NameOf("A")), 0x00},
         "Tag at %s has type 0: this is not a tag list"},
        {"cut tag",
         {static_cast<uint8_t>(m_writer.NameOf("A"))},
         "Tag at %s runs past the end of the data"},
        {"value past the end",
         {static_cast<uint8_t>(m_writer.NameOf("A")), 0x72, 0xFF, 0xFF, 0xFF, 0x7F},
         "Value of 2147483647 bytes of the tag at %s runs past the end of the data"},
        {"cut array index",
         {static_cast<uint8_t>(m_writer.NameOf("A")), 0x82, 0xC0, 0x01},
         "Tag at %s runs past the end of the data"},
        {"deep structs", deep, "Structs nest deeper than any real package at %s", 18},
        {"deep structs stating more", deepStating,
         "Structs nest deeper than any real package at %s", 18},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Clearing exports makes each case's Thing the only export, while names written earlier
        // stay.
        m_writer.Exports.clear();
        PropertyBytes p(m_writer);
        p.Int("A", 1).Raw(c.Tail);
        // Only the deep chains are whole lists needing a closing None; every other tail must fail
        // before an end, and "no None" must never find one.
        const bool deepStructs = std::string(c.Name).rfind("deep structs", 0) == 0;
        if (deepStructs)
            p.End();
        const int32_t thing = Object("Thing", p.Bytes);
        Load();
        const pkgObjectData data(*m_package, Item(thing));
        const pkgPropertyList& list = data.Properties();
        ASSERT_TRUE(list.Failed);
        EXPECT_EQ(list.Properties.size(), c.Kept);
        // The good tag A takes six bytes: its name, its type byte and four value bytes.
        uint64_t at = data.Offset() + 6;
        if (deepStructs)
            at = list.Properties.back().Offset;
        EXPECT_EQ(list.ErrorOffset, at);
        char offset[16];
        std::snprintf(offset, sizeof offset, "0x%08llX", static_cast<unsigned long long>(at));
        std::string message = c.Message;
        message.replace(message.find("%s"), 2, offset);
        EXPECT_EQ(list.Error, message);
        // The tag read before the failure still shows as its line.
        EXPECT_EQ(Lines(thing).front(), "A|IntProperty||4|1|0");
    }
}

TEST_F(ObjectDataTest, DataOutsideTheFileFailForThatObjectOnly)
{
    PropertyBytes p(m_writer);
    p.Int("A", 1).End();
    const int32_t good = Object("Good", p.Bytes);
    // Serial takes the size, then the offset: data at 40 (0x28) of size 0x7FFFFFF0 would end at
    // 0x80000018, past the file.
    const int32_t past = m_writer.Export(
        TestExport().OfClass(m_actorClass).Named(m_builder.Name("Past")).Serial(0x7FFFFFF0, 40));
    // A size of 16 at offset -5: the negative offset alone gives the error.
    const int32_t before = m_writer.Export(
        TestExport().OfClass(m_actorClass).Named(m_builder.Name("Before")).Serial(16, -5));
    // One data byte with HasStack is too short for a state frame, so the list fails although the
    // bytes read.
    const int32_t frame = Object("Frame", {0x05}, HasStack);
    pkgPackage& package = Load();
    // Each bad object fails alone; Good, read last, still decodes from the same package.
    const pkgObjectData pastData(package, Item(past));
    EXPECT_TRUE(pastData.Bytes().empty());
    char expected[120];
    std::snprintf(expected, sizeof expected,
                  "Serial data 0x00000028 to 0x80000018 lie past the end of the file (%llu bytes)",
                  static_cast<unsigned long long>(package.FileLength()));
    EXPECT_EQ(pastData.ReadError(), expected);
    EXPECT_EQ(pkgObjectData(package, Item(before)).ReadError(),
              "SerialOffset -5 lies outside the file");
    const pkgObjectData frameData(package, Item(frame));
    EXPECT_TRUE(frameData.Properties().Failed);
    EXPECT_EQ(
        frameData.Properties().Error, "The state frame at 0x" +
                                          [&]
                                          {
                                              char t[16];
                                              std::snprintf(t, sizeof t, "%08X",
                                                            m_writer.DataOffset(frame));
                                              return std::string(t);
                                          }() +
                                          " runs past the end of the data");
    // The package still reads its other objects.
    EXPECT_EQ(Lines(good), std::vector<std::string>{"A|IntProperty||4|1|0"});
}

TEST_F(ObjectDataTest, SamplesDecodeEveryListAndEverySource)
{
    // Sample packages and mesh samples are read together; with neither beside the project the test
    // is skipped.
    std::vector<std::string> files = SampleFiles();
    for (const std::string& file : MeshSampleFiles())
        files.push_back(file);
    if (files.empty())
        GTEST_SKIP() << "no sample packages beside the project (../shared/samples)";
    size_t properties = 0;
    size_t sources = 0;
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        pkgPackage package;
        try
        {
            package.OpenFile(file);
        }
        catch (const std::exception&)
        {
            continue; // kinds the reader does not take yet
        }
        for (const pkgExportItem& item : package.Exports.Records)
        {
            // Every export must read its bytes and decode its tag list without a failure.
            const pkgObjectData data(package, item);
            EXPECT_EQ(data.ReadError(), "");
            EXPECT_FALSE(data.Properties().Failed)
                << package.GetName(item.ObjectName.Index) << ": " << data.Properties().Error;
            properties += data.Properties().Properties.size();
            wxString text;
            std::string error;
            const pkgTextResult result = pkgReadObjectText(package, item, text, error);
            // Text may be absent, but reading it must never give an error.
            EXPECT_NE(result, pkgTextResult::Error) << error;
            // An export with no class is a class, so text found for it is its script source and
            // must begin the way source does.
            if (result == pkgTextResult::Text && item.Class.Value == 0)
            {
                ++sources;
                EXPECT_TRUE(text.StartsWith("class ") || text.StartsWith("//") ||
                            text.StartsWith("/*") || text.StartsWith("\r\n"))
                    << text.Left(40);
            }
        }
    }
    // The totals show the samples were really read: over 500 properties and over 80 sources.
    EXPECT_GT(properties, 500u);
    EXPECT_GT(sources, 80u);
}
} // namespace
