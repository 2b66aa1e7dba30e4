#include "views/psTreeBuilders.h"

#include "package/pkgPackage.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace
{
enum ExportMode
{
    AllPackageTree,
    AllClassList,
    ScriptsPackageTree,
    ScriptsClassList,
    ScriptsInheritanceTree,
    DataPackageTree,
    DataClassList
};

using NodePtr = std::unique_ptr<psTreeNode>;

bool IsBlank(const pkgExportItem& e)
{
    return e.Class.Value == 0 && e.Super.Value == 0 && e.Package == 0 && e.ObjectFlags == 0 &&
           e.SerialSize.Value == 0 && e.SerialOffset.Value == 0;
}

bool IsClassDefinition(const pkgExportItem& e)
{
    return e.Class.Value == 0 && !IsBlank(e);
}

bool IsDataObject(const pkgExportItem& e)
{
    return e.Class.Value != 0;
}

// A record's node. Its texts, the main column's included, come from the
// page's model, so the node keeps no caption of its own.
template <class Item> NodePtr ItemNode(const pkgPackage&, const Item& item)
{
    return std::make_unique<psTreeNode>(std::string(), item.Index, true);
}

template <class Item> const Item& Record(const pkgTableItem* item)
{
    return *static_cast<const Item*>(item);
}

NodePtr Root(const std::vector<std::string>& modes, int mode)
{
    const bool known = mode >= 0 && mode < static_cast<int>(modes.size());
    return std::make_unique<psTreeNode>(known ? modes[static_cast<size_t>(mode)] : std::string(),
                                        -1, true);
}

// Appends the whole containment subtree of item below node, depth first,
// each record's children in table order.
template <class Item> void AddSubtree(const pkgPackage& package, const Item& item, psTreeNode* node)
{
    std::vector<std::pair<const Item*, psTreeNode*>> pending{{&item, node}};
    while (!pending.empty())
    {
        const auto [record, parent] = pending.back();
        pending.pop_back();
        for (const pkgTableItem* child : record->Children)
        {
            const Item& childItem = Record<Item>(child);
            pending.emplace_back(&childItem, parent->AddChild(ItemNode(package, childItem)));
        }
    }
}

template <class Item, class Test>
void PackageTree(const pkgPackage& package, const Item& tableRoot, psTreeNode* root, Test test)
{
    for (const pkgTableItem* top : tableRoot.Children)
    {
        const Item& item = Record<Item>(top);
        if (test(item))
            AddSubtree(package, item, root->AddChild(ItemNode(package, item)));
    }
}

// Records grouped under their class, flattening containment. A record whose
// key is 0 is left out with its whole subtree; groups come in the order of
// their keys.
template <class Item, class Key, class Caption>
void ClassList(const pkgPackage& package, const std::vector<const Item*>& starts, psTreeNode* root,
               Key key, Caption caption)
{
    std::vector<std::pair<uint64_t, NodePtr>> entries;
    std::vector<const Item*> pending;
    for (const Item* start : starts)
    {
        pending.push_back(start);
        while (!pending.empty())
        {
            const Item* item = pending.back();
            pending.pop_back();
            const uint64_t k = key(*item);
            if (k == 0)
                continue;
            entries.emplace_back(k, ItemNode(package, *item));
            // Children in table order: the last pushed is taken first.
            for (auto child = item->Children.rbegin(); child != item->Children.rend(); ++child)
                pending.push_back(&Record<Item>(*child));
        }
    }

    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    psTreeNode* group = nullptr;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (i == 0 || entries[i].first != entries[i - 1].first)
            group =
                root->AddChild(std::make_unique<psTreeNode>(caption(entries[i].first), -1, true));
        group->AddChild(std::move(entries[i].second));
    }
}

uint64_t ExportKey(const pkgExportItem& item)
{
    return static_cast<uint32_t>(item.Class.Value);
}

// An import's class name as a key: its index, with its instance number
// above it (a number below 0 shows the bare name, as 0 does).
uint64_t ImportClassKey(const pkgImportItem& item)
{
    const pkgNameRef name = item.ClassName;
    const uint32_t number = name.Number > 0 ? static_cast<uint32_t>(name.Number) : 0;
    return uint64_t{number} << 32 | static_cast<uint32_t>(name.Index);
}

pkgNameRef ImportClassOfKey(uint64_t key)
{
    pkgNameRef name;
    name.Index = static_cast<int32_t>(static_cast<uint32_t>(key));
    name.Number = static_cast<int32_t>(static_cast<uint32_t>(key >> 32));
    return name;
}

