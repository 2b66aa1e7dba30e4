// Lineage II files: the package behind the 28-byte header, XORed with its
// key, up to the end of the file (a 20-byte trailer or none), read as the
// plain package would be.

#include "base/psException.h"
#include "package/pkgFlags.h"
#include "package/pkgPackage.h"
#include "package/pkgStreamReader.h"
#include "support/PackageBuilder.h"
#include "support/PageExercise.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
class EncryptionTest : public ::testing::Test
{
protected:
    // A package of classes, members, groups and imports; a large one also
    // holds objects with serial data of a few times the reader's 64 KiB
    // buffer, and its tables lie after them.
    static PackageWriter Scripts(uint32_t signature = 0x9E2A83C1, bool large = false)
    {
        PackageWriter w;
        w.Signature = signature;
        w.Version = 127;
        w.SubVersion = 29;
        w.PackageFlags = 0x1;
        PackageBuilder b(w);
        const int32_t core = b.ImportPackage("Core");
        const int32_t engine = b.ImportPackage("Engine");
        const int32_t intProperty = b.ImportClass(core, "IntProperty");
        const int32_t function = b.ImportClass(core, "Function");
        const int32_t actor = b.ImportClass(engine, "Actor");
        const int32_t texture = b.ImportClass(engine, "Texture");
        const int32_t weapon =
            b.Export("Weapon").Extends(actor).Flags(PackageBuilder::Standalone).Serial(400);
        b.Export("AmmoCount")
            .OfClass(intProperty)
            .In(weapon)
            .Flags(PackageBuilder::Member)
            .Serial(18);
        b.Export("Fire").OfClass(function).In(weapon).Flags(PackageBuilder::Member).Serial(80);
        b.Export("Rifle").Extends(weapon).Flags(PackageBuilder::Standalone).Serial(300);
        const int32_t group = b.Export("Skins").Flags(PackageBuilder::Member);
        b.Export("Camo").OfClass(texture).In(group).Flags(PackageBuilder::Standalone).Serial(70000);
        if (large)
            for (const auto& [name, size] : {std::pair{"Terrain", 150001}, {"Detail", 70001}})
            {
                // No byte equals the one 28 bytes before or after it.
                std::vector<uint8_t> data(static_cast<size_t>(size));
                for (size_t i = 0; i < data.size(); ++i)
                    data[i] = static_cast<uint8_t>(i * 131 + i / 251);
                w.Export(TestExport().OfClass(texture).In(group).Named(b.Name(name)), data);
            }
        return w;
    }

    // Reads of the package through ReadRange give the bytes it was written
    // with: the data of every object that lies in the file, and the whole
    // package in pieces, forwards across every end of the reader's buffer
    // and backwards, every piece then a seek outside the buffer. Names the
    // first range that differs. A trailer after them counts as the
    // package's bytes.
    static void ExpectRangesRead(pkgPackage& package, const std::vector<uint8_t>& bytes,
                                 size_t trailer = 0)
    {
        ASSERT_EQ(package.FileLength(), bytes.size() + trailer);
        std::vector<std::pair<uint64_t, size_t>> ranges;
        for (const pkgExportItem& item : package.Exports.Records)
        {
            const int64_t offset = item.SerialOffset.Value;
            const int64_t size = item.SerialSize.Value;
            if (size > 0 && offset >= 0 && static_cast<uint64_t>(offset + size) <= bytes.size())
                ranges.emplace_back(static_cast<uint64_t>(offset), static_cast<size_t>(size));
        }
        constexpr size_t piece = 4099;
        for (size_t at = 0; at < bytes.size(); at += piece)
            ranges.emplace_back(at, std::min(piece, bytes.size() - at));
        for (size_t end = bytes.size(); end > 0; end -= std::min(piece, end))
            ranges.emplace_back(end - std::min(piece, end), std::min(piece, end));
        for (const auto& [offset, count] : ranges)
        {
            std::vector<uint8_t> got(count);
            package.ReadRange(offset, got.data(), count);
            if (!std::equal(got.begin(), got.end(), bytes.begin() + static_cast<long>(offset)))
            {
                ADD_FAILURE() << "the " << count << " bytes at " << offset << " differ";
                return;
            }
        }
    }

