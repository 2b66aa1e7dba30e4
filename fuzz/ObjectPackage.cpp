#include "ObjectPackage.h"

#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"

namespace
{
// The names the seeds use, in a fixed order, so that an input's name
// indexes mean the same in every package.
const char* const Names[] = {
    "None",       "Core",   "Package", "Class",       "Actor",  "TextBuffer", "Health",
    "Location",   "Vector", "Rotator", "Info",        "Count",  "Tag",        "Message",
    "ScriptText", "Object", "Items",   "bHidden",     "Format", "Palette",    "bMasked",
    "WAV",        "Color",  "Range",   "RangeVector", "Min",    "Max",        "OnClick"};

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
    if (shape & ShapeClass)
    {
        const int32_t cls =
            w.Export(TestExport().Extends(actor).Named(b.Name("Object")).Flags(flags), {0x01});
        w.Export(TestExport().OfClass(textBuffer).In(cls).Named(b.Name("ScriptText")).Flags(flags),
                 data);
    }
    else
    {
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
    PackageWriter w = Base();
    {
        PropertyBytes inner(w);
        inner.Int("Count", 2).Struct("Location", "Vector", PropertyBytes::Floats(1, 2, 3)).End();
        PropertyBytes p(w);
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
        p.StateFrame(1, 1).Int("Health", 1).End();
        add("state-frame", ShapeHasStack, p);
    }
    {
        const std::string source = "class Object extends Actor;\r\n";
        PropertyBytes p(w);
        p.End().Raw(PropertyBytes::Le32(0)).Raw(PropertyBytes::Le32(0));
        p.Raw(PropertyBytes::Compact(static_cast<int32_t>(source.size() + 1)));
        p.Raw({source.begin(), source.end()}).Raw({0});
        add("script-text", ShapeClass, p);
        add("text-buffer", ShapeTextBuffer, p);
    }
    {
        std::vector<uint8_t> value;
        PropertyBytes none(w);
        value = none.End().Bytes;
        for (int depth = 0; depth < 20; ++depth)
        {
            PropertyBytes level(w);
            level.Struct("Info", "Info", value).End();
            value = level.Bytes;
        }
        PropertyBytes p(w);
        p.Raw(value);
        add("deep-structs", 0, p);
    }
    {
        // A P8 texture of two levels whose palette is the object itself (its
        // levels read as colours), an RGBA8 one, and a sound.
        PropertyBytes p(w);
        p.Object("Palette", 1).Bool("bMasked", true).End();
        p.Raw(PropertyBytes::Compact(2));
        for (const uint32_t side : {4u, 2u})
        {
            p.Raw(PropertyBytes::Le32(0))
                .Raw(PropertyBytes::Compact(static_cast<int32_t>(side * side)));
            p.Raw(std::vector<uint8_t>(side * side, 1));
            p.Raw(PropertyBytes::Le32(side)).Raw(PropertyBytes::Le32(side)).Raw({2, 2});
        }
        add("texture-p8", 0, p);
        PropertyBytes rgba(w);
        rgba.Byte("Format", 5).End().Raw(PropertyBytes::Compact(1)).Raw(PropertyBytes::Le32(0));
        rgba.Raw(PropertyBytes::Compact(4)).Raw({1, 2, 3, 4});
        rgba.Raw(PropertyBytes::Le32(1)).Raw(PropertyBytes::Le32(1)).Raw({0, 0});
        add("texture-rgba8", 0, rgba);
        PropertyBytes sound(w);
        sound.End().Raw(PropertyBytes::Compact(w.NameOf("WAV"))).Raw({0, 0, 0x80, 0x3F});
        sound.Raw(PropertyBytes::Le32(0)).Raw(PropertyBytes::Compact(4)).Raw({'R', 'I', 'F', 'F'});
        add("sound-ue2", ShapeUE2, sound);
    }
    return seeds;
}
