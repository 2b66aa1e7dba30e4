#pragma once

#include "controls/psFilterListCtrl.h"
#include "views/psPackagePage.h"

struct psPageInfo;

// A notebook page that shows one table as a filtered list, with the columns
// its entry of the page set declares.
class psListPage : public psPackagePage
{
public:
    psListPage(wxWindow* parent, const psPageInfo& info);

    void OnPageSelected() override;
    void AttachPackage(pkgPackage* package) override;

    psFilterListCtrl* GetFilterCtrl() const { return m_filterCtrl; }

private:
    // Gives the list control the model's columns and rows.
    void SetupListControl(psFilterList& list, psListModel& model);

    const psPageInfo& m_info;
    psFilterListCtrl* m_filterCtrl = nullptr;
    pkgPackage* m_package = nullptr;
};
