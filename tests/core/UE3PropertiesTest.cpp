// Unreal Engine 3's tagged properties: every kind of tag in the layouts of
// versions 512 and 868 as the property table shows it, what an object's
// data hold before its tags (state frame, component template, NetIndex),
// and every way a hostile tag list stops.

#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgPropertyText.h"
#include "package/pkgTagListUE3.h"
#include "support/TestSupport.h"
#include "support/UE3PackageWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace
{
// Object flag that makes the reader expect a state frame before the NetIndex; every case below
// that sets it puts a frame there.
constexpr uint64_t HasStack = 0x0200000000000000ull;
// Flag on the Default__ objects here. Their data start straight at the NetIndex, and for a
// component class pkgIsComponentUE3 returns false for them.
constexpr uint64_t ClassDefault = 0x200;

// Each value as four little-endian bytes written by Put32; 99 dumps as "63 00 00 00".
std::vector<uint8_t> Le32s(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> out;
    for (uint32_t v : values)
        UE3PackageWriter::Put32(out, v);
    return out;
}

// Writes each float's bit pattern as a 32-bit value, so 1.5f reads back as 1.500000.
std::vector<uint8_t> Floats(std::initializer_list<float> values)
{
    std::vector<uint8_t> out;
    for (float f : values)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        UE3PackageWriter::Put32(out, bits);
    }
    return out;
}

// Takes a by value so that calls to Join can be nested on temporaries.
std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each case's tags, written after the NetIndex, and the rows they give.
struct TagCase
{
    // Names both the export and the failure message.
    const char* Label;
    // Gets the tag writer, the package writer and the reference of Thing.
    std::function<void(UE3TagWriter&, UE3PackageWriter&, int32_t thing)> Write;
    // The rows expected in the format Rows produces.
    std::vector<std::string> Rows;
};

// Builds a UE3 package in memory, writes it to a temporary directory, opens it with pkgPackage and
// turns each export's property list into text rows. Begin must come first, then the Object and
// Export calls, then Load. Rows and At use the package that Load opened.
class UE3PropertiesTest : public ::testing::Test
{
protected:
    // A package of a version whose Core classes Actor and
    // StaticMeshComponent are imports, and an Actor "Thing" without data.
    void Begin(uint16_t version)
    {
        // Resets the writer, so a second Begin in one test starts from an empty package.
        m_writer = UE3PackageWriter();
        m_writer.Version = version;
        // The "None" name is added before any other; it is the name of the tag that ends every tag
        // list.
        m_writer.Name("None");
        const int32_t core = m_writer.Import(UE3Import()
                                                 .ClassIn(m_writer.NameOf("Core"))
                                                 .OfClass(m_writer.NameOf("Package"))
                                                 .Named(m_writer.NameOf("Core")));
        m_actor = ImportClass(core, "Actor");
        m_meshComponent = ImportClass(core, "StaticMeshComponent");
        // Thing has no data. The reference cases point to it, and their rows show it as "-> 1".
        m_thing = m_writer.Export(UE3Export().OfClass(m_actor).Named(m_writer.NameOf("Thing")));
    }

    int32_t ImportClass(int32_t core, const std::string& name)
    {
        return m_writer.Import(UE3Import()
                                   .ClassIn(m_writer.NameOf("Core"))
                                   .OfClass(m_writer.NameOf("Class"))
                                   .In(core)
                                   .Named(m_writer.NameOf(name)));
    }

    // An object of class cls (Actor by default) whose data are the bytes.
    int32_t Object(const std::string& name, const std::vector<uint8_t>& bytes, uint64_t flags = 0,
                   int32_t cls = 0, int32_t outer = 0)
    {
        // A class of 0 falls back to Actor.
        return m_writer.Export(UE3Export()
                                   .OfClass(cls ? cls : m_actor)
                                   .In(outer)
                                   .Named(m_writer.NameOf(name))
                                   .Flags(flags),
                               bytes);
    }

