// What opening a package costs in memory, counted allocation by allocation:
// loading a file of N bytes and building all six pages stays below a fixed
// multiple of N plus a constant, whatever the file holds.
//
// The multiple comes from the records: the smallest import is 7 bytes in
// the file and, loaded, a 72-byte record, a child pointer and 12 bytes of
// linking while the tree is linked; then two row numbers in each of its two
// pages' models, a tree node of about 100 bytes with its place in its
// parent's list, and a sort key while the top level is ordered: about 240
// bytes, some 35 times its size. Exports (12 bytes, 80 loaded) and names
// (6 bytes, 56 loaded) cost less per byte. The constant covers the blocks
// the name texts are kept in and the models' fixed parts.

#include "AllocationCounter.h"

#include "base/psException.h"
#include "package/pkgChunkedSource.h"
#include "package/pkgDecompiler.h"
#include "package/pkgFlags.h"
#include "package/pkgMeshReader.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgPackageSet.h"
#include "package/pkgPropertyText.h"
#include "package/pkgScriptObject.h"
#include "support/MemorySource.h"
#include "support/MeshWriter.h"
#include "support/PackageBuilder.h"
#include "support/PackageWriter.h"
#include "support/PageExercise.h"
#include "support/PropertyBytes.h"
#include "support/ScriptPackage.h"
#include "support/TestSupport.h"
#include "support/UE3PackageWriter.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

