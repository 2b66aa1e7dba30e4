/*
 * Tests that Unreal Engine 3 packages built in memory load into pkgPackage with the expected
 * header, summary fields, tables, object names and data across engine versions, and that malformed
 * bytes fail with exact messages. The test class saves writer bytes to a file and either loads
 * them or captures the failure text. Patch32 overwrites single words in saved bytes to make inputs
 * that no writer setting produces. Each test builds a fresh UE3PackageWriter, edits fields, loads
 * and compares. The compressed case checks a packed load against a plain one, and the samples case
 * runs only when a samples directory exists.
 */
#include "package/pkgPackage.h"
#include "support/PackageFileTest.h"
#include "support/PackageWriter.h"
#include "support/TestSupport.h"
#include "support/UE3PackageWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include <wx/filename.h>

namespace
{
// Every test gets a package file named test.upk, which the writer-based Load overload and the
// failure helpers save into.
class UE3ReaderTest : public PackageFileTest
{
protected:
    UE3ReaderTest() : PackageFileTest("test.upk") {}

    using PackageFileTest::Load;

    // Serializes the writer, saves the bytes and loads them through the base class. The
    // using-declaration above keeps the base Load overloads visible, because this overload would
    // otherwise hide them.
    std::unique_ptr<pkgPackage> Load(const UE3PackageWriter& writer)
    {
        return Load(Save(writer.Bytes()));
    }

    // The what() text of the failure of loading the bytes; empty when they load.
    std::string Failure(const std::vector<uint8_t>& bytes)
    {
        // Saved under its own name, apart from the file Load writes, so a package loaded earlier
        // in a test keeps its own file.
        return PackageFileTest::Failure(Save(bytes, "failure.upk"));
    }

    std::string Failure(const UE3PackageWriter& writer) { return Failure(writer.Bytes()); }
};

// Writes the value little-endian: byte i gets bits 8i to 8i+7, so 0x9E2A83C0 at 0 becomes C0 83 2A
// 9E. There is no bounds check, so at + 3 must lie inside bytes.
void Patch32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A package of every kind of record: a class package import, a class
// import, a package export holding an export with data.
struct Fixture
{
    // The writer that every test case edits further before loading.
    UE3PackageWriter w;
    // Table indices that Import and Export return, kept so the tests can look objects up by the
    // same index.
    int32_t classImport = 0;
    int32_t outer = 0;
    int32_t mesh = 0;

