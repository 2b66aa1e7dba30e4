/*
 * Shows an export's tagged properties as a tree with Name, Type, Value and Offset columns.
 * ShowObject builds nodes whose Row is a property's index, plus one error row past the last
 * property when reading failed. Each row's text, colour, byte range and reference are computed on
 * demand from the borrowed package and object data by that index. Both must outlive what is shown,
 * and ShowObject with a null one empties the tree.
 */
#include "views/psPropertyTree.h"

#include "base/psStrings.h"
#include "package/pkgByteCursor.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgPropertyText.h"

#include <vector>

psPropertyTree::psPropertyTree(wxWindow* parent, wxWindowID id, const wxString& name)
    : psTreeList(parent, id, name)
{
    AddColumn("Name", 200, wxALIGN_LEFT);
    AddColumn("Type", 120, wxALIGN_LEFT);
    AddColumn("Value", 400, wxALIGN_LEFT);
    AddColumn("Offset", 90, wxALIGN_LEFT);
    SetLeafIndent(true);
}

psPropertyTree::~psPropertyTree()
{
    DeleteRoot();
}

void psPropertyTree::ShowObject(const pkgPackage* package, const pkgObjectData* data)
{
    // The items go before the nodes, because their data points at the nodes that m_root owns.
    DeleteRoot();
    m_root.reset();
    m_package = package;
    m_data = data;
    m_errorRow = -1;
    if (!package || !data)
        return;
    m_root = std::make_unique<psTreeNode>("", -1, false);
    const auto& properties = data->Properties().Properties;
    // Each property under its struct, or at the top; structs come before
    // their members, so their nodes are there already.
    std::vector<psTreeNode*> nodes(properties.size());
    for (size_t i = 0; i < properties.size(); ++i)
    {
        const int32_t parent = properties[i].Parent;
        // Parent is the index of the enclosing struct's property, negative at the top. With
        // property 0 a struct and property 1 having Parent 0, node 1 goes under node 0.
        psTreeNode* under = parent >= 0 ? nodes[static_cast<size_t>(parent)] : m_root.get();
        nodes[i] = under->AddChild(std::make_unique<psTreeNode>("", static_cast<int>(i), false));
    }
    if (!data->ReadError().empty() || data->Properties().Failed)
    {
        // One past the last property, so with 5 properties the error row is 5 and never matches a
        // property's index.
        m_errorRow = static_cast<int>(properties.size());
        m_root->AddChild(std::make_unique<psTreeNode>("", m_errorRow, false));
    }
    AddRootNode(m_root.get());
    ExpandRoot();
}

bool psPropertyTree::IsErrorItem(const wxTreeItemId& item) const
{
    const psTreeItemData* data = item.IsOk() ? GetItemData(item) : nullptr;
    // m_errorRow is -1 when there is no error row, so then no item matches.
    return data && data->m_node && m_errorRow >= 0 && data->m_node->Row == m_errorRow;
}

bool psPropertyTree::GetByteRange(const wxTreeItemId& item, uint64_t& offset,
                                  uint64_t& length) const
{
    const psTreeItemData* data = item.IsOk() ? GetItemData(item) : nullptr;
    if (!m_data || !data || !data->m_node || data->m_node->Row < 0)
        return false;
    const auto row = static_cast<size_t>(data->m_node->Row);
    const auto& properties = m_data->Properties().Properties;
    if (row < properties.size())
    {
        offset = properties[row].Offset;
        // Runs from the property's start to its value's end: Offset 0x40 and ValueEnd 0x4C give 12
        // bytes.
        length = properties[row].ValueEnd - offset;
        return true;
    }
    // Only the error row lies past the properties. A read error with an unfailed list has no
    // range; a failed list points at the one byte where parsing stopped.
    if (!m_data->Properties().Failed)
        return false;
    offset = m_data->Properties().ErrorOffset;
    length = 1;
    return true;
}

bool psPropertyTree::GetReference(const wxTreeItemId& item, int32_t& reference) const
{
    const psTreeItemData* data = item.IsOk() ? GetItemData(item) : nullptr;
    if (!m_data || !data || !data->m_node || data->m_node->Row < 0)
        return false;
    return pkgPropertyReference(*m_package, m_data->Properties(),
                                static_cast<size_t>(data->m_node->Row), m_data->Bytes().data(),
                                m_data->Offset(), reference);
}

wxString psPropertyTree::GetCopyText() const
{
    const wxTreeItemId item = GetSelection();
    // With no selection, or with the error row selected, the base class's text is copied.
    if (!item.IsOk() || IsErrorItem(item))
        return psTreeList::GetCopyText();
    psTreeItemData* data = GetItemData(item);
    return OnGetItemText(data, Name) + "=" + OnGetItemText(data, Value);
}

wxString psPropertyTree::OnGetItemText(psTreeItemData* data, long column) const
{
    if (!m_data || !data || !data->m_node || data->m_node->Row < 0)
        return wxString();
    const auto row = static_cast<size_t>(data->m_node->Row);
    const pkgPropertyList& list = m_data->Properties();
    if (static_cast<int>(row) == m_errorRow)
    {
        // A read error takes precedence over the list's parse error, for both the message and the
        // offset, which is then the object's own start.
        const bool readError = !m_data->ReadError().empty();
        switch (column)
        {
        case Name:
            return "Error";
        case Value:
            return wxString::FromUTF8(readError ? m_data->ReadError() : list.Error);
        case Offset:
            return wxString::Format(
                "0x%08llX",
                static_cast<unsigned long long>(readError ? m_data->Offset() : list.ErrorOffset));
        default:
            return wxString();
        }
    }
    const pkgProperty& property = list.Properties[row];
    switch (column)
    {
    case Name:
        return pkgPropertyNameText(*m_package, property);
    case Type:
        // A struct's type also names its struct.
        if (property.Type == pkgPropertyType::Struct)
            return wxString(pkgPropertyTypeName(property.Type)) + " " +
                   psAnsiToWx(m_package->GetName(property.StructName));
        return pkgPropertyTypeName(property.Type);
    case Value:
        return pkgPropertyValueText(*m_package, list, row, m_data->Bytes().data(),
                                    m_data->Offset());
    case Offset:
        return wxString::Format("0x%08llX", static_cast<unsigned long long>(property.Offset));
    default:
        return wxString();
    }
}

wxColour psPropertyTree::OnGetItemColour(psTreeItemData* data) const
{
    // The error row is red, checked before references.
    if (data && data->m_node && m_errorRow >= 0 && data->m_node->Row == m_errorRow)
        return *wxRED;
    // Links in the colour of links.
    int32_t reference = 0;
    // A value that refers to another object is drawn in blue; wxNullColour leaves the default
    // colour.
    if (data && data->m_node && data->m_node->Row >= 0 && m_data &&
        pkgPropertyReference(*m_package, m_data->Properties(),
                             static_cast<size_t>(data->m_node->Row), m_data->Bytes().data(),
                             m_data->Offset(), reference))
        return wxColour(0, 0, 192);
    return wxNullColour;
}
