#include "controls/psTreeNode.h"

#include "base/psStrings.h"
#include "controls/psListModel.h"

#include <algorithm>

namespace
{
// Blocks of node-sized slots, handed out and taken back through a free
// list. All blocks go back to the system once no node is left.
class NodePool
{
public:
    void* Take()
    {
        ++m_live;
        if (m_free)
        {
            Slot* slot = m_free;
            m_free = slot->Next;
            return slot;
        }
        if (m_used == SlotsPerBlock)
        {
            m_blocks.push_back(std::make_unique<Slot[]>(SlotsPerBlock));
            m_used = 0;
        }
        return &m_blocks.back()[m_used++];
    }

    void Give(void* node)
    {
        auto* slot = static_cast<Slot*>(node);
        slot->Next = m_free;
        m_free = slot;
        if (--m_live == 0)
        {
            m_blocks.clear();
            m_free = nullptr;
            m_used = SlotsPerBlock;
        }
    }

private:
    union Slot
    {
        Slot* Next;
        alignas(psTreeNode) unsigned char Bytes[sizeof(psTreeNode)];
    };
    static constexpr size_t SlotsPerBlock = 4096;

    std::vector<std::unique_ptr<Slot[]>> m_blocks;
    Slot* m_free = nullptr;
    size_t m_used = SlotsPerBlock;
    size_t m_live = 0;
};

// Never destroyed, so that no node can outlive it at exit.
NodePool& Pool()
{
    static NodePool* pool = new NodePool;
    return *pool;
}
} // namespace

// Under AddressSanitizer every node is an allocation of its own, so that a
// node used after it was destroyed is caught.
#if defined(__SANITIZE_ADDRESS__)
#define PS_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PS_NODE_POOL 0
#endif
#endif
#ifndef PS_NODE_POOL
#define PS_NODE_POOL 1
#endif

void* psTreeNode::operator new(size_t size)
{
    return PS_NODE_POOL && size == sizeof(psTreeNode) ? Pool().Take() : ::operator new(size);
}

void psTreeNode::operator delete(void* node, size_t size)
{
    if (PS_NODE_POOL && size == sizeof(psTreeNode))
        Pool().Give(node);
    else
        ::operator delete(node);
}

psTreeNode::psTreeNode(const std::string& caption, int row, bool sortChildren)
    : Caption(caption), Row(row), SortChildren(sortChildren)
{
}

psTreeNode::~psTreeNode()
{
    // Descendants are released from a work list, so that a chain as deep as
    // a file can make never recurses.
    std::vector<std::unique_ptr<psTreeNode>> pending = std::move(Children);
    while (!pending.empty())
    {
        std::unique_ptr<psTreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->Children)
            pending.push_back(std::move(child));
        node->Children.clear();
    }
}

psTreeNode* psTreeNode::AddChild(std::unique_ptr<psTreeNode> child)
{
    child->Parent = this;
    Children.push_back(std::move(child));
    return Children.back().get();
}

psTreeItemData* psTreeNode::CreateItemData(std::deque<psTreeItemData>& store)
{
    Data = &store.emplace_back(this);
    return Data;
}

namespace
{
// The node's text where it lies: the package, the model's cache or the node.
std::string_view NodeText(psListModel& model, const psTreeNode& node, int column, int mainColumn)
{
    if (node.Row != -1)
        return model.RowTextView(node.Row, column);
    return column == mainColumn ? std::string_view(node.Caption) : std::string_view();
}
} // namespace

std::string psNodeText(psListModel& model, const psTreeNode& node, int column, int mainColumn)
{
    if (node.Row != -1)
        return model.RowText(node.Row, column);
    return column == mainColumn ? node.Caption : std::string();
}

void psSortChildren(psListModel& model, psTreeNode& node, int mainColumn)
{
    // Each text is found once (names where the package holds them, other
    // texts as cached), then the children are ordered on them.
    std::vector<std::pair<std::string_view, size_t>> keys;
    keys.reserve(node.Children.size());
    for (size_t i = 0; i < node.Children.size(); ++i)
        keys.emplace_back(NodeText(model, *node.Children[i], mainColumn, mainColumn), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return psStricmp(a.first, b.first) < 0; });
    std::vector<std::unique_ptr<psTreeNode>> sorted;
    sorted.reserve(keys.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(node.Children[key.second]));
    node.Children = std::move(sorted);
}