namespace
{
constexpr double Multiple = 40;
constexpr size_t Constant = 16 * 1024 * 1024;

struct Shape
{
    const char* Name;
    void (*Fill)(PackageWriter&, int32_t count);
};

// Records of the least size, every one of them shown in the trees.
const Shape Shapes[] = {
    {"empty names",
     [](PackageWriter& w, int32_t count)
     {
         for (int32_t i = 0; i < count; ++i)
             w.Names.push_back(TestName{"", 0, true, std::nullopt});
     }},
    {"top-level exports with the longest name",
     [](PackageWriter& w, int32_t count)
     {
         const int32_t name = w.Name(std::string(253, 'x'));
         for (int32_t i = 0; i < count; ++i)
             w.Exports.push_back(TestExport().Named(name).Flags(1));
     }},
    {"a chain of exports",
     [](PackageWriter& w, int32_t count)
     {
         const int32_t name = w.Name("a");
         for (int32_t i = 0; i < count; ++i)
             w.Exports.push_back(TestExport().In(i).Named(name).Flags(1));
     }},
    {"data objects of one class",
     [](PackageWriter& w, int32_t count)
     {
         const int32_t name = w.Name("a");
         const int32_t cls = w.Import(TestImport().ClassIn(name).OfClass(name).Named(name));
         for (int32_t i = 0; i < count; ++i)
             w.Exports.push_back(TestExport().OfClass(cls).Named(name));
     }},
    {"top-level imports with the longest name",
     [](PackageWriter& w, int32_t count)
     {
         const int32_t name = w.Name(std::string(253, 'x'));
         for (int32_t i = 0; i < count; ++i)
             w.Imports.push_back(TestImport().Named(name));
     }},
    {"a chain of imports",
     [](PackageWriter& w, int32_t count)
     {
         const int32_t name = w.Name("a");
         for (int32_t i = 0; i < count; ++i)
             w.Imports.push_back(TestImport().In(-i).Named(name));
     }},
};

TEST(MemoryBound, OpeningCostsAFixedMultipleOfTheFile)
{
    TempDir dir;
    LogCapture quiet;
    for (const Shape& shape : Shapes)
    {
        for (int32_t count : {1000, 200000})
        {
            SCOPED_TRACE(std::string(shape.Name) + " x" + std::to_string(count));
            PackageWriter writer;
            shape.Fill(writer, count);
            const std::string path = writer.Write(dir.File("worst.u"));
            const size_t bytes = ReadWholeFile(path).size();

            AllocationCounter::ResetPeak();
            const size_t before = AllocationCounter::Current();
            {
                pkgPackage package;
                package.OpenFile(path);
                PackagePages pages = BuildPages(package);
            }
            const size_t peak = AllocationCounter::Peak() - before;
            EXPECT_LE(peak, Multiple * static_cast<double>(bytes) + Constant)
                << peak << " bytes for a file of " << bytes;
            RecordProperty(std::string(shape.Name) + " per byte",
                           std::to_string(static_cast<double>(peak) / static_cast<double>(bytes)));
        }
    }
}

TEST(MemoryBound, AnEncryptedPackageIsDecryptedWithoutACopy)
{
    // Small tables, then 48 MiB of serial data: opening it must cost what
    // the tables cost, not the size of the file.
    TempDir dir;
    LogCapture quiet;
    PackageWriter writer;
    const int32_t name = writer.Name("Big");
    writer.Export(TestExport().Named(name).Flags(4).Serial(48 << 20, 0x100));
    std::vector<uint8_t> bytes = writer.Bytes();
    bytes.resize(bytes.size() + (48u << 20), 0x55);
    const std::string path = dir.File("big.utx");
    WriteFile(path, Lineage2File(bytes, "111", 0xAC));
    bytes = {};

    AllocationCounter::ResetPeak();
    const size_t before = AllocationCounter::Current();
    {
        pkgPackage package;
        package.OpenFile(path);
        EXPECT_TRUE(package.GetEncryption().IsOn());
        PackagePages pages = BuildPages(package);
    }
    EXPECT_LE(AllocationCounter::Peak() - before, Constant);
}

TEST(MemoryBound, CountsInTheHeaderReserveNothing)
{
    // A header claims four billion records of each kind in a 36-byte file.
    TempDir dir;
    LogCapture quiet;
    PackageWriter writer;
    writer.NameCount = writer.ExportCount = writer.ImportCount = 0xFFFFFFFFu;
    const std::string path = writer.Write(dir.File("liar.u"));
    AllocationCounter::ResetPeak();
    const size_t before = AllocationCounter::Current();
    {
        pkgPackage package;
        EXPECT_THROW(package.OpenFile(path), std::exception);
    }
    EXPECT_LE(AllocationCounter::Peak() - before, Constant);
}

// An Unreal Engine 3 summary or table that claims 2^31 entries of anything
// in a small file, plain or compressed: refused or failed with its message,
// having reserved about what the file holds.
TEST(MemoryBound, UE3CountsReserveWhatTheFileHolds)
{
    TempDir dir;
    LogCapture quiet;
    static constexpr int32_t huge = 0x7FFFFFFF;
    const std::string refused =
        "Unsupported Format: Unreal Engine 3 package, version 868, licensee 0";
    const struct
    {
        const char* What;
        void (*Edit)(UE3PackageWriter&);
        std::string Message;
    } cases[] = {
        // The imports' bytes after the one name read as a name of length 0.
        {"names", [](UE3PackageWriter& w) { w.NameCount = 0x80000000u; },
         "Invalid name length (0) at offset 147"},
        {"exports", [](UE3PackageWriter& w) { w.ExportCount = 0x80000000u; }, "Unexpected EOF"},
        {"imports", [](UE3PackageWriter& w) { w.ImportCount = 0x80000000u; }, "Unexpected EOF"},
        {"generations", [](UE3PackageWriter& w) { w.StoredGenerationCount = huge; }, refused},
        {"chunks", [](UE3PackageWriter& w) { w.StoredChunkCount = huge; }, refused},
        {"additional packages", [](UE3PackageWriter& w) { w.StoredAdditionalPackageCount = huge; },
         refused},
        {"texture allocations", [](UE3PackageWriter& w) { w.StoredTextureAllocationCount = huge; },
         refused},
        {"an allocation's exports",
         [](UE3PackageWriter& w)
         {
             w.TextureAllocations.resize(1);
             w.TextureAllocations[0].StoredExportCount = huge;
         },
         refused},
    };
    for (const uint32_t compression : {0u, 2u})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.What) + (compression ? ", compressed" : ""));
            UE3PackageWriter w;
            w.Compression = compression;
            const int32_t name = w.Name("Thing");
            w.Export(UE3Export().Named(name), std::vector<uint8_t>(64, 1));
            w.Import(UE3Import().Named(name));
            c.Edit(w);
            const std::string path = w.Write(dir.File("liar.upk"));

            AllocationCounter::ResetPeak();
            const size_t before = AllocationCounter::Current();
            std::string message;
            {
                pkgPackage package;
                try
                {
                    package.OpenFile(path);
                }
                catch (const std::exception& e)
                {
                    message = e.what();
                }
            }
            EXPECT_EQ(message, c.Message);
            EXPECT_LE(AllocationCounter::Peak() - before, size_t{1} << 20);
        }
    }
}

