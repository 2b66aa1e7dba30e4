#include "psTreePage.h"

#include <wx/sizer.h>

wxBEGIN_EVENT_TABLE(psTreePage, psPackagePage) EVT_COMBOBOX(wxID_ANY, psTreePage::OnModeSelected)
    wxEND_EVENT_TABLE()

        namespace
{
    // Tree styles of the control: buttons, no lines, hidden root, texts asked on
    // demand, full-row highlight.
    constexpr long TreeStyle = 0x0001 | 0x0004 | 0x0800 | 0x1000 | 0x2000;
} // namespace

psTreePage::psTreePage(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style, const wxString& name)
    : psPackagePage(parent, id, pos, size, style, name)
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

psPackagePage* psTreePage::AttachPackage(pkgSerializer* package)
{
    m_package = package;
    FillModes();
    m_modeChoice =
        new wxComboBox(this, wxID_ANY, m_modes.empty() ? wxString() : m_modes[0], wxDefaultPosition,
                       wxDefaultSize, m_modes, wxCB_READONLY, wxDefaultValidator, "comboBox");
    m_tree = new psTreeList(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, TreeStyle,
                            wxDefaultValidator, "psTreeList");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_modeChoice, 0, wxEXPAND, 0);
    sizer->Add(m_tree, 1, wxEXPAND, 0);
    sizer->SetSizeHints(this);
    SetSizer(sizer);

    DefineColumns(m_tree->GetModel());
    SetupTreeColumns();
    Rebuild(0);
    return this;
}

void psTreePage::FillModes() {}

void psTreePage::DefineColumns(psListModel&) {}

void psTreePage::BuildTree(int) {}

void psTreePage::SetupTreeColumns()
{
    for (const psListColumn& column : m_tree->GetModel().GetColumns())
        m_tree->AddColumn(column.Title, column.Width, column.Alignment, -1, true, false);
    m_tree->SetLeafIndent(true);
}

void psTreePage::Rebuild(int mode)
{
    // In one go, and the control lets go of the old nodes before they are
    // destroyed, so it never draws an item whose node is gone.
    m_tree->DeleteRoot();
    m_root.reset();
    BuildTree(mode);
    if (!m_root)
        return;
    m_tree->AddRootNode(m_root.get());
    m_tree->SetMainColumn(m_mainColumn);
    m_tree->ExpandRoot();
}

void psTreePage::OnModeSelected(wxCommandEvent& event)
{
    Rebuild(event.GetSelection());
}
