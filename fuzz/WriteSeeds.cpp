// Writes the seed packages of the fuzz targets into a directory: small valid
// packages of every shape the reader and the pages know (names, imports in
// packages, classes with members, data objects nested in groups, tables in
// any order, loops and references outside the tables) and a few broken ones.
//
//   fuzz_write_seeds DIR

#include "ObjectPackage.h"
#include "support/PackageBuilder.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr uint32_t Member = PackageBuilder::Member;
constexpr uint32_t Standalone = PackageBuilder::Standalone;
constexpr uint32_t NameFlags = PackageBuilder::NameFlags;

// A script package: classes that derive from imported and exported classes,
// with properties, functions and their parameters, and states.
PackageWriter Scripts()
{
    PackageWriter w;
    w.PackageFlags = 0x1;
    PackageBuilder b(w);
    const int32_t core = b.ImportPackage("Core");
    const int32_t engine = b.ImportPackage("Engine");
    const int32_t intProperty = b.ImportClass(core, "IntProperty");
    const int32_t floatProperty = b.ImportClass(core, "FloatProperty");
    const int32_t function = b.ImportClass(core, "Function");
    const int32_t state = b.ImportClass(core, "State");
    const int32_t textBuffer = b.ImportClass(core, "TextBuffer");
    const int32_t actor = b.ImportClass(engine, "Actor");
    const int32_t pawn = b.ImportClass(engine, "Pawn");

    const int32_t weapon = b.Export(0, actor, 0, "Weapon", Standalone, 400);
    b.Export(intProperty, 0, weapon, "AmmoCount", Member, 18);
    b.Export(floatProperty, 0, weapon, "FireRate", Member, 18);
    const int32_t fire = b.Export(function, 0, weapon, "Fire", Member, 80);
    b.Export(floatProperty, 0, fire, "Value", Member, 18);
    const int32_t idle = b.Export(state, 0, weapon, "Idle", Member, 60);
    b.Export(function, 0, idle, "BeginState", Member, 30);
    b.Export(textBuffer, 0, weapon, "ScriptText", Member, 900);
    const int32_t rifle = b.Export(0, weapon, 0, "Rifle", Standalone, 300);
    b.Export(intProperty, 0, rifle, "Zoom", Member, 18);
    b.Export(0, rifle, 0, "SniperRifle", Standalone, 250);
    const int32_t bot = b.Export(0, pawn, 0, "Bot", Standalone, 350);
    b.Export(function, 0, bot, "Think", Member, 120);
    b.Export(0, actor, 0, "Pickup", Standalone, 200);
    return w;
}

// A texture package: textures and palettes in groups nested three deep.
PackageWriter Textures()
{
    PackageWriter w;
    PackageBuilder b(w);
    const int32_t engine = b.ImportPackage("Engine");
    const int32_t texture = b.ImportClass(engine, "Texture");
    const int32_t palette = b.ImportClass(engine, "Palette");
    const int32_t package = b.ImportClass(b.ImportPackage("Core"), "Package");
    const int32_t walls = b.Export(package, 0, 0, "Walls", 0x00070004, 0);
    const int32_t metal = b.Export(package, 0, walls, "Metal", 0x00070004, 0);
    const int32_t rusty = b.Export(package, 0, metal, "Rusty", 0x00070004, 0);
    for (int i = 0; i < 4; ++i)
    {
        const std::string n = std::to_string(i);
        b.Export(texture, 0, rusty, "Plate" + n, Standalone, 4096 + i);
        b.Export(palette, 0, rusty, "Pal" + n, Member, 1024);
    }
    b.Export(texture, 0, metal, "Grate", Standalone, 16384);
    b.Export(texture, 0, 0, "Sky", Standalone, 65536);
    return w;
}

// Names only, of every kind the name table holds.
PackageWriter Names()
{
    PackageWriter w;
    w.Name("None", NameFlags);
    w.Name("a", 0);
    w.Name(std::string(253, 'x'), 0xFFFFFFFF);
    w.Name("\x80\x8D\x9F\xA0\xFF Caf\xE9", 0x10);
    w.Names.push_back(TestName{std::string("Cut\0Off", 7), 0x4, true, std::nullopt});
    w.Names.push_back(TestName{"Bare", 0x8, false, std::nullopt});
    w.Names.push_back(TestName{"", 0, true, std::nullopt});
    w.Name("Tab\tand\nline", 0x80000000);
    w.Name("ALLCAPS", 0x00000400);
    w.Name("allcaps", 0x00000800);
    return w;
}