    explicit Fixture(uint16_t version, uint16_t licensee = 0)
    {
        w.Version = version;
        w.Licensee = licensee;
        // An Engine package of class Package from Core: the outer that the class import hangs
        // under.
        const int32_t core = w.Import(UE3Import()
                                          .ClassIn(w.NameOf("Core"))
                                          .OfClass(w.NameOf("Package"))
                                          .Named(w.NameOf("Engine")));
        classImport = w.Import(UE3Import()
                                   .ClassIn(w.NameOf("Core"))
                                   .OfClass(w.NameOf("Class"))
                                   .In(core)
                                   .Named(w.NameOf("StaticMesh")));
        // The package export that holds the mesh export.
        outer = w.Export(UE3Export().Named(w.NameOf("Meshes")).OfClass(0));
        // Number 3 reads as "Rock_2" from version 343 on, and is dropped before that version.
        UE3Export item = UE3Export()
                             .Named(w.NameOf("Rock"), 3)
                             .OfClass(classImport)
                             .In(outer)
                             .Flags(0x0007000400000201);
        item.Archetype = classImport;
        item.ExportFlags = 1;
        item.NetObjects = {5, 6};
        item.PackageFlags = 0x8;
        // The GUID bytes run 0xA0 to 0xAF, so the last one the test checks is 0xAF.
        for (uint8_t i = 0; i < 16; ++i)
            item.PackageGuid[i] = static_cast<uint8_t>(0xA0 + i);
        item.ComponentMap = {{UE3NameRef{w.NameOf("Rock"), 0}, 1}};
        // Forty bytes of 0x5A, which the test reads back from the export's SerialOffset.
        mesh = w.Export(item, std::vector<uint8_t>(40, 0x5A));
    }
};

// The summary's fields, each where its version has it, and the records'.
TEST_F(UE3ReaderTest, SummaryAndRecordsByVersion)
{
    // Versions chosen around the thresholds where the summary and export fields appear. Two of the
    // cases also carry a licensee.
    const struct
    {
        uint16_t Version, Licensee;
    } cases[] = {{220, 0}, {300, 0}, {400, 0}, {512, 0}, {845, 107}, {868, 0}, {871, 1117}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Version);
        Fixture f(c.Version, c.Licensee);
        UE3PackageWriter& w = f.w;
        // Every optional summary field is set, so each expectation below can tell whether its
        // version reads it or leaves it at zero or empty.
        w.PackageFlags = 0x8;
        w.FolderName = "Gameplay";
        w.GenerationCount = 2;
        w.EngineVersion = 8917;
        w.CookerVersion = 136;
        w.PackageSource = 0xCAFEF00D;
        w.AdditionalPackages = {"Extra", "More"};
        UE3PackageWriter::TextureAllocation allocation;
        allocation.Exports = {1, 2, 3};
        w.TextureAllocations = {allocation, allocation};
        const auto package = Load(w);
        const uint16_t v = c.Version;

        const pkgHeader& header = package->Header;
        EXPECT_EQ(header.Signature, 0x9E2A83C1u);
        EXPECT_EQ(header.Version, v);
        EXPECT_EQ(header.SubVersion, c.Licensee);
        EXPECT_EQ(header.PackageFlags, 0x8u);
        EXPECT_TRUE(header.Features.UnrealEngine3);
        EXPECT_EQ(header.Features.Generation, pkgGeneration::Unreal3);
        // Names carry a number only from version 343 on.
        EXPECT_EQ(header.Features.NameNumbers, v >= 343);

        const pkgSummaryUE3& s = header.UE3;
        const pkgTableInfo& names = package->Tables[0];
        const pkgTableInfo& exports = package->Tables[1];
        const pkgTableInfo& imports = package->Tables[2];
        // Each field is read only from the version in its comparison. Below that version it stays
        // at its default.
        EXPECT_EQ(s.FolderName, v >= 269 ? "Gameplay" : "");
        EXPECT_EQ(s.EngineVersion, v >= 245 ? 8917 : 0);
        EXPECT_EQ(s.CookerVersion, v >= 277 ? 136 : 0);
        EXPECT_EQ(s.PackageSource, v >= 482 ? 0xCAFEF00Du : 0u);
        const std::vector<std::string> additional =
            v >= 516 ? std::vector<std::string>{"Extra", "More"} : std::vector<std::string>{};
        EXPECT_EQ(s.AdditionalPackages, additional);
        EXPECT_EQ(s.TextureAllocationCount, v >= 767 ? 2 : 0);
        EXPECT_EQ(s.CompressionFlags, 0u);
        EXPECT_TRUE(s.Chunks.empty());
        // The summary ends exactly where the names table begins.
        EXPECT_EQ(s.End, names.Offset);
        EXPECT_EQ(s.Guid[0], 1);
        EXPECT_EQ(s.Guid[15], 16);
        // Two generations were written, and the last one records the export and name counts.
        ASSERT_EQ(s.Generations.size(), 2u);
        EXPECT_EQ(s.Generations[1].ExportCount, 2);
        EXPECT_EQ(s.Generations[1].NameCount, static_cast<int32_t>(w.Names.size()));
        // The tables as the writer lays them out: names, imports, exports,
        // the depends table, then the objects' data.
        const uint32_t dependsAt = exports.Offset + exports.Size;
        // The depends table holds 4 bytes per export, so two exports take 8 bytes. The GUID
        // offset, the total header size and the mesh's data therefore all sit at dependsAt + 8.
        EXPECT_EQ(s.DependsOffset, v >= 415 ? static_cast<int32_t>(dependsAt) : 0);
        EXPECT_EQ(s.ImportExportGuidsOffset, v >= 623 ? static_cast<int32_t>(dependsAt + 8) : 0);
        EXPECT_EQ(s.TotalHeaderSize, v >= 249 ? static_cast<int32_t>(dependsAt + 8) : 0);

        EXPECT_EQ(names.Label, "Names");
        EXPECT_EQ(names.Items, w.Names.size());
        EXPECT_EQ(imports.Offset, names.Offset + names.Size);
        EXPECT_EQ(imports.Items, 2u);
        // An import has three name references and a package index. That is 3×4+4 = 16 bytes
        // without name numbers, or 3×8+4 = 28 bytes with them.
        EXPECT_EQ(imports.Size, 2 * (v >= 343 ? 28u : 16u));
        EXPECT_EQ(exports.Offset, imports.Offset + imports.Size);
        EXPECT_EQ(exports.Items, 2u);

        const pkgExportItem& mesh = package->Exports.Records[1];
        const pkgExportUE3& extra = package->Exports.UE3.at(1);
        // The records' sizes: 68 bytes with empty lists from 543 on; the
        // mesh's lists (one ComponentMap entry before 543, two net objects
        // from 322) and, before 249, the SerialOffset that only an export
        // with data has.
        const uint32_t outerSize = static_cast<uint32_t>(mesh.Offset) - exports.Offset;
        // Worked example at version 512: lists = 12 + 8 = 20, so the mesh record is outerSize + 20
        // bytes. At version 220: lists = 8 plus 4 for SerialOffset, so outerSize + 12.
        EXPECT_TRUE(v < 543 || outerSize == 68u) << outerSize;
        const uint32_t lists = (v < 543 ? (v >= 343 ? 12u : 8u) : 0u) + (v >= 322 ? 8u : 0u);
        EXPECT_EQ(exports.Size - outerSize, outerSize + lists + (v < 249 ? 4u : 0u));
        EXPECT_EQ(mesh.Class.Value, f.classImport);
        EXPECT_EQ(mesh.Class.Length, 4);
        EXPECT_EQ(mesh.Package, f.outer);
        EXPECT_EQ(mesh.ObjectName.Number, v >= 343 ? 3 : 0);
        EXPECT_EQ(mesh.ObjectFlags, 0x0007000400000201u);
        EXPECT_EQ(mesh.SerialSize.Value, 40);
        // The mesh is the only export with data, so its data begin right after the depends table.
        EXPECT_EQ(mesh.SerialOffset.Value, static_cast<int32_t>(dependsAt + 8));
        EXPECT_EQ(extra.Archetype, f.classImport);
        EXPECT_EQ(extra.ComponentCount, v < 543 ? 1 : 0);
        EXPECT_EQ(extra.ExportFlags, v >= 247 ? 1u : 0u);
        EXPECT_EQ(extra.NetObjectCount, v >= 322 ? 2 : 0);
        EXPECT_EQ(extra.PackageGuid[15], v >= 322 ? 0xAF : 0);
        EXPECT_EQ(extra.PackageFlags, v >= 475 ? 0x8u : 0u);
        // The data lie where the export says.
        uint8_t data[40];
        package->ReadRange(static_cast<uint64_t>(mesh.SerialOffset.Value), data, sizeof data);
        EXPECT_EQ(data[0], 0x5A);
        EXPECT_EQ(data[39], 0x5A);

        // The outer export's name comes first, then the numbered name.
        EXPECT_EQ(package->GetObjectPath(f.mesh), v >= 343 ? "Meshes.Rock_2" : "Meshes.Rock");
        EXPECT_EQ(package->GetObjectPath(f.classImport), "Engine.StaticMesh");
    }
}

