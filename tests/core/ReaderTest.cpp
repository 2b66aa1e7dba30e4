/*
 * Exercises the package reader through files built byte by byte. Each test builds a package with
 * PackageWriter, UE3PackageWriter or raw bytes, and the fixture saves it as test.u in its
 * directory. The test then checks the loaded pkgPackage field by field, or compares the failure
 * text. The tests cover the compact index encoding, name storage by version, header checks, table
 * offsets and sizes, and the export and import trees. They also cover object names and paths, the
 * timing log lines, and files that cannot be read. The last two tests load sample packages from
 * disk and skip when those are absent.
 */
#include "base/psException.h"
#include "package/pkgPackage.h"
#include "support/PackageFileTest.h"
#include "support/PackageWriter.h"
#include "support/TestSupport.h"
#include "support/UE3PackageWriter.h"

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

#include <wx/filename.h>
#include <wx/regex.h>

namespace
{
// Fixture that binds every load to the file name test.u. The writer overloads of Load and Failure
// save a PackageWriter's bytes first. The using declarations keep the base class overloads
// visible, since a member of the same name declared here would otherwise hide them.
class ReaderTest : public PackageFileTest
{
protected:
    ReaderTest() : PackageFileTest("test.u") {}

    using PackageFileTest::Failure;
    using PackageFileTest::Load;

    std::unique_ptr<pkgPackage> Load(const PackageWriter& writer)
    {
        return Load(Save(writer.Bytes()));
    }

    std::string Failure(const PackageWriter& writer) { return Failure(Save(writer.Bytes())); }

    // A package of one export whose Class field is the given bytes.
    std::vector<uint8_t> ExportWithClassBytes(const std::vector<uint8_t>& classBytes)
    {
        PackageWriter writer;
        // ExportCount is set by hand so the record can be appended raw rather than through the
        // writer's own encoding.
        writer.ExportCount = 1;
        std::vector<uint8_t> bytes = writer.Bytes(); // the header: every table at 36
        bytes.insert(bytes.end(), classBytes.begin(), classBytes.end());
        // After the class index every field is zero: a one-byte compact Super, a 4-byte Package, a
        // one-byte compact ObjectName, 4 bytes of flags and a one-byte compact SerialSize. With
        // SerialSize 0 no SerialOffset is read, so the record is the class bytes plus 11.
        const uint8_t rest[] = {0x00, 0, 0, 0, 0, 0x00, 0, 0, 0, 0, 0x00}; // Super .. SerialSize
        bytes.insert(bytes.end(), std::begin(rest), std::end(rest));
        return bytes;
    }

    // A package whose name table holds one name stored as the given bytes
    // (length field included), followed by 4 bytes of flags.
    std::vector<uint8_t> NameBytes(const std::vector<uint8_t>& stored)
    {
        PackageWriter writer;
        writer.NameCount = 1;
        std::vector<uint8_t> bytes = writer.Bytes();
        bytes.insert(bytes.end(), stored.begin(), stored.end());
        // A distinct flags value after the stored name shows that the name's length consumed
        // exactly the right bytes.
        PackageWriter::Put32(bytes, 0x11223344);
        return bytes;
    }
};

// One compact index: its stored bytes, the value they decode to and how many bytes the decoder
// consumed.
struct CompactCase
{
    std::vector<uint8_t> Bytes;
    int32_t Value;
    int32_t Length;
};

TEST_F(ReaderTest, CompactIndexDecodesEveryWidthAndLimit)
{
    // The first byte carries the sign (0x80), a continuation flag (0x40) and 6 value bits. Each
    // later byte carries a continuation flag (0x80) and 7 bits, shifted by 6, 13, 20 and 27. For
    // example, 0x41 0x02 is 1 + (2 << 6) = 129. The fifth byte lands in a 32-bit value, so its
    // high bits are lost: 0x1F yields 0xFFFFFFFF, read as -1, and 0x20 yields 0. A lone 0x80 is a
    // negative zero and reads as 0.
    const CompactCase cases[] = {
        {{0x00}, 0, 1},
        {{0x80}, 0, 1},
        {{0x05}, 5, 1},
        {{0x85}, -5, 1},
        {{0x3F}, 63, 1},
        {{0xBF}, -63, 1},
        {{0x40, 0x00}, 0, 2},
        {{0x40, 0x01}, 64, 2},
        {{0xC0, 0x01}, -64, 2},
        {{0x41, 0x02}, 129, 2},
        {{0x7F, 0x7F}, 8191, 2},
        {{0x40, 0x80, 0x01}, 8192, 3},
        {{0x40, 0x80, 0x80, 0x01}, 1048576, 4},
        {{0x40, 0x80, 0x80, 0x80, 0x01}, 134217728, 5},
        {{0x7F, 0xFF, 0xFF, 0xFF, 0x0F}, 2147483647, 5},
        {{0x7F, 0xFF, 0xFF, 0xFF, 0x1F}, -1, 5},
        {{0x40, 0x80, 0x80, 0x80, 0x20}, 0, 5},
        {{0x40, 0x80, 0x80, 0x80, 0xFF}, -134217728, 5},
    };
    for (const CompactCase& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.Bytes));
        auto package = Load(Save(ExportWithClassBytes(c.Bytes)));
        const pkgExportItem& item = package->Exports.Records.at(0);
        EXPECT_EQ(item.Class.Value, c.Value);
        EXPECT_EQ(item.Class.Length, c.Length);
        // The next field starts right after the index: the record is whole.
        EXPECT_EQ(package->Exports.Info.Size, c.Bytes.size() + 11);
    }
}

