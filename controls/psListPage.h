#pragma once

#include "controls/psFilterListCtrl.h"
#include "views/psPackagePage.h"

class pkgSerializer;

// A notebook page that shows one table as a filtered list. The concrete
// page declares the columns.
class psListPage : public psPackagePage
{
public:
    psListPage(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
               const wxString& name);

    void OnPageSelected() override;
    psPackagePage* AttachPackage(pkgSerializer* package) override;

    virtual void DefineColumns(psListModel& model);
    virtual void SetupListControl(psFilterList& list, psListModel& model);

    psFilterListCtrl* GetFilterCtrl() const { return m_filterCtrl; }

protected:
    psFilterListCtrl* m_filterCtrl = nullptr;
    pkgSerializer* m_package = nullptr;
};
