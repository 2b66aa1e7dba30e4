// Files made to break the reader: every one is either refused with its
// exact message or loaded whole, and then every page and view of it can be
// produced.

#include "package/pkgFlags.h"
#include "package/pkgPackage.h"
#include "support/PackageBuilder.h"
#include "support/PageExercise.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
// Each test writes bytes to a file in its own temporary folder and opens them, capturing the
// reader's log lines.
class HostileTest : public ::testing::Test
{
protected:
    // Returns the text of whatever exception OpenFile throws, or an empty string when the file
    // opens. The package is the caller's, so it can be inspected after a successful open.
    std::string Failure(const std::vector<uint8_t>& bytes, pkgPackage& package)
    {
        WriteFile(m_dir.File("hostile.u"), bytes);
        try
        {
            package.OpenFile(m_dir.File("hostile.u"));
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        return "";
    }

    // A small package with a bit of everything.
    static PackageWriter Small()
    {
        // An import of Core.Object, plus three exports: Actor, Health of class Actor inside Actor,
        // and Thing with a large serial offset and size.
        PackageWriter w;
        PackageBuilder b(w, PackageBuilder::Plain);
        const int32_t object = b.ImportClass(b.ImportPackage("Core"), "Object");
        const int32_t actor = b.Export("Actor").Extends(object).Flags(4).Serial(300, 5000);
        b.Export("Health").OfClass(actor).In(actor).Flags(4);
        b.Export("Thing").OfClass(object).Flags(0x70004).Serial(70000, 12345678);
        return w;
    }

    LogCapture m_quiet; // the reader's timing lines
    TempDir m_dir;
};

TEST_F(HostileTest, EveryCutOfAValidPackageFailsAtTheEnd)
{
    // Plain, at the first version, and encrypted without a trailer.
    PackageWriter first = Small();
    first.Version = 61;
    const std::vector<uint8_t> plain = Small().Bytes();
    // The same package three ways: plain, at version 61, and wrapped by Lineage2File.
    for (const std::vector<uint8_t>& whole :
         {plain, first.Bytes(), Lineage2File(plain, "111", 0xAC, 0)})
    {
        // Every prefix, from zero bytes to one byte short, must fail with the same message; only
        // the whole file opens.
        for (size_t size = 0; size < whole.size(); ++size)
        {
            pkgPackage package;
            EXPECT_EQ(Failure({whole.begin(), whole.begin() + static_cast<long>(size)}, package),
                      "Unexpected EOF")
                << size << " of " << whole.size();
        }
        pkgPackage package;
        EXPECT_EQ(Failure(whole, package), "");
    }
}

TEST_F(HostileTest, StrangeButLoadablePackagesShowEverything)
{
    struct Case
    {
        const char* Name;
        void (*Shape)(PackageWriter&);
    };
    // Each shape adds records to Small's package that reference themselves, each other, or nothing
    // that exists.
    const Case cases[] = {
        {"an export inside itself",
         [](PackageWriter& w) { w.Export(TestExport().In(3).Named(w.Name("Self")).Flags(4)); }},
        {"two exports inside each other",
         [](PackageWriter& w)
         {
             w.Export(TestExport().In(4).Named(w.Name("Ping")).Flags(4));
             w.Export(TestExport().In(3).Named(w.Name("Pong")).Flags(4));
         }},
        {"an import inside itself",
         [](PackageWriter& w) { w.Import(TestImport().In(-3).Named(w.Name("Self"))); }},
        {"two imports inside each other",
         [](PackageWriter& w)
         {
             w.Import(TestImport().In(-4).Named(w.Name("Ping")));
             w.Import(TestImport().In(-3).Named(w.Name("Pong")));
         }},
        {"classes and supers out of range",
         [](PackageWriter& w)
         {
             // References far past the tables and near both ends of the int range.
             for (int32_t reference : {1000, -1000, INT_MAX, INT_MIN + 1})
                 w.Export(TestExport()
                              .OfClass(reference)
                              .Extends(reference)
                              .Named(w.Name("Odd"))
                              .Flags(4)
                              .Serial(1, 1));
         }},
        {"names out of range",
         [](PackageWriter& w)
         {
             w.Export(TestExport().Named(1000000).Flags(4));
             w.Import(TestImport().ClassIn(-5).OfClass(INT_MAX).Named(INT_MIN + 1));
         }},
        {"a class that is its own super", [](PackageWriter& w)
         { w.Export(TestExport().Extends(3).Named(w.Name("Ouroboros")).Flags(4)); }},
        {"classes whose supers loop",
         [](PackageWriter& w)
         {
             w.Export(TestExport().Extends(4).Named(w.Name("Yin")).Flags(4));
             w.Export(TestExport().Extends(3).Named(w.Name("Yang")).Flags(4));
             w.Export(TestExport().Extends(3).Named(w.Name("Child")).Flags(4));
         }},
        {"every flag and the longest names",
         [](PackageWriter& w)
         {
             // A name of 253 characters with every flag set, and an export with every flag and
             // extreme serial values.
             const int32_t name = w.Name(std::string(253, 'N'), 0xFFFFFFFF);
             w.Export(TestExport()
                          .OfClass(-1)
                          .Extends(-2)
                          .Named(name)
                          .Flags(0xFFFFFFFF)
                          .Serial(INT_MAX, INT_MIN));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PackageWriter w = Small();
        c.Shape(w);
        pkgPackage package;
        ASSERT_EQ(Failure(w.Bytes(), package), "");
        // After loading, building every page and view must produce something without failing.
        EXPECT_GT(ProduceEverything(package), 0u);
    }
}

TEST_F(HostileTest, OutOfRangeReferencesReadAsOneText)
{
    PackageWriter w = Small();
    w.Export(TestExport().OfClass(1000).Extends(-1000).Named(1000000).Flags(4));
    pkgPackage package;
    ASSERT_EQ(Failure(w.Bytes(), package), "");
    PackagePages pages = BuildPages(package);
    // List 2 is the exports page; its last row is the added export.
    psListModel& exports = *pages.Lists[2];
    const int row = exports.VisibleCount() - 1;
    // Each out-of-range reference shows the same OutOfRange text instead of failing.
    EXPECT_EQ(exports.GetCellText(row, 2), pkgPackage::OutOfRange); // ObjectName
    EXPECT_EQ(exports.GetCellText(row, 6), pkgPackage::OutOfRange); // Class
    EXPECT_EQ(exports.GetCellText(row, 8), pkgPackage::OutOfRange); // Super
}

TEST_F(HostileTest, AMillionImportsEachInsideTheNext)
{
    PackageWriter w;
    const int32_t name = w.Name("Link");
    constexpr int32_t Count = 1000000;
    w.Imports.reserve(Count);
    // Import i lies in reference -i, so each import sits inside the one before it and the tree is
    // a single chain a million deep.
    for (int32_t i = 0; i < Count; ++i)
        w.Imports.push_back(TestImport().ClassIn(name).OfClass(name).In(-i).Named(name));
    pkgPackage package;
    ASSERT_EQ(Failure(w.Bytes(), package), "");
    PackagePages pages = BuildPages(package);
    size_t depth = 0;
    // Follows the first child at each level; a million links means the tree was built without
    // flattening the chain.
    for (psTreeNode* node = pages.ImportTree.get(); node->HasChildren();
         node = node->Children[0].get())
        ++depth;
    EXPECT_EQ(depth, static_cast<size_t>(Count));
    // The deepest path is cut to its seven innermost names.
    EXPECT_EQ(package.GetObjectPath(-Count), ".Link.Link.Link.Link.Link.Link.Link");
}
} // namespace
