/*
 * Holds the single table of notebook pages and a filter that picks the pages of one kind from it.
 */
#include "views/psPageSet.h"

#include "views/psColumnSets.h"
#include "views/psTreeBuilders.h"

const std::vector<psPageInfo>& psPageSet()
{
    // Built on the first call and kept for the program's life, so pointers from psPagesOfKind stay
    // valid. The two tree pages reuse the list pages' command-line names and column definitions
    // and draw their tree lines in the ObjectName column.
    static const std::vector<psPageInfo> pages = {
        {"tables", "Tables", "pvTables", psPageKind::List, psPageTable::Directory,
         DefineTablesColumns},
        {"names", "Names", "pvNames", psPageKind::List, psPageTable::Names, DefineNamesColumns},
        {"exports", "Exports", "pvExports", psPageKind::List, psPageTable::Exports,
         DefineExportColumns},
        {"imports", "Imports", "pvImports", psPageKind::List, psPageTable::Imports,
         DefineImportColumns},
        {"exports", "Export Tree", "ptExports", psPageKind::Tree, psPageTable::Exports,
         DefineExportColumns, ExportTreeModes, BuildExportTree, psExportColumns::ObjectName},
        {"imports", "Import Tree", "ptImports", psPageKind::Tree, psPageTable::Imports,
         DefineImportColumns, ImportTreeModes, BuildImportTree, psImportColumns::ObjectName},
    };
    return pages;
}

std::vector<const psPageInfo*> psPagesOfKind(psPageKind kind)
{
    std::vector<const psPageInfo*> pages;
    // The pointers point into the static table and keep its order.
    for (const psPageInfo& page : psPageSet())
        if (page.Kind == kind)
            pages.push_back(&page);
    return pages;
}
