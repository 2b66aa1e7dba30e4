#pragma once

// The two tree pages: the views of the exports and of the imports.

#include "controls/psTreePage.h"

class psExportTreePage : public psTreePage
{
public:
    using psTreePage::psTreePage;
    void FillModes() override;
    void DefineColumns(psListModel& model) override;
    void BuildTree(int mode) override;
};

class psImportTreePage : public psTreePage
{
public:
    using psTreePage::psTreePage;
    void FillModes() override;
    void DefineColumns(psListModel& model) override;
    void BuildTree(int mode) override;
};
