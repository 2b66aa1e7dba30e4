// Inputs that break what the fuzz targets (fuzz/) hold the program to, each
// written here in its smallest form, with what the program must do instead.

#include "controls/psListModel.h"
#include "package/pkgFlags.h"
#include "package/pkgPackage.h"
#include "support/PackageWriter.h"
#include "support/TestSupport.h"
#include "views/psColumnSets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define PAKSCOPE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAKSCOPE_TEST_ASAN 1
#endif
#endif
#ifdef PAKSCOPE_TEST_ASAN
// The sanitizer's own count of live heap bytes (its allocator bypasses malloc's).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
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

// The seven names of a chain, each of the longest length: 'A' to 'G'
// repeated 253 times. Record i of a chain takes the Letter(i)th of them, in
// an order that does not repeat, so that its paths differ early on.
std::vector<int32_t> LongestNames(PackageWriter& writer)
{
    std::vector<int32_t> names;
    for (char c = 'A'; c < 'A' + 7; ++c)
        names.push_back(writer.Name(std::string(253, c)));
    return names;
}

size_t Letter(int32_t record)
{
    return (static_cast<uint32_t>(record) * 2654435761u >> 16) % 7;
}

// The path of record `innermost` of a chain where each record lies in the
// one before it: its seven innermost names, after a dot for those cut off.
std::string ChainPath(int32_t innermost)
{
    std::string path;
    for (int32_t at = innermost; at > innermost - 7; --at)
        path.insert(0, "." + std::string(253, static_cast<char>('A' + Letter(at))));
    return path;
}

struct PageCase
{
    const char* Page;
    void (*Define)(psListModel&, const pkgPackage&);
    void (*Fill)(PackageWriter&, int32_t count);
    int32_t Count;     // records, for a file of about 96 KiB
    int PackageColumn; // the Package column's index
};

// Each export inside the one before it, also of its class and its super:
// 16 bytes in the file, three paths of 1,777 characters on the page.
void ExportChain(PackageWriter& writer, int32_t count)
{
    const std::vector<int32_t> names = LongestNames(writer);
    for (int32_t i = 0; i < count; ++i)
        writer.Exports.push_back(TestExport().OfClass(i).Extends(i).In(i).Named(names[Letter(i)]));
}

// Each import inside the one before it: 7 bytes in the file, a path of
// 1,777 characters and three names of 253 on the page.
void ImportChain(PackageWriter& writer, int32_t count)
{
    const std::vector<int32_t> names = LongestNames(writer);
    for (int32_t i = 0; i < count; ++i)
        writer.Imports.push_back(TestImport()
                                     .ClassIn(names[(Letter(i) + 1) % 7])
                                     .OfClass(names[(Letter(i) + 2) % 7])
                                     .In(-i)
                                     .Named(names[Letter(i)]));
}

// Loads a chain of `count` records and makes every cell of its page, the
// page then sorted by Package as a click on the heading does. Returns the
// heap that holds while the page is open; `bytes` is the file's size.
size_t HeldByPage(const PageCase& c, int32_t count, const TempDir& dir, size_t& bytes)
{
    PackageWriter writer;
    c.Fill(writer, count);
    const std::string path = writer.Write(dir.File("chain.u"));
    bytes = ReadWholeFile(path).size();

    const size_t before = HeapInUse();
    pkgPackage package;
    package.OpenFile(path);
    psListModel model;
    c.Define(model, package);
    const int columns = static_cast<int>(model.GetColumns().size());
    for (int row = 0; row < model.VisibleCount(); ++row)
        for (int column = 0; column < columns; ++column)
            model.GetCellText(row, column);
    model.SortBy(c.PackageColumn, false);
    const size_t now = HeapInUse();

    // The texts stay whole: the last record lies in a chain cut to seven names.
    model.SortBy(0, true);
    EXPECT_EQ(model.GetCellText(count - 1, c.PackageColumn), ChainPath(count - 2));
    return now > before ? now - before : 0;
}

// Each byte more in the file holds at most 100 bytes more on the heap while
// every cell of its page is made (the fuzz targets' budget is 100 a byte and
// a constant). The model kept every text it made: a path cell turns a 4-byte
// reference into up to 1,777 characters and a name cell a 1-byte index into
// up to 253, some 460 bytes a byte here: a 1 MiB file of chained records held
// 470 MB for one page.
TEST(FuzzRegression, EveryCellOfAPageHoldsMemoryInProportionToTheFile)
{
    TempDir dir;
    LogCapture quiet;
    const PageCase cases[] = {
        {"exports", DefineExportColumns, ExportChain, 6144, 4},
        {"imports", DefineImportColumns, ImportChain, 14000, 4},
    };
    for (const PageCase& c : cases)
    {
        SCOPED_TRACE(c.Page);
        size_t smallBytes = 0;
        size_t largeBytes = 0;
        const size_t small = HeldByPage(c, c.Count / 3, dir, smallBytes);
        const size_t large = HeldByPage(c, c.Count, dir, largeBytes);
        const size_t more = large > small ? large - small : 0;
        EXPECT_LE(more, 100 * (largeBytes - smallBytes))
            << more << " bytes more held for " << largeBytes - smallBytes << " bytes more of file";
    }
}
} // namespace