// Records that repeat the longest name under a different number each ask
// for a text far longer than their own bytes: the texts stay within a
// multiple of the file, past which names show bare.
TEST(MemoryBound, NumberedNamesOfALongNameStayWithinAMultipleOfTheFile)
{
    TempDir dir;
    LogCapture quiet;
    UE3PackageWriter w;
    const int32_t name = w.Name(std::string(1000, 'N'));
    for (int32_t i = 0; i < 20000; ++i)
        w.Export(UE3Export().Named(name, i + 1));
    const std::string path = w.Write(dir.File("Long.upk"));
    const size_t bytes = ReadWholeFile(path).size();

    AllocationCounter::ResetPeak();
    const size_t before = AllocationCounter::Current();
    {
        pkgPackage package;
        package.OpenFile(path);
        EXPECT_EQ(package.GetName(package.Exports.Records[0].ObjectName),
                  std::string(1000, 'N') + "_0");
    }
    const size_t peak = AllocationCounter::Peak() - before;
    EXPECT_LE(peak, 12 * bytes + (size_t{2} << 20)) << peak << " bytes for a file of " << bytes;
}

// A compressed package read whole holds a handful of decompressed blocks at
// a time, not the package; and a block that claims far more than its bytes
// give reserves about what they give, not what it claims.
TEST(MemoryBound, ChunkedPackagesHoldAFewBlocks)
{
    const uint32_t head = 64;
    for (uint32_t method : {pkgCompression::Zlib, pkgCompression::Lzo})
    {
        // 24 MiB in 128 KiB blocks, in one chunk after a 64-byte head.
        std::vector<uint8_t> plain(24u << 20);
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<uint8_t>(i / 3 + i / 4099);
        std::vector<uint8_t> file(plain.begin(), plain.begin() + head);
        const std::vector<uint8_t> chunk = UE3PackageWriter::CompressChunk(
            method, plain.data() + head, plain.size() - head, 0x20000);
        file.insert(file.end(), chunk.begin(), chunk.end());
        const pkgCompressedChunk entry{
            static_cast<int32_t>(head), static_cast<int32_t>(plain.size() - head),
            static_cast<int32_t>(head), static_cast<int32_t>(chunk.size())};

        // The source is given the file; what is counted is what it takes
        // beside it.
        auto stored = std::make_unique<MemorySource>(std::move(file));
        AllocationCounter::ResetPeak();
        size_t before = AllocationCounter::Current();
        {
            pkgChunkedSource source(std::move(stored), method, {entry}, head);
            std::vector<uint8_t> piece(65536);
            for (uint64_t at = 0; at < source.Length(); at += piece.size())
            {
                ASSERT_EQ(source.ReadAt(at, piece.data(), piece.size()), piece.size());
                ASSERT_TRUE(
                    std::equal(piece.begin(), piece.end(), plain.begin() + static_cast<long>(at)));
            }
        }
        EXPECT_LE(AllocationCounter::Peak() - before, size_t{4} << 20) << "method " << method;

        // 256 KiB that are no compressed data, as one block claiming 60 MiB (no more than such
        // bytes could give).
        std::vector<uint8_t> liar(head + 16 + 8 + (256u << 10), 0x5A);
        const uint32_t fields[] = {0x9E2A83C1, 60u << 20,  256u << 10,
                                   60u << 20,  256u << 10, 60u << 20};
        for (size_t f = 0; f < 6; ++f)
            for (size_t b = 0; b < 4; ++b)
                liar[head + f * 4 + b] = static_cast<uint8_t>(fields[f] >> (8 * b));
        const pkgCompressedChunk claim{static_cast<int32_t>(head), 60 << 20,
                                       static_cast<int32_t>(head),
                                       static_cast<int32_t>(liar.size() - head)};
        stored = std::make_unique<MemorySource>(std::move(liar));
        AllocationCounter::ResetPeak();
        before = AllocationCounter::Current();
        {
            pkgChunkedSource source(std::move(stored), method, {claim}, head);
            uint8_t byte = 0;
            EXPECT_THROW(source.ReadAt(head, &byte, 1), exFail);
        }
        EXPECT_LE(AllocationCounter::Peak() - before, size_t{8} << 20) << "method " << method;
    }
}

