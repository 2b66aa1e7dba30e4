#pragma once

// The pages of the package notebook, declared once. The window builds its
// notebook from this table; pakscope-dump, the tests, the fuzz targets and
// the benchmarks walk the same table, so that every one of them shows the
// same pages with the same columns and views.

#include "controls/psTreeNode.h"

#include <memory>
#include <string>
#include <vector>

class pkgPackage;
class psListModel;

enum class psPageKind
{
    List, // a filtered list of one table
    Tree  // a tree of records, with a drop-down list of views
};

// The table whose records a page's rows are.
enum class psPageTable
{
    Directory, // the table directory
    Names,
    Exports,
    Imports
};

struct psPageInfo
{
    const char* Name;       // its name on pakscope-dump's command line ("exports")
    const char* Caption;    // the notebook tab ("Export Tree")
    const char* WindowName; // the page window's name ("ptExports")
    psPageKind Kind;
    psPageTable Table;
    // Declares the columns into a model and sizes it to the table.
    void (*DefineColumns)(psListModel& model, const pkgPackage& package);

    // Tree pages only: the names of the views, in drop-down order; how a
    // view's node tree is built; the column that holds the tree's lines.
    const std::vector<std::string>& (*ViewNames)() = nullptr;
    std::unique_ptr<psTreeNode> (*BuildTree)(const pkgPackage& package, int view) = nullptr;
    int MainColumn = 0;
};

// Every page, in notebook order.
const std::vector<psPageInfo>& psPageSet();

// The pages of one kind, in notebook order.
std::vector<const psPageInfo*> psPagesOfKind(psPageKind kind);
