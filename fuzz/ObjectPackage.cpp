/*
 * Builds the package that the object fuzz target loads, and its seeds. The input's first byte is a
 * set of shape bits. ShapeUE3 sends the rest to a UE3 package at version 868, or at 512 when
 * ShapeUE2 is also set; otherwise ShapeUE2 alone sets version 127 with SubVersion 29. ShapeClass,
 * ShapeTextBuffer and ShapeHasStack choose which export holds the remaining bytes and whether it
 * gets an extra flag. The seeds are property lists and raw data written against writers holding
 * the same name tables, so their name indexes match the package each input is loaded into.
 */
#include "ObjectPackage.h"

#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "support/UE3PackageWriter.h"

namespace
{
// The names the seeds use, in a fixed order, so that an input's name
// indexes mean the same in every package.
const char* const Names[] = {
    "None",       "Core",   "Package", "Class",       "Actor",  "TextBuffer", "Health",
    "Location",   "Vector", "Rotator", "Info",        "Count",  "Tag",        "Message",
    "ScriptText", "Object", "Items",   "bHidden",     "Format", "Palette",    "bMasked",
    "WAV",        "Color",  "Range",   "RangeVector", "Min",    "Max",        "OnClick"};

// The Unreal Engine 3 package's further names, after those.
const char* const UE3Names[] = {"IntProperty",
                                "BoolProperty",
                                "ByteProperty",
                                "FloatProperty",
                                "ObjectProperty",
                                "NameProperty",
                                "StrProperty",
                                "StructProperty",
                                "ArrayProperty",
                                "DelegateProperty",
                                "ComponentProperty",
                                "StaticMeshComponent",
                                "Guid",
                                "LinearColor",
                                "Matrix",
                                "EBlendMode",
                                "BLEND_Masked",
                                "Default__Object"};

// Every UE3 package, both the fuzzed one and the seeds' writers, comes from here, so name indexes
// agree between them.
UE3PackageWriter UE3Base(bool ue3Of512)
{
    UE3PackageWriter w;
    w.Version = ue3Of512 ? 512 : 868;
    for (const char* name : Names)
        w.Name(name);
    for (const char* name : UE3Names)
        w.Name(name);
    return w;
}

// The UE3 package for an input: an Actor (or a StaticMeshComponent in a
// class default object), or a class, whose data are the input's bytes.
std::vector<uint8_t> UE3ObjectPackage(uint8_t shape, const std::vector<uint8_t>& data)
{
    // On this path ShapeUE2 has no UE2 meaning: it only picks version 512 instead of 868.
    UE3PackageWriter w = UE3Base(shape & ShapeUE2);
    const int32_t core = w.Import(
        UE3Import().ClassIn(w.NameOf("Core")).OfClass(w.NameOf("Package")).Named(w.NameOf("Core")));
    const auto importClass = [&](const char* name)
    {
        return w.Import(UE3Import()
                            .ClassIn(w.NameOf("Core"))
                            .OfClass(w.NameOf("Class"))
                            .In(core)
                            .Named(w.NameOf(name)));
    };
    // Core, Actor and StaticMeshComponent are imported in this order, before any export is
    // written.
    const int32_t actor = importClass("Actor");
    const int32_t component = importClass("StaticMeshComponent");
    // The flag is set only for ShapeHasStack, on whichever export receives the input.
    const uint64_t flags = (shape & ShapeHasStack) ? 0x0200000000000000ull : 0;
    // ShapeClass takes precedence over ShapeTextBuffer: with both set, the input becomes a class
    // extending Actor.
    if (shape & ShapeClass)
    {
        w.Export(UE3Export().Extends(actor).Named(w.NameOf("Object")).Flags(flags), data);
    }
    else if (shape & ShapeTextBuffer)
    {
        // On the UE3 path ShapeTextBuffer produces a StaticMeshComponent named Object, number 1,
        // inside a Default__Object export of class Actor, rather than a text buffer.
        const int32_t defaults =
            w.Export(UE3Export().OfClass(actor).Named(w.NameOf("Default__Object")).Flags(0x200));
        w.Export(
            UE3Export().OfClass(component).In(defaults).Named(w.NameOf("Object"), 1).Flags(flags),
            data);
    }
    else
    {
        w.Export(UE3Export().OfClass(actor).Named(w.NameOf("Object")).Flags(flags), data);
    }
    return w.Bytes();
}

PackageWriter Base()
{
    PackageWriter w;
    for (const char* name : Names)
        w.Name(name, PackageBuilder::NameFlags);
    return w;
}
} // namespace