    std::string Save(const std::vector<uint8_t>& bytes, const std::string& name)
    {
        const std::string path = m_dir.File(name);
        WriteFile(path, bytes);
        return path;
    }

    // The what() text of the failure of loading the bytes; empty when they load.
    std::string Failure(const std::vector<uint8_t>& bytes, const std::string& name = "l2.utx")
    {
        pkgPackage package;
        try
        {
            package.OpenFile(Save(bytes, name));
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        return "";
    }

    LogCapture m_quiet; // the reader's timing lines
    TempDir m_dir;
};

TEST_F(EncryptionTest, EncryptedPackagesShowWhatThePlainOneShows)
{
    const struct
    {
        const char* Version;
        const char* File;
        uint8_t Key;
        uint32_t Signature;
        bool Large = false;
    } cases[] = {
        {"111", "Weapons.u", 0xAC, 0x9E2A83C1},
        {"111", "WEAPONS.U", 0xAC, 0x9E2A83C1},
        // The sum of the characters of the name in lower case, modulo 256.
        {"121", "engine.u", 0x19, 0x9E2A83C1},
        {"121", "ENGINE.U", 0x19, 0x9E2A83C1},
        {"121", "Engine.u", 0x19, 0x9E2A83C1},
        {"121", "KeyAAF.utx", 0x00, 0x9E2A83C1},
        {"121", "engine.u", 0x19, 0x9E2A83C2},
        // Larger than the reader's buffer: reads cross its ends, and the
        // tables and the objects lie where only a seek reaches them.
        {"111", "Weapons.u", 0xAC, 0x9E2A83C1, true},
        {"121", "engine.u", 0x19, 0x9E2A83C1, true},
        {"121", "KeyAAF.utx", 0x00, 0x9E2A83C1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.Version) + " " + c.File + (c.Large ? " large" : ""));
        const std::vector<uint8_t> bytes = Scripts(c.Signature, c.Large).Bytes();
        if (c.Large)
        {
            ASSERT_GT(bytes.size(), 200u * 1024);
        }
        pkgPackage plain;
        plain.OpenFile(Save(bytes, "plain.u"));
        pkgPackage encrypted;
        ASSERT_NO_THROW(encrypted.OpenFile(Save(Lineage2File(bytes, c.Version, c.Key), c.File)));

        EXPECT_EQ(encrypted.GetEncryption().Name, std::string("Lineage2Ver") + c.Version);
        EXPECT_EQ(encrypted.GetEncryption().Key, c.Key);
        EXPECT_FALSE(plain.GetEncryption().IsOn());
        char format[64];
        std::snprintf(format, sizeof format, "Format: Lineage2Ver%s, key 0x%02X", c.Version, c.Key);
        std::vector<std::string> kind = {format};
        if (c.Signature != 0x9E2A83C1)
            kind.push_back("Signature: 0x9E2A83C2");
        EXPECT_EQ(encrypted.DescribeKind(), kind);

        EXPECT_EQ(encrypted.Header.Signature, c.Signature);
        EXPECT_EQ(encrypted.Header.Version, 127);
        EXPECT_EQ(encrypted.Header.SubVersion, 29);
        // Offsets count from the package's first byte, as in the plain file.
        for (size_t i = 0; i < plain.Names.Records.size(); ++i)
            EXPECT_EQ(encrypted.Names.Records.at(i).Offset, plain.Names.Records[i].Offset);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(encrypted.Tables.at(i).Offset, plain.Tables[i].Offset);
            EXPECT_EQ(encrypted.Tables[i].Size, plain.Tables[i].Size);
        }
        const std::vector<std::string> cells = EveryCellText(plain);
        EXPECT_GT(cells.size(), 300u);
        EXPECT_EQ(EveryCellText(encrypted), cells);
        ExpectRangesRead(plain, bytes);
        ExpectRangesRead(encrypted, bytes, 20);
    }
}