// Imports in packages in packages, and objects of other packages' classes.
PackageWriter Imports()
{
    PackageWriter w;
    PackageBuilder b(w);
    const int32_t engine = b.ImportPackage("Engine");
    const int32_t effects = b.ImportPackage("Effects", engine);
    const int32_t sparks = b.ImportPackage("Sparks", effects);
    b.ImportObject("Engine", "Texture", sparks, "Spark1");
    b.ImportObject("Engine", "Texture", sparks, "Spark2");
    b.ImportObject("Engine", "Sound", effects, "Boom");
    b.ImportClass(engine, "Actor");
    b.ImportClass(b.ImportPackage("Core"), "Object");
    b.ImportObject("Fire", "FireTexture", b.ImportPackage("GenFX"), "Flame");
    return w;
}

// One chain of exports and one of imports, each 40 deep, longer than any path.
PackageWriter Deep()
{
    PackageWriter w;
    PackageBuilder b(w);
    const int32_t object = b.ImportClass(b.ImportPackage("Core"), "Object");
    int32_t outer = 0;
    int32_t importOuter = 0;
    for (int i = 0; i < 40; ++i)
    {
        const std::string n = std::to_string(i);
        outer = b.Export(i % 3 == 0 ? 0 : object, 0, outer, "Level" + n, Member, i);
        importOuter = b.ImportPackage("Pkg" + n, importOuter);
    }
    return w;
}

// What loads yet makes no sense: classes whose superclasses loop or lie
// outside the tables, records their own parents or in a loop with another,
// names and references out of range, blank exports.
PackageWriter Odd()
{
    PackageWriter w;
    PackageBuilder b(w);
    const int32_t actor = b.ImportClass(b.ImportPackage("Engine"), "Actor");
    const int32_t a = static_cast<int32_t>(w.Exports.size()) + 1;
    b.Export(0, a + 1, 0, "LoopA", Standalone, 10);
    b.Export(0, a, 0, "LoopB", Standalone, 10);
    b.Export(0, a + 2, 0, "Self", Standalone, 10);
    b.Export(0, 9999, 0, "FarSuper", Standalone, 10);
    b.Export(0, -9999, 0, "FarImport", Standalone, 10);
    b.Export(0, actor, 0, "Fine", Standalone, 10);
    w.Export(TestExport{0, 0, 0, 0, 0, 0, 0}); // blank
    w.Export(TestExport{0, 0, 0, 5000, 0, 0, 0});
    w.Export(TestExport{12345, -54321, 0, -7, 0xFFFFFFFF, -1, 0});
    const int32_t self = static_cast<int32_t>(w.Exports.size()) + 1;
    w.Export(TestExport{actor, 0, self, b.Name("OwnParent"), 0, 4, 4});
    w.Export(TestExport{actor, 0, self + 2, b.Name("CycleA"), 0, 4, 4});
    w.Export(TestExport{actor, 0, self + 1, b.Name("CycleB"), 0, 4, 4});
    const int32_t importSelf = -static_cast<int32_t>(w.Imports.size()) - 1;
    w.Import(TestImport{-3, 7777, importSelf, b.Name("OwnImport")});
    w.Import(TestImport{0, 0, 0, 0});
    w.Import(TestImport{2147483647, -2147483647, 0, 2147483647});
    return w;
}

// Hundreds of records in a tree of a fixed pseudo-random shape.
PackageWriter Large()
{
    PackageWriter w;
    PackageBuilder b(w);
    uint32_t state = 12345;
    auto next = [&state](uint32_t below)
    {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % below;
    };
    std::vector<int32_t> classes;
    const int32_t core = b.ImportPackage("Core");
    for (int i = 0; i < 30; ++i)
        classes.push_back(b.ImportClass(core, "Class" + std::to_string(i)));
    for (int i = 0; i < 300; ++i)
    {
        const auto count = static_cast<uint32_t>(w.Exports.size());
        const int32_t outer =
            count == 0 || next(4) == 0 ? 0 : static_cast<int32_t>(next(count)) + 1;
        const bool isClass = next(5) == 0;
        const int32_t super = isClass && count > 0 ? static_cast<int32_t>(next(count)) + 1 : 0;
        b.Export(isClass ? 0 : classes[next(30)], super, outer, "Obj" + std::to_string(next(120)),
                 next(2) ? Standalone : Member, static_cast<int32_t>(next(100000)));
    }
    return w;
}

