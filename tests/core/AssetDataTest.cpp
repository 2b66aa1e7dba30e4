// The content of textures, palettes, sounds and songs: mip levels and
// palettes read from fixtures and the samples, the embedded files of sounds
// byte for byte, and hostile counts and sizes refused before anything is
// reserved.

#include "base/psException.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgSoundData.h"
#include "package/pkgTextureData.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace
{
using Bytes = std::vector<uint8_t>;

// a is taken by value, so each + builds a new vector and neither operand is changed.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One stored mip level: SeekPos where the version has it, the data, the sizes.
Bytes Level(const Bytes& pixels, uint32_t width, uint32_t height, bool seekPos)
{
    return PropertyBytes::MipLevel(pixels, width, height, seekPos);
}

// Each test builds a package in memory through PackageWriter and PackageBuilder, writes it to a
// temporary file and opens it as a pkgPackage, then reads objects back by export name.
class AssetDataTest : public ::testing::Test
{
protected:
    // A package of version `version` built by build(writer, builder),
    // loaded.
    pkgPackage& Load(uint16_t version, uint16_t licensee,
                     const std::function<void(PackageWriter&, PackageBuilder&)>& build)
    {
        // Each call replaces the writer and package of the previous call, so a reference that an
        // earlier Load returned must not be used afterwards.
        m_writer = std::make_unique<PackageWriter>();
        m_writer->Version = version;
        m_writer->SubVersion = licensee;
        PackageBuilder builder(*m_writer);
        build(*m_writer, builder);
        m_package = std::make_unique<pkgPackage>();
        // Every call writes to the same file name in the temporary directory, overwriting the
        // previous fixture.
        m_package->OpenFile(m_writer->Write(m_dir.File("Fixture.utx")));
        return *m_package;
    }

    // Returns the first export whose name matches; a missing name throws std::runtime_error, which
    // fails the test rather than being taken for an exFail.
    const pkgExportItem& Named(const std::string& name)
    {
        for (const pkgExportItem& item : m_package->Exports.Records)
            if (m_package->GetName(item.ObjectName.Index) == name)
                return item;
        throw std::runtime_error("no export " + name);
    }

    std::unique_ptr<PackageWriter> m_writer;
    std::unique_ptr<pkgPackage> m_package;
    LogCapture m_quiet;
    TempDir m_dir;
};

// A masked P8 texture of two levels with its palette, then an RGBA8 one.
void TwoTextures(PackageWriter& w, PackageBuilder& b, bool seekPos)
{
    const int32_t engine = b.ImportPackage("Engine");
    const int32_t texture = b.ImportClass(engine, "Texture");
    const int32_t paletteClass = b.ImportClass(engine, "Palette");
    // A palette is an empty property list, a compact count, then four bytes per colour; the third
    // colour's alpha is 128.
    const Bytes colours = PropertyBytes(w).End().Bytes + PropertyBytes::Compact(3) +
                          Bytes{0, 0, 0, 255, 10, 20, 30, 255, 200, 100, 50, 128};
    const int32_t palette =
        w.Export(TestExport().OfClass(paletteClass).Named(b.Name("Pal")).Flags(b.Member), colours);
    // The masked P8 texture has two levels of palette indices, 4x2 and then 2x1, and refers to the
    // palette export by its reference.
    const Bytes p8 = PropertyBytes(w).Object("Palette", palette).Bool("bMasked", true).End().Bytes +
                     PropertyBytes::Compact(2) + Level({0, 1, 2, 1, 1, 0, 2, 2}, 4, 2, seekPos) +
                     Level({2, 1}, 2, 1, seekPos);
    w.Export(TestExport().OfClass(texture).Named(b.Name("Masked")).Flags(b.Standalone), p8);
    // Format 5 is read back as pkgFormatRGBA8; with no Palette property, no palette is loaded.
    const Bytes rgba = PropertyBytes(w).Byte("Format", 5).End().Bytes + PropertyBytes::Compact(1) +
                       Level({1, 2, 3, 4}, 1, 1, seekPos);
    w.Export(TestExport().OfClass(texture).Named(b.Name("True")).Flags(b.Standalone), rgba);
}

TEST_F(AssetDataTest, LevelsLargestFirstThroughThePaletteWithAndWithoutSeekPos)
{
    // Versions 63 and later store a SeekPos before each level and earlier ones do not, so both
    // layouts are covered.
    for (const uint16_t version : {61, 62, 63, 69, 128})
    {
        SCOPED_TRACE(version);
        pkgPackage& package =
            Load(version, 0,
                 [&](PackageWriter& w, PackageBuilder& b) { TwoTextures(w, b, version >= 63); });
        const pkgObjectData data(package, Named("Masked"));
        const pkgTextureInfo texture = pkgReadTexture(package, data);
        EXPECT_EQ(texture.Format, pkgFormatP8);
        EXPECT_TRUE(texture.Masked);
        ASSERT_EQ(texture.Levels.size(), 2u);
        EXPECT_EQ(texture.Levels[0].Width, 4u);
        EXPECT_EQ(texture.Levels[0].Height, 2u);
        // UBits is the base-2 logarithm of the width: 4 = 1 << 2.
        EXPECT_EQ(texture.Levels[0].UBits, 2);
        EXPECT_EQ(texture.Levels[1].Width, 2u);
        EXPECT_EQ(texture.Levels[1].Size, 2u);
        ASSERT_EQ(texture.Palette.size(), 3u);
        EXPECT_EQ(texture.Palette[2].B, 50);

        const pkgRgbaImage large = pkgDecodeTextureLevel(data, texture, 0);
        // 4x2 pixels at four bytes each make 32 bytes.
        ASSERT_EQ(large.Pixels.size(), 4u * 2 * 4);
        // Index 0 is transparent in a masked texture; the others are opaque.
        EXPECT_EQ(Bytes(large.Pixels.begin(), large.Pixels.begin() + 12),
                  (Bytes{0, 0, 0, 0, 10, 20, 30, 255, 200, 100, 50, 255}));
        const pkgRgbaImage small = pkgDecodeTextureLevel(data, texture, 1);
        EXPECT_EQ(small.Pixels, (Bytes{200, 100, 50, 255, 10, 20, 30, 255}));
        // Only levels 0 and 1 exist, so asking for level 2 must throw.
        EXPECT_THROW(pkgDecodeTextureLevel(data, texture, 2), exFail);

        const pkgObjectData trueColour(package, Named("True"));
        const pkgTextureInfo rgba = pkgReadTexture(package, trueColour);
        EXPECT_EQ(rgba.Format, pkgFormatRGBA8);
        EXPECT_FALSE(rgba.Masked);
        EXPECT_TRUE(rgba.Palette.empty());
        // Stored bytes 1, 2, 3, 4 decode to 3, 2, 1, 4: the first and third channels are swapped
        // and alpha is left in place.
        EXPECT_EQ(pkgDecodeTextureLevel(trueColour, rgba, 0).Pixels, (Bytes{3, 2, 1, 4}));
    }
}

// A UE1 texture with a compressed copy: the first list is the one read.
TEST_F(AssetDataTest, ACompressedCopyAfterTheLevelsIsLeftAlone)
{
    pkgPackage& package =
        Load(69, 0,
             [](PackageWriter& w, PackageBuilder& b)
             {
                 const int32_t texture = b.ImportClass(b.ImportPackage("Engine"), "Texture");
                 // A second list of one level filled with 0xAA follows the first; only the first
                 // list reaches Levels.
                 const Bytes data = PropertyBytes(w)
                                        .Byte("Format", 5)
                                        .Bool("bHasComp", true)
                                        .Byte("CompFormat", 3)
                                        .End()
                                        .Bytes +
                                    PropertyBytes::Compact(1) + Level({9, 8, 7, 6}, 1, 1, true) +
                                    PropertyBytes::Compact(1) + Level(Bytes(8, 0xAA), 1, 1, true);
                 w.Export(TestExport().OfClass(texture).Named(b.Name("Both")), data);
             });
    const pkgObjectData data(package, Named("Both"));
    const pkgTextureInfo texture = pkgReadTexture(package, data);
    ASSERT_EQ(texture.Levels.size(), 1u);
    // 9, 8, 7, 6 swap to 7, 8, 9, 6 as in the RGBA8 case, which shows that the 0xAA copy was not
    // the one decoded.
    EXPECT_EQ(pkgDecodeTextureLevel(data, texture, 0).Pixels, (Bytes{7, 8, 9, 6}));
}

// The message with the file offset of the field it names: At bytes after the
// object's property list.
std::string Reason(const char* format, const pkgObjectData& data, size_t at)
{
    // The offset is formatted as eight uppercase hex digits, so a property list ending at 0x40
    // with At 10 gives "0x0000004A", which replaces %s in the expected message.
    char offset[24];
    std::snprintf(offset, sizeof offset, "0x%08llX",
                  static_cast<unsigned long long>(data.Properties().End + at));
    char text[256];
    std::snprintf(text, sizeof text, format, offset);
    return text;
}

TEST_F(AssetDataTest, HostileCountsAndSizesAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* Name;
        Bytes Data; // after a list holding Format RGBA8
        const char* Reason;
        size_t At; // where the field the reason names begins in Data
    };
    // A level stored with SeekPos is laid out as SeekPos (4 bytes), a compact size, the data,
    // USize and VSize (4 bytes each), UBits and VBits (1 byte each); the At values count through
    // that layout, for example 1 + 4 + 1 + 4 = 10 for USize after the level count.
    const Case cases[] = {
        {"a huge level count", PropertyBytes::Compact(0x3FFFFFFF),
         "The mip level count at %s claims 1073741823 levels; the object holds 0 more bytes", 0},
        {"a negative level count", PropertyBytes::Compact(-1) + Bytes(3, 0),
         "The mip level count at %s claims -1 levels; the object holds 3 more bytes", 0},
        {"65536x65536 in a few bytes",
         PropertyBytes::Compact(1) + Level({1, 2, 3, 4}, 65536, 65536, true),
         "Mip level 0 at %s claims 65536x65536 pixels of RGBA8 (17179869184 bytes) but holds 4",
         10},
        {"a side above the bound", PropertyBytes::Compact(1) + Level({1, 2, 3, 4}, 1, 70000, true),
         "Mip level 0 at %s claims 1x70000 pixels", 10},
        {"a side of 0", PropertyBytes::Compact(1) + Level({}, 0, 4, true),
         "Mip level 0 at %s claims 0x4 pixels", 6},
        {"data past the object",
         PropertyBytes::Compact(1) + PropertyBytes::Le32(0) + PropertyBytes::Compact(5000) +
             Bytes(20, 0),
         "A mip level's data at %s claims 5000 bytes; the object holds 20 more", 5},
        {"a level cut short",
         []
         {
             Bytes level = PropertyBytes::Compact(1) + Level({1, 2, 3, 4}, 1, 1, true);
             level.pop_back(); // VBits missing
             return level;
         }(),
         "A mip level's VBits at %s runs past the end of the data", 19},
        {"sizes cut off",
         PropertyBytes::Compact(1) + PropertyBytes::Le32(0) + PropertyBytes::Compact(12) +
             Bytes(12, 7) + Bytes{1, 0},
         "A mip level's USize at %s runs past the end of the data", 18},
    };
    // Each case reloads a fresh package, so one hostile object cannot affect the next case.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        pkgPackage& package =
            Load(69, 0,
                 [&](PackageWriter& w, PackageBuilder& b)
                 {
                     const int32_t texture = b.ImportClass(b.ImportPackage("Engine"), "Texture");
                     Bytes data = PropertyBytes(w).Byte("Format", 5).End().Bytes + c.Data;
                     w.Export(TestExport().OfClass(texture).Named(b.Name("Bad")), data);
                 });
        const pkgObjectData data(package, Named("Bad"));
        try
        {
            pkgReadTexture(package, data);
            // Reached only when the read does not throw; a throw of any type other than exFail
            // escapes the loop and fails the test.
            ADD_FAILURE() << "read";
        }
        catch (const exFail& e)
        {
            EXPECT_EQ(e.what(), Reason(c.Reason, data, c.At));
        }
    }
}