// The version-111 files of newer clients end with their last table, with no
// trailer: they read whole.
TEST_F(EncryptionTest, AFileWithoutTrailerEndingWithItsExportTable)
{
    PackageWriter w = Scripts(0x9E2A83C1, true);
    w.Order = "NIE";
    const std::vector<uint8_t> bytes = w.Bytes();
    pkgPackage plain;
    plain.OpenFile(Save(bytes, "plain.u"));
    ASSERT_EQ(plain.Tables.at(1).Offset + plain.Tables[1].Size, bytes.size());
    for (const char* version : {"111", "121"})
    {
        SCOPED_TRACE(version);
        pkgPackage encrypted;
        const uint8_t key = version[1] == '1' ? 0xAC : pkgEncryption::NameKey("l2.u");
        ASSERT_NO_THROW(encrypted.OpenFile(Save(Lineage2File(bytes, version, key, 0), "l2.u")));
        EXPECT_EQ(EveryCellText(encrypted), EveryCellText(plain));
        EXPECT_EQ(encrypted.GetName(encrypted.Exports.Records.back().ObjectName.Index), "Detail");
        ExpectRangesRead(encrypted, bytes);
    }
}

TEST_F(EncryptionTest, APlainPackageTellsNothingOfItsKind)
{
    pkgPackage plain;
    plain.OpenFile(Save(Scripts().Bytes(), "plain.u"));
    EXPECT_TRUE(plain.DescribeKind().empty());
    pkgPackage killingFloor;
    killingFloor.OpenFile(Save(Scripts(0x9E2A83C2).Bytes(), "kf.u"));
    EXPECT_EQ(killingFloor.DescribeKind(), std::vector<std::string>{"Signature: 0x9E2A83C2"});
}

TEST_F(EncryptionTest, EncryptionsThatAreNotReadAreNamed)
{
    const std::vector<uint8_t> bytes = Scripts().Bytes();
    const std::pair<const char*, const char*> cases[] = {
        {"413", "Lineage2Ver413: encrypted with RSA, not supported"},
        {"411", "Lineage2Ver411: encrypted with RSA, not supported"},
        {"414", "Lineage2Ver414: encrypted with RSA, not supported"},
        {"212", "Lineage2Ver212: unknown encryption, not supported"},
        {"120", "Lineage2Ver120: unknown encryption, not supported"},
        {"1\t1", "Lineage2Ver1?1: unknown encryption, not supported"},
    };
    for (const auto& [version, message] : cases)
        EXPECT_EQ(Failure(Lineage2File(bytes, version, 0xAC)), message) << version;
}

TEST_F(EncryptionTest, AHeaderOrATrailerCutShort)
{
    const std::vector<uint8_t> package = Scripts().Bytes();
    const std::vector<uint8_t> file = Lineage2File(package, "111", 0xAC);
    ASSERT_EQ(Failure(file), "");
    // Cut inside the 28 bytes of the header.
    for (size_t size = 1; size < 28; ++size)
        EXPECT_EQ(Failure({file.begin(), file.begin() + static_cast<long>(size)}), "Unexpected EOF")
            << size;
    // Bytes after the package are not read, whatever their number: a
    // trailer of any length, or none.
    for (size_t trailer = 0; trailer < 20; ++trailer)
        EXPECT_EQ(Failure(Lineage2File(package, "111", 0xAC, trailer)), "") << trailer;
    // A header, and no package after it.
    EXPECT_EQ(Failure(Lineage2File({}, "121", 0, 0)), "Unexpected EOF");
    // A file that begins like the header and then leaves it is no Lineage
    // II file.
    EXPECT_EQ(Failure({'L', 0, 'i', 0, 'n', 0, 'E', 0, 1, 2, 3, 4}), "Unknown Format");
}