// Classes under their superclass: under the class's node when it is one of
// the collected classes, under a group per imported superclass, else at the
// top. Classes whose chain of superclasses loops never reach the top; they
// are left out (and freed with the tree).
void InheritanceTree(const pkgPackage& package, psTreeNode* root)
{
    const auto& exports = package.Exports;
    std::vector<const pkgExportItem*> classes;
    for (const pkgTableItem* top : exports.Root.Children)
        if (IsClassDefinition(Record<pkgExportItem>(top)))
            classes.push_back(&Record<pkgExportItem>(top));

    const size_t count = classes.size();
    std::vector<NodePtr> nodes(count);
    std::vector<size_t> byIndex(exports.Records.size(), SIZE_MAX); // export index to class
    for (size_t i = 0; i < count; ++i)
    {
        nodes[i] = ItemNode(package, *classes[i]);
        byIndex[static_cast<size_t>(classes[i]->Index)] = i;
    }

    // Walk the classes in the order of their superclass reference.
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b)
                     { return classes[a]->Super.Value < classes[b]->Super.Value; });

    // The chosen parent of each class: another class, or a node already on
    // the tree (the root or a group).
    constexpr size_t OnTree = SIZE_MAX;
    std::vector<size_t> parentClass(count, OnTree);
    std::vector<psTreeNode*> parentNode(count, root);
    bool first = true;
    int32_t previous = 0;
    size_t chosenClass = OnTree;
    psTreeNode* chosenNode = root;
    for (size_t i : order)
    {
        const int32_t super = classes[i]->Super.Value;
        if (first || super != previous)
        {
            first = false;
            previous = super;
            chosenClass = OnTree;
            chosenNode = root;
            const int64_t index = static_cast<int64_t>(super) - 1;
            if (super > 0 && index < static_cast<int64_t>(byIndex.size()) &&
                byIndex[static_cast<size_t>(index)] != SIZE_MAX)
            {
                chosenClass = byIndex[static_cast<size_t>(index)];
            }
            else if (super < 0)
            {
                chosenNode = root->AddChild(
                    std::make_unique<psTreeNode>(package.GetObjectName(super), -1, true));
            }
        }
        parentClass[i] = chosenClass;
        parentNode[i] = chosenNode;
    }

    // Which classes reach the tree: follow each chain of superclasses once.
    enum State : uint8_t
    {
        Unknown,
        Visiting,
        Reaches,
        Loops
    };
    std::vector<State> state(count, Unknown);
    std::vector<size_t> path;
    for (size_t i = 0; i < count; ++i)
    {
        size_t at = i;
        while (state[at] == Unknown && parentClass[at] != OnTree)
        {
            state[at] = Visiting;
            path.push_back(at);
            at = parentClass[at];
        }
        State result = Reaches;
        if (state[at] == Visiting || state[at] == Loops)
            result = Loops;
        else if (state[at] == Unknown)
            state[at] = Reaches; // its parent is on the tree
        for (size_t p : path)
            state[p] = result;
        path.clear();
    }

    // Attach in walk order; the looping ones go with `nodes`.
    std::vector<psTreeNode*> placed(count, nullptr);
    for (size_t i = 0; i < count; ++i)
        placed[i] = nodes[i].get();
    for (size_t i : order)
    {
        if (state[i] != Reaches)
            continue;
        psTreeNode* parent = parentClass[i] == OnTree ? parentNode[i] : placed[parentClass[i]];
        parent->AddChild(std::move(nodes[i]));
    }
}
} // namespace

const std::vector<std::string>& ExportTreeModes()
{
    static const std::vector<std::string> modes = {
        "All - Package Tree",   "All - Class List",           "Scripts - Package Tree",
        "Scripts - Class List", "Scripts - Inheritance Tree", "Data - Package Tree",
        "Data - Class List"};
    return modes;
}

const std::vector<std::string>& ImportTreeModes()
{
    static const std::vector<std::string> modes(ExportTreeModes().begin(),
                                                ExportTreeModes().begin() + 2);
    return modes;
}

std::unique_ptr<psTreeNode> BuildExportTree(const pkgPackage& package, int mode)
{
    NodePtr root = Root(ExportTreeModes(), mode);
    const pkgExportItem& top = package.Exports.Root;
    auto caption = [&](uint64_t key)
    { return package.GetObjectName(static_cast<int32_t>(static_cast<uint32_t>(key))); };

    std::vector<const pkgExportItem*> starts;
    switch (mode)
    {
    case AllPackageTree:
        PackageTree(package, top, root.get(), [](const pkgExportItem& e) { return !IsBlank(e); });
        break;
    case ScriptsPackageTree:
        PackageTree(package, top, root.get(), IsClassDefinition);
        break;
    case DataPackageTree:
        PackageTree(package, top, root.get(), IsDataObject);
        break;
    case AllClassList:
    case ScriptsClassList:
    case DataClassList:
        for (const pkgTableItem* child : top.Children)
        {
            const auto& item = Record<pkgExportItem>(child);
            if (IsDataObject(item) && mode != ScriptsClassList)
                starts.push_back(&item);
            if (IsClassDefinition(item) && mode != DataClassList)
                for (const pkgTableItem* member : item.Children)
                    if (IsDataObject(Record<pkgExportItem>(member)))
                        starts.push_back(&Record<pkgExportItem>(member));
        }
        ClassList(package, starts, root.get(), ExportKey, caption);
        break;
    case ScriptsInheritanceTree:
        InheritanceTree(package, root.get());
        break;
    default:
        break;
    }
    return root;
}

std::unique_ptr<psTreeNode> BuildImportTree(const pkgPackage& package, int mode)
{
    NodePtr root = Root(ImportTreeModes(), mode);
    const pkgImportItem& top = package.Imports.Root;
    if (mode == 0)
    {
        PackageTree(package, top, root.get(), [](const pkgImportItem&) { return true; });
    }
    else if (mode == 1)
    {
        std::vector<const pkgImportItem*> starts;
        for (const pkgTableItem* child : top.Children)
            starts.push_back(&Record<pkgImportItem>(child));
        ClassList(package, starts, root.get(), ImportClassKey,
                  [&](uint64_t key) { return package.GetName(ImportClassOfKey(key)); });
    }
    return root;
}
