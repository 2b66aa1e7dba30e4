/*
 * Builds the page models for a package the way the notebook does, without windows. BuildPages
 * defines columns for every list page and builds and sorts the first view of the two tree pages.
 * Produce asks every list cell for its text, sorts each list by each column, then builds every
 * view of both trees afresh and walks it with that tree page's model. ProduceEverything only
 * counts the cells; EveryCellText keeps their texts in that order.
 */
#include "PageExercise.h"

#include "package/pkgPackage.h"
#include "views/psPageSet.h"
#include "views/psTreeWalk.h"

#include <functional>
#include <string>

namespace
{
using CellSink = std::function<void(const std::string&)>;

// Every node of a view as the expanded page shows it, every cell of each.
size_t Walk(psListModel& model, const psPageInfo& page, psTreeNode& root, const CellSink& sink)
{
    size_t cells = 0;
    const int columns = static_cast<int>(model.GetColumns().size());
    psWalkExpandedTree(model, root, page.MainColumn,
                       [&](psTreeNode& node, int depth)
                       {
                           for (int column = 0; column < columns; ++column, ++cells)
                           {
                               // The text is asked for even without a sink, so ProduceEverything
                               // still runs each cell's code; every column of every node counts as
                               // one cell.
                               const std::string text =
                                   psNodeText(model, node, column, page.MainColumn);
                               if (sink)
                                   sink(std::to_string(depth) + ' ' + text);
                           }
                       });
    return cells;
}

// The first view of a tree page, its top level sorted as showing it does.
void FirstView(const pkgPackage& package, const psPageInfo& page,
               std::unique_ptr<psListModel>& model, std::unique_ptr<psTreeNode>& root)
{
    model = std::make_unique<psListModel>();
    page.DefineColumns(*model, package);
    root = page.BuildTree(package, 0);
    psSortChildren(*model, *root, page.MainColumn);
}
} // namespace

PackagePages BuildPages(const pkgPackage& package)
{
    PackagePages pages;
    for (const psPageInfo* page : psPagesOfKind(psPageKind::List))
    {
        pages.Lists.push_back(std::make_unique<psListModel>());
        page->DefineColumns(*pages.Lists.back(), package);
    }
    const std::vector<const psPageInfo*> trees = psPagesOfKind(psPageKind::Tree);
    // Needs at least two tree pages, the first taken as the export tree and the second as the
    // import tree.
    FirstView(package, *trees[0], pages.ExportTreeModel, pages.ExportTree);
    FirstView(package, *trees[1], pages.ImportTreeModel, pages.ImportTree);
    return pages;
}

namespace
{
size_t Produce(const pkgPackage& package, const CellSink& sink)
{
    size_t cells = 0;
    PackagePages pages = BuildPages(package);
    for (auto& model : pages.Lists)
    {
        const int columns = static_cast<int>(model->GetColumns().size());
        for (int row = 0; row < model->VisibleCount(); ++row)
            for (int column = 0; column < columns; ++column, ++cells)
            {
                const std::string text = model->GetCellText(row, column);
                if (sink)
                    sink(text);
            }
        // Sorted after the cells are read, so the collected texts do not depend on it; each
        // column's sort is only run.
        for (int column = 0; column < columns; ++column)
            model->SortBy(column, false);
    }
    const std::vector<const psPageInfo*> trees = psPagesOfKind(psPageKind::Tree);
    psListModel* models[] = {pages.ExportTreeModel.get(), pages.ImportTreeModel.get()};
    for (size_t t = 0; t < trees.size(); ++t)
        for (int view = 0; view < static_cast<int>(trees[t]->ViewNames().size()); ++view)
            cells += Walk(*models[t], *trees[t], *trees[t]->BuildTree(package, view), sink);
    return cells;
}
} // namespace

size_t ProduceEverything(const pkgPackage& package)
{
    return Produce(package, nullptr);
}

std::vector<std::string> EveryCellText(const pkgPackage& package)
{
    std::vector<std::string> texts;
    Produce(package, [&](const std::string& text) { texts.push_back(text); });
    return texts;
}
