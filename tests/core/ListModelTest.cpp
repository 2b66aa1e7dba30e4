#include "base/psStrings.h"
#include "controls/psListModel.h"
#include "controls/psMathEx.h"
#include "controls/psRegExFilter.h"
#include "package/pkgFlags.h"
#include "package/pkgPackage.h"
#include "support/PackageWriter.h"
#include "support/TestSupport.h"
#include "views/psColumnSets.h"

#include <gtest/gtest.h>

#include <numeric>

#include <wx/regex.h>

namespace
{
// Texts from a vector; counts how often a text is computed and compared.
class VectorCell : public psCellSource
{
public:
    explicit VectorCell(std::vector<std::string> texts) : Texts(std::move(texts)) {}

    std::string& GetText(std::string& cached, int row) override
    {
        if (cached.empty())
        {
            ++Computed;
            cached = Texts[static_cast<size_t>(row)];
        }
        return cached;
    }
    bool Less(std::string& a, int rowA, std::string& b, int rowB) override
    {
        ++Compared;
        return psCellSource::Less(a, rowA, b, rowB);
    }

    std::vector<std::string> Texts;
    int Computed = 0;
    int Compared = 0;
};

// A filter that counts the cells it is asked about.
class CountingFilter : public psRegExFilter
{
public:
    bool MatchesText(std::string_view cell, int flags) override
    {
        ++Asked;
        return psRegExFilter::MatchesText(cell, flags);
    }
    int Asked = 0;
};

class ListModelTest : public ::testing::Test
{
protected:
    // Columns: 0 a row label, 1 a number, 2 a word.
    void SetUp() override
    {
        Add("Label", {"r0", "r1", "r2", "r3", "r4", "r5"}, std::make_unique<CountingFilter>());
        Add("Number", {"5", "3", "5", "1", "0x10", "3"}, std::make_unique<psMathEx>());
        Add("Word", {"beta", "Alpha", "gamma", "alpha", "Beta", "delta"},
            std::make_unique<CountingFilter>());
        m_model.Reset(6);
    }

    void Add(const char* title, std::vector<std::string> texts,
             std::unique_ptr<psColumnFilter> filter)
    {
        auto cell = std::make_unique<VectorCell>(std::move(texts));
        m_cells.push_back(cell.get());
        m_filters.push_back(filter.get());
        m_model.AddColumn(psListColumn{title, 0, 50})
            .AddCellSource(std::move(cell))
            .AddFilter(std::move(filter));
    }

    std::string Labels()
    {
        std::string labels;
        for (int i = 0; i < m_model.VisibleCount(); ++i)
            labels += m_model.GetCellText(i, 0).substr(1);
        return labels;
    }

    psListModel m_model;
    std::vector<VectorCell*> m_cells;
    std::vector<psColumnFilter*> m_filters;
};

TEST_F(ListModelTest, ResetShowsEveryRowInRowOrder)
{
    EXPECT_EQ(m_model.RowCount(), 6);
    EXPECT_EQ(m_model.VisibleCount(), 6);
    EXPECT_EQ(Labels(), "012345");
    EXPECT_EQ(m_model.GetSortColumn(), 0);
    EXPECT_EQ(m_model.GetColumns().size(), 3u);
    EXPECT_EQ(m_model.GetColumns()[1].Title, "Number");

    m_model.Reset(0);
    EXPECT_EQ(m_model.RowCount(), 0);
    EXPECT_EQ(m_model.VisibleCount(), 0);

    psListModel empty;
    empty.Reset(10);
    EXPECT_EQ(empty.RowCount(), 0);
}

TEST_F(ListModelTest, TextsAreComputedOnceAndCached)
{
    m_model.GetCellText(2, 2);
    m_model.GetCellText(2, 2);
    m_model.SortBy(2, false);
    m_model.SortBy(1, false);
    m_model.SortBy(2, false);
    EXPECT_EQ(m_cells[2]->Computed, 6);
    m_model.Reset(6); // forgets them
    m_model.GetCellText(2, 2);
    EXPECT_EQ(m_cells[2]->Computed, 7);
}

TEST_F(ListModelTest, SortingIsStableAndASecondClickReverses)
{
    // Right after Reset column 0 is the sort column: the first click reverses
    // without comparing anything.
    m_model.SortBy(0, false);
    EXPECT_EQ(Labels(), "543210");
    EXPECT_EQ(m_cells[0]->Compared, 0);

    m_model.SortBy(2, false);      // ascending, ignoring case; equal words keep their order
    EXPECT_EQ(Labels(), "314052"); // alpha(3) and Alpha(1) keep their reversed order
    m_model.SortBy(2, false);      // the exact reverse
    EXPECT_EQ(Labels(), "250413");
    m_model.SortBy(2, true); // forced: ascending again, stable from the present order
    EXPECT_EQ(Labels(), "130452");
}

TEST_F(ListModelTest, FiltersCombineInColumnOrder)
{
    m_model.SortBy(2, false);
    m_model.SortBy(2, false); // descending by word
    // Empty texts filter nothing and sort ascending by the sort column.
    EXPECT_EQ(m_model.ApplyFilters({"", "", ""}, 4), 6);
    EXPECT_EQ(Labels(), "130452");

    // Number 3 and a word starting with a: only row 1 passes both.
    EXPECT_EQ(m_model.ApplyFilters({"", "3", "^a"}, 4), 1);
    EXPECT_EQ(Labels(), "1");
    // The word filter only saw the rows that passed the number filter.
    auto* words = static_cast<CountingFilter*>(m_filters[2]);
    EXPECT_EQ(words->Asked, 2);

    // Case matters once the flags say so.
    EXPECT_EQ(m_model.ApplyFilters({"", "", "^a"}, 0), 1);
    EXPECT_EQ(Labels(), "3");
    // Hexadecimal and negated numbers.
    EXPECT_EQ(m_model.ApplyFilters({"", "0x10", ""}, 4), 1);
    EXPECT_EQ(m_model.ApplyFilters({"", "!5", ""}, 4), 4);
}

TEST_F(ListModelTest, AnInvalidFilterLeavesItsColumnAlone)
{
    EXPECT_EQ(m_model.ApplyFilters({"[", "3", ""}, 4), 2);
    EXPECT_EQ(Labels(), "15");
    EXPECT_FALSE(m_filters[0]->IsValid());
    EXPECT_EQ(m_model.ApplyFilters({"r[1-4]", "bad", "a"}, 4), 4);
    EXPECT_EQ(Labels(), "1234");
}

TEST_F(ListModelTest, FewerTextsThanColumns)
{
    EXPECT_EQ(m_model.ApplyFilters({"r1"}, 4), 1);
    EXPECT_EQ(m_model.ApplyFilters({}, 4), 6);
}
} // namespace