TEST_F(ReaderTest, CompactIndexWriterRoundTrips)
{
    PackageWriter writer;
    // Each value sits at or beside a width boundary, with both signs. Writing them through
    // TestExport and reading them back checks the writer's encoder against the reader's decoder.
    const int32_t values[] = {0,       1,         -1,        63,         -63,
                              64,      8191,      8192,      -8192,      1048575,
                              1048576, 134217727, 134217728, 2147483647, -2147483647};
    for (int32_t v : values)
        writer.Export(TestExport().OfClass(v));
    auto package = Load(writer);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(package->Exports.Records[i].Class.Value, values[i]);
}

TEST_F(ReaderTest, NameLengthLimits)
{
    // Length 1 with a single zero byte: the empty name.
    auto package = Load(Save(NameBytes({0x01, 0x00})));
    EXPECT_EQ(package->Names.Records.at(0).Name, "");
    EXPECT_EQ(package->Names.Records[0].Flags, 0x11223344u);
    // A size of 6 is the one-byte length, the zero byte and 4 bytes of flags.
    EXPECT_EQ(package->Names.Info.Size, 6u);

    // Length 254 is accepted: 253 characters and the zero byte.
    std::vector<uint8_t> longest = {0x7E, 0x03}; // compact 254
    longest.insert(longest.end(), 253, 'x');
    longest.push_back(0);
    package = Load(Save(NameBytes(longest)));
    EXPECT_EQ(package->Names.Records.at(0).Name, std::string(253, 'x'));

    // 0, 255 and negative lengths fail, naming the offset of the length field (36).
    EXPECT_EQ(Failure(Save(NameBytes({0x00}))), "Invalid name length (0) at offset 36");
    // 0x7F 0x03 is 63 + 192 = 255, one past the longest accepted length. 0x81 is the sign bit with
    // 1, that is -1.
    EXPECT_EQ(Failure(Save(NameBytes({0x7F, 0x03}))), "Invalid name length (255) at offset 36");
    EXPECT_EQ(Failure(Save(NameBytes({0x81}))), "Invalid name length (-1) at offset 36");
    // 0xC0 sets the sign and the continuation, and the 0x01 in the fifth byte is 1 << 27, so this
    // length is -(1 << 27). Each of these errors reports offset 36, where the length field sits
    // right after the header.
    EXPECT_EQ(Failure(Save(NameBytes({0xC0, 0x80, 0x80, 0x80, 0x01}))),
              "Invalid name length (-134217728) at offset 36");
}

TEST_F(ReaderTest, NameEndsAtFirstZeroByteAndSkipsTheRest)
{
    PackageWriter writer;
    // The stored length of this name is 6, the five given bytes plus a closing zero, as the
    // offsets below show. The reader keeps only "ab" but still steps over all six bytes.
    writer.Names.push_back(TestName{std::string("ab\0cd", 5), 7, true, std::nullopt});
    writer.Names.push_back(TestName{"raw", 9, false, std::nullopt}); // no zero byte at all
    writer.Name("next", 3);
    auto package = Load(writer);
    const auto& names = package->Names.Records;
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].Name, "ab");
    EXPECT_EQ(names[0].Flags, 7u);
    // With no zero byte at all, the whole stored length becomes the name.
    EXPECT_EQ(names[1].Name, "raw");
    EXPECT_EQ(names[1].Flags, 9u);
    EXPECT_EQ(names[2].Name, "next");
    // Offsets chain: length field, L bytes, 4 bytes of flags.
    EXPECT_EQ(names[0].Offset, 36);
    // names[0] takes 1 length byte, 6 stored bytes and 4 flag bytes.
    EXPECT_EQ(names[1].Offset, 36 + 1 + 6 + 4);
    EXPECT_EQ(names[2].Offset, names[1].Offset + 1 + 3 + 4);
    // Index is the record's position in the name table.
    EXPECT_EQ(names[2].Index, 2);
}

TEST_F(ReaderTest, TheFirstVersionsStoreNamesAsTheirVersionSays)
{
    // The same package at each version: before 64 its names end at a zero
    // byte with no length in front, from 64 on they have their length.
    const struct
    {
        uint16_t Version;
        int32_t Prefix; // bytes in front of a name's characters
    } cases[] = {{61, 0}, {63, 0}, {64, 1}, {67, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Version);
        PackageWriter writer;
        writer.Version = c.Version;
        // Name returns the new name's index, which is used below as a reference. The 253-character
        // name is the longest that fits.
        const int32_t core = writer.Name("Core", 0x70010);
        writer.Name("");
        const int32_t texture = writer.Name(std::string(253, 'T'), 7);
        // Core serves as class package, class and name. Import returns -1 for this first import,
        // which the export then uses as its class.
        const int32_t package = writer.Import(TestImport().ClassIn(core).OfClass(core).Named(core));
        writer.Export(TestExport().OfClass(package).Named(texture).Flags(4).Serial(10, 300));
        auto loaded = Load(writer);
        const auto& names = loaded->Names.Records;
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[0].Name, "Core");
        EXPECT_EQ(names[0].Flags, 0x70010u);
        EXPECT_EQ(names[1].Name, "");
        EXPECT_EQ(names[2].Name, std::string(253, 'T'));
        EXPECT_EQ(names[2].Flags, 7u);
        // Core takes 5 bytes with its zero and 4 of flags, plus Prefix for the length field when
        // the version stores one.
        EXPECT_EQ(names[1].Offset, 36 + c.Prefix + 5 + 4);
        EXPECT_EQ(names[2].Offset, names[1].Offset + c.Prefix + 1 + 4);
        // The longest name's length takes two bytes.
        EXPECT_EQ(loaded->Names.Info.Size, 3 * 4u + 5 + 1 + 254 + (c.Prefix ? 1 + 1 + 2 : 0));
        // The other tables follow, whole.
        EXPECT_EQ(loaded->GetObjectPath(1), std::string(253, 'T'));
        EXPECT_EQ(loaded->Exports.Records.at(0).SerialOffset.Value, 300);
        EXPECT_EQ(loaded->GetObjectPath(-1), "Core");
    }
}