// A name's number N > 0 reads as the name, "_" and N - 1, in every record's
// names; 64-bit flags keep their high half; UTF-16 names read as 8-bit text.
TEST_F(UE3ReaderTest, NumberedNamesFlagsAndWideNames)
{
    UE3PackageWriter w;
    // The flags carry a nonzero high half, to show that the full 64 bits are kept.
    const int32_t state = w.Name("UIState_Active", 0x0007101000000000);
    UE3Name wide;
    // A Latin-1 character written as UTF-16 reads back as the same single byte.
    wide.Text = "Caf\xE9";
    wide.Utf16 = true;
    w.Names.push_back(wide);
    UE3Name beyond;
    beyond.Utf16 = true;
    beyond.Units = u"A\u4E2DB";
    w.Names.push_back(beyond);
    const int32_t import = w.Import(
        UE3Import().ClassIn(w.NameOf("Engine")).OfClass(state).Named(state, 1)); // number 1: "_0"
    // Numbers 5 and 2 read as "Engine_4" and "UIState_Active_1".
    w.Imports[0].ClassPackage.Number = 5;
    w.Imports[0].ClassName.Number = 2;
    const int32_t outer = w.Export(UE3Export().Named(state, 0).OfClass(import));
    const int32_t inner =
        w.Export(UE3Export().Named(state, 2).OfClass(import).In(outer).Flags(0xFEDCBA9876543210));
    const auto package = Load(w);

    EXPECT_EQ(package->Names.Records[0].Name, "UIState_Active");
    EXPECT_EQ(package->Names.Records[0].Flags, 0x0007101000000000u);
    EXPECT_EQ(package->Names.Records[1].Name, "Caf\xE9");
    EXPECT_EQ(package->Names.Records[2].Name, "A?B");
    EXPECT_EQ(package->Exports.Records[1].ObjectFlags, 0xFEDCBA9876543210u);

    EXPECT_EQ(package->GetObjectName(outer), "UIState_Active");
    EXPECT_EQ(package->GetObjectName(inner), "UIState_Active_1");
    EXPECT_EQ(package->GetObjectPath(inner), "UIState_Active.UIState_Active_1");
    EXPECT_EQ(package->GetObjectName(import), "UIState_Active_0");
    EXPECT_EQ(package->GetName(package->Imports.Records[0].ClassPackage), "Engine_4");
    EXPECT_EQ(package->GetName(package->Imports.Records[0].ClassName), "UIState_Active_1");
    // Engine_4, UIState_Active_0 and UIState_Active_1, once each.
    EXPECT_EQ(package->NumberedNames.Size(), 3u);
}

