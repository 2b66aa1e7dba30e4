#pragma once

// The columns of the package set's lists: the Packages list (one row per
// file of the set) and the results of a Find across the set.

#include "views/psPackageFind.h"

#include <vector>

class pkgPackageSet;
class psListModel;

struct psSetColumns
{
    enum : int
    {
        File,
        Folder,
        Version,
        Licensee,
        Names,
        Exports,
        Imports,
        Size,
        Error
    };
};

struct psFindColumns
{
    enum : int
    {
        Package,
        Path,
        Class,
        Export
    };
};

// One row per entry of the set, in the set's order.
void DefineSetColumns(psListModel& model, const pkgPackageSet& set);
// One row per hit, in the order found. Both must outlive the model.
void DefineFindColumns(psListModel& model, const pkgPackageSet& set,
                       const std::vector<psFindHit>& hits);