TEST_F(ReaderTest, AZeroEndedNameTooLongOrCutByTheEnd)
{
    // The bytes of a name table of one name, at offset, in a version 61 file.
    const auto oldNames = [](uint32_t offset, const std::vector<uint8_t>& stored)
    {
        PackageWriter writer;
        writer.Version = 61;
        writer.NameCount = 1;
        writer.NameOffset = offset;
        std::vector<uint8_t> bytes = writer.Bytes();
        // Pads with zeros from the 36-byte header up to the chosen offset; at 36 this adds
        // nothing.
        bytes.resize(offset, 0);
        bytes.insert(bytes.end(), stored.begin(), stored.end());
        return bytes;
    };
    std::vector<uint8_t> longest(253, 'x');
    longest.push_back(0);
    // The 254 characters before the zero make a stored length of 255, one too many. The bytes
    // after the zero keep the file long enough that the length check, not the file's end, is what
    // fails.
    std::vector<uint8_t> tooLong(254, 'x');
    tooLong.insert(tooLong.end(), {0, 1, 2, 3, 4});
    // Where the reader's buffer holds the whole name and where it ends
    // inside it (its buffer is 64 KiB).
    for (uint32_t offset : {36u, 65536u - 100})
    {
        SCOPED_TRACE(offset);
        std::vector<uint8_t> fits = longest;
        PackageWriter::Put32(fits, 5);
        auto package = Load(Save(oldNames(offset, fits)));
        EXPECT_EQ(package->Names.Records.at(0).Name, std::string(253, 'x'));
        EXPECT_EQ(package->Names.Records[0].Flags, 5u);

        // Without a length field, the reported offset is where the name's characters start.
        EXPECT_EQ(Failure(Save(oldNames(offset, tooLong))),
                  "Invalid name length (255) at offset " + std::to_string(offset));
        // A name that runs to the end of the file, and one whose flags do.
        EXPECT_EQ(Failure(Save(oldNames(offset, {'a', 'b', 'c'}))), "Unexpected EOF");
        // 'a' and its zero are read, then only 3 of the 4 flag bytes remain.
        EXPECT_EQ(Failure(Save(oldNames(offset, {'a', 0, 1, 2}))), "Unexpected EOF");
    }
}

TEST_F(ReaderTest, HeaderChecks)
{
    PackageWriter valid;
    const std::vector<uint8_t> bytes = valid.Bytes();
    // A PackageWriter with nothing added writes the 36-byte header alone.
    ASSERT_EQ(bytes.size(), 36u);
    // Files of 0 to 3 bytes cannot even hold the 4-byte signature.
    for (size_t size = 0; size < 4; ++size)
        EXPECT_EQ(Failure(Save({bytes.begin(), bytes.begin() + size})), "Unexpected EOF") << size;
    // A 4-byte read with exactly 4 bytes left succeeds; one byte short fails.
    EXPECT_EQ(Failure(Save(bytes)), "");
    EXPECT_EQ(Failure(Save({bytes.begin(), bytes.end() - 1})), "Unexpected EOF");

    // The signature is checked before anything else is read. A 4-byte file with the wrong value
    // reports the format, not the end of the file.
    EXPECT_EQ(Failure(Save({0xC1, 0x83, 0x2A, 0x9F})), "Unknown Format");
    PackageWriter foreign;
    foreign.Signature = 0x12345678;
    EXPECT_EQ(Failure(foreign), "Unknown Format");

    // Killing Floor's signature reads as the usual one; its neighbours do not.
    const std::pair<uint32_t, const char*> signatures[] = {
        {0x9E2A83C2, ""}, {0x9E2A83C0, "Unknown Format"}, {0x9E2A83C3, "Unknown Format"}};
    for (const auto& [signature, message] : signatures)
    {
        PackageWriter writer;
        writer.Signature = signature;
        EXPECT_EQ(Failure(writer), message) << signature;
    }

    // Versions 61 to 199 load with this writer's layout. Below 61 the format is refused, and the
    // message names neither version nor licensee.
    const std::pair<uint16_t, const char*> versions[] = {
        {0, "Unsupported Format"},
        {60, "Unsupported Format"},
        {61, ""},
        {68, ""},
        {199, ""},
        // From 200 on the Unreal Engine 3 summary, which the older layout
        // does not fill.
        {200, "Unsupported Format: Unreal Engine 3 package, version 200, licensee 0"},
        {867, "Unsupported Format: Unreal Engine 3 package, version 867, licensee 0"},
        {65535, "Unsupported Format: Unreal Engine 3 package, version 65535, licensee 0"}};
    for (const auto& [version, message] : versions)
    {
        PackageWriter writer;
        writer.Version = version;
        EXPECT_EQ(Failure(writer), message) << version;
    }
    // Those versions read where the summary is theirs.
    for (const uint16_t version : {200, 867, 65535})
    {
        UE3PackageWriter udk;
        udk.Version = version;
        udk.Name("None");
        EXPECT_EQ(Failure(Save(udk.Bytes())), "") << version;
    }
    // A package cut after its version is refused as one whose summary does
    // not add up.
    PackageWriter udk;
    udk.Version = 867;
    const std::vector<uint8_t> udkBytes = udk.Bytes();
    // Six bytes hold only the signature and the 2-byte version. The version alone decides the
    // message, before any summary field could run out.
    EXPECT_EQ(Failure(Save({udkBytes.begin(), udkBytes.begin() + 6})),
              "Unsupported Format: Unreal Engine 3 package, version 867, licensee 0");

    PackageWriter fields;
    fields.Version = 127;
    fields.SubVersion = 29;
    fields.PackageFlags = 0x8001;
    auto package = Load(fields);
    // 0x9E2A83C1 is the signature PackageWriter writes by default, the same one the first sample
    // package carries.
    EXPECT_EQ(package->Header.Signature, 0x9E2A83C1u);
    EXPECT_EQ(package->Header.Version, 127);
    EXPECT_EQ(package->Header.SubVersion, 29);
    EXPECT_EQ(package->Header.PackageFlags, 0x8001u);
}

