// Writes the seed packages of the fuzz targets into a directory: small valid
// packages of every shape the reader and the pages know (names, imports in
// packages, classes with members, data objects nested in groups, tables in
// any order, loops and references outside the tables), packages of the
// first versions, of Killing Floor and of Lineage II, and a few broken ones;
// and the inputs of fuzz_object, fuzz_chunks, fuzz_ue3 and fuzz_mesh, into
// directories of their own.
//
//   fuzz_write_seeds DIR [OBJECT_DIR [CHUNKS_DIR [UE3_DIR [MESH_DIR]]]]

#include "ChunkInput.h"
#include "MeshPackage.h"
#include "ObjectPackage.h"
#include "support/PackageBuilder.h"
#include "support/ScriptPackage.h"
#include "support/UE3PackageWriter.h"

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

    const int32_t weapon = b.Export("Weapon").Extends(actor).Flags(Standalone).Serial(400);
    b.Export("AmmoCount").OfClass(intProperty).In(weapon).Flags(Member).Serial(18);
    b.Export("FireRate").OfClass(floatProperty).In(weapon).Flags(Member).Serial(18);
    const int32_t fire = b.Export("Fire").OfClass(function).In(weapon).Flags(Member).Serial(80);
    b.Export("Value").OfClass(floatProperty).In(fire).Flags(Member).Serial(18);
    const int32_t idle = b.Export("Idle").OfClass(state).In(weapon).Flags(Member).Serial(60);
    b.Export("BeginState").OfClass(function).In(idle).Flags(Member).Serial(30);
    b.Export("ScriptText").OfClass(textBuffer).In(weapon).Flags(Member).Serial(900);
    const int32_t rifle = b.Export("Rifle").Extends(weapon).Flags(Standalone).Serial(300);
    b.Export("Zoom").OfClass(intProperty).In(rifle).Flags(Member).Serial(18);
    b.Export("SniperRifle").Extends(rifle).Flags(Standalone).Serial(250);
    const int32_t bot = b.Export("Bot").Extends(pawn).Flags(Standalone).Serial(350);
    b.Export("Think").OfClass(function).In(bot).Flags(Member).Serial(120);
    b.Export("Pickup").Extends(actor).Flags(Standalone).Serial(200);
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
    const int32_t walls = b.Export("Walls").OfClass(package).Flags(0x00070004);
    const int32_t metal = b.Export("Metal").OfClass(package).In(walls).Flags(0x00070004);
    const int32_t rusty = b.Export("Rusty").OfClass(package).In(metal).Flags(0x00070004);
    for (int i = 0; i < 4; ++i)
    {
        const std::string n = std::to_string(i);
        b.Export("Plate" + n).OfClass(texture).In(rusty).Flags(Standalone).Serial(4096 + i);
        b.Export("Pal" + n).OfClass(palette).In(rusty).Flags(Member).Serial(1024);
    }
    b.Export("Grate").OfClass(texture).In(metal).Flags(Standalone).Serial(16384);
    b.Export("Sky").OfClass(texture).Flags(Standalone).Serial(65536);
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
        outer = b.Export("Level" + n)
                    .OfClass(i % 3 == 0 ? 0 : object)
                    .In(outer)
                    .Flags(Member)
                    .Serial(i);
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
    b.Export("LoopA").Extends(a + 1).Flags(Standalone).Serial(10);
    b.Export("LoopB").Extends(a).Flags(Standalone).Serial(10);
    b.Export("Self").Extends(a + 2).Flags(Standalone).Serial(10);
    b.Export("FarSuper").Extends(9999).Flags(Standalone).Serial(10);
    b.Export("FarImport").Extends(-9999).Flags(Standalone).Serial(10);
    b.Export("Fine").Extends(actor).Flags(Standalone).Serial(10);
    w.Export(TestExport()); // blank
    w.Export(TestExport().Named(5000));
    w.Export(TestExport().OfClass(12345).Extends(-54321).Named(-7).Flags(0xFFFFFFFF).Serial(-1, 0));
    const int32_t self = static_cast<int32_t>(w.Exports.size()) + 1;
    w.Export(TestExport().OfClass(actor).In(self).Named(b.Name("OwnParent")).Serial(4, 4));
    w.Export(TestExport().OfClass(actor).In(self + 2).Named(b.Name("CycleA")).Serial(4, 4));
    w.Export(TestExport().OfClass(actor).In(self + 1).Named(b.Name("CycleB")).Serial(4, 4));
    const int32_t importSelf = -static_cast<int32_t>(w.Imports.size()) - 1;
    w.Import(TestImport().ClassIn(-3).OfClass(7777).In(importSelf).Named(b.Name("OwnImport")));
    w.Import(TestImport());
    w.Import(TestImport().ClassIn(2147483647).OfClass(-2147483647).Named(2147483647));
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
        // One draw after another, in this order, whichever the compiler.
        const int32_t cls = isClass ? 0 : classes[next(30)];
        const std::string name = "Obj" + std::to_string(next(120));
        const uint32_t flags = next(2) ? Standalone : Member;
        const auto size = static_cast<int32_t>(next(100000));
        b.Export(name).OfClass(cls).Extends(super).In(outer).Flags(flags).Serial(size);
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
        w.Export(TestExport().OfClass(-v).Extends(v).Named(69).Flags(0x12345678).Serial(v, v));
    w.Import(TestImport().ClassIn(69).OfClass(64).Named(65));
    return w;
}