    // The NetIndex every object's data begin with (versions 322 and up).
    static std::vector<uint8_t> NetIndex() { return Le32s({7}); }

    // Compression is set before Write so the file is written in that form. Each call replaces the
    // earlier pkgPackage.
    pkgPackage& Load(uint32_t compression = 0)
    {
        m_writer.Compression = compression;
        m_package = std::make_unique<pkgPackage>();
        m_package->OpenFile(m_writer.Write(m_dir.File("Fixture.upk")));
        return *m_package;
    }

    // The rows of an object's property table, as pakscope-dump prints them
    // without the export's number, the offset counted from the object's
    // first byte: "+OFFSET Name Index Type Struct Size Value", tab
    // separated; then "+OFFSET Error message" when the list stopped.
    std::vector<std::string> Rows(int32_t reference)
    {
        // Also checks that reading the object's data raised no error; a bad tag list shows up as a
        // final Error row, not as a read error.
        const pkgExportItem& item = *m_package->FindExport(reference);
        const pkgObjectData data(*m_package, item);
        EXPECT_EQ(data.ReadError(), "");
        // Offsets in the list are file offsets. Subtracting the export's SerialOffset gives the +N
        // counted from the object's first byte, so a tag right after the 4-byte NetIndex is +4.
        const auto base = static_cast<uint64_t>(item.SerialOffset.Value);
        const auto relative = [base](uint64_t offset)
        { return "+" + std::to_string(static_cast<int64_t>(offset - base)); };
        std::vector<std::string> rows;
        const pkgPropertyList& list = data.Properties();
        for (size_t i = 0; i < list.Properties.size(); ++i)
        {
            const pkgProperty& p = list.Properties[i];
            std::string name = m_package->GetName(p.Name);
            // Parent indexes lead from a struct member to the tag of its enclosing struct and end
            // at -1, so a member shows as "Input.Mask".
            for (int32_t parent = p.Parent; parent >= 0;
                 parent = list.Properties[static_cast<size_t>(parent)].Parent)
                name = m_package->GetName(list.Properties[static_cast<size_t>(parent)].Name) + "." +
                       name;
            rows.push_back(
                relative(p.Offset) + "\t" + name + "\t" + std::to_string(p.ArrayIndex) + "\t" +
                pkgPropertyTypeName(p.Type) + "\t" +
                (p.Type == pkgPropertyType::Struct ? m_package->GetName(p.StructName) : "") + "\t" +
                std::to_string(p.Size) + "\t" +
                pkgPropertyValueText(*m_package, list, i, data.Bytes().data(), data.Offset())
                    .utf8_string());
            // A reference the Properties tab follows as a link.
            int32_t reference = 0;
            // A row for a reference gains " -> N" with the package reference, for example -> 1 for
            // Thing or -> -2 for the Actor import.
            if (pkgPropertyReference(*m_package, list, i, data.Bytes().data(), data.Offset(),
                                     reference))
                rows.back() += " -> " + std::to_string(reference);
        }
        // A list that stopped early ends with one Error row at the offset where reading stopped.
        if (list.Failed)
            rows.push_back(relative(list.ErrorOffset) + "\tError\t" + list.Error);
        return rows;
    }

    // The text of file offset `at` counted from an object's first byte, as
    // error messages name it.
    std::string At(int32_t reference, uint32_t at) const
    {
        // "0x%08X" makes ten characters, which with the terminator fits in 16.
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X",
                      static_cast<uint32_t>(m_package->FindExport(reference)->SerialOffset.Value) +
                          at);
        return text;
    }

    // Writes every case as an object of its own, then compares their rows.
    void CheckCases(uint16_t version, const std::vector<TagCase>& cases, uint32_t compression = 0)
    {
        // Every case goes into one package as its own export, named by its label, and the package
        // is loaded once.
        Begin(version);
        std::vector<int32_t> objects;
        for (const TagCase& c : cases)
        {
            UE3TagWriter tags(m_writer, version);
            c.Write(tags, m_writer, m_thing);
            // Each object's data are the NetIndex followed by the case's tags.
            objects.push_back(Object(c.Label, Join(NetIndex(), tags.End())));
        }
        Load(compression);
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(Rows(objects[i]), cases[i].Rows)
                << cases[i].Label << ", version " << version << ", compression " << compression;
    }

    UE3PackageWriter m_writer;
    int32_t m_actor = 0;
    int32_t m_meshComponent = 0;
    int32_t m_thing = 0;
    std::unique_ptr<pkgPackage> m_package;
    LogCapture m_quiet;
    TempDir m_dir;
};