TEST_F(ReaderTest, EmptyTablesAndOffsetsPastTheEnd)
{
    PackageWriter empty;
    empty.NameOffset = 0xFFFFFFF0; // never read: Items is 0
    empty.ExportOffset = 0x80000000;
    empty.ImportOffset = 1000;
    auto package = Load(empty);
    // Tables holds each table's directory entry. With every count 0 no record is read and every
    // size stays 0, so even offsets past the end cause no failure.
    for (const pkgTableInfo& info : package->Tables)
    {
        EXPECT_EQ(info.Items, 0u);
        EXPECT_EQ(info.Size, 0u);
    }

    // With one name to read, each offset leaves that read short of bytes. 37 starts inside the
    // stored name, and the others lie past the end; even 0xFFFFFFFF reports the end of the file
    // rather than another error.
    const uint32_t offsets[] = {37, 1000, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t offset : offsets)
    {
        PackageWriter writer;
        writer.Name("a");
        writer.NameOffset = offset;
        EXPECT_EQ(Failure(writer), "Unexpected EOF") << offset;
    }
}

TEST_F(ReaderTest, TablesInAnyOrderAndTheDirectory)
{
    PackageWriter writer;
    // Order sets the sequence the tables are written in: imports, exports, then names.
    writer.Order = "IEN";
    const int32_t core = writer.Name("Core");
    const int32_t object = writer.Name("Object");
    const int32_t cls = writer.Name("Class");
    const int32_t coreRef =
        writer.Import(TestImport().ClassIn(core).OfClass(writer.NameOf("Package")).Named(core));
    writer.Import(TestImport().ClassIn(core).OfClass(cls).In(coreRef).Named(object));
    writer.Export(TestExport().OfClass(coreRef).Named(object).Flags(0x80000004).Serial(10, 200));
    writer.PackageFlags = 1;
    auto package = Load(writer);

    // The directory lists names, exports and imports in that order, whatever their order in the
    // file.
    ASSERT_EQ(package->Tables.size(), 3u);
    EXPECT_EQ(package->Tables[0].Name, "NameTable");
    EXPECT_EQ(package->Tables[1].Name, "ExportTable");
    EXPECT_EQ(package->Tables[2].Name, "ImportTable");
    EXPECT_EQ(package->Tables[0].Label, "Names");
    EXPECT_EQ(package->Tables[2].Label, "Imports");
    // Imports come first in the file, then exports, then names.
    EXPECT_EQ(package->Tables[2].Offset, 36u);
    // Each import is ClassPackage, ClassName and ObjectName as one-byte compact indexes plus a
    // 4-byte Package: 7 bytes.
    EXPECT_EQ(package->Tables[2].Size, 2 * 7u);
    // The export is Class 1, Super 1, Package 4, ObjectName 1, flags 4, SerialSize 1 and
    // SerialOffset 2, which is 14 bytes.
    EXPECT_EQ(package->Tables[1].Offset, 36u + 14);
    EXPECT_EQ(package->Tables[1].Size, 14u); // SerialOffset 200 takes two bytes
    EXPECT_EQ(package->Tables[0].Offset, 36u + 14 + 14);
    EXPECT_EQ(package->Tables[0].Items, 4u);
    // Each name costs its length byte, its characters plus zero, and 4 flag bytes: Core, Object,
    // Class, Package.
    EXPECT_EQ(package->Tables[0].Size, (1 + 5 + 4) + (1 + 7 + 4) + (1 + 6 + 4) + (1 + 8 + 4u));

    const pkgImportItem& second = package->Imports.Records.at(1);
    EXPECT_EQ(second.ClassPackage.Index, core);
    EXPECT_EQ(second.ClassName.Index, cls);
    // Package -1 is coreRef, because negative references count imports from -1.
    EXPECT_EQ(second.Package, -1);
    EXPECT_EQ(second.ObjectName.Index, object);
    // Names in these packages have no number.
    EXPECT_EQ(second.ClassPackage.Number, 0);
    EXPECT_EQ(second.ClassName.Number, 0);
    EXPECT_EQ(second.ObjectName.Number, 0);
    const pkgExportItem& item = package->Exports.Records.at(0);
    // The export's class is also coreRef, so it is -1.
    EXPECT_EQ(item.Class.Value, -1);
    EXPECT_EQ(item.ObjectName.Index, object);
    EXPECT_EQ(item.ObjectName.Number, 0);
    EXPECT_EQ(item.SerialSize.Value, 10);
    EXPECT_EQ(item.SerialOffset.Value, 200);
    // 32 bits of flags, not widened with their sign.
    EXPECT_EQ(item.ObjectFlags, 0x80000004u);
    // The file name, full path and directory all come from the path the fixture loaded.
    EXPECT_EQ(package->GetFileName(), "test.u");
    EXPECT_EQ(package->GetFullPath(), m_dir.File("test.u"));
    EXPECT_EQ(package->GetDirectory(), wxFileName(m_dir.File("test.u")).GetPath());
}