std::vector<uint8_t> ObjectPackage(const uint8_t* input, size_t size)
{
    PackageWriter w = Base();
    PackageBuilder b(w);
    const uint8_t shape = size > 0 ? input[0] : 0;
    // A UE3 shape returns early and ignores the writer and builder made above.
    if (shape & ShapeUE3)
        return UE3ObjectPackage(shape,
                                std::vector<uint8_t>(input + (size > 0 ? 1 : 0), input + size));
    if (shape & ShapeUE2)
    {
        w.Version = 127;
        w.SubVersion = 29;
    }
    const int32_t core = b.ImportPackage("Core");
    const int32_t actor = b.ImportClass(core, "Actor");
    const int32_t textBuffer = b.ImportClass(core, "TextBuffer");
    const std::vector<uint8_t> data(input + (size > 0 ? 1 : 0), input + size);
    const uint32_t flags = PackageBuilder::Member | ((shape & ShapeHasStack) ? 0x02000000u : 0u);
    // A class shape writes a class Object extending Actor with one fixed byte, and places the
    // input in a TextBuffer named ScriptText inside it.
    if (shape & ShapeClass)
    {
        const int32_t cls =
            w.Export(TestExport().Extends(actor).Named(b.Name("Object")).Flags(flags), {0x01});
        w.Export(TestExport().OfClass(textBuffer).In(cls).Named(b.Name("ScriptText")).Flags(flags),
                 data);
    }
    else
    {
        // Otherwise the input becomes an instance of TextBuffer or Actor; shape 0 gives an Actor
        // at the writer's default version.
        const int32_t cls = (shape & ShapeTextBuffer) ? textBuffer : actor;
        w.Export(TestExport().OfClass(cls).Named(b.Name("Object")).Flags(flags), data);
    }
    return w.Bytes();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> ObjectSeeds()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    auto add = [&](const std::string& name, uint8_t shape, const PropertyBytes& p)
    {
        std::vector<uint8_t> bytes = {shape};
        bytes.insert(bytes.end(), p.Bytes.begin(), p.Bytes.end());
        seeds.emplace_back(name, bytes);
    };
    // Property bytes are written against a writer from the same Base, so each name resolves to the
    // index that ObjectPackage's table gives it.
    PackageWriter w = Base();
    {
        PropertyBytes inner(w);
        inner.Int("Count", 2).Struct("Location", "Vector", PropertyBytes::Floats(1, 2, 3)).End();
        PropertyBytes p(w);
        // Tag writes the given type numbers and value bytes as they stand; here it is used for
        // Items, Location and Rotator, and Items appears a second time with 300 bytes.
        p.Int("Health", 100, 3)
            .Bool("bHidden", true)
            .Float("Count", 0.5f)
            .Object("Object", -1)
            .NameValue("Tag", "Actor")
            .Str("Message", "Hello")
            .Tag("Items", 9, {2, 1, 2})
            .Tag("Location", 11, PropertyBytes::Floats(1, 2, 3))
            .Tag("Rotator", 12, PropertyBytes::Floats(0, 0, 0))
            .Struct("Info", "Info", inner.Bytes)
            .Struct("Location", "Vector", PropertyBytes::Floats(4, 5, 6))
            .Tag("Items", 9, std::vector<uint8_t>(300, 7))
            .End();
        add("every-type", 0, p);
    }
    {
        // A delegate, structs stored member by member, and a struct of
        // structs stating more than its tag list takes.
        PropertyBytes range(w);
        range.Float("Min", 1).Float("Max", 2).End();
        PropertyBytes members(w);
        members.Struct("Min", "Range", range.Bytes).Struct("Max", "Range", range.Bytes).End();
        PropertyBytes p(w);
        p.Tag("OnClick", 7, {1, static_cast<uint8_t>(w.NameOf("OnClick"))})
            .Struct("Color", "Color", {1, 2, 3, 0})
            .Struct("Range", "Range", std::vector<uint8_t>(8, 0x40))
            .StructStating("Info", "RangeVector", members.Bytes,
                           static_cast<uint16_t>(members.Bytes.size() + 3))
            .Int("Health", 1)
            .End();
        add("ue2-structs", ShapeUE2, p);
    }
    {
        PropertyBytes p(w);
        // The state frame bytes come before the property list, matching the ShapeHasStack shape,
        // which also gives the export its extra flag.
        p.StateFrame(1, 1).Int("Health", 1).End();
        add("state-frame", ShapeHasStack, p);
    }
    {
        const std::string source = "class Object extends Actor;\r\n";
        PropertyBytes p(w);
        // After the None that ends the tags come two zero 32-bit values, then the source: it is 29
        // characters long, so the compact length is 30, counting the zero written after them.
        p.End().Raw(PropertyBytes::Le32(0)).Raw(PropertyBytes::Le32(0));
        p.Raw(PropertyBytes::Compact(static_cast<int32_t>(source.size() + 1)));
        p.Raw({source.begin(), source.end()}).Raw({0});
        add("script-text", ShapeClass, p);
        // The same bytes serve as a class's ScriptText and as a plain TextBuffer instance.
        add("text-buffer", ShapeTextBuffer, p);
    }
    {
        std::vector<uint8_t> value;
        PropertyBytes none(w);
        value = none.End().Bytes;
        // Each of the 20 passes wraps the previous list in a struct named Info, so the innermost
        // empty list ends up 20 levels down.
        for (int depth = 0; depth < 20; ++depth)
        {
            PropertyBytes level(w);
            level.Struct("Info", "Info", value).End();
            value = level.Bytes;
        }
        PropertyBytes p(w);
        // The nested value is written raw because it already ends with its own None.
        p.Raw(value);
        add("deep-structs", 0, p);
    }
    {
        // A P8 texture of two levels whose palette is the object itself (its
        // levels read as colours), an RGBA8 one, and a sound.
        PropertyBytes p(w);
        p.Object("Palette", 1).Bool("bMasked", true).End();
        p.Raw(PropertyBytes::Compact(2));
        // Each level is a zero 32-bit value, the compact byte count (16 for side 4, 4 for side 2),
        // that many bytes of 1, width and height as 32-bit values, and two bytes of 2.
        for (const uint32_t side : {4u, 2u})
        {
            p.Raw(PropertyBytes::Le32(0))
                .Raw(PropertyBytes::Compact(static_cast<int32_t>(side * side)));
            p.Raw(std::vector<uint8_t>(side * side, 1));
            p.Raw(PropertyBytes::Le32(side)).Raw(PropertyBytes::Le32(side)).Raw({2, 2});
        }
        add("texture-p8", 0, p);
        PropertyBytes rgba(w);
        // One 1x1 level follows: a zero 32-bit value, compact count 4, the four bytes 1 to 4,
        // width and height of 1, and two zero bytes.
        rgba.Byte("Format", 5).End().Raw(PropertyBytes::Compact(1)).Raw(PropertyBytes::Le32(0));
        rgba.Raw(PropertyBytes::Compact(4)).Raw({1, 2, 3, 4});
        rgba.Raw(PropertyBytes::Le32(1)).Raw(PropertyBytes::Le32(1)).Raw({0, 0});
        add("texture-rgba8", 0, rgba);
        PropertyBytes sound(w);
        // The sound's format is a compact index of the WAV name, and its data is four bytes after
        // a compact length of 4.
        sound.End().Raw(PropertyBytes::Compact(w.NameOf("WAV"))).Raw({0, 0, 0x80, 0x3F});
        sound.Raw(PropertyBytes::Le32(0)).Raw(PropertyBytes::Compact(4)).Raw({'R', 'I', 'F', 'F'});
        add("sound-ue2", ShapeUE2, sound);
    }
    // Unreal Engine 3: tags of every type after the NetIndex, in the
    // layouts of 868 and 512; a component's template and a state frame
    // before them.
    for (const bool of512 : {false, true})
    {
        UE3PackageWriter u = UE3Base(of512);
        const uint16_t version = u.Version;
        UE3TagWriter members(u, version);
        members.Int("Count", 1).Struct("Location", "Vector", PropertyBytes::Floats(1, 2, 3));
        UE3TagWriter tags(u, version);
        // The shape byte carries ShapeUE2 exactly when the writer was made for 512, so
        // ObjectPackage rebuilds the same version and names that the tags were written for.
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(ShapeUE3 | (of512 ? ShapeUE2 : 0))};
        UE3PackageWriter::Put32(bytes, 0); // NetIndex
        tags.Int("Health", 100)
            .Bool("bHidden", true)
            .Float("Count", 0.5f)
            .Object("Object", -2)
            .Name("Tag", "Actor", 2)
            .Str("Message", "Hello")
            .Byte("Format", "None", 5)
            .Byte("Format", "EBlendMode", 0, "BLEND_Masked")
            .Struct("Info", "Info", members.End())
            .Struct("Color", "LinearColor", PropertyBytes::Floats(1, 2, 3))
            .Struct("Info", "Matrix", std::vector<uint8_t>(64, 0x3F))
            .Array("Items", 2, {1, 0, 0, 0, 2, 0, 0, 0})
            .Tag("OnClick", "DelegateProperty", std::vector<uint8_t>(12, 0));
        const std::vector<uint8_t> list = tags.End();
        bytes.insert(bytes.end(), list.begin(), list.end());
        seeds.emplace_back(of512 ? "ue3-512-tags" : "ue3-tags", bytes);
    }
    {
        UE3PackageWriter u = UE3Base(false);
        // With the UE3, text buffer and stack bits together, the input becomes the
        // StaticMeshComponent under Default__Object at version 868, carrying the stack flag.
        std::vector<uint8_t> bytes = {ShapeUE3 | ShapeTextBuffer | ShapeHasStack};
        for (const uint32_t value : {1u, 0u, 0u}) // Node, StateNode, ProbeMask
            UE3PackageWriter::Put32(bytes, value);
        bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0}); // LatentAction, StateStack
        UE3PackageWriter::Put32(bytes, 12);            // the offset at the node
        UE3PackageWriter::Put32(bytes, 0);             // TemplateOwnerClass
        UE3PackageWriter::PutName(bytes, UE3NameRef{u.NameOf("StaticMeshComponent"), 1});
        UE3PackageWriter::Put32(bytes, 0); // NetIndex
        // A fresh tag writer at the same version ends the data with a list of one property.
        const std::vector<uint8_t> list = UE3TagWriter(u, u.Version).Int("Health", 1).End();
        bytes.insert(bytes.end(), list.begin(), list.end());
        seeds.emplace_back("ue3-component-frame", bytes);
    }
    return seeds;
}