TEST_F(EncryptionTest, BytesAfterTheTablesAreReadWhereTheTablesSaySo)
{
    // The import table comes last and its count claims two imports more:
    // the 20 bytes after it hold two, in the plain file as in the encrypted
    // one, which cuts nothing from its end.
    PackageWriter w = Scripts();
    w.ImportCount = static_cast<uint32_t>(w.Imports.size() + 2);
    const std::vector<uint8_t> package = w.Bytes();
    std::vector<uint8_t> extra;
    for (int i = 0; i < 2; ++i)
    {
        PackageWriter::PutCompact(extra, 0);
        PackageWriter::PutCompact(extra, 0);
        PackageWriter::Put32(extra, 0);
        PackageWriter::PutCompact(extra, 0);
    }
    extra.resize(20, 0);

    std::vector<uint8_t> plain = package;
    plain.insert(plain.end(), extra.begin(), extra.end());
    EXPECT_EQ(Failure(plain, "plain.u"), "");

    std::vector<uint8_t> encrypted = Lineage2File(package, "111", 0xAC, 0);
    for (uint8_t byte : extra)
        encrypted.push_back(byte ^ 0xAC);
    EXPECT_EQ(Failure(encrypted), "");
}

// The reader's buffer holds 64 KiB: reads, peeks and seeks across its ends,
// and reads larger than it, give the package's bytes whatever the storage.
TEST_F(EncryptionTest, TheReaderGivesThePackageBytesAcrossBufferEndsAndSeeks)
{
    constexpr size_t Buffer = 64 * 1024;
    std::vector<uint8_t> package(3 * Buffer + 1000);
    uint32_t state = 12345;
    for (uint8_t& byte : package)
    {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    struct Case
    {
        const char* File;
        std::vector<uint8_t> Bytes;
    };
    const Case cases[] = {
        {"plain.u", package},
        {"old.utx", Lineage2File(package, "111", 0xAC, 0)},
        {"new.utx", Lineage2File(package, "121", pkgEncryption::NameKey("new.utx"), 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.File);
        pkgStreamReader reader;
        reader.Open(wxString(Save(c.Bytes, c.File)));
        ASSERT_EQ(reader.Length(), package.size());
        std::vector<uint8_t> got(2 * Buffer);
        auto expect = [&](uint64_t at, size_t count)
        {
            ASSERT_EQ(std::memcmp(got.data(), package.data() + at, count), 0)
                << count << " bytes at " << at;
        };
        // Across the first buffer's end, in pieces.
        reader.Read(got.data(), Buffer - 3);
        expect(0, Buffer - 3);
        reader.Read(got.data(), 7);
        expect(Buffer - 3, 7);
        EXPECT_EQ(reader.Tell(), Buffer + 4);
        // Back into the buffer and on to a peek at what it holds.
        reader.Seek(Buffer + 1);
        const uint8_t* peeked = reader.Peek(16);
        ASSERT_NE(peeked, nullptr);
        EXPECT_EQ(std::memcmp(peeked, package.data() + Buffer + 1, 16), 0);
        reader.Skip(16);
        reader.Read(got.data(), 5);
        expect(Buffer + 17, 5);
        // Back before the buffer, then a read larger than the buffer.
        reader.Seek(100);
        reader.Read(got.data(), Buffer + 500);
        expect(100, Buffer + 500);
        // Far forward, and ranges wherever the position stands.
        reader.Seek(3 * Buffer - 2);
        reader.Read(got.data(), 4);
        expect(3 * Buffer - 2, 4);
        reader.ReadRange(2 * Buffer - 5, got.data(), 10);
        expect(2 * Buffer - 5, 10);
        reader.ReadRange(0, got.data(), 3);
        expect(0, 3);
        // Up to the end, where a read wanting more stops.
        reader.Seek(package.size() - 10);
        EXPECT_THROW(reader.Read(got.data(), 11), exEndOfFile);
        EXPECT_EQ(reader.Tell(), package.size());
        reader.Seek(package.size() - 10);
        reader.Read(got.data(), 10);
        expect(package.size() - 10, 10);
    }
}
} // namespace