// What a header's version and licensee version mean, as the load describes
// it for the decoders.
TEST_F(ReaderTest, FeaturesFollowTheVersionAndLicensee)
{
    struct Case
    {
        uint16_t Version;
        uint16_t Licensee;
        bool NamesHaveLength, SeekPos, Likelihood, UnrealEngine2;
    };
    // From the table: names carry a length from version 64, the seek positions start at 63, and
    // the Unreal Engine 2 flags start at 100. Sound likelihood starts at 100 only with a licensee
    // of 2 or more: 100/1 lacks it and 100/2 has it. Below 100 the licensee varies without
    // changing anything.
    const Case cases[] = {
        {61, 0, false, false, false, false}, {62, 5, false, false, false, false},
        {63, 0, false, true, false, false},  {64, 0, true, true, false, false},
        {69, 3, true, true, false, false},   {99, 2, true, true, false, false},
        {100, 0, true, true, false, true},   {100, 1, true, true, false, true},
        {100, 2, true, true, true, true},    {128, 29, true, true, true, true},
        {199, 40, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.Version) + "/" + std::to_string(c.Licensee));
        PackageWriter writer;
        writer.Version = c.Version;
        writer.SubVersion = c.Licensee;
        writer.Export(TestExport().Named(writer.Name("Thing")));
        auto package = Load(writer);
        const pkgFeatures& f = package->Header.Features;
        // Every version in this range is the Unreal12 generation, and MusicSkipPos is set in each.
        EXPECT_EQ(f.Generation, pkgGeneration::Unreal12);
        EXPECT_EQ(f.NamesHaveLength, c.NamesHaveLength);
        EXPECT_EQ(f.MipSeekPos, c.SeekPos);
        EXPECT_EQ(f.SoundSkipPos, c.SeekPos);
        EXPECT_TRUE(f.MusicSkipPos);
        EXPECT_EQ(f.SoundLikelihood, c.Likelihood);
        EXPECT_EQ(f.UnrealEngine2, c.UnrealEngine2);
        EXPECT_EQ(f.LikelihoodMayDiffer, c.UnrealEngine2);
        EXPECT_EQ(f.TypeSevenIsDelegate, c.UnrealEngine2);
        EXPECT_EQ(f.ColorIsBgra, c.UnrealEngine2);
        // The export's name resolves, so the tables read whole at each version.
        EXPECT_EQ(package->GetName(package->Exports.Records.at(0).ObjectName.Index), "Thing");
    }
}

TEST_F(ReaderTest, SerialOffsetOnlyFollowsAPositiveSerialSize)
{
    PackageWriter writer;
    writer.Export(TestExport().Serial(0, 99));  // not written, reads as 0
    writer.Export(TestExport().Serial(-5, 99)); // neither
    writer.Export(TestExport().Serial(1, 99));
    auto package = Load(writer);
    const auto& exports = package->Exports.Records;
    EXPECT_EQ(exports[0].SerialOffset.Value, 0);
    EXPECT_EQ(exports[0].SerialOffset.Length, 0);
    EXPECT_EQ(exports[1].SerialOffset.Value, 0);
    // Both records are 12 bytes: one-byte Class, Super, ObjectName and SerialSize plus the 4-byte
    // Package and flags, with no SerialOffset.
    EXPECT_EQ(exports[1].Offset, exports[0].Offset + 12);
    EXPECT_EQ(exports[2].Offset, exports[1].Offset + 12);
    EXPECT_EQ(exports[2].SerialOffset.Value, 99);
    // 99 is 64 or more, so it takes two bytes.
    EXPECT_EQ(exports[2].SerialOffset.Length, 2);
}

