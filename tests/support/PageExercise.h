#pragma once

// Builds what the notebook builds for a package, without windows: the four
// list models and both tree pages' models and node trees.

#include "controls/psListModel.h"
#include "controls/psTreeNode.h"

#include <memory>
#include <string>
#include <vector>

class pkgPackage;

struct PackagePages
{
    std::vector<std::unique_ptr<psListModel>> Lists; // Tables, Names, Exports, Imports
    std::unique_ptr<psListModel> ExportTreeModel;
    std::unique_ptr<psListModel> ImportTreeModel;
    std::unique_ptr<psTreeNode> ExportTree;
    std::unique_ptr<psTreeNode> ImportTree;
};

// The pages as the open builds them: columns defined, the first view of each
// tree built and its top level sorted, as showing it does.
PackagePages BuildPages(const pkgPackage& package);

// Asks for every cell of every list page and of every view of both trees,
// walking each tree whole and sorting every level; returns the number of
// cells produced.
size_t ProduceEverything(const pkgPackage& package);

// The texts of the cells ProduceEverything asks for, in its order (a tree
// cell after its node's depth and a blank): two packages that show the same
// have the same texts.
std::vector<std::string> EveryCellText(const pkgPackage& package);
