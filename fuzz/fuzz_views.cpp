// Loads each input as a package file and, when it loads, makes everything
// the pages would show of it: every cell of the four list pages, filtered
// and sorted; every view of both tree pages, walked to the last node; and
// the names and paths of references inside and outside the tables.

#include "FuzzPackage.h"

#include "base/psStrings.h"
#include "controls/psListModel.h"
#include "controls/psMathEx.h"
#include "controls/psRegExOptions.h"
#include "controls/psTreeNode.h"
#include "views/psCells.h"
#include "views/psPageSet.h"
#include "views/psTreeWalk.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include <wx/string.h>

namespace
{
// Bytes of the input that pick filters, columns and references. Choices are
// taken from the end of the input, where the tables are, since the header's
// first bytes hardly change between inputs that load.
class Picks
{
public:
    Picks(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint32_t Next()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4 && m_size > 0; ++i)
            value = value << 8 | m_data[m_size - 1 - (m_at++) % m_size];
        return value;
    }

    // Little-endian 32-bit words of the input, read at every fourth byte.
    std::vector<int32_t> Words(size_t limit) const
    {
        std::vector<int32_t> words;
        for (size_t at = 0; at + 4 <= m_size && words.size() < limit; at += 4)
        {
            const uint32_t bits = static_cast<uint32_t>(m_data[at]) |
                                  static_cast<uint32_t>(m_data[at + 1]) << 8 |
                                  static_cast<uint32_t>(m_data[at + 2]) << 16 |
                                  static_cast<uint32_t>(m_data[at + 3]) << 24;
            words.push_back(static_cast<int32_t>(bits));
        }
        return words;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

void ReadAllCells(psListModel& model)
{
    const int columns = static_cast<int>(model.GetColumns().size());
    const int rows = model.VisibleCount();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            model.GetCellText(row, column);
}

// The visible rows are distinct rows of the model.
void CheckVisibleRows(const psListModel& model)
{
    const int rows = model.RowCount();
    FuzzCheck(model.VisibleCount() <= rows, "more visible rows than rows");
    std::vector<bool> seen(static_cast<size_t>(rows), false);
    for (int row : model.GetVisibleRows())
    {
        FuzzCheck(row >= 0 && row < rows, "a visible row outside the model");
        FuzzCheck(!seen[static_cast<size_t>(row)], "a row is visible twice");
        seen[static_cast<size_t>(row)] = true;
    }
}

// One list page: its cells, then a filter, a few sorts and the cells again.
void ListPage(const pkgPackage& package, const psPageInfo& page, Picks& picks,
              const FuzzMemoryBudget& budget)
{
    static const char* const TextFilters[] = {"e", "^[A-Z]", "t$|^C", "[[:digit:]]", "."};
    static const char* const NumberFilters[] = {"0", "!0", "-1", "0x10", "!+1"};

    psListModel model;
    page.DefineColumns(model, package);
    const int columns = static_cast<int>(model.GetColumns().size());
    FuzzCheck(model.VisibleCount() == model.RowCount(), "a new page hides rows");
    ReadAllCells(model);
    budget.Check("with every cell of a list page");

    std::vector<wxString> filters(static_cast<size_t>(columns));
    const int filtered = static_cast<int>(picks.Next() % static_cast<uint32_t>(columns));
    const uint32_t which = picks.Next() % 5;
    const bool number = dynamic_cast<psMathEx*>(&model.GetFilter(filtered)) != nullptr;
    filters[static_cast<size_t>(filtered)] = number ? NumberFilters[which] : TextFilters[which];
    model.ApplyFilters(filters, GetRegExFlags());
    CheckVisibleRows(model);

    const int sorted = static_cast<int>(picks.Next() % static_cast<uint32_t>(columns));
    model.SortBy(sorted, false);
    model.SortBy(sorted, false); // the second click reverses
    model.SortBy(0, true);
    model.SortBy(columns - 1, false);
    CheckVisibleRows(model);
    ReadAllCells(model);
    budget.Check("with a list page filtered and sorted");

    model.ApplyFilters(std::vector<wxString>(static_cast<size_t>(columns)), GetRegExFlags());
    FuzzCheck(model.VisibleCount() == model.RowCount(), "no filter, yet rows are hidden");
}

// Every view of a tree page, walked as the page shows it with every node
// expanded.
void TreePage(const pkgPackage& package, const psPageInfo& page, const FuzzMemoryBudget& budget)
{
    psListModel model;
    page.DefineColumns(model, package);
    const int columns = static_cast<int>(model.GetColumns().size());
    const int rows = model.RowCount();
    for (int view = 0; view < static_cast<int>(page.ViewNames().size()); ++view)
    {
        std::unique_ptr<psTreeNode> root = page.BuildTree(package, view);
        FuzzCheck(root->Row == -1, "the root of a view is a record");
        std::vector<bool> shown(static_cast<size_t>(rows), false);
        psWalkExpandedTree(model, *root, page.MainColumn,
                           [&](psTreeNode& node, int)
                           {
                               FuzzCheck(node.Row >= -1 && node.Row < rows, "a node names no row");
                               if (node.Row >= 0)
                               {
                                   FuzzCheck(!shown[static_cast<size_t>(node.Row)],
                                             "a record shows twice in a view");
                                   shown[static_cast<size_t>(node.Row)] = true;
                               }
                               for (int column = 0; column < columns; ++column)
                                   psNodeText(model, node, column, page.MainColumn);
                               for (auto& child : node.Children)
                                   FuzzCheck(child && child->Parent == &node,
                                             "a child does not know its parent");
                           });
        budget.Check("with a whole tree view");
    }
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// Paths are sorted without making their texts: in the order their texts
// have. Compares the paths of neighbours in a list of references.
void CheckPathOrder(const pkgPackage& package, const std::vector<int32_t>& references)
{
    for (size_t i = 0; i + 1 < references.size(); ++i)
    {
        const int32_t a = references[i];
        const int32_t b = references[i + 1];
        const int byPieces =
            psComparePaths(package.GetObjectPathPieces(a), package.GetObjectPathPieces(b));
        const int byText = psStricmp(package.GetObjectPath(a), package.GetObjectPath(b));
        FuzzCheck(Sign(byPieces) == Sign(byText), "two paths sort apart from their texts");
    }
}

// Names and paths of every kind of argument: in the tables, at and past
// their ends, the extremes of the type and numbers from the input.
void Lookups(const pkgPackage& package, const Picks& picks)
{
    const auto names = static_cast<int32_t>(package.Names.Records.size());
    const auto exports = static_cast<int32_t>(package.Exports.Records.size());
    const auto imports = static_cast<int32_t>(package.Imports.Records.size());
    std::vector<int32_t> values = {0,
                                   1,
                                   -1,
                                   names,
                                   names + 1,
                                   exports,
                                   exports + 1,
                                   -imports,
                                   -imports - 1,
                                   std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::min() + 1,
                                   std::numeric_limits<int32_t>::max()};
    for (int32_t word : picks.Words(64))
        values.push_back(word);

    const std::string outOfRange = pkgPackage::OutOfRange;
    FuzzCheck(package.GetObjectName(0) == "INVALID", "reference 0 has a name");
    FuzzCheck(package.GetObjectPath(0).empty(), "reference 0 has a path");
    for (int32_t value : values)
    {
        const std::string name = package.GetName(value);
        if (value < 0 || value >= names)
            FuzzCheck(name == outOfRange, "a name index outside the table has a name");

        const std::string objectName = package.GetObjectName(value);
        const std::string path = package.GetObjectPath(value);
        const bool inTables = (value > 0 && value <= exports) ||
                              (value < 0 && static_cast<int64_t>(value) >= -int64_t{imports});
        if (value != 0 && !inTables)
        {
            FuzzCheck(objectName == outOfRange, "a reference outside the tables has a name");
            FuzzCheck(path == outOfRange, "a reference outside the tables has a path");
        }
    }

    // The references the path columns show, with those above.
    const size_t shown = 256;
    for (size_t i = 0; i < package.Exports.Records.size() && i < shown; ++i)
    {
        const pkgExportItem& item = package.Exports.Records[i];
        values.insert(values.end(), {item.Package, item.Class.Value, item.Super.Value});
    }
    for (size_t i = 0; i < package.Imports.Records.size() && i < shown; ++i)
        values.push_back(package.Imports.Records[i].Package);
    CheckPathOrder(package, values);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzMemoryBudget budget(size);
    std::unique_ptr<pkgPackage> package = FuzzLoadChecked(data, size, budget);
    if (!package)
        return 0;
    Picks picks(data, size);
    for (const psPageInfo& page : psPageSet())
    {
        if (page.Kind == psPageKind::List)
            ListPage(*package, page, picks, budget);
        else
            TreePage(*package, page, budget);
    }
    Lookups(*package, picks);
    return 0;
}
