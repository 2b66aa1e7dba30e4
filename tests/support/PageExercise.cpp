#include "PageExercise.h"

#include "package/pkgSerializer.h"
#include "views/psColumnSets.h"
#include "views/psTreeBuilders.h"

namespace
{
constexpr int MainColumn = 2;

size_t Walk(psListModel& model, psTreeNode& root)
{
    size_t cells = 0;
    std::vector<psTreeNode*> pending{&root};
    const int columns = static_cast<int>(model.GetColumns().size());
    while (!pending.empty())
    {
        psTreeNode* node = pending.back();
        pending.pop_back();
        for (int column = 0; column < columns; ++column, ++cells)
            psNodeText(model, *node, column, MainColumn);
        if (node->SortChildren)
            psSortChildren(model, *node, MainColumn);
        for (auto& child : node->Children)
            pending.push_back(child.get());
    }
    return cells;
}
} // namespace

PackagePages BuildPages(const pkgSerializer& package)
{
    PackagePages pages;
    for (auto define :
         {DefineTablesColumns, DefineNamesColumns, DefineExportColumns, DefineImportColumns})
    {
        pages.Lists.push_back(std::make_unique<psListModel>());
        define(*pages.Lists.back(), package);
    }
    pages.ExportTreeModel = std::make_unique<psListModel>();
    DefineExportColumns(*pages.ExportTreeModel, package);
    pages.ExportTree = BuildExportTree(package, 0);
    psSortChildren(*pages.ExportTreeModel, *pages.ExportTree, MainColumn);
    pages.ImportTreeModel = std::make_unique<psListModel>();
    DefineImportColumns(*pages.ImportTreeModel, package);
    pages.ImportTree = BuildImportTree(package, 0);
    psSortChildren(*pages.ImportTreeModel, *pages.ImportTree, MainColumn);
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
    for (int mode = 0; mode < static_cast<int>(ExportTreeModes().size()); ++mode)
        cells += Walk(*pages.ExportTreeModel, *BuildExportTree(package, mode));
    for (int mode = 0; mode < static_cast<int>(ImportTreeModes().size()); ++mode)
        cells += Walk(*pages.ImportTreeModel, *BuildImportTree(package, mode));
    return cells;
}