// Cooked packages hold imports whose outer is an export: such an import
// stands at the top of the import tree, and its path goes through the export.
TEST_F(UE3ReaderTest, ImportInsideAnExport)
{
    UE3PackageWriter w;
    const int32_t forced = w.Export(UE3Export().Named(w.NameOf("EnvyEntry")));
    const int32_t inner = w.Import(UE3Import()
                                       .ClassIn(w.NameOf("Engine"))
                                       .OfClass(w.NameOf("Texture2D"))
                                       .In(forced)
                                       .Named(w.NameOf("Floor"), 2));
    const int32_t nested = w.Import(UE3Import()
                                        .ClassIn(w.NameOf("Core"))
                                        .OfClass(w.NameOf("Package"))
                                        .In(inner)
                                        .Named(w.NameOf("Deep")));
    const auto package = Load(w);

    const pkgImportTable& imports = package->Imports;
    // Only Floor sits at the root. Deep hangs under Floor, even though Floor's own outer is an
    // export.
    ASSERT_EQ(imports.Root.Children.size(), 1u);
    EXPECT_EQ(imports.Root.Children[0], &imports.Records[0]);
    EXPECT_EQ(imports.Records[0].Parent, &imports.Root);
    EXPECT_EQ(imports.Records[1].Parent, &imports.Records[0]);
    EXPECT_EQ(package->GetObjectPath(inner), "EnvyEntry.Floor_1");
    EXPECT_EQ(package->GetObjectPath(nested), "EnvyEntry.Floor_1.Deep");

    // An import inside an export past the table still reads, at the top.
    w.Imports[0].Package = 99;
    EXPECT_EQ(Load(w)->Imports.Root.Children.size(), 1u);
    // An export inside an import is refused as ever.
    w.Imports[0].Package = 0;
    // A negative package index points into the imports. An export whose outer is an import is
    // refused.
    w.Exports[0].Package = -1;
    EXPECT_EQ(Failure(w), "ExportItem[0] package is in import tree!");
}