TEST_F(ReaderTest, RecordsOfEveryWidthAcrossTheReadersBuffer)
{
    // Enough records of every field width, and names of every length, that
    // some lie across the ends of the reader's 64 KiB buffer: each field as
    // written, each record where it began.
    const int32_t values[] = {0,         1,          -1,      63,        -63,
                              64,        -8191,      8192,    1048575,   -1048576,
                              134217727, -134217728, 1 << 30, INT32_MAX, INT32_MIN + 1};
    const size_t kinds = std::size(values);
    // Spreads the 15 values over records and fields. Field f of record i takes entry (7i + 3f) mod
    // 15, so widths vary between neighbouring records and fields.
    auto value = [&](size_t i, size_t field) { return values[(i * 7 + field * 3) % kinds]; };
    // The bytes a compact index of a value takes.
    auto width = [](int32_t v)
    {
        // The magnitude is taken in unsigned arithmetic, so negating a negative value cannot
        // overflow. The limits 2^6, 2^13, 2^20 and 2^27 match the 6 value bits of the first byte
        // and the 7 bits of each later one.
        const uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        return magnitude < 64           ? 1
               : magnitude < 8192       ? 2
               : magnitude < (1u << 20) ? 3
               : magnitude < (1u << 27) ? 4
                                        : 5;
    };
    PackageWriter writer;
    const size_t count = 6000;
    auto nameText = [](size_t i)
    { return std::string(1 + i % 253, static_cast<char>('a' + i % 26)); };
    for (size_t i = 0; i < 600; ++i)
        writer.Name(nameText(i), static_cast<uint32_t>(i * 2654435761u));
    for (size_t i = 0; i < count; ++i)
    {
        // ObjectName gets raw values, most of them outside the name table; loading still succeeds,
        // as the checks below show.
        writer.Export(TestExport()
                          .OfClass(value(i, 0))
                          .Extends(value(i, 1))
                          .Named(value(i, 2))
                          .Flags(static_cast<uint32_t>(value(i, 3)))
                          .Serial(value(i, 4), value(i, 5)));
        writer.Import(TestImport().ClassIn(value(i, 6)).OfClass(value(i, 7)).Named(value(i, 8)));
    }
    const std::vector<uint8_t> bytes = writer.Bytes();
    auto package = Load(Save(bytes));
    ASSERT_EQ(package->Names.Records.size(), 600u);
    for (size_t i = 0; i < 600; ++i)
    {
        ASSERT_EQ(package->Names.Records[i].Name, nameText(i)) << i;
        ASSERT_EQ(package->Names.Records[i].Flags, static_cast<uint32_t>(i * 2654435761u)) << i;
    }
    ASSERT_EQ(package->Exports.Records.size(), count);
    ASSERT_EQ(package->Imports.Records.size(), count);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        const pkgExportItem& e = package->Exports.Records[i];
        EXPECT_EQ(e.Class.Value, value(i, 0));
        EXPECT_EQ(e.Super.Value, value(i, 1));
        EXPECT_EQ(e.ObjectName.Index, value(i, 2));
        EXPECT_EQ(e.ObjectFlags, static_cast<uint32_t>(value(i, 3)));
        EXPECT_EQ(e.SerialSize.Value, value(i, 4));
        // SerialOffset is stored and read only when SerialSize is positive; otherwise it reads as
        // 0.
        EXPECT_EQ(e.SerialOffset.Value, value(i, 4) > 0 ? value(i, 5) : 0);
        const pkgImportItem& m = package->Imports.Records[i];
        EXPECT_EQ(m.ClassPackage.Index, value(i, 6));
        EXPECT_EQ(m.ClassName.Index, value(i, 7));
        EXPECT_EQ(m.ObjectName.Index, value(i, 8));
        if (i + 1 < count)
        {
            // The expected record size from the field widths: Class, Super, the 4-byte Package,
            // ObjectName, 4-byte flags, SerialSize and, for a positive size only, SerialOffset.
            const int32_t exportSize = width(value(i, 0)) + width(value(i, 1)) + 4 +
                                       width(value(i, 2)) + 4 + width(value(i, 4)) +
                                       (value(i, 4) > 0 ? width(value(i, 5)) : 0);
            EXPECT_EQ(package->Exports.Records[i + 1].Offset, e.Offset + exportSize);
            const int32_t importSize =
                width(value(i, 6)) + width(value(i, 7)) + 4 + width(value(i, 8));
            EXPECT_EQ(package->Imports.Records[i + 1].Offset, m.Offset + importSize);
        }
        // Stops after the first record that failed, so one slip is not reported thousands of
        // times.
        if (HasFailure())
            break;
    }
    // The last import cut by the end of the file, anywhere in its fields.
    for (size_t cut = 1; cut <= 4; ++cut)
        EXPECT_EQ(Failure(Save({bytes.begin(), bytes.end() - static_cast<ptrdiff_t>(cut)})),
                  "Unexpected EOF")
            << cut;
}

TEST_F(ReaderTest, TimingLinesOfASuccessfulLoad)
{
    PackageWriter writer;
    writer.Name("a");
    // LogCapture collects the log lines written while it lives.
    LogCapture log;
    Load(writer);
    // The labels come in the order the steps finish, OpenFile last. Each message is a label and a
    // time in milliseconds with two decimals.
    const std::vector<std::string> expected = {"operator`>>'",
                                               "operator`>>'",
                                               "pkgExportTable::InitTable",
                                               "operator`>>'",
                                               "pkgImportTable::InitTable",
                                               "pkgSerializer::OpenFile"};
    EXPECT_EQ(log.Labels(), expected);
    wxRegEx timing("^[^ ]+ [0-9]+\\.[0-9]{2}ms$");
    for (const std::string& text : log.Texts(wxLOG_Message))
        EXPECT_TRUE(timing.Matches(text)) << text;
}

TEST_F(ReaderTest, AFailureStopsTheLoadAndItsTimingLines)
{
    PackageWriter writer;
    writer.Name("a");
    writer.Import(TestImport());
    writer.Import(TestImport());
    writer.Import(TestImport());
    // In(1) is a positive reference, which points into the exports, and this package has none.
    writer.Import(TestImport().In(1));
    LogCapture log;
    EXPECT_EQ(Failure(writer), "ImportItem[3] package is in export tree!");
    // The load stops while the import table is being set up, after its records were read. Neither
    // the import InitTable line nor the OpenFile line appears.
    std::vector<std::string> expected = {"operator`>>'", "operator`>>'",
                                         "pkgExportTable::InitTable", "operator`>>'"};
    EXPECT_EQ(log.Labels(), expected);

    // Cut inside the import table: its own line is missing too.
    log.Lines.clear();
    // Claiming five imports when four are written makes the read run out, so the fourth operator
    // line, the one the import read would log, is lost as well.
    writer.ImportCount = 5;
    EXPECT_EQ(Failure(writer), "Unexpected EOF");
    expected.pop_back();
    EXPECT_EQ(log.Labels(), expected);
}

