#pragma once

#include "controls/psTreeList.h"
#include "views/psPackagePage.h"

#include <memory>

#include <wx/arrstr.h>
#include <wx/combobox.h>

struct psPageInfo;

// A notebook page that shows the package as a tree: a drop-down list of
// views above a tree-with-columns control, as its entry of the page set
// declares them. Picking a view rebuilds the tree.
class psTreePage : public psPackagePage
{
public:
    psTreePage(wxWindow* parent, const psPageInfo& info);
    ~psTreePage() override;

    void OnPageSelected() override;
    void AttachPackage(pkgPackage* package) override;

    // Replaces the tree by that of a view.
    void Rebuild(int view);

    psTreeList* GetTree() const { return m_tree; }
    wxComboBox* GetModeChoice() const { return m_modeChoice; }
    psTreeNode* GetRoot() const { return m_root.get(); }

protected:
    void OnModeSelected(wxCommandEvent& event);

private:
    const psPageInfo& m_info;
    pkgPackage* m_package = nullptr;
    std::unique_ptr<psTreeNode> m_root;
    psTreeList* m_tree = nullptr;
    wxComboBox* m_modeChoice = nullptr;

    wxDECLARE_EVENT_TABLE();
};