// Missing, foreign, overlong and empty palettes are each refused when the P8 texture is read; the
// test matches only a phrase within the message.
TEST_F(AssetDataTest, APaletteMissingOrBrokenStopsAP8Texture)
{
    struct Case
    {
        const char* Name;
        int Palette;   // 0 none, 1 an import, 2 an export of the bytes below
        Bytes Colours; // after the palette's list
        const char* Reason;
    };
    // 256 colours need 1024 bytes but only 16 follow the count, so the palette's claim is refused
    // against the bytes it holds.
    const Case cases[] = {
        {"no Palette property", 0, {}, "names no palette"},
        {"a palette in another package", 1, {}, "is not in this package"},
        {"more colours than bytes", 2, PropertyBytes::Compact(256) + Bytes(16, 1),
         "claims 256 colours"},
        {"no colours", 2, PropertyBytes::Compact(0), "holds no colours"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        pkgPackage& package = Load(
            69, 0,
            [&](PackageWriter& w, PackageBuilder& b)
            {
                const int32_t engine = b.ImportPackage("Engine");
                const int32_t texture = b.ImportClass(engine, "Texture");
                int32_t palette = 0;
                // Case 1 imports the palette from another package, so the texture's reference
                // cannot be resolved within the fixture.
                if (c.Palette == 1)
                    palette = b.ImportObject("Engine", "Palette", b.ImportPackage("Other"), "Pal");
                if (c.Palette == 2)
                    palette = w.Export(
                        TestExport().OfClass(b.ImportClass(engine, "Palette")).Named(b.Name("Pal")),
                        PropertyBytes(w).End().Bytes + c.Colours);
                PropertyBytes list(w);
                // Reference 0 means no object here, so case 0 writes no Palette property at all.
                if (palette)
                    list.Object("Palette", palette);
                w.Export(TestExport().OfClass(texture).Named(b.Name("Tex")),
                         list.End().Bytes + PropertyBytes::Compact(1) + Level({0}, 1, 1, true));
            });
        try
        {
            pkgReadTexture(package, pkgObjectData(package, Named("Tex")));
            ADD_FAILURE() << "read";
        }
        catch (const exFail& e)
        {
            // The message is printed with the failure, so a changed wording shows what was thrown
            // instead.
            EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
        }
    }
}

// A RIFF WAVE file of a few samples.
Bytes Wave()
{
    // A minimal RIFF WAVE image: a format chunk and then a data chunk of four bytes, which the
    // sound tests embed unchanged.
    Bytes wave = {'R',  'I',  'F', 'F', 36 + 4, 0,    0, 0, 'W', 'A', 'V', 'E',
                  'f',  'm',  't', ' ', 16,     0,    0, 0, 1,   0,   1,   0,
                  0x22, 0x56, 0,   0,   0x44,   0xAC, 0, 0, 2,   0,   16,  0,
                  'd',  'a',  't', 'a', 4,      0,    0, 0, 1,   2,   3,   4};
    return wave;
}

TEST_F(AssetDataTest, SoundsAndSongsGiveTheirFileByteForByte)
{
    struct Case
    {
        const char* Name;
        uint16_t Version, Licensee;
        bool Music;
        bool StoreLikelihood; // what the data hold, whatever the licensee says
        bool StoreSkipPos;
        const char* FileType;
        Bytes File;
    };
    // An arbitrary byte string that stands for a song file; the reader is expected to return it
    // unchanged, whatever it holds.
    const Bytes module = {'I', 'M', 'P', 'M', 'S', 'o', 'n', 'g', 0, 0, 1};
    const Case cases[] = {
        {"UT99 sound", 69, 0, false, false, true, "WAV", Wave()},
        {"UE1 sound before SkipPos", 62, 0, false, false, false, "WAV", Wave()},
        {"UE1 song with SkipPos at 61", 61, 0, true, false, true, "it", module},
        {"UE2 licensee 0", 126, 0, false, false, true, "WAV", Wave()},
        {"UE2 licensee 29 with Likelihood", 127, 29, false, true, true, "WAV", Wave()},
        {"UE2 licensee 3 without Likelihood", 128, 3, false, false, true, "OGG",
         Bytes{'O', 'g', 'g', 'S', 0}},
        {"UE2 licensee 0 with Likelihood", 126, 0, false, true, true, "WAV", Wave()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Built twice: once to learn where the data lie, then with SkipPos
        // naming their end.
        uint32_t skipPos = 0;
        // The first pass writes SkipPos as 0 and records where the data end; the second pass
        // rebuilds the package with that value, because the end offset is known only once the
        // export has been placed.
        for (int pass = 0; pass < 2; ++pass)
        {
            Load(c.Version, c.Licensee,
                 [&](PackageWriter& w, PackageBuilder& b)
                 {
                     const int32_t cls =
                         b.ImportClass(b.ImportPackage("Engine"), c.Music ? "Music" : "Sound");
                     const int32_t fileType = b.Name(c.FileType);
                     Bytes data = PropertyBytes(w).End().Bytes + PropertyBytes::Compact(fileType);
                     if (c.StoreLikelihood)
                         data = data + Bytes{0, 0, 0x80, 0x3F};
                     if (c.StoreSkipPos)
                         data = data + PropertyBytes::Le32(skipPos);
                     data = data + PropertyBytes::Compact(static_cast<int32_t>(c.File.size())) +
                            c.File;
                     const int32_t ref =
                         w.Export(TestExport().OfClass(cls).Named(b.Name("Boom")), data);
                     // The end of the object's data is its file offset plus its size, the value
                     // SkipPos must hold.
                     skipPos = w.DataOffset(ref) + static_cast<uint32_t>(data.size());
                 });
        }
        const pkgObjectData data(*m_package, Named("Boom"));
        const pkgSoundFile sound = pkgReadSound(*m_package, data, c.Music);
        EXPECT_EQ(sound.FileType, c.FileType);
        EXPECT_EQ(sound.HasLikelihood, c.StoreLikelihood);
        if (c.StoreLikelihood)
        {
            EXPECT_EQ(sound.Likelihood, 1.0f);
        }
        // Start is relative to the object's bytes, so the embedded file is found there byte for
        // byte.
        EXPECT_EQ(Bytes(data.Bytes().data() + sound.Start,
                        data.Bytes().data() + sound.Start + sound.Size),
                  c.File);
        // Offset is the same position in the package file: the object's file offset plus Start.
        EXPECT_EQ(sound.Offset, data.Offset() + sound.Start);
    }
}

TEST_F(AssetDataTest, HostileSoundsAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* Name;
        Bytes After; // after the property list
        const char* Reason;
        size_t At; // where the field the reason names begins in After
    };
    // At counts bytes after the property list: a one-byte FileType plus a four-byte SkipPos puts
    // the byte count at 5.
    const Case cases[] = {
        {"nothing", {}, "The sound's FileType at %s runs past the end of the data", 0},
        {"a FileType cut short",
         {0x40},
         "The sound's FileType at %s runs past the end of the data",
         0},
        {"a FileType naming no name", PropertyBytes::Compact(5000),
         "The sound's FileType at %s names no name", 0},
        {"a count past the object",
         PropertyBytes::Compact(1) + PropertyBytes::Le32(0) + PropertyBytes::Compact(1 << 29),
         "The sound's byte count at %s claims 536870912 bytes; the object holds 0 more", 5},
        {"a negative count",
         PropertyBytes::Compact(1) + PropertyBytes::Le32(0) + PropertyBytes::Compact(-3) + Bytes{1},
         "The sound's byte count at %s claims -3 bytes; the object holds 1 more", 5},
        {"a count cut short", PropertyBytes::Compact(1) + PropertyBytes::Le32(0) + Bytes{0x40},
         "The sound's byte count at %s runs past the end of the data", 5},
        {"no SkipPos", PropertyBytes::Compact(1) + Bytes{1, 2},
         "The sound's SkipPos at %s runs past the end of the data", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        pkgPackage& package = Load(69, 0,
                                   [&](PackageWriter& w, PackageBuilder& b)
                                   {
                                       const int32_t cls =
                                           b.ImportClass(b.ImportPackage("Engine"), "Sound");
                                       w.Export(TestExport().OfClass(cls).Named(b.Name("Bad")),
                                                PropertyBytes(w).End().Bytes + c.After);
                                   });
        const pkgObjectData data(package, Named("Bad"));
        try
        {
            pkgReadSound(package, data, false);
            ADD_FAILURE() << "read";
        }
        catch (const exFail& e)
        {
            // The expected message carries the file offset of the field, so it checks both the
            // reason and where the reader stopped.
            EXPECT_EQ(e.what(), Reason(c.Reason, data, c.At));
        }
    }
}
} // namespace