TEST_F(ReaderTest, ExportTreeLinks)
{
    PackageWriter writer;
    // 1 top; 2 inside 4 (a later export); 3 inside 1; 4 top; 5 inside 4; 6 its own parent.
    writer.Export(TestExport());
    writer.Export(TestExport().In(4));
    writer.Export(TestExport().In(1));
    writer.Export(TestExport());
    writer.Export(TestExport().In(4));
    writer.Export(TestExport().In(6));
    auto package = Load(writer);
    const auto& records = package->Exports.Records;
    const pkgExportItem& root = package->Exports.Root;
    // Root's children are the top-level exports in file order: 1 and 4.
    EXPECT_EQ(std::vector<const pkgTableItem*>(root.Children.begin(), root.Children.end()),
              (std::vector<const pkgTableItem*>{&records[0], &records[3]}));
    EXPECT_EQ(records[3].Children.size(), 2u);
    // Export 2 names export 4 before 4 is read, so links are made only after every record is in.
    EXPECT_EQ(records[3].Children[0], &records[1]);
    EXPECT_EQ(records[3].Children[1], &records[4]);
    EXPECT_EQ(records[1].Parent, &records[3]);
    EXPECT_EQ(records[0].Parent, &root);
    // A self-reference is kept as it is: the record is both its own parent and its own child.
    EXPECT_EQ(records[5].Parent, &records[5]);
    EXPECT_EQ(records[5].Children.at(0), &records[5]);
    EXPECT_EQ(root.Parent, nullptr);
}

TEST_F(ReaderTest, ImportTreeLinks)
{
    PackageWriter writer;
    writer.Import(TestImport().In(-2)); // inside the later import 1
    writer.Import(TestImport());
    writer.Import(TestImport().In(-3)); // its own parent
    auto package = Load(writer);
    const auto& records = package->Imports.Records;
    EXPECT_EQ(records[0].Parent, &records[1]);
    EXPECT_EQ(records[1].Children.at(0), &records[0]);
    // Only import 2 is at the top. Import 3 refers to itself and so is not a root child.
    EXPECT_EQ(package->Imports.Root.Children.size(), 1u);
    EXPECT_EQ(package->Imports.Root.Children[0], &records[1]);
    EXPECT_EQ(records[2].Parent, &records[2]);
}

TEST_F(ReaderTest, TreeLinkFailures)
{
    struct Case
    {
        std::vector<int32_t> ExportPackages, ImportPackages;
        const char* Message;
    };
    // Exports may point only at exports (positive references) and imports only at imports
    // (negative ones). A reference past the table's end is out of range, including INT32_MAX and
    // INT32_MIN. Each message names the failing record by its position from 0.
    const Case cases[] = {
        {{-1}, {}, "ExportItem[0] package is in import tree!"},
        {{0, 0, 4}, {}, "ExportItem[2] package is out of range!"},
        {{0, 2147483647}, {}, "ExportItem[1] package is out of range!"},
        {{}, {0, 0, 0, 1}, "ImportItem[3] package is in export tree!"},
        {{}, {0, -3}, "ImportItem[1] package is out of range!"},
        {{}, {-2147483647 - 1}, "ImportItem[0] package is out of range!"},
    };
    for (const Case& c : cases)
    {
        PackageWriter writer;
        for (int32_t package : c.ExportPackages)
            writer.Export(TestExport().In(package));
        for (int32_t package : c.ImportPackages)
            writer.Import(TestImport().In(package));
        EXPECT_EQ(Failure(writer), c.Message);
    }
}

TEST_F(ReaderTest, NamesAndPaths)
{
    PackageWriter writer;
    const int32_t engine = writer.Export(TestExport().Named(writer.Name("Engine")));
    const int32_t actor = writer.Export(TestExport().In(engine).Named(writer.Name("Actor")));
    const int32_t core = writer.Import(TestImport().Named(writer.Name("Core")));
    const int32_t object = writer.Import(TestImport().In(core).Named(writer.Name("Object")));
    // A chain of 8: A encloses B ... encloses H.
    int32_t outer = 0;
    std::vector<int32_t> chain;
    for (char c = 'A'; c <= 'H'; ++c)
    {
        outer = writer.Export(TestExport().In(outer).Named(writer.Name(std::string(1, c))));
        chain.push_back(outer);
    }
    // self is the reference the next export will get, its position counted from 1.
    const int32_t self = static_cast<int32_t>(writer.Exports.size() + 1);
    writer.Export(TestExport().In(self).Named(writer.Name("X")));
    // 5000 is past the end of the name table.
    const int32_t badName = writer.Export(TestExport().In(engine).Named(5000));
    auto package = Load(writer);

    // Reference 0 names no object.
    EXPECT_EQ(package->GetObjectName(0), "INVALID");
    EXPECT_EQ(package->GetObjectPath(0), "");
    EXPECT_EQ(package->GetObjectName(actor), "Actor");
    EXPECT_EQ(package->GetObjectPath(actor), "Engine.Actor");
    EXPECT_EQ(package->GetObjectPath(engine), "Engine");
    EXPECT_EQ(package->GetObjectName(object), "Object");
    EXPECT_EQ(package->GetObjectPath(object), "Core.Object");
    // Paths hold at most seven names. H's full path would have eight, so A is dropped and a
    // leading dot marks the cut; G's seven names fit whole.
    EXPECT_EQ(package->GetObjectPath(chain[7]), ".B.C.D.E.F.G.H");
    EXPECT_EQ(package->GetObjectPath(chain[6]), "A.B.C.D.E.F.G");
    // An export that encloses itself stops at the same limit instead of looping.
    EXPECT_EQ(package->GetObjectPath(self), ".X.X.X.X.X.X.X");

    // Whatever lies outside a table reads as one text, everywhere.
    const std::string bad = pkgPackage::OutOfRange;
    EXPECT_EQ(package->GetName(-1), bad);
    EXPECT_EQ(package->GetName(static_cast<int32_t>(package->Names.Records.size())), bad);
    EXPECT_EQ(package->GetName(-2147483647 - 1), bad);
    EXPECT_EQ(package->GetObjectName(badName), bad);
    // A bad name inside a good path is replaced where it stands, and the rest of the path stays.
    EXPECT_EQ(package->GetObjectPath(badName), "Engine." + bad);
    const int32_t references[] = {1000, -1000, 2147483647, -2147483647 - 1};
    for (int32_t reference : references)
    {
        EXPECT_EQ(package->GetObjectName(reference), bad) << reference;
        EXPECT_EQ(package->GetObjectPath(reference), bad) << reference;
    }
    // A negative reference finds no export, and a positive one finds no import.
    EXPECT_EQ(package->FindExport(-1), nullptr);
    EXPECT_EQ(package->FindImport(1), nullptr);
}