// An old package with the tables in another order and every flag set.
PackageWriter Ordered(const std::string& order, uint16_t version)
{
    PackageWriter w = Scripts();
    w.Order = order;
    w.Version = version;
    w.SubVersion = version > 100 ? 29 : 0;
    w.PackageFlags = 0x8000801F;
    return w;
}

// Compact indexes of every width in every field, and serial data far away.
PackageWriter WideIndexes()
{
    PackageWriter w;
    PackageBuilder b(w);
    for (int i = 0; i < 70; ++i)
        b.Name("N" + std::to_string(i));
    const int32_t values[] = {63, 64, 8191, 8192, 1048575, 1048576, 134217728, 2147483647};
    for (int32_t v : values)
        w.Export(TestExport{-v, v, 0, 69, 0x12345678, v, v});
    w.Import(TestImport{69, 64, 0, 65});
    return w;
}

struct Seed
{
    std::string File;
    std::function<std::vector<uint8_t>()> Bytes;
};

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

const std::vector<Seed>& Seeds()
{
    static const std::vector<Seed> seeds = {
        {"empty.u", [] { return PackageWriter().Bytes(); }},
        {"names.u", [] { return Names().Bytes(); }},
        {"imports.u", [] { return Imports().Bytes(); }},
        {"scripts.u", [] { return Scripts().Bytes(); }},
        {"textures.utx", [] { return Textures().Bytes(); }},
        {"order-ien.uax", [] { return Ordered("IEN", 68).Bytes(); }},
        {"order-eni.ut2", [] { return Ordered("ENI", 128).Bytes(); }},
        {"deep.umx", [] { return Deep().Bytes(); }},
        {"odd.unr", [] { return Odd().Bytes(); }},
        {"large.usx", [] { return Large().Bytes(); }},
        {"wide-indexes.ukx", [] { return WideIndexes().Bytes(); }},
        {"sounds.uax",
         []
         {
             PackageWriter w;
             PackageBuilder b(w);
             const int32_t sound = b.ImportClass(b.ImportPackage("Engine"), "Sound");
             const int32_t group = b.Export(0, 0, 0, "Ambient", 0x4, 0);
             for (const char* name : {"Wind", "Rain", "Hum"})
                 b.Export(sound, 0, group, name, Standalone, 2000);
             return w.Bytes();
         }},
        // Broken: each fails at a different check.
        {"broken-signature.u",
         []
         {
             PackageWriter w = Scripts();
             w.Signature = 0x9E2A83C2;
             return w.Bytes();
         }},
        {"broken-version.u",
         []
         {
             PackageWriter w = Scripts();
             w.Version = 67;
             return w.Bytes();
         }},
        {"broken-header.u", [] { return Cut(Scripts().Bytes(), 20); }},
        {"broken-cut.u",
         []
         {
             const std::vector<uint8_t> bytes = Scripts().Bytes();
             return Cut(bytes, bytes.size() - 3);
         }},
        {"broken-name-length.u",
         []
         {
             PackageWriter w = Names();
             w.Names[2].Length = 255;
             return w.Bytes();
         }},
        {"broken-count.u",
         []
         {
             PackageWriter w = Textures();
             w.ExportCount = 0xFFFFFFFF;
             return w.Bytes();
         }},
        {"broken-export-package.u",
         []
         {
             PackageWriter w = Scripts();
             w.Exports[3].Package = -1;
             return w.Bytes();
         }},
        {"broken-import-package.u",
         []
         {
             PackageWriter w = Imports();
             w.Imports[2].Package = -100;
             return w.Bytes();
         }},
    };
    return seeds;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fputs("Usage: fuzz_write_seeds DIR [OBJECT_DIR]\n", stderr);
        return 2;
    }
    try
    {
        std::filesystem::create_directories(argv[1]);
        for (const Seed& seed : Seeds())
            WriteFile(std::string(argv[1]) + "/" + seed.File, seed.Bytes());
        // The inputs of fuzz_object: a shape byte and an object's data.
        if (argc == 3)
        {
            std::filesystem::create_directories(argv[2]);
            for (const auto& [file, bytes] : ObjectSeeds())
                WriteFile(std::string(argv[2]) + "/" + file, bytes);
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "fuzz_write_seeds: %s\n", e.what());
        return 1;
    }
    std::printf("%zu seed packages in %s\n", Seeds().size(), argv[1]);
    return 0;
}
