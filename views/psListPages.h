#pragma once

// The four list pages: the table directory, the names, the exports and the
// imports, each a filtered list of one table.

#include "controls/psListPage.h"

class psTablesPage : public psListPage
{
public:
    using psListPage::psListPage;
    void DefineColumns(psListModel& model) override;
};

class psNamesPage : public psListPage
{
public:
    using psListPage::psListPage;
    void DefineColumns(psListModel& model) override;
};

class psExportsPage : public psListPage
{
public:
    using psListPage::psListPage;
    void DefineColumns(psListModel& model) override;
};

class psImportsPage : public psListPage
{
public:
    using psListPage::psListPage;
    void DefineColumns(psListModel& model) override;
};
