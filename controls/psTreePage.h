#pragma once

#include "controls/psTreeList.h"
#include "views/psPackagePage.h"

#include <memory>

#include <wx/arrstr.h>
#include <wx/combobox.h>

class pkgSerializer;

// A notebook page that shows the package as a tree: a drop-down list of
// views above a tree-with-columns control. Picking a view rebuilds the tree.
class psTreePage : public psPackagePage
{
public:
    psTreePage(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
               const wxString& name);
    ~psTreePage() override;

    void OnPageSelected() override;
    psPackagePage* AttachPackage(pkgSerializer* package) override;

    virtual void FillModes();
    virtual void DefineColumns(psListModel& model);
    virtual void BuildTree(int mode);
    virtual void SetupTreeColumns();

    // Replaces the tree by that of a view.
    void Rebuild(int mode);

    psTreeList* GetTree() const { return m_tree; }
    wxComboBox* GetModeChoice() const { return m_modeChoice; }
    psTreeNode* GetRoot() const { return m_root.get(); }

protected:
    void OnModeSelected(wxCommandEvent& event);

    pkgSerializer* m_package = nullptr;
    std::unique_ptr<psTreeNode> m_root;
    wxArrayString m_modes;
    int m_mainColumn = 0;
    psTreeList* m_tree = nullptr;
    wxComboBox* m_modeChoice = nullptr;

    wxDECLARE_EVENT_TABLE();
};
