#pragma once

#include <functional>

class psListModel;
struct psTreeNode;

// Walks a node tree as its tree page shows it with every node expanded:
// depth first, each node's children sorted (where the node asks for it) by
// their main-column texts when the node is first reached, as the control
// sorts them at their first expansion. visit is called for every node below
// the root, in the order of the lines, with the depth of its line (0 for the
// top level). The walk keeps a stack of its own: a tree as deep as the file
// never recurses.
void psWalkExpandedTree(psListModel& model, psTreeNode& root, int mainColumn,
                        const std::function<void(psTreeNode& node, int depth)>& visit);
