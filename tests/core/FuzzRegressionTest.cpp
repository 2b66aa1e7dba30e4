// Inputs the fuzz targets (fuzz/) showed the program mishandling, each
// written here as its smallest form, with what the program must do instead.

#include "controls/psListModel.h"
#include "package/pkgFlags.h"
#include "package/pkgSerializer.h"
#include "support/PackageWriter.h"
#include "support/TestSupport.h"
#include "views/psColumnSets.h"

#include <gtest/gtest.h>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define PAKSCOPE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAKSCOPE_TEST_ASAN 1
#endif
#endif
#ifdef PAKSCOPE_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace
{
// Bytes the process holds on the heap right now.
size_t HeapInUse()
{
#ifdef PAKSCOPE_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Seven names of the longest length, 'A' to 'G' repeated: every path made
// of them is as long as a path can be.
std::vector<int32_t> LongestNames(PackageWriter& writer)
{
    std::vector<int32_t> names;
    for (char c = 'A'; c < 'A' + 7; ++c)
        names.push_back(writer.Name(std::string(253, c)));
    return names;
}

// In a chain where each record lies in the one before it and record i is
// named by the (i % 7)th of LongestNames: the path of record `innermost`,
// cut to its seven innermost names after a dot for those cut off.
std::string ChainPath(int32_t innermost)
{
    std::string path;
    for (int32_t at = innermost; at > innermost - 7; --at)
        path.insert(0, "." + std::string(253, static_cast<char>('A' + at % 7)));
    return path;
}

struct PageCase
{
    const char* Page;
    void (*Define)(psListModel&, const pkgSerializer&);
    void (*Fill)(PackageWriter&, int32_t count);
    int32_t Count;     // records, for a file of about 256 KiB
    int PackageColumn; // the Package column's index
};

// Each export inside the one before it, also of its class and its super:
// 16 bytes in the file, three paths of 1,777 characters on the page.
void ExportChain(PackageWriter& writer, int32_t count)
{
    const std::vector<int32_t> names = LongestNames(writer);
    for (int32_t i = 0; i < count; ++i)
        writer.Exports.push_back(TestExport{i, i, i, names[static_cast<size_t>(i % 7)], 0, 0, 0});
}

// Each import inside the one before it: 7 bytes in the file, a path of
// 1,777 characters and three names of 253 on the page.
void ImportChain(PackageWriter& writer, int32_t count)
{
    const std::vector<int32_t> names = LongestNames(writer);
    for (int32_t i = 0; i < count; ++i)
        writer.Imports.push_back(TestImport{names[static_cast<size_t>((i + 1) % 7)],
                                            names[static_cast<size_t>((i + 2) % 7)], -i,
                                            names[static_cast<size_t>(i % 7)]});
}

// Every cell of a page of a file of N bytes, the page sorted by each of its
// columns in turn as a click on each heading does, holds at most 100 N bytes
// plus 32 MiB on the heap (the fuzz targets' budget). The model kept every
// text it made: a path cell turns a 4-byte reference into up to 1,777
// characters and a name cell a 1-byte index into up to 253, so a 1 MiB file
// of chained records held some 470 MB for one page.
TEST(FuzzRegression, EveryCellOfAPageHoldsMemoryInProportionToTheFile)
{
    BuildFlagTables();
    TempDir dir;
    LogCapture quiet;
    const PageCase cases[] = {
        {"exports", DefineExportColumns, ExportChain, 16384, 4},
        {"imports", DefineImportColumns, ImportChain, 37500, 4},
    };
    for (const PageCase& c : cases)
    {
        SCOPED_TRACE(c.Page);
        PackageWriter writer;
        c.Fill(writer, c.Count);
        const std::string path = writer.Write(dir.File("chain.u"));
        const size_t bytes = ReadWholeFile(path).size();

        const size_t before = HeapInUse();
        pkgSerializer package;
        package.OpenFile(pkgFileChoice::FromPath(path));
        psListModel model;
        c.Define(model, package);
        const int columns = static_cast<int>(model.GetColumns().size());
        ASSERT_EQ(model.VisibleCount(), c.Count);
        for (int row = 0; row < model.VisibleCount(); ++row)
            for (int column = 0; column < columns; ++column)
                model.GetCellText(row, column);
        for (int column = 1; column < columns; ++column)
            model.SortBy(column, false);
        const size_t now = HeapInUse();
        const size_t held = now > before ? now - before : 0;
        EXPECT_LE(held, 100 * bytes + 32 * 1024 * 1024)
            << held << " bytes held for a file of " << bytes;

        // The texts stay whole: the last record lies in a chain cut to seven names.
        model.SortBy(0, true);
        EXPECT_EQ(model.GetCellText(c.Count - 1, c.PackageColumn), ChainPath(c.Count - 2));
    }
}
} // namespace
