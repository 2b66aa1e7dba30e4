/*
 * Ties the export and import tree pages to the tree builders. Each page fills its drop-down from
 * the builder's view names, defines its table's columns with ObjectName as the main column, and
 * builds the chosen mode's tree into m_root.
 */
#include "psTreePages.h"

#include "controls/psStrings.h"
#include "views/psColumnSets.h"
#include "views/psTreeBuilders.h"

namespace
{
// The tree lines, buttons and captions go in the "ObjectName" column.
constexpr int ObjectNameColumn = 2;

void Fill(wxArrayString& modes, const std::vector<std::string>& names)
{
    // The list is cleared first, so filling it again does not repeat the names.
    modes.clear();
    for (const std::string& name : names)
        modes.push_back(psAnsiToWx(name));
}
} // namespace

void psExportTreePage::FillModes()
{
    Fill(m_modes, ExportTreeModes());
}

void psExportTreePage::DefineColumns(psListModel& model)
{
    DefineExportColumns(model, *m_package);
    m_mainColumn = ObjectNameColumn;
}

void psExportTreePage::BuildTree(int mode)
{
    m_root = BuildExportTree(*m_package, mode);
}

void psImportTreePage::FillModes()
{
    Fill(m_modes, ImportTreeModes());
}

void psImportTreePage::DefineColumns(psListModel& model)
{
    DefineImportColumns(model, *m_package);
    m_mainColumn = ObjectNameColumn;
}

void psImportTreePage::BuildTree(int mode)
{
    m_root = BuildImportTree(*m_package, mode);
}
