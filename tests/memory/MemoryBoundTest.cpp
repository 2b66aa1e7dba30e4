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

#include "package/pkgFlags.h"
#include "package/pkgObjectData.h"
#include "package/pkgPropertyText.h"
#include "package/pkgSerializer.h"
#include "support/PackageWriter.h"
#include "support/PageExercise.h"
#include "support/PropertyBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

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
    BuildFlagTables();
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
                pkgSerializer package;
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
        pkgSerializer package;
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
        pkgSerializer package;
        EXPECT_THROW(package.OpenFile(path), std::exception);
    }
    EXPECT_LE(AllocationCounter::Peak() - before, Constant);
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
        pkgSerializer package;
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
} // namespace