// What the probe and the summary refuse, each with its message.
TEST_F(UE3ReaderTest, Refusals)
{
    // Message for a summary whose layout does not add up, given the version and licensee that an
    // unedited writer produces.
    const std::string layout =
        "Unsupported Format: Unreal Engine 3 package, version 868, licensee 0";
    // Packs the words little-endian and pads the result to 64 bytes, so that only the first two
    // words decide the outcome.
    auto bytesOf = [](const std::vector<uint32_t>& words)
    {
        std::vector<uint8_t> bytes;
        for (uint32_t word : words)
            PackageWriter::Put32(bytes, word);
        bytes.resize(64, 0);
        return bytes;
    };
    const struct
    {
        std::vector<uint32_t> Words;
        std::string Message;
    } probes[] = {
        {{0xC1832A9E, 0x0000036C}, "Unsupported Format: big-endian package"},
        {{0x9E2A83C1, 0x9E2A83C1}, "Unsupported Format: fully compressed package"},
        {{0x9E2A83C1, 0x00010000}, "Unsupported Format: fully compressed package"},
        {{0x9E2A83C1, 0x00020000}, "Unsupported Format: fully compressed package"},
        {{0x9E2A83C1, 0x0003003C}, "Unsupported Format"},
        {{0x9E2A83C1, 0x12345678}, "Unknown Format"},
    };
    for (const auto& p : probes)
    {
        SCOPED_TRACE(p.Message);
        std::vector<uint8_t> bytes = bytesOf(p.Words);
        // The only case not written with the signature: its first word is patched to one less than
        // the signature.
        if (p.Message == "Unknown Format")
            Patch32(bytes, 0, 0x9E2A83C0);
        EXPECT_EQ(Failure(bytes), p.Message);
    }

    struct Case
    {
        const char* What;
        std::function<void(UE3PackageWriter&)> Edit;
        std::string Message;
    };
    // Each case is one edit to an otherwise loadable package, paired with the exact what() text it
    // must give. An empty message means the package loads.
    const Case cases[] = {
        {"a licensee's extra field",
         [](UE3PackageWriter& w)
         {
             // A licensee whose summary has an extra field is refused, and the message names the
             // licensee's own version.
             w.Version = 684;
             w.Licensee = 130;
             w.AfterSummary = {1, 0, 0, 0};
         },
         "Unsupported Format: Unreal Engine 3 package, version 684, licensee 130"},
        {"generations beyond the file",
         [](UE3PackageWriter& w) { w.StoredGenerationCount = 0x7FFFFFFF; }, layout},
        {"a negative generation count", [](UE3PackageWriter& w) { w.StoredGenerationCount = -1; },
         layout},
        {"one generation more than written",
         [](UE3PackageWriter& w) { w.StoredGenerationCount = 2; }, layout},
        {"chunks beyond the file", [](UE3PackageWriter& w) { w.StoredChunkCount = 0x10000000; },
         layout},
        {"a negative chunk count", [](UE3PackageWriter& w) { w.StoredChunkCount = -1; }, layout},
        {"additional packages beyond the file",
         [](UE3PackageWriter& w) { w.StoredAdditionalPackageCount = 0x40000000; }, layout},
        {"texture allocations beyond the file",
         [](UE3PackageWriter& w) { w.StoredTextureAllocationCount = 0x7FFFFFFF; }, layout},
        {"an allocation's exports beyond the file",
         [](UE3PackageWriter& w)
         {
             w.TextureAllocations.resize(1);
             w.TextureAllocations[0].StoredExportCount = 0x3FFFFFFF;
         },
         layout},
        {"a negative allocation export count",
         [](UE3PackageWriter& w)
         {
             w.TextureAllocations.resize(1);
             w.TextureAllocations[0].StoredExportCount = -2;
         },
         layout},
        {"a NameOffset that is not the summary's end",
         [](UE3PackageWriter& w) { w.NameOffset = 4096; }, layout},
        {"chunks with LZX", [](UE3PackageWriter& w) { w.Compression = 2, w.CompressionFlags = 4; },
         "Unsupported Format: compression 0x04"},
        {"chunks with Oodle",
         [](UE3PackageWriter& w) { w.Compression = 2, w.CompressionFlags = 0x400; },
         "Unsupported Format: compression 0x400"},
        {"chunks without a method",
         [](UE3PackageWriter& w) { w.Compression = 1, w.CompressionFlags = 0; },
         "Unsupported Format: compression 0x00"},
        {"a first chunk that does not begin where the summary ends",
         [](UE3PackageWriter& w)
         {
             w.Compression = 2;
             // Moving the first chunk 4 bytes past the summary's end breaks the layout.
             w.EditChunks = [](std::vector<UE3Chunk>& chunks) { chunks[0].CompressedOffset += 4; };
         },
         layout},
        {"no chunks, whatever the flags say", [](UE3PackageWriter& w) { w.CompressionFlags = 8; },
         ""},

        {"exports past the end", [](UE3PackageWriter& w) { w.ExportCount = 0x7FFFFFFF; },
         "Unexpected EOF"},
        {"imports past the end", [](UE3PackageWriter& w) { w.ImportOffset = 0xFFFFFF00; },
         "Unexpected EOF"},
    };
    // A fresh writer per case, holding one export with 8 data bytes and one import, so that edits
    // never accumulate.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        UE3PackageWriter w;
        const int32_t name = w.NameOf("Thing");
        w.Export(UE3Export().Named(name), std::vector<uint8_t>(8, 1));
        w.Import(UE3Import().Named(name));
        c.Edit(w);
        EXPECT_EQ(Failure(w), c.Message);
    }
}

