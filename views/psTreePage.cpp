#include "views/psTreePage.h"

#include "base/psStrings.h"
#include "views/psColumnSets.h"
#include "views/psColumnWidths.h"
#include "views/psExportSelection.h"
#include "views/psPageSet.h"

#include <wx/sizer.h>

wxBEGIN_EVENT_TABLE(psTreePage, psPackagePage)
    EVT_COMBOBOX(wxID_ANY, psTreePage::OnModeSelected)
wxEND_EVENT_TABLE()

psTreePage::psTreePage(wxWindow* parent, const psPageInfo& info)
    : psPackagePage(parent, info.WindowName), m_info(info)
{
}

psTreePage::~psTreePage()
{
    if (m_tree)
        m_tree->DeleteRoot();
    m_root.reset();
    m_package = nullptr;
}

void psTreePage::OnPageSelected()
{
    if (!m_tree)
        return;
    m_tree->SetFocus();
    m_tree->ExpandRoot();
}

void psTreePage::AttachPackage(pkgPackage* package)
{
    m_package = package;
    wxArrayString views;
    for (const std::string& name : m_info.ViewNames())
        views.push_back(psAnsiToWx(name));
    m_modeChoice =
        new wxComboBox(this, wxID_ANY, views.empty() ? wxString() : views[0], wxDefaultPosition,
                       wxDefaultSize, views, wxCB_READONLY, wxDefaultValidator, "comboBox");
    m_tree = new psTreeList(this, wxID_ANY, "psTreeList");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_modeChoice, 0, wxEXPAND, 0);
    sizer->Add(m_tree, 1, wxEXPAND, 0);
    sizer->SetSizeHints(this);
    SetSizer(sizer);

    m_info.DefineColumns(m_tree->GetModel(), *m_package);
    const double scale = psColumnWidthScale(*m_tree);
    for (const psListColumn& column : m_tree->GetModel().GetColumns())
        m_tree->AddColumn(column.Title, psScaledColumnWidth(column.Width, scale), column.Alignment);
    m_tree->SetLeafIndent(true);
    Rebuild(0);

    // The Export Tree tells the frame which export a selected record node
    // shows; a caption node, and the Import Tree, that none is.
    const bool exports = m_info.Table == psPageTable::Exports;
    if (exports || m_info.Table == psPageTable::Imports)
        m_tree->Bind(wxEVT_TREE_SEL_CHANGED,
                     [this, exports](wxTreeEvent& event)
                     {
                         event.Skip();
                         const wxTreeItemId item = event.GetItem();
                         const psTreeItemData* data =
                             item.IsOk() ? m_tree->GetItemData(item) : nullptr;
                         const int row = data && data->m_node ? data->m_node->Row : -1;
                         psSendExportSelected(this, exports && row >= 0 ? row : -1);
                     });
}

void psTreePage::Rebuild(int view)
{
    // In one go, and the control lets go of the old nodes before they are
    // destroyed, so it never draws an item whose node is gone.
    m_tree->DeleteRoot();
    m_root.reset();
    m_root = m_info.BuildTree(*m_package, view);
    if (!m_root)
        return;
    m_tree->AddRootNode(m_root.get());
    m_tree->SetMainColumn(m_info.MainColumn);
    m_tree->ExpandRoot();
}

void psTreePage::OnModeSelected(wxCommandEvent& event)
{
    Rebuild(event.GetSelection());
    // The new view starts with nothing selected.
    psSendExportSelected(this, -1);
}