// Reading and decoding one object costs a fixed multiple of its size, with
// a small constant, whatever its counts and lengths claim. The multiple
// comes from the smallest tag, a Bool of 2 bytes, which takes a 48-byte
// property record, up to twice that while its list grows.
TEST(MemoryBound, DecodingAnObjectCostsAFixedMultipleOfIt)
{
    constexpr double ObjectMultiple = 64;
    constexpr size_t ObjectConstant = 256 * 1024;
    TempDir dir;
    LogCapture quiet;
    struct Case
    {
        const char* Name;
        std::vector<uint8_t> (*Data)(PackageWriter&);
    };
    const Case cases[] = {
        {"the most tags a size can hold",
         [](PackageWriter& w)
         {
             PropertyBytes p(w);
             for (int i = 0; i < 200000; ++i)
                 p.Bool("b", true);
             return p.End().Bytes;
         }},
        {"a billion-element array",
         [](PackageWriter& w)
         {
             PropertyBytes p(w);
             return p.Tag("a", 9, PropertyBytes::Compact(1000000000)).End().Bytes;
         }},
        {"a Str of 2^31 characters",
         [](PackageWriter& w)
         {
             PropertyBytes p(w);
             return p.Tag("s", 13, PropertyBytes::Compact(-0x7FFFFFFF - 1)).End().Bytes;
         }},
        {"a text of 2^31 characters",
         [](PackageWriter& w)
         {
             PropertyBytes p(w);
             return p.End()
                 .Raw(std::vector<uint8_t>(8, 0))
                 .Raw(PropertyBytes::Compact(0x7FFFFFFF))
                 .Bytes;
         }},
        {"structs nested past the bound",
         [](PackageWriter& w)
         {
             std::vector<uint8_t> value = PropertyBytes(w).End().Bytes;
             for (int depth = 0; depth < 2000; ++depth)
             {
                 PropertyBytes level(w);
                 value = level.Struct("s", "S", value).End().Bytes;
             }
             return value;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PackageWriter writer;
        writer.Name("None");
        const int32_t cls = writer.Import(
            TestImport().OfClass(writer.Name("TextBuffer")).Named(writer.NameOf("TextBuffer")));
        const std::vector<uint8_t> data = c.Data(writer);
        writer.Export(TestExport().OfClass(cls).Named(writer.Name("Object")), data);
        pkgPackage package;
        package.OpenFile(writer.Write(dir.File("object.u")));

        AllocationCounter::ResetPeak();
        const size_t before = AllocationCounter::Current();
        {
            const pkgObjectData object(package, package.Exports.Records[0]);
            const pkgPropertyList& list = object.Properties();
            for (size_t i = 0; i < list.Properties.size(); ++i)
                pkgPropertyValueText(package, list, i, object.Bytes().data(), object.Offset());
            wxString text;
            std::string error;
            pkgReadTextBuffer(object, text, error);
        }
        const size_t peak = AllocationCounter::Peak() - before;
        EXPECT_LE(peak, ObjectMultiple * static_cast<double>(data.size()) + ObjectConstant)
            << peak << " bytes for an object of " << data.size();
    }
}

// Meshes whose counts or indices lie: each read fails with its message,
// having held no more than a fixed multiple of the object (a point read is
// 12 bytes for a stored vertex of 4).
TEST(MemoryBound, HostileMeshesFailWithinAFixedMultipleOfTheObject)
{
    constexpr double MeshMultiple = 64;
    constexpr size_t MeshConstant = 256 * 1024;
    TempDir dir;
    LogCapture quiet;
    // 3000 frames of 300 vertices, one face over three wedges.
    const auto lodMesh = []
    {
        MeshWriter mesh(MeshWriter::LodMesh);
        mesh.Frames.assign(3000, std::vector<MeshWriter::Vertex>(300, MeshWriter::Vertex{1, 2, 3}));
        mesh.Wedges = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
        mesh.Faces = {{{0, 1, 2}, 0}};
        mesh.Materials = {{0, 0}};
        return mesh;
    };
    struct Case
    {
        const char* Name;
        std::function<MeshWriter()> Mesh;
        const char* Message;
    };
    const Case cases[] = {
        {"a frame count of 2^31", [&] { return lodMesh().Lie("AnimFrames", 0x80000000u); },
         "frames of 300 need more"},
        {"a vertex count past the object", [&] { return lodMesh().Lie("Verts", 0x7FFFFFFF); },
         "claim 2147483647 of 4 bytes"},
        {"a triangle pointing past the vertices",
         [&]
         {
             MeshWriter mesh = lodMesh();
             mesh.Kind = MeshWriter::Mesh;
             mesh.Tris.assign(20000, {{0, 1, 2}, {}, 0, 0});
             mesh.Tris.back().Verts[1] = 300;
             return mesh;
         },
         "triangle 19999 names vertex 300"},
        {"a remapping that would multiply the frames",
         [&]
         {
             MeshWriter mesh = lodMesh();
             mesh.Frames.assign(100000, {MeshWriter::Vertex{1, 2, 3}});
             mesh.ReMapAnimVerts.assign(100000, 0);
             return mesh;
         },
         "frames of 100000 need more"},
        {"overlapping sections",
         [&]
         {
             MeshWriter mesh(MeshWriter::StaticMesh);
             mesh.Vertices.resize(3);
             mesh.Indices = {0, 1, 2};
             mesh.Sections.assign(50000, {0, 0, 0, 2, 1, 65535});
             return mesh;
         },
         "claim 3276750000 triangles"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PackageWriter writer;
        const MeshWriter mesh = c.Mesh();
        writer.Version = mesh.Kind == MeshWriter::StaticMesh ? 128 : 69;
        mesh.AddTo(writer, "M");
        pkgPackage package;
        package.OpenFile(writer.Write(dir.File("mesh.u")));
        const pkgObjectData sized(package, package.Exports.Records[0]);
        const size_t size = sized.Bytes().size();

        AllocationCounter::ResetPeak();
        const size_t before = AllocationCounter::Current();
        {
            const pkgObjectData object(package, package.Exports.Records[0]);
            try
            {
                pkgReadMesh(package, object);
                ADD_FAILURE() << "read without error";
            }
            catch (const exFail& error)
            {
                EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos)
                    << error.what();
            }
        }
        const size_t peak = AllocationCounter::Peak() - before;
        EXPECT_LE(peak, MeshMultiple * static_cast<double>(size) + MeshConstant)
            << peak << " bytes for an object of " << size;
    }
}

// Script objects whose code or chains a file makes endless: each read
// stops at its bound, holding a fixed multiple of the package's size. A
// token is 64 bytes in memory, and code may hold one per byte.
TEST(MemoryBound, ReadingAScriptTreeCostsAFixedMultipleOfThePackage)
{
    constexpr double ScriptMultiple = 256;
    constexpr size_t ScriptConstant = 256 * 1024;
    TempDir dir;
    LogCapture quiet;
    struct Case
    {
        const char* Name;
        ScriptPackage::Break Broken;
        std::vector<uint8_t> Code;
        uint32_t ScriptSize;
    };
    std::vector<uint8_t> nested(100000, 0x2D); // bool reads of bool reads
    nested.push_back(0x27);
    const Case cases[] = {
        {"a ScriptSize of 4 GiB", ScriptPackage::Whole, {0x04, 0x0B}, 0xFFFFFFFF},
        {"a jump to itself", ScriptPackage::Whole, {0x06, 0x00, 0x00, 0x04, 0x0B}, 5},
        {"100,000 nested expressions", ScriptPackage::Whole, nested,
         static_cast<uint32_t>(nested.size())},
        {"200,000 statements", ScriptPackage::Whole, std::vector<uint8_t>(200000, 0x0B), 200000},
        {"a cycle in a Next chain", ScriptPackage::Cycle, {0x04, 0x0B}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ScriptPackage script;
        script.Version = 128;
        script.Licensee = 29;
        script.Broken = c.Broken;
        script.GoCode = c.Code;
        script.GoScriptSize = c.ScriptSize;
        const std::vector<uint8_t> bytes = script.Write().Bytes();
        const std::string path = dir.File("script.u");
        WriteFile(path, bytes);
        pkgPackage package;
        package.OpenFile(path);

        AllocationCounter::ResetPeak();
        const size_t before = AllocationCounter::Current();
        {
            pkgScriptTree tree;
            std::string error;
            EXPECT_TRUE(pkgReadScriptTree(package, 0, tree, error)) << error;
            EXPECT_EQ(tree.Objects.size(), 10u);
            pkgDecompiler decompiler(package, nullptr);
            std::string source;
            for (const int32_t index : {0, 6, 7})
                decompiler.Decompile(index, source, error);
        }
        const size_t peak = AllocationCounter::Peak() - before;
        EXPECT_LE(peak, ScriptMultiple * static_cast<double>(bytes.size()) + ScriptConstant)
            << peak << " bytes for a package of " << bytes.size();
    }
}

// A folder opened again and again, as the window does it: the next set
// loads on a thread of its own, with its workers, while the last one is
// kept, then takes its place. A set of small packages holds a fixed
// multiple of its files plus a little for each package (not a block sized
// for the largest name table), the heap in use is where the first open
// left it after each further one, and it comes back when the set goes.
TEST(MemoryBound, ReopeningAFolderTenTimesGivesTheHeapBack)
{
    constexpr size_t Files = 200;
    constexpr size_t PerFile = 16 * 1024;
    constexpr size_t Slack = 256 * 1024;
    TempDir dir;
    size_t bytes = 0;
    for (size_t i = 0; i < Files; ++i)
    {
        PackageWriter writer;
        PackageBuilder build(writer);
        const int32_t actor = build.ImportClass(build.ImportPackage("Engine"), "Actor");
        for (int k = 0; k < 10; ++k)
            build.Export("Thing" + std::to_string(i) + "_" + std::to_string(k))
                .OfClass(actor)
                .Flags(PackageBuilder::Standalone)
                .Serial(16);
        bytes += ReadWholeFile(writer.Write(dir.File("P" + std::to_string(i) + ".u"))).size();
    }
    const auto heapInUse = []
    {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<int64_t>(info.uordblks + info.hblkhd);
    };

    const size_t before = AllocationCounter::Current();
    const int64_t heapBefore = heapInUse();
    std::vector<size_t> held;
    std::vector<int64_t> heap;
    {
        std::unique_ptr<pkgPackageSet> kept;
        for (int open = 0; open < 10; ++open)
        {
            auto set = std::make_unique<pkgPackageSet>();
            pkgSetProgress progress;
            std::thread loader([&] { set->Load({wxString(dir.Path())}, &progress); });
            loader.join();
            ASSERT_EQ(progress.Done.load(), Files);
            kept = std::move(set);
            held.push_back(AllocationCounter::Current() - before);
            heap.push_back(heapInUse() - heapBefore);
        }
    }
    EXPECT_LE(held.front(), Multiple * static_cast<double>(bytes) + Files * PerFile)
        << held.front() << " bytes held for " << Files << " files of " << bytes << " bytes";
    for (size_t open = 1; open < held.size(); ++open)
    {
        EXPECT_LE(held[open], held.front() + Slack) << "open " << open + 1;
        EXPECT_LE(heap[open], heap.front() + int64_t{Slack}) << "open " << open + 1;
    }
    EXPECT_LE(AllocationCounter::Current(), before + Slack);
    EXPECT_LE(heapInUse(), heapBefore + int64_t{Slack});
    RecordProperty("bytes held per file byte",
                   std::to_string(static_cast<double>(held.front()) / static_cast<double>(bytes)));
}
} // namespace