// Every cut of the summary is refused as a layout that does not add up;
// a cut inside the tables fails as a read past the end; a string of the
// summary that runs past the end is refused before anything is allocated.
TEST_F(UE3ReaderTest, CutFilesAndStringsPastTheEnd)
{
    UE3PackageWriter w;
    w.Version = 871;
    w.Licensee = 1117;
    w.AdditionalPackages = {"Extra"};
    UE3PackageWriter::TextureAllocation allocation;
    allocation.Exports = {1};
    w.TextureAllocations = {allocation};
    w.Export(UE3Export().Named(w.NameOf("Thing")), std::vector<uint8_t>(8, 1));
    const std::vector<uint8_t> bytes = w.Bytes();
    const auto package = Load(Save(bytes));
    // The summary's end and the end of all tables set the bounds for the outcomes of the cuts
    // below.
    const uint32_t summaryEnd = package->Header.UE3.End;
    const uint32_t tablesEnd = static_cast<uint32_t>(package->Header.UE3.TotalHeaderSize);
    // Cuts start at 8 so that the signature and the version word are always present, and the
    // message can name version 871 and licensee 1117.
    for (uint32_t cut = 8; cut < bytes.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        // One export means a 4-byte depends table. A cut inside that last word still loads,
        // because that table is not read.
        const std::string expected =
            cut < summaryEnd          ? "Unsupported Format: Unreal Engine 3 package, version 871, "
                                        "licensee 1117"
            : cut < tablesEnd - 4 * 1 ? "Unexpected EOF" // the depends table is not read
                                      : "";
        EXPECT_EQ(Failure({bytes.begin(), bytes.begin() + cut}), expected);
    }

    // FolderName's length claims more than the file: 8-bit and UTF-16.
    for (const int32_t length : {0x7FFFFFFF, -0x40000000, static_cast<int32_t>(bytes.size())})
    {
        SCOPED_TRACE(length);
        std::vector<uint8_t> hostile = bytes;
        // This test relies on the word at offset 12 being FolderName's length.
        Patch32(hostile, 12, static_cast<uint32_t>(length));
        EXPECT_EQ(Failure(hostile),
                  "Unsupported Format: Unreal Engine 3 package, version 871, licensee 1117");
    }
}

