/*
 * Visits every node below the root depth first, each parent before its children; the root's
 * children have depth 0, and the root itself is never visited.
 */
#include "views/psTreeWalk.h"

#include "controls/psTreeNode.h"

#include <utility>
#include <vector>

void psWalkExpandedTree(psListModel& model, psTreeNode& root, int mainColumn,
                        const std::function<void(psTreeNode& node, int depth)>& visit)
{
    std::vector<std::pair<psTreeNode*, int>> pending;
    auto pushChildren = [&](psTreeNode& node, int depth)
    {
        // Children are sorted before they are pushed, and pushed in reverse, so the first child is
        // popped and visited first.
        if (node.SortChildren)
            psSortChildren(model, node, mainColumn);
        for (auto child = node.Children.rbegin(); child != node.Children.rend(); ++child)
            pending.emplace_back(child->get(), depth);
    };
    pushChildren(root, 0);
    while (!pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        visit(*node, depth);
        pushChildren(*node, depth + 1);
    }
}