struct Seed
{
    std::string File;
    std::function<std::vector<uint8_t>()> Bytes;
};

// The tests' script package: a class with fields of every kind and code.
std::vector<uint8_t> Script(uint16_t version, uint16_t licensee)
{
    ScriptPackage script;
    script.Version = version;
    script.Licensee = licensee;
    return script.Write().Bytes();
}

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
        // Script objects with their code, in each engine family's layout.
        {"script-ut99.u", [] { return Script(69, 0); }},
        {"script-dnf.u", [] { return Script(68, 2); }},
        {"script-ut2004.u", [] { return Script(128, 29); }},
        {"script-shrek2.u", [] { return Script(129, 0); }},
        {"script-swat4.u", [] { return Script(129, 27); }},
        {"script-lineage.u", [] { return Script(133, 40); }},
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
             const int32_t group = b.Export("Ambient").Flags(0x4);
             for (const char* name : {"Wind", "Rain", "Hum"})
                 b.Export(name).OfClass(sound).In(group).Flags(Standalone).Serial(2000);
             return w.Bytes();
         }},
        // Packages of other kinds: the first versions, whose names end at a
        // zero byte; Killing Floor's signature; Lineage II encryptions (the
        // key of Ver121 comes from the file's name, which the fuzz targets
        // choose: this one is right for a name that sums to 0x33, such as "3").
        {"first-version.utx",
         []
         {
             PackageWriter w = Textures();
             w.Version = 61;
             return w.Bytes();
         }},
        {"first-version-names.u",
         []
         {
             PackageWriter w = Names();
             w.Version = 63;
             return w.Bytes();
         }},
        {"killing-floor.ukx",
         []
         {
             PackageWriter w = Scripts();
             w.Signature = 0x9E2A83C2;
             w.Version = 128;
             w.SubVersion = 29;
             return w.Bytes();
         }},
        {"lineage-111.utx", [] { return Lineage2File(Textures().Bytes(), "111", 0xAC); }},
        {"lineage-121.u", [] { return Lineage2File(Scripts().Bytes(), "121", 0x33); }},
        // Broken: each fails at a different check.
        {"broken-signature.u",
         []
         {
             PackageWriter w = Scripts();
             w.Signature = 0x9E2A83C3;
             return w.Bytes();
         }},
        {"broken-version.u",
         []
         {
             PackageWriter w = Scripts();
             w.Version = 60;
             return w.Bytes();
         }},
        {"broken-unreal3.upk",
         []
         {
             PackageWriter w = Scripts();
             w.Version = 867;
             return w.Bytes();
         }},
        {"broken-lineage-413.ukx", [] { return Lineage2File(Scripts().Bytes(), "413", 0x5A); }},
        {"lineage-short-trailer.utx",
         [] { return Lineage2File(Textures().Bytes(), "111", 0xAC, 7); }},
        {"broken-first-version-name.u",
         []
         {
             PackageWriter w = Names();
             w.Version = 61;
             w.Names[2].Text += std::string(10, 'y');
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

// The inputs of fuzz_chunks (ChunkInput.h): a stored file whose head names
// the method, the summary's end and the chunks, with the chunks after it.
struct ChunkSeedFile
{
    uint32_t Method = 2;
    std::vector<uint8_t> Head; // the summary's bytes after the chunk table
    std::vector<UE3Chunk> Chunks;
    std::vector<std::vector<uint8_t>> Stored;

    // The plain bytes, cut in chunks of `sizes` (the last takes the rest)
    // and blocks of blockSize.
    ChunkSeedFile(uint32_t method, size_t plainSize, const std::vector<size_t>& sizes,
                  uint32_t blockSize)
        : Method(method)
    {
        std::vector<uint8_t> plain(plainSize);
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<uint8_t>(i / 5 + (i % 7 == 0 ? i / 97 : 0));
        const size_t head = 64;
        Head.assign(plain.begin(), plain.begin() + static_cast<long>(head));
        for (size_t from = head, i = 0; from < plain.size(); ++i)
        {
            const size_t size = i < sizes.size() ? sizes[i] : plain.size() - from;
            UE3Chunk chunk;
            chunk.UncompressedOffset = static_cast<int32_t>(from);
            chunk.UncompressedSize = static_cast<int32_t>(size);
            Stored.push_back(
                UE3PackageWriter::CompressChunk(method, plain.data() + from, size, blockSize));
            chunk.CompressedSize = static_cast<int32_t>(Stored.back().size());
            Chunks.push_back(chunk);
            from += size;
        }
    }

    // The input: the head's fields, the chunk table, the summary's bytes,
    // the chunks. Offsets are set unless edit sets them otherwise.
    std::vector<uint8_t> Bytes(const std::function<void(ChunkSeedFile&)>& edit = nullptr)
    {
        const size_t table = ChunkInput::HeaderSize + ChunkInput::EntrySize * Chunks.size();
        // The package's head: what lies before the first chunk in the file.
        size_t at = table + Head.size();
        for (size_t i = 0; i < Chunks.size(); ++i)
        {
            Chunks[i].CompressedOffset = static_cast<int32_t>(at);
            at += Stored[i].size();
        }
        // The uncompressed package begins with the file's first bytes, as
        // far as the summary's end.
        const auto shift = static_cast<int32_t>(table + Head.size()) -
                           (Chunks.empty() ? 0 : Chunks[0].UncompressedOffset);
        for (UE3Chunk& chunk : Chunks)
            chunk.UncompressedOffset += shift;
        const auto end = static_cast<uint32_t>(table + Head.size());
        if (edit)
            edit(*this);
        std::vector<uint8_t> out;
        UE3PackageWriter::Put32(out, Method);
        UE3PackageWriter::Put32(out, end);
        UE3PackageWriter::Put32(out, static_cast<uint32_t>(Chunks.size()));
        for (const UE3Chunk& c : Chunks)
            for (int32_t field :
                 {c.UncompressedOffset, c.UncompressedSize, c.CompressedOffset, c.CompressedSize})
                UE3PackageWriter::Put32(out, static_cast<uint32_t>(field));
        out.insert(out.end(), Head.begin(), Head.end());
        for (const std::vector<uint8_t>& chunk : Stored)
            out.insert(out.end(), chunk.begin(), chunk.end());
        return out;
    }

    static void Set(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
    {
        for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
};

std::vector<std::pair<std::string, std::vector<uint8_t>>> ChunkSeeds()
{
    constexpr uint32_t Zlib = 1, Lzo = 2;
    auto three = [](uint32_t method) { return ChunkSeedFile(method, 9000, {3000, 2500}, 1024); };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = {
        {"zlib-chunks", three(Zlib).Bytes()},
        {"lzo-chunks", three(Lzo).Bytes()},
        {"lzo-usual-blocks", ChunkSeedFile(Lzo, 0x20000 + 3000, {}, 0x20000).Bytes()},
        // Old console files: the tag as the block size.
        {"lzo-tag-block-size",
         []
         {
             ChunkSeedFile f(Lzo, 0x20000 + 3000, {}, 0x20000);
             ChunkSeedFile::Set(f.Stored[0], 4, 0x9E2A83C1);
             return f.Bytes();
         }()},
        // Chunks 1 and 2 stored at chunk 0's bytes: the same 2000 bytes thrice.
        {"lzo-overlapping",
         []
         {
             ChunkSeedFile f(Lzo, 64 + 3 * 2000, {2000, 2000}, 512);
             return f.Bytes(
                 [](ChunkSeedFile& s)
                 {
                     for (size_t i = 1; i < s.Chunks.size(); ++i)
                     {
                         s.Chunks[i].CompressedOffset = s.Chunks[0].CompressedOffset;
                         s.Chunks[i].CompressedSize = s.Chunks[0].CompressedSize;
                     }
                 });
         }()},
        {"zlib-outside",
         three(Zlib).Bytes([](ChunkSeedFile& s) { s.Chunks[1].CompressedOffset = 0x7FFFFF00; })},
        {"zlib-gap",
         three(Zlib).Bytes([](ChunkSeedFile& s) { s.Chunks[2].UncompressedOffset += 16; })},
        // A chunk that claims 2 GiB in one block, and 4 GiB in the header.
        {"lzo-claims-2gb",
         []
         {
             ChunkSeedFile f(Lzo, 4000, {}, 4096);
             ChunkSeedFile::Set(f.Stored[0], 4, 0x7FFFFFFF);
             ChunkSeedFile::Set(f.Stored[0], 12, 0x7FFFFFFF);
             ChunkSeedFile::Set(f.Stored[0], 20, 0x7FFFFFFF);
             return f.Bytes([](ChunkSeedFile& s) { s.Chunks[0].UncompressedSize = 0x7FFFFFFF; });
         }()},
        {"zlib-claims-4gb",
         []
         {
             ChunkSeedFile f(Zlib, 4000, {}, 4096);
             ChunkSeedFile::Set(f.Stored[0], 12, 0xFFFFFFFF);
             return f.Bytes([](ChunkSeedFile& s) { s.Chunks[0].UncompressedSize = -1; });
         }()},
    };
    // Blocks that decompress to one byte more or less than they say (the
    // sizes around them agree).
    for (uint32_t method : {Zlib, Lzo})
        for (int delta : {-1, 1})
        {
            ChunkSeedFile f(method, 5000, {}, 1024);
            ChunkSeedFile::Set(f.Stored[0], 4, 1025);
            ChunkSeedFile::Set(f.Stored[0], 12, static_cast<uint32_t>(5000 - 64 + delta));
            ChunkSeedFile::Set(f.Stored[0], 20, static_cast<uint32_t>(1024 + delta));
            seeds.emplace_back(
                std::string(method == Zlib ? "zlib" : "lzo") +
                    (delta < 0 ? "-block-more" : "-block-less"),
                f.Bytes([delta](ChunkSeedFile& s) { s.Chunks[0].UncompressedSize += delta; }));
        }
    return seeds;
}
// Unreal Engine 3 packages for fuzz_ue3: plain in the layouts of UT3, UDK,
// XCOM 2 and Killing Floor 2, compressed with zlib and LZO in several chunks
// of small blocks, and cut or broken ones.
UE3PackageWriter UE3Package(uint16_t version, uint16_t licensee)
{
    UE3PackageWriter w;
    w.Version = version;
    w.Licensee = licensee;
    const int32_t core = w.Import(UE3Import()
                                      .ClassIn(w.NameOf("Core"))
                                      .OfClass(w.NameOf("Package"))
                                      .Named(w.NameOf("Engine")));
    const int32_t mesh = w.Import(UE3Import()
                                      .ClassIn(w.NameOf("Core"))
                                      .OfClass(w.NameOf("Class"))
                                      .In(core)
                                      .Named(w.NameOf("StaticMesh")));
    const int32_t group = w.Export(UE3Export().Named(w.NameOf("Meshes")));
    for (int32_t i = 0; i < 6; ++i)
    {
        UE3Export item = UE3Export()
                             .Named(w.NameOf("Rock"), i)
                             .OfClass(mesh)
                             .In(group)
                             .Flags(0x0007000400000000);
        item.NetObjects.assign(static_cast<size_t>(i % 3), i);
        if (version < 543)
            item.ComponentMap = {{UE3NameRef{w.NameOf("Rock"), 1}, 0}};
        UE3TagWriter tags(w, version);
        tags.Int("Count", i).Name("Kind", "Rock", i).End();
        std::vector<uint8_t> data;
        UE3PackageWriter::Put32(data, 0); // NetIndex
        data.insert(data.end(), tags.Bytes().begin(), tags.Bytes().end());
        data.resize(data.size() + 200u * static_cast<size_t>(i), static_cast<uint8_t>(i));
        w.Export(item, data);
    }
    // An import inside an export, as cooked packages hold.
    w.Import(UE3Import()
                 .ClassIn(w.NameOf("Engine"))
                 .OfClass(w.NameOf("Texture2D"))
                 .In(group)
                 .Named(w.NameOf("Floor"), 3));
    return w;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> UE3Seeds()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    auto add = [&seeds](const std::string& file, const UE3PackageWriter& w)
    { seeds.emplace_back(file, w.Bytes()); };
    add("ut3-512.upk", UE3Package(512, 0));
    add("xcom2-845.upk", UE3Package(845, 107));
    add("kf2-871.upk", UE3Package(871, 1117));
    add("old-300.upk", UE3Package(300, 0));
    {
        UE3PackageWriter w = UE3Package(868, 0);
        w.FolderName = "Gameplay";
        w.GenerationCount = 2;
        w.AdditionalPackages = {"Extra"};
        UE3PackageWriter::TextureAllocation allocation;
        allocation.Exports = {2, 3};
        w.TextureAllocations = {allocation};
        UE3Name wide;
        wide.Utf16 = true;
        wide.Units = u"Wide\u4E2D";
        w.Names.push_back(wide);
        add("udk-868.udk", w);
        for (uint32_t method : {1u, 2u})
        {
            w.Compression = method;
            w.ChunkSize = 512;
            w.BlockSize = 256;
            const std::string kind = method == 1 ? "zlib" : "lzo";
            add("udk-" + kind + ".udk", w);
            // The chunk table lying about the uncompressed offsets and sizes.
            UE3PackageWriter gap = w;
            gap.EditChunks = [](std::vector<UE3Chunk>& chunks)
            { chunks.back().UncompressedOffset += 8; };
            add("udk-" + kind + "-gap.udk", gap);
            // Cut inside the last chunk.
            std::vector<uint8_t> cut = w.Bytes();
            cut.resize(cut.size() - 40);
            seeds.emplace_back("udk-" + kind + "-cut.udk", cut);
        }
    }
    // Cut inside the summary and inside the tables.
    {
        const std::vector<uint8_t> whole = UE3Package(868, 0).Bytes();
        for (size_t cut : {size_t{40}, size_t{200}, whole.size() / 2})
            seeds.emplace_back(
                "cut-" + std::to_string(cut) + ".upk",
                std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
    }
    // Refused: a licensee's layout, another compression, counts that claim
    // more than the file.
    {
        UE3PackageWriter w = UE3Package(684, 130);
        w.AfterSummary = {1, 0, 0, 0};
        add("licensee-layout.upk", w);
        w = UE3Package(868, 0);
        w.Compression = 2;
        w.CompressionFlags = 4;
        add("lzx.upk", w);
        w = UE3Package(868, 0);
        w.StoredGenerationCount = 0x7FFFFFFF;
        add("generations.upk", w);
        w = UE3Package(868, 0);
        w.ExportCount = 0x7FFFFFFF;
        add("exports.upk", w);
        w = UE3Package(868, 0);
        w.Names[1].Length = 5000;
        add("name-length.upk", w);
    }
    return seeds;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 6)
    {
        std::fputs("Usage: fuzz_write_seeds DIR [OBJECT_DIR [CHUNKS_DIR [UE3_DIR [MESH_DIR]]]]\n",
                   stderr);
        return 2;
    }
    try
    {
        std::filesystem::create_directories(argv[1]);
        for (const Seed& seed : Seeds())
            WriteFile(std::string(argv[1]) + "/" + seed.File, seed.Bytes());
        // The inputs of fuzz_object: a shape byte and an object's data.
        if (argc >= 3)
        {
            std::filesystem::create_directories(argv[2]);
            for (const auto& [file, bytes] : ObjectSeeds())
                WriteFile(std::string(argv[2]) + "/" + file, bytes);
        }
        // The inputs of fuzz_chunks: stored files of compressed chunks.
        if (argc >= 4)
        {
            std::filesystem::create_directories(argv[3]);
            for (const auto& [file, bytes] : ChunkSeeds())
                WriteFile(std::string(argv[3]) + "/" + file, bytes);
        }
        // The inputs of fuzz_ue3: Unreal Engine 3 package files; the
        // package targets take the ones that load too.
        if (argc >= 5)
        {
            std::filesystem::create_directories(argv[4]);
            for (const auto& [file, bytes] : UE3Seeds())
                WriteFile(std::string(argv[4]) + "/" + file, bytes);
        }
        // The inputs of fuzz_mesh: a class and version byte and a mesh's data.
        if (argc == 6)
        {
            std::filesystem::create_directories(argv[5]);
            for (const auto& [file, bytes] : MeshSeeds())
                WriteFile(std::string(argv[5]) + "/" + file, bytes);
        }
        for (const auto& [file, bytes] : UE3Seeds())
            if (file.find('-') == std::string::npos || file.rfind("udk-", 0) == 0)
                WriteFile(std::string(argv[1]) + "/ue3-" + file, bytes);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "fuzz_write_seeds: %s\n", e.what());
        return 1;
    }
    std::printf("%zu seed packages in %s\n", Seeds().size(), argv[1]);
    return 0;
}
