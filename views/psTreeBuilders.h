#pragma once

// The views of the two tree pages: package trees (containment), class lists
// (records grouped under their class) and the inheritance tree of the
// package's classes. Each builds a node tree under a root captioned with the
// view's name; the control shows the root's children as the top level.

#include "controls/psTreeNode.h"

#include <memory>
#include <string>
#include <vector>

class pkgPackage;

// View names in drop-down order.
const std::vector<std::string>& ExportTreeModes();
const std::vector<std::string>& ImportTreeModes();

// A mode outside the list gives a tree of the root alone.
std::unique_ptr<psTreeNode> BuildExportTree(const pkgPackage& package, int mode);
std::unique_ptr<psTreeNode> BuildImportTree(const pkgPackage& package, int mode);
