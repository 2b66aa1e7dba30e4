/*
 * Each of the four list pages fills its list model's columns by passing the model and its package
 * to the matching column-set function.
 */
#include "psListPages.h"

#include "views/psColumnSets.h"

void psTablesPage::DefineColumns(psListModel& model)
{
    DefineTablesColumns(model, *m_package);
}

void psNamesPage::DefineColumns(psListModel& model)
{
    DefineNamesColumns(model, *m_package);
}

void psExportsPage::DefineColumns(psListModel& model)
{
    DefineExportColumns(model, *m_package);
}

void psImportsPage::DefineColumns(psListModel& model)
{
    DefineImportColumns(model, *m_package);
}