// A name's length: 1 to 1024 characters either way, else refused with the
// length and its offset.
TEST_F(UE3ReaderTest, NameLengths)
{
    // A negative length marks a UTF-16 name. A length of 0, or one beyond 1024 either way, is
    // refused before any reading.
    const struct
    {
        int32_t Length;
        bool Utf16;
        const char* Message; // %u: the length's offset
    } cases[] = {
        {0, false, "Invalid name length (0) at offset %u"},
        {1025, false, "Invalid name length (1025) at offset %u"},
        {-1025, true, "Invalid name length (-1025) at offset %u"},
        {-0x7FFFFFFF - 1, true, "Invalid name length (-2147483648) at offset %u"},
        {1024, false, "Unexpected EOF"},
        {-1024, true, "Unexpected EOF"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Length);
        UE3PackageWriter w;
        w.Name("First");
        UE3Name name;
        name.Text = "Second";
        name.Utf16 = c.Utf16;
        name.Length = c.Length;
        w.Names.push_back(name);
        // A package holding only "First" gives the names table's offset, which is the same one the
        // edited writer produces.
        const auto package = Load(
            [&]
            {
                UE3PackageWriter plain;
                plain.Name("First");
                return plain;
            }());
        // Names offset + 4 (length) + 6 ("First" and its terminator) + 8 (flags) gives the second
        // name's length field.
        const uint32_t secondAt = package->Tables[0].Offset + 4 + 6 + 8;
        char expected[80];
        std::snprintf(expected, sizeof expected, c.Message, secondAt);
        EXPECT_EQ(Failure(w), expected);
    }
    // The longest names read, both ways.
    UE3PackageWriter w;
    // 1023 characters plus the terminator make a length of 1024, the longest that is accepted.
    w.Name(std::string(1023, 'a'));
    UE3Name wide;
    wide.Text = std::string(1023, 'b');
    wide.Utf16 = true;
    w.Names.push_back(wide);
    const auto package = Load(w);
    EXPECT_EQ(package->Names.Records[0].Name.size(), 1023u);
    EXPECT_EQ(package->Names.Records[1].Name, std::string(1023, 'b'));
}

// An export's lists: a negative count or one past the table fails as a read
// past the end.
TEST_F(UE3ReaderTest, ExportListCounts)
{
    for (const uint16_t version : {512, 868})
    {
        SCOPED_TRACE(version);
        UE3PackageWriter w;
        w.Version = version;
        w.Export(UE3Export().Named(w.NameOf("Thing")), std::vector<uint8_t>(8, 1));
        std::vector<uint8_t> bytes = w.Bytes();
        const auto package = Load(Save(bytes));
        // The list's count: ComponentMap's at 512, just after SerialOffset;
        // NetObjectCount's at 868, after ExportFlags.
        const uint32_t countAt = static_cast<uint32_t>(package->Exports.Records[0].Offset) + 40 +
                                 (version < 543 ? 0u : 4u);
        // The counts are -1, the largest positive int and 65536. Each one overwrites the same
        // word.
        for (const uint32_t count : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000u})
        {
            SCOPED_TRACE(count);
            Patch32(bytes, countAt, count);
            EXPECT_EQ(Failure(bytes), "Unexpected EOF");
        }
    }
}

// The kind lines: the format, and for a compressed package its method and
// chunks.
TEST_F(UE3ReaderTest, DescribeKind)
{
    UE3PackageWriter w;
    w.Export(UE3Export().Named(w.NameOf("Thing")), std::vector<uint8_t>(8, 7));
    // An uncompressed package describes only its format.
    EXPECT_EQ(Load(w)->DescribeKind(), std::vector<std::string>{"Format: Unreal Engine 3"});

    // A plain PackageWriter package is not Unreal Engine 3, so it yields no kind lines.
    PackageWriter ue2;
    auto old = std::make_unique<pkgPackage>();
    old->OpenFile(Save(ue2.Bytes(), "old.u"));
    EXPECT_TRUE(old->DescribeKind().empty());
}