TEST_F(ReaderTest, HugeCountsReserveOnlyWhatTheFileCanHold)
{
    // Each table in turn claims 2^31 and 2^32 - 1 records: the load fails where
    // the reads run out, and storage stays in proportion to the file.
    const uint32_t counts[] = {0x80000000u, 0xFFFFFFFFu};
    for (uint32_t count : counts)
    {
        for (char table : std::string("NEI"))
        {
            PackageWriter writer;
            // The claimed table is written last, so the others read whole and the failure comes
            // from the claimed one.
            writer.Order = table == 'N' ? "EIN" : table == 'E' ? "NIE" : "NEI"; // it comes last
            writer.Name("Core");
            writer.Name("Object");
            writer.Export(TestExport().Named(1));
            writer.Import(TestImport());
            (table == 'N'   ? writer.NameCount
             : table == 'E' ? writer.ExportCount
                            : writer.ImportCount) = count;
            const std::vector<uint8_t> bytes = writer.Bytes();
            pkgPackage package;
            EXPECT_EQ(Failure(Save(bytes), &package), "Unexpected EOF") << table << count;
            // 6, 12 and 7 bytes are the smallest a name, an export and an import can take here.
            // Capacity times that must therefore fit in the file, which reserving for the claimed
            // count would break.
            EXPECT_LE(package.Names.Records.capacity() * 6, bytes.size());
            EXPECT_LE(package.Exports.Records.capacity() * 12, bytes.size());
            EXPECT_LE(package.Imports.Records.capacity() * 7, bytes.size());
        }
    }
}

TEST_F(ReaderTest, FilesThatCannotBeRead)
{
    {
        LogCapture log;
        // A missing file fails as Cannot open file.
        EXPECT_EQ(Failure(m_dir.File("missing.u")), "Cannot open file");
        // The file layer says why.
        EXPECT_EQ(log.Texts(wxLOG_Error).size(), 1u);
    }
    {
        // A directory, and a pipe that no one writes to: refused before they
        // are opened (a pipe would keep the open waiting).
        LogCapture log;
        EXPECT_EQ(Failure(m_dir.Path()), "Not a regular file");
        const std::string fifo = m_dir.File("pipe.u");
        // The pipe is created with owner-only access and has no writer.
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        EXPECT_EQ(Failure(fifo), "Not a regular file");
        // /dev/zero, a character device, is refused the same way.
        EXPECT_EQ(Failure("/dev/zero"), "Not a regular file");
    }
}

TEST(SamplePackages, PackagesOfOtherKindsReadWhole)
{
    const std::string dir = SamplesDir();
    // SamplesDir is empty when the samples are absent, and the test then skips.
    if (dir.empty())
        GTEST_SKIP() << "sample packages not found at ../shared/samples";
    const struct
    {
        const char* File;
        uint32_t Signature;
        uint16_t Version, Licensee;
        size_t Names, Exports, Imports;
    } cases[] = {
        {"ut99-Liquids.utx", 0x9E2A83C1, 61, 0, 73, 12, 28},
        {"kf-ChatIcons.utx", 0x9E2A83C2, 128, 29, 60, 38, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.File);
        LogCapture log;
        pkgPackage package;
        ASSERT_NO_THROW(package.OpenFile(dir + "/variants/" + c.File));
        EXPECT_EQ(package.Header.Signature, c.Signature);
        EXPECT_EQ(package.Header.Version, c.Version);
        EXPECT_EQ(package.Header.SubVersion, c.Licensee);
        EXPECT_EQ(package.Names.Records.size(), c.Names);
        EXPECT_EQ(package.Exports.Records.size(), c.Exports);
        EXPECT_EQ(package.Imports.Records.size(), c.Imports);
        // Every name is a word, nothing read out of step.
        wxRegEx word("^[A-Za-z0-9_]+$");
        for (const pkgNameItem& name : package.Names.Records)
            EXPECT_TRUE(word.Matches(wxString(std::string(name.Name)))) << name.Name;
    }
}

TEST(SamplePackages, EveryRealPackageLoads)
{
    // Both the general and the mesh samples are loaded, each into a fresh pkgPackage under its own
    // log capture. A load passes when it does not throw, finds names and exports, and logs no
    // error.
    std::vector<std::string> files = SampleFiles();
    for (const std::string& file : MeshSampleFiles())
        files.push_back(file);
    if (files.empty())
        GTEST_SKIP() << "sample packages not found at ../shared/samples";
    for (const std::string& file : files)
    {
        LogCapture log;
        pkgPackage package;
        EXPECT_NO_THROW(package.OpenFile(file)) << file;
        EXPECT_GT(package.Names.Records.size(), 0u) << file;
        EXPECT_GT(package.Exports.Records.size(), 0u) << file;
        EXPECT_TRUE(log.Texts(wxLOG_Error).empty()) << file;
    }
}
} // namespace
