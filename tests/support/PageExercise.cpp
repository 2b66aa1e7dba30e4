#include "PageExercise.h"

#include "package/pkgSerializer.h"
#include "views/psPageSet.h"
#include "views/psTreeWalk.h"

namespace
{
// Every node of a view as the expanded page shows it, every cell of each.
size_t Walk(psListModel& model, const psPageInfo& page, psTreeNode& root)
{
    size_t cells = 0;
    const int columns = static_cast<int>(model.GetColumns().size());
    psWalkExpandedTree(model, root, page.MainColumn,
                       [&](psTreeNode& node, int)
                       {
                           for (int column = 0; column < columns; ++column, ++cells)
                               psNodeText(model, node, column, page.MainColumn);
                       });
    return cells;
}

// The first view of a tree page, its top level sorted as showing it does.
void FirstView(const pkgSerializer& package, const psPageInfo& page,
               std::unique_ptr<psListModel>& model, std::unique_ptr<psTreeNode>& root)
{
    model = std::make_unique<psListModel>();
    page.DefineColumns(*model, package);
    root = page.BuildTree(package, 0);
    psSortChildren(*model, *root, page.MainColumn);
}
} // namespace

PackagePages BuildPages(const pkgSerializer& package)
{
    PackagePages pages;
    for (const psPageInfo* page : psPagesOfKind(psPageKind::List))
    {
        pages.Lists.push_back(std::make_unique<psListModel>());
        page->DefineColumns(*pages.Lists.back(), package);
    }
    const std::vector<const psPageInfo*> trees = psPagesOfKind(psPageKind::Tree);
    FirstView(package, *trees[0], pages.ExportTreeModel, pages.ExportTree);
    FirstView(package, *trees[1], pages.ImportTreeModel, pages.ImportTree);
    return pages;
}

size_t ProduceEverything(const pkgSerializer& package)
{
    size_t cells = 0;
    PackagePages pages = BuildPages(package);
    for (auto& model : pages.Lists)
    {
        const int columns = static_cast<int>(model->GetColumns().size());
        for (int row = 0; row < model->VisibleCount(); ++row)
            for (int column = 0; column < columns; ++column, ++cells)
                model->GetCellText(row, column);
        for (int column = 0; column < columns; ++column)
            model->SortBy(column, false);
    }
    const std::vector<const psPageInfo*> trees = psPagesOfKind(psPageKind::Tree);
    psListModel* models[] = {pages.ExportTreeModel.get(), pages.ImportTreeModel.get()};
    for (size_t t = 0; t < trees.size(); ++t)
        for (int view = 0; view < static_cast<int>(trees[t]->ViewNames().size()); ++view)
            cells += Walk(*models[t], *trees[t], *trees[t]->BuildTree(package, view));
    return cells;
}