namespace
{
// A package whose exports name every kind of name and path: paths cut
// after seven names, empty names, names that differ in case only, names
// and references out of range. With outliers, the out-of-range values lie
// far from the others.
std::string WriteSortFixture(const TempDir& dir, bool outliers)
{
    PackageWriter w;
    const int32_t empty = w.Name("");
    int32_t outer = 0;
    for (const char* name : {"a", "B", "c", "D", "e", "F", "g", "H"})
        outer = w.Export(TestExport().In(outer).Named(w.Name(name)).Flags(4));
    const int32_t blank = w.Export(TestExport().Named(empty).Flags(4));
    const int32_t inBlank = w.Export(TestExport().In(blank).Named(w.Name("x")).Flags(4));
    const int32_t upper = w.Export(TestExport().Named(w.Name("A")).Flags(4));
    const int32_t lower = w.Export(TestExport().Named(w.Name("b")).Flags(4));
    // Texts that differ only after their first sixteen bytes.
    const int32_t longB = w.Export(TestExport().Named(w.Name("SixteenBytesLong_b")).Flags(4));
    const int32_t longA = w.Export(TestExport().Named(w.Name("sixteenbyteslong_A")).Flags(4));
    const int32_t core = w.Import(TestImport().Named(w.Name("Core")));
    w.Import(TestImport().In(core).Named(w.Name("object")));
    const int32_t far = outliers ? 9999 : 40;
    for (int32_t reference : {outer, outer - 1, blank, inBlank, upper, lower, longB, longA, 1, 2,
                              -1, -2, far, -far, 0, upper, far + 1, outer})
        w.Export(
            TestExport().OfClass(reference).Named(reference > 0 ? reference % 7 : far).Flags(4));
    return w.Write(dir.File(outliers ? "outliers.u" : "paths.u"));
}

TEST(ColumnSets, NameAndPathColumnsSortStablyAsTheirTexts)
{
    TempDir dir;
    LogCapture quiet;
    for (bool outliers : {false, true})
    {
        pkgPackage package;
        package.OpenFile(WriteSortFixture(dir, outliers));
        for (int column : {2, 4, 6}) // ObjectName, Package, Class
        {
            psListModel model;
            DefineExportColumns(model, package);
            std::vector<std::string> texts;
            for (int row = 0; row < model.RowCount(); ++row)
                texts.push_back(model.RowText(row, column));
            // The order a stable sort on the texts gives from a start order.
            auto byText = [&](std::vector<int> rows)
            {
                std::stable_sort(rows.begin(), rows.end(),
                                 [&](int a, int b) { return psStricmp(texts[a], texts[b]) < 0; });
                return rows;
            };

            model.SortBy(column, false);
            std::vector<int> start(model.RowCount());
            std::iota(start.begin(), start.end(), 0);
            EXPECT_EQ(model.GetVisibleRows(), byText(start)) << column << outliers;

            // Equal texts keep the order they had, also when it is not row order.
            model.SortBy(column, false);
            std::vector<int> reversed = model.GetVisibleRows();
            model.SortBy(column, true);
            EXPECT_EQ(model.GetVisibleRows(), byText(reversed)) << column << outliers;
        }
    }
}
} // namespace
