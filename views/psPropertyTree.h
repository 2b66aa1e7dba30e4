#pragma once

#include "controls/psTreeList.h"

#include <cstdint>

class pkgPackage;
class pkgObjectData;

// The Properties tab: an object's tagged properties as a tree with the
// columns Name (with the array index as Name(2)), Type, Value and Offset,
// the members of a struct read as a tag list under their struct, and a
// decoding error as the last line, in red. A line whose value is an object
// reference is a link: the object pane follows it on a double-click or
// Enter. Texts are made for the lines
// drawn only.
class psPropertyTree : public psTreeList
{
public:
    enum Column
    {
        Name,
        Type,
        Value,
        Offset,
    };

    psPropertyTree(wxWindow* parent, wxWindowID id, const wxString& name);
    ~psPropertyTree() override;

    // Shows the properties of data (kept by the caller while shown), or
    // nothing for null.
    void ShowObject(const pkgPackage* package, const pkgObjectData* data);

    // The byte range of the property a node shows (the tag and its value),
    // or of where decoding stopped; false for none. Positions are file offsets.
    bool GetByteRange(const wxTreeItemId& item, uint64_t& offset, uint64_t& length) const;

    // The object a line's value refers to (an export or an import of the
    // package shown); false where the line holds no reference.
    bool GetReference(const wxTreeItemId& item, int32_t& reference) const;

    // Whether the item is the error line.
    bool IsErrorItem(const wxTreeItemId& item) const;

    // The selected property as a line of default properties, Name=Value;
    // the error line as its cells.
    wxString GetCopyText() const override;

    wxString OnGetItemText(psTreeItemData* data, long column) const override;
    wxColour OnGetItemColour(psTreeItemData* data) const override;

private:
    const pkgPackage* m_package = nullptr;
    const pkgObjectData* m_data = nullptr;
    std::unique_ptr<psTreeNode> m_root;
    int m_errorRow = -1; // the row of the error line, -1 for none
};
