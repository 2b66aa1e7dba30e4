#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

class psListModel;
struct psTreeNode;

// Links a control item to the node it shows, with the item's state in the
// control. Owned by the control.
class psTreeItemData
{
public:
    explicit psTreeItemData(psTreeNode* node) : m_node(node) {}

    psTreeNode* m_node;
    bool m_hasChildren = false; // shows an expand button
    bool m_expanded = false;
};

// One line of a tree page: a caption-only node (Row -1) or a table record
// (Row is its index). Owns its children; destroying it destroys them all,
// however deep, without recursion.
struct psTreeNode
{
    psTreeNode(const std::string& caption, int row, bool sortChildren);
    ~psTreeNode();
    psTreeNode(const psTreeNode&) = delete;
    psTreeNode& operator=(const psTreeNode&) = delete;

    // Takes ownership of child, appends it and returns it.
    psTreeNode* AddChild(std::unique_ptr<psTreeNode> child);
    // Makes the item data of the node in the control's store and remembers it in Data.
    psTreeItemData* CreateItemData(std::deque<psTreeItemData>& store);

    bool HasChildren() const { return !Children.empty(); }

    // Nodes come from a pool of their own: views of a million records make
    // and destroy a million nodes at a time.
    static void* operator new(size_t size);
    static void operator delete(void* node, size_t size);

    std::vector<std::unique_ptr<psTreeNode>> Children;
    psTreeNode* Parent = nullptr;
    std::string Caption;            // 8-bit text
    psTreeItemData* Data = nullptr; // set when the node is added to a control
    int Row;
    bool SortChildren;
    bool Populated = false;
};

// The text of a node in a column: the model's cell of its row, or for a
// caption-only node its caption in the main column and nothing elsewhere.
std::string psNodeText(psListModel& model, const psTreeNode& node, int column, int mainColumn);

// Orders a node's children by their main-column texts, ignoring case;
// children with equal texts keep their order.
void psSortChildren(psListModel& model, psTreeNode& node, int mainColumn);