// Compressed packages read as the same package stored plain: the same
// tables at the same offsets, and the objects' bytes.
TEST_F(UE3ReaderTest, CompressedReadsAsPlain)
{
    UE3PackageWriter w;
    // A varying byte pattern, so a mismatch between packed and plain data would show.
    std::vector<uint8_t> data(300000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 / 5);
    const int32_t big = w.Export(UE3Export().Named(w.NameOf("Big")), data);
    w.Export(UE3Export().Named(w.NameOf("Small"), 4), std::vector<uint8_t>(100, 3));
    // With 0x20000-byte chunks, 300100 data bytes plus the tables need more than two chunks and no
    // more than three.
    w.ChunkSize = 0x20000;
    const auto plain = Load(w);
    // Method 1 is described as zlib and method 2 as LZO.
    for (const uint32_t method : {1u, 2u})
    {
        SCOPED_TRACE(method);
        w.Compression = method;
        const auto packed = Load(Save(w.Bytes(), "packed.upk"));
        const size_t chunks = packed->Header.UE3.Chunks.size();
        EXPECT_EQ(chunks, 3u);
        EXPECT_EQ(packed->Header.UE3.CompressionFlags, method);
        // A packed package has this bit set in its package flags.
        EXPECT_EQ(packed->Header.PackageFlags & 0x02000000u, 0x02000000u);
        EXPECT_EQ(packed->DescribeKind(),
                  (std::vector<std::string>{"Format: Unreal Engine 3",
                                            std::string("Compression: ") +
                                                (method == 1 ? "zlib" : "LZO") + ", 3 chunks"}));
        for (size_t t = 0; t < 3; ++t)
        {
            // Table offsets are the same as in the plain file, so the reader works in the
            // uncompressed layout.
            EXPECT_EQ(packed->Tables[t].Offset, plain->Tables[t].Offset);
            EXPECT_EQ(packed->Tables[t].Size, plain->Tables[t].Size);
            EXPECT_EQ(packed->Tables[t].Items, plain->Tables[t].Items);
        }
        // Number 4 reads as "Small_3".
        EXPECT_EQ(packed->GetObjectName(2), "Small_3");
        const pkgExportItem& item = packed->Exports.Records[static_cast<size_t>(big - 1)];
        std::vector<uint8_t> read(data.size());
        // The 300000 bytes span chunk boundaries, so the read joins data from several chunks.
        packed->ReadRange(static_cast<uint64_t>(item.SerialOffset.Value), read.data(), read.size());
        EXPECT_EQ(read, data);
    }
}

// The real packages of the games open with the counts they hold.
TEST_F(UE3ReaderTest, SamplesOpen)
{
    const std::string dir = UE3SamplesDir();
    // Without the directory the test is skipped. If the directory exists, a missing file counts as
    // a failure.
    if (dir.empty())
        GTEST_SKIP() << "no Unreal Engine 3 samples beside the project (../shared/ue3-samples)";
    const struct
    {
        const char* File;
        uint16_t Version, Licensee;
        size_t Chunks;
        uint32_t Names, Exports, Imports;
    } samples[] = {
        {"ut3-MutSetPlayerStats.upk", 512, 0, 0, 201, 490, 90},
        {"udk-EnvyEntry.udk", 868, 0, 1, 77, 26, 22},
        {"kf2-WEP_3P_Glock_ANIM.upk", 871, 1117, 0, 78, 57, 9},
        {"xcom2-GameUnit_SectopodMini.upk", 845, 107, 0, 112, 17, 42},
    };
    for (const auto& s : samples)
    {
        SCOPED_TRACE(s.File);
        const std::string path = dir + "/" + s.File;
        if (!wxFileName::FileExists(path))
        {
            ADD_FAILURE() << "sample missing: " << path;
            continue;
        }
        std::unique_ptr<pkgPackage> package;
        // A failed load is reported and the loop moves on, so the other samples still run.
        try
        {
            package = Load(path);
        }
        catch (const std::exception& e)
        {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(package->Header.Version, s.Version);
        EXPECT_EQ(package->Header.SubVersion, s.Licensee);
        EXPECT_EQ(package->Header.UE3.Chunks.size(), s.Chunks);
        EXPECT_EQ(package->Names.Records.size(), s.Names);
        EXPECT_EQ(package->Exports.Records.size(), s.Exports);
        EXPECT_EQ(package->Imports.Records.size(), s.Imports);
        // The first export's data begin where the tables end.
        EXPECT_EQ(package->Exports.Records[0].SerialOffset.Value,
                  package->Header.UE3.TotalHeaderSize);
        // The depends table begins right after the exports table.
        EXPECT_EQ(package->Header.UE3.DependsOffset,
                  static_cast<int32_t>(package->Tables[1].Offset + package->Tables[1].Size));
    }
}
} // namespace