// Raw tag bytes: a name with its number, a type name, a size and an index.
std::vector<uint8_t> RawTag(UE3PackageWriter& w, const std::string& name, int32_t number,
                            const std::string& type, int32_t size)
{
    std::vector<uint8_t> out;
    UE3PackageWriter::PutName(out, UE3NameRef{w.NameOf(name), number});
    UE3PackageWriter::PutName(out, UE3NameRef{w.NameOf(type), 0});
    UE3PackageWriter::Put32(out, static_cast<uint32_t>(size));
    UE3PackageWriter::Put32(out, 0);
    return out;
}

std::vector<uint8_t> FName(UE3PackageWriter& w, const std::string& name, int32_t number = 0)
{
    std::vector<uint8_t> out;
    UE3PackageWriter::PutName(out, UE3NameRef{w.NameOf(name), number});
    return out;
}

// Tags that read alike in both layouts.
std::vector<TagCase> CommonCases()
{
    using W = UE3PackageWriter;
    using T = UE3TagWriter;
    // Each offset follows from a 24-byte tag header plus the value. The header is name and type as
    // 8-byte name references, a 4-byte size and a 4-byte array index. Count at +4 takes 28 bytes,
    // so Slots starts at +32. A name stored with number n shows as name_(n-1), so "UIState_Active"
    // with number 2 prints as "UIState_Active_1".
    return {
        {"Ints",
         [](T& t, W&, int32_t) { t.Int("Count", 5).Int("Slots", -2, 3); },
         {"+4\tCount\t0\tIntProperty\t\t4\t5", "+32\tSlots\t3\tIntProperty\t\t4\t-2"}},
        {"Float",
         [](T& t, W&, int32_t) { t.Float("Scale", 1.5f); },
         {"+4\tScale\t0\tFloatProperty\t\t4\t1.500000"}},
        {"Names",
         [](T& t, W&, int32_t) { t.Name("State", "UIState_Active", 2).Name("Tag", "Door"); },
         {"+4\tState\t0\tNameProperty\t\t8\tUIState_Active_1",
          "+36\tTag\t0\tNameProperty\t\t8\tDoor"}},
        {"Strs",
         [](T& t, W&, int32_t)
         {
             // "H€" in UTF-16LE and the final zero.
             t.Str("Message", "Hello")
                 .Tag("Wide", "StrProperty", {0xFD, 0xFF, 0xFF, 0xFF, 'H', 0, 0xAC, 0x20, 0, 0})
                 .Str("Empty", "");
         },
         {"+4\tMessage\t0\tStrProperty\t\t10\t\"Hello\"",
          "+38\tWide\t0\tStrProperty\t\t10\t\"H\xE2\x82\xAC\"",
          "+72\tEmpty\t0\tStrProperty\t\t4\t\"\""}},
        {"References",
         [](T& t, W&, int32_t thing)
         {
             // -2 is the Actor import, the second import Begin writes, and 0 reads as None. The
             // object, component and class tags all show a reference link, but the interface tag
             // with 0 does not.
             t.Object("Mesh", -2)
                 .Object("Owner", thing)
                 .Object("Nobody", 0)
                 .Tag("Part", "ComponentProperty", Le32s({static_cast<uint32_t>(thing)}))
                 .Tag("Kind", "ClassProperty", Le32s({static_cast<uint32_t>(-2)}))
                 .Tag("Face", "InterfaceProperty", Le32s({0}));
         },
         {"+4\tMesh\t0\tObjectProperty\t\t4\tClass'Core.Actor' -> -2",
          "+32\tOwner\t0\tObjectProperty\t\t4\tActor'Fixture.Thing' -> 1",
          "+60\tNobody\t0\tObjectProperty\t\t4\tNone",
          "+88\tPart\t0\tComponentProperty\t\t4\tActor'Fixture.Thing' -> 1",
          "+116\tKind\t0\tClassProperty\t\t4\tClass'Core.Actor' -> -2",
          "+144\tFace\t0\tInterfaceProperty\t\t4\tNone"}},
        {"Delegates",
         [](T& t, W& w, int32_t thing)
         {
             // A delegate is a 4-byte object and an 8-byte name, 12 bytes in all. With object 0
             // only the function name shows; otherwise the object's name comes first.
             t.Tag("OnClick", "DelegateProperty", Join(Le32s({0}), FName(w, "HandleClick")))
                 .Tag("OnHit", "DelegateProperty",
                      Join(Le32s({static_cast<uint32_t>(thing)}), FName(w, "HandleHit")));
         },
         {"+4\tOnClick\t0\tDelegateProperty\t\t12\tHandleClick",
          "+40\tOnHit\t0\tDelegateProperty\t\t12\tThing.HandleHit"}},
        {"NativeStructs",
         [](T& t, W&, int32_t)
         {
             // Struct tags carry an extra 8-byte struct name, so their header is 32 bytes:
             // Location at +4 takes 44, and Rotation starts at +48. Color's bytes read as B, G, R,
             // A. Box is six floats plus a 1-byte IsValid, 25 bytes.
             t.Struct("Location", "Vector", Floats({1, 2, 3}))
                 .Struct("Rotation", "Rotator", Le32s({1, static_cast<uint32_t>(-2), 3}))
                 .Struct("Colour", "Color", {1, 2, 3, 4})
                 .Struct("Light", "LinearColor", Floats({0.5f, 1, 0, 1}))
                 .Struct("Id", "Guid", Le32s({1, 2, 3, 4}))
                 .Struct("Uv", "Vector2D", Floats({0, 0})) // reads as "None" if taken for tags
                 .Struct("Plane", "Vector4", Floats({1, 2, 3, 4}))
                 .Struct("Bounds", "Box", Join(Floats({0, 0, 0, 1, 1, 1}), {1}))
                 .Struct("Transform", "Matrix",
                         Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
         },
         {"+4\tLocation\t0\tStructProperty\tVector\t12\t(X=1.000000,Y=2.000000,Z=3.000000)",
          "+48\tRotation\t0\tStructProperty\tRotator\t12\t(Pitch=1,Yaw=-2,Roll=3)",
          "+92\tColour\t0\tStructProperty\tColor\t4\t(B=1,G=2,R=3,A=4)",
          "+128\tLight\t0\tStructProperty\tLinearColor\t16\t(R=0.500000,G=1.000000,B=0.000000,A="
          "1.000000)",
          "+176\tId\t0\tStructProperty\tGuid\t16\t(A=1,B=2,C=3,D=4)",
          "+224\tUv\t0\tStructProperty\tVector2D\t8\t(X=0.000000,Y=0.000000)",
          "+264\tPlane\t0\tStructProperty\tVector4\t16\t(X=1.000000,Y=2.000000,Z=3.000000,W="
          "4.000000)",
          "+312\tBounds\t0\tStructProperty\tBox\t25\t(Min=(X=0.000000,Y=0.000000,Z=0.000000),"
          "Max=(X=1.000000,Y=1.000000,Z=1.000000),IsValid=1)",
          "+369\tTransform\t0\tStructProperty\tMatrix\t64\t(XPlane=(X=1.000000,Y=0.000000,Z=0."
          "000000,W=0.000000),YPlane=(X=0.000000,Y=1.000000,Z=0.000000,W=0.000000),ZPlane=(X=0."
          "000000,Y=0.000000,Z=1.000000,W=0.000000),WPlane=(X=5.000000,Y=6.000000,Z=7.000000,W="
          "1.000000))"}},
        {"TaggedStruct",
         [](T& t, W& w, int32_t)
         {
             // The members make a tag list of their own inside the value. Mask at +36 (28 bytes)
             // and Offset at +64 (44 bytes) are followed by the 8-byte None, so Input's size is 80
             // and After starts at +116.
             T members(w, 868);
             members.Int("Mask", 1).Struct("Offset", "Vector", Floats({0, 0, 1}));
             t.Struct("Input", "ExpressionInput", members.End()).Int("After", 2);
         },
         {"+4\tInput\t0\tStructProperty\tExpressionInput\t80\t(Mask=1,Offset=(X=0.000000,Y=0."
          "000000,Z=1.000000))",
          "+36\tInput.Mask\t0\tIntProperty\t\t4\t1",
          "+64\tInput.Offset\t0\tStructProperty\tVector\t12\t(X=0.000000,Y=0.000000,Z=1.000000)",
          "+116\tAfter\t0\tIntProperty\t\t4\t2"}},
        {"OtherValuesAsBytes",
         [](T& t, W&, int32_t)
         {
             // Values the reader cannot show as text dump as hex bytes. These are a struct of
             // unknown name, a Vector of the wrong size, an array (its count 2 and then the
             // items), an object value of 5 bytes, reference 99 with no object, and name index
             // 999.
             t.Struct("Odd", "Unknown", Le32s({1, 2, 3}))
                 .Struct("Long", "Vector", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
                 .Array("Items", 2, Le32s({5, 6}))
                 .Tag("Wide", "ObjectProperty", {1, 2, 3, 4, 5})
                 .Tag("Lost", "ObjectProperty", Le32s({99}))
                 .Tag("Nameless", "NameProperty", Le32s({999, 0}))
                 .Tag("Pairs", "MapProperty", Le32s({0}));
         },
         {"+4\tOdd\t0\tStructProperty\tUnknown\t12\t01 00 00 00 02 00 00 00 03 00 00 00",
          "+48\tLong\t0\tStructProperty\tVector\t13\t01 02 03 04 05 06 07 08 09 0A 0B 0C 0D",
          "+93\tItems\t0\tArrayProperty\t\t12\t02 00 00 00 05 00 00 00 06 00 00 00",
          "+129\tWide\t0\tObjectProperty\t\t5\t01 02 03 04 05",
          "+158\tLost\t0\tObjectProperty\t\t4\t63 00 00 00",
          "+186\tNameless\t0\tNameProperty\t\t8\tE7 03 00 00 00 00 00 00",
          "+218\tPairs\t0\tMapProperty\t\t4\t00 00 00 00"}},
        {"NoneWithANumber",
         [](T& t, W& w, int32_t)
         {
             // Writes raw tag bytes into the writer's buffer. "None" with a number is an ordinary
             // tag, not the end of the list.
             std::vector<uint8_t>& out = t.Bytes();
             out = Join(Join(out, RawTag(w, "None", 1, "IntProperty", 4)), Le32s({3}));
         },
         {"+4\tNone_0\t0\tIntProperty\t\t4\t3"}},
    };
}

TEST_F(UE3PropertiesTest, TagsOfEveryTypeInBothLayouts)
{
    // Both layouts give the same rows for these tags, offsets included.
    for (const uint16_t version : {512, 868})
        CheckCases(version, CommonCases());
    // Stored in LZO chunks: the offsets are those of the uncompressed
    // package, as the export's SerialOffset is.
    CheckCases(868, CommonCases(), 2);
}

TEST_F(UE3PropertiesTest, BoolAndByteTagsFollowTheirVersion)
{
    using W = UE3PackageWriter;
    using T = UE3TagWriter;
    // 512: a bool's value takes 4 bytes and a byte has no enum name (its
    // value is the enum value's name); 868: 1 byte, and the enum's name
    // comes first, "None" for a plain number.
    CheckCases(
        512,
        {{"Bools",
          [](T& t, W&, int32_t) { t.Bool("bOn", true).Bool("bOff", false).Int("After", 9); },
          {"+4\tbOn\t0\tBoolProperty\t\t0\tTrue", "+32\tbOff\t0\tBoolProperty\t\t0\tFalse",
           "+60\tAfter\t0\tIntProperty\t\t4\t9"}},
         {"Bytes",
          [](T& t, W&, int32_t)
          {
              // Byte tags in 512 carry the value as an 8-byte name, so each takes 24 + 8 = 32
              // bytes.
              t.Byte("Blend", "EBlendMode", 0, "BLEND_Masked")
                  .Byte("Format", "EPixelFormat", 0, "PF_DXT5")
                  .Int("After", 1);
          },
          {"+4\tBlend\t0\tByteProperty\t\t8\tBLEND_Masked",
           "+36\tFormat\t0\tByteProperty\t\t8\tPF_DXT5", "+68\tAfter\t0\tIntProperty\t\t4\t1"}}});
    // In 868 a bool takes 24 + 1 bytes, giving +4, +29 and +54. A byte tag adds its 8-byte enum
    // name: Level with a 1-byte value takes 33, so Blend starts at +37. Blend with an 8-byte value
    // takes 40, so After starts at +77.
    CheckCases(
        868,
        {{"Bools",
          [](T& t, W&, int32_t) { t.Bool("bOn", true).Bool("bOff", false).Int("After", 9); },
          {"+4\tbOn\t0\tBoolProperty\t\t0\tTrue", "+29\tbOff\t0\tBoolProperty\t\t0\tFalse",
           "+54\tAfter\t0\tIntProperty\t\t4\t9"}},
         {"Bytes",
          [](T& t, W&, int32_t) {
              t.Byte("Level", "None", 7)
                  .Byte("Blend", "EBlendMode", 0, "BLEND_Masked")
                  .Int("After", 1);
          },
          {"+4\tLevel\t0\tByteProperty\t\t1\t7", "+37\tBlend\t0\tByteProperty\t\t8\tBLEND_Masked",
           "+77\tAfter\t0\tIntProperty\t\t4\t1"}}});
}

TEST_F(UE3PropertiesTest, WhatComesBeforeTheTags)
{
    Begin(868);
    const std::vector<uint8_t> tags = UE3TagWriter(m_writer, 868).Int("Count", 1).End();
    // The frame is 4 + 4 + 4 + 1 + 1 + 4 = 18 bytes. A nonzero node adds a further 4-byte value,
    // as in FramedAtANode.
    const auto frame = [](int32_t node)
    {
        std::vector<uint8_t> out = Le32s({static_cast<uint32_t>(node), 5, 0xFFFF});
        out.push_back(0); // LatentAction
        out.push_back(0);
        return Join(out, Le32s({0})); // an empty state stack
    };
    // A class-default object of Thing; TemplatedComponent uses it as its outer.
    const int32_t defaults = Object("Default__Thing", Join(NetIndex(), tags), ClassDefault);
    struct Case
    {
        const char* Name;
        std::vector<uint8_t> Before;
        uint64_t Flags;
        int32_t Class;
        int32_t Outer;
        // The offset of the first tag. For example, 18 frame bytes plus 4 of NetIndex give 22. A
        // component adds a 4-byte prefix, giving 8. A component whose outer is a class default
        // also adds an 8-byte name, giving 16.
        int TagAt;
    } cases[] = {
        {"Plain", NetIndex(), 0, 0, 0, 4},
        {"FramedAtNoNode", Join(frame(0), NetIndex()), HasStack, 0, 0, 22},
        {"FramedAtANode", Join(Join(frame(m_thing), Le32s({40})), NetIndex()), HasStack, 0, 0, 26},
        {"Component", Join(Le32s({0}), NetIndex()), 0, m_meshComponent, m_thing, 8},
        {"TemplatedComponent",
         Join(Join(Le32s({0}), FName(m_writer, "StaticMeshComponent0")), NetIndex()), 0,
         m_meshComponent, defaults, 16},
        {"Default__StaticMeshComponent", NetIndex(), ClassDefault, m_meshComponent, 0, 4},
        {"FramedComponent", Join(Join(frame(0), Le32s({0})), NetIndex()), HasStack, m_meshComponent,
         m_thing, 26},
    };
    std::vector<int32_t> objects;
    for (const Case& c : cases)
        objects.push_back(Object(c.Name, Join(c.Before, tags), c.Flags, c.Class, c.Outer));
    // An export with no class; its data are not read as tags.
    const int32_t cls = m_writer.Export(UE3Export().Named(m_writer.NameOf("MyClass")),
                                        Join(NetIndex(), Le32s({0, 0, 0})));
    Load();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Rows(objects[i]), std::vector<std::string>{"+" + std::to_string(cases[i].TagAt) +
                                                             "\tCount\t0\tIntProperty\t\t4\t1"})
            << cases[i].Name;
    EXPECT_EQ(Rows(defaults), std::vector<std::string>{"+4\tCount\t0\tIntProperty\t\t4\t1"});

    // A class's data hold its structure, not a tag list: no rows, no error.
    const pkgObjectData classData(*m_package, *m_package->FindExport(cls));
    EXPECT_FALSE(classData.Properties().HasList);
    EXPECT_FALSE(classData.Properties().Failed);
    EXPECT_TRUE(classData.Properties().Properties.empty());
}

TEST_F(UE3PropertiesTest, ComponentsByTheirClassNames)
{
    Begin(868);
    // The Core import, the first import Begin writes.
    const int32_t core = -1;
    const auto classExport = [this](const std::string& name, int32_t super)
    { return m_writer.Export(UE3Export().Named(m_writer.NameOf(name)).Extends(super)); };
    const int32_t base = classExport("BaseComponent", 0);
    const int32_t own = classExport("MyMeshComponent", 0);
    const int32_t derived = classExport("MyMesh", base);       // a super class in the package
    const int32_t leaf = classExport("Leaf", m_meshComponent); // the walk stops at an import
    // The reference the next export will get, so Loop extends itself.
    const int32_t loop = static_cast<int32_t>(m_writer.Exports.size() + 1);
    classExport("Loop", loop); // and after 100 steps
    // Classes in the package whose names end in "Component" count, and so do classes deriving from
    // them. Leaf derives from an import and does not count. Among imported classes, the names
    // tried on DistributionFloatConstant and the uicomp_ prefix count, while
    // MaterialExpressionComponentMask and Actor do not.
    const struct
    {
        int32_t Class;
        bool Component;
    } cases[] = {
        {own, true},
        {derived, true},
        {leaf, false},
        {loop, false},
        {m_meshComponent, true},
        {ImportClass(core, "DistributionFloatConstant"), true},
        {ImportClass(core, "uicomp_DrawImage"), true},
        {ImportClass(core, "MaterialExpressionComponentMask"), false},
        {m_actor, false},
    };
    std::vector<int32_t> objects;
    for (const auto& c : cases)
        objects.push_back(
            m_writer.Export(UE3Export().OfClass(c.Class).Named(m_writer.NameOf("Object"))));
    const int32_t defaults = m_writer.Export(UE3Export()
                                                 .OfClass(m_meshComponent)
                                                 .Named(m_writer.NameOf("Default__Mesh"))
                                                 .Flags(ClassDefault));
    Load();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(pkgIsComponentUE3(*m_package, *m_package->FindExport(objects[i])),
                  cases[i].Component)
            << m_package->GetObjectName(cases[i].Class);
    // A class-default object of a component class is not taken as a component.
    EXPECT_FALSE(pkgIsComponentUE3(*m_package, *m_package->FindExport(defaults)));
}

TEST_F(UE3PropertiesTest, HostileDataGiveTheObjectAnError)
{
    Begin(868);
    UE3PackageWriter& w = m_writer;
    const auto netTags = [this](const std::vector<uint8_t>& tags)
    { return Join(NetIndex(), tags); };
    std::vector<uint8_t> deep = UE3TagWriter(w, 868).End();
    // Builds 21 levels of structs, each holding the next as its value.
    for (int i = 0; i < 20; ++i)
        deep = UE3TagWriter(w, 868).Struct("Inner", "Nest", deep).End();
    // A frame whose state stack count is 2, which the reader refuses.
    std::vector<uint8_t> stack = Le32s({0, 0, 0});
    stack.push_back(0);
    stack.push_back(0);
    stack = Join(stack, Le32s({2}));
    const struct
    {
        const char* Name;
        std::vector<uint8_t> Data;
        uint64_t Flags;
        int ErrorAt;
        // Each offset counts from the object's first byte. NoNetIndex and the frame cases fail at
        // 0, before any NetIndex. DeepStructs fails after 16 nested 32-byte struct headers, at 4 +
        // 32 * 16.
        std::string Message; // where "@" stands for the offset's text
    } cases[] = {
        {"NameOutside", netTags(Le32s({999, 0})), 0, 4,
         "Name index 999 of the tag @ is out of range"},
        {"TypeOutside", netTags(Join(FName(w, "Count"), Le32s({999, 0, 4, 0}))), 0, 4,
         "Type name index 999 of the tag @ is out of range"},
        {"NotAType", netTags(Join(RawTag(w, "Count", 0, "Actor", 4), Le32s({1}))), 0, 4,
         "Tag @ has type Actor: this is not a tag list"},
        {"NegativeSize", netTags(Join(RawTag(w, "Count", 0, "IntProperty", -1), Le32s({1}))), 0, 4,
         "Tag @ has a negative size (-1)"},
        {"ValuePastTheEnd", netTags(Join(RawTag(w, "Count", 0, "IntProperty", 100), Le32s({1}))), 0,
         4, "Value of 100 bytes of the tag @ runs past the end of the data"},
        {"StructNameOutside",
         netTags(Join(RawTag(w, "At", 0, "StructProperty", 0), Le32s({999, 0}))), 0, 4,
         "Struct name index 999 of the tag @ is out of range"},
        {"CutTag", netTags(FName(w, "Count")), 0, 4, "Tag @ runs past the end of the data"},
        {"NoNone", netTags({}), 0, 4, "No \"None\" tag before the end of the data @"},
        {"NoNetIndex", {1, 2}, 0, 0, "The NetIndex @ runs past the end of the data"},
        {"CutFrame", Le32s({0, 0}), HasStack, 0, "The state frame @ runs past the end of the data"},
        {"StateStack", stack, HasStack, 0,
         "The state frame @ has a state stack of 2 entries, whose layout is not known"},
        {"DeepStructs", netTags(deep), 0, 4 + 32 * 16,
         "Structs nest deeper than any real package @"},
    };
    std::vector<int32_t> objects;
    for (const auto& c : cases)
        objects.push_back(Object(c.Name, c.Data, c.Flags));
    Load();
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const std::vector<std::string> rows = Rows(objects[i]);
        ASSERT_FALSE(rows.empty()) << cases[i].Name;
        std::string message = cases[i].Message;
        // Swaps "@" for the offset's text as error messages show it, such as "at 0x…" from At.
        message.replace(message.find('@'), 1,
                        "at " + At(objects[i], static_cast<uint32_t>(cases[i].ErrorAt)));
        EXPECT_EQ(rows.back(), "+" + std::to_string(cases[i].ErrorAt) + "\tError\t" + message)
            << cases[i].Name;
    }
}
} // namespace
