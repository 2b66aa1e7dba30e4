#pragma once

#include "controls/psCopySource.h"
#include "controls/psListModel.h"
#include "controls/psTreeNode.h"

#include <deque>
#include <memory>
#include <vector>

#include <wx/headerctrl.h>
#include <wx/treebase.h>
#include <wx/window.h>

class psTreeHeader;
class psTreeRows;

// A tree with columns that shows a node tree. The root is hidden and its
// children are the top level. A node's children become items only when it
// is first expanded, and are sorted then, once, by their main-column text
// ignoring case. Texts come from the control's own row model and are asked
// for only for the lines drawn. Rows are drawn virtually, so the cost of
// showing, expanding and scrolling grows with the rows that change, never
// with their square. Copy takes the selected line; the context menu names
// the cell under the pointer, and a cell too narrow for its text shows the
// whole text as a tooltip.
class psTreeList : public wxWindow, public psCopySource
{
public:
    psTreeList(wxWindow* parent, wxWindowID id, const wxString& name);
    ~psTreeList() override;

    psListModel& GetModel() const { return *m_model; }

    // Shows node as the (hidden) root item.
    void AddRootNode(psTreeNode* node);
    // Adds every child of node as an item below node's item.
    void AppendChildren(psTreeNode* node);
    // Expands the root if it has children and is not expanded yet.
    void ExpandRoot();
    // The node of an item; throws exSafe for an item without one.
    psTreeNode* NodeFromItem(const wxTreeItemId& item) const;

    virtual wxString OnGetItemText(psTreeItemData* data, long column) const;
    // The colour of an item's texts; wxNullColour (the default) for the
    // list's own.
    virtual wxColour OnGetItemColour(psTreeItemData* data) const;

    // Columns, and the one that holds the tree's lines, buttons and indent.
    void AddColumn(const wxString& title, int width, int alignment);
    size_t GetColumnCount() const { return m_columns.size(); }
    const wxHeaderColumnSimple& GetColumn(size_t column) const { return m_columns[column]; }
    void SetMainColumn(int column);
    int GetMainColumn() const { return m_mainColumn; }
    // Keeps the place of an expand button before leaves too, so that the
    // texts of a level line up.
    void SetLeafIndent(bool on);

    void SetItemHasChildren(const wxTreeItemId& item, bool has);
    // Orders an item's children by their main-column texts, ignoring case.
    void SortChildren(const wxTreeItemId& item);
    psTreeItemData* GetItemData(const wxTreeItemId& item) const;
    wxString GetItemText(const wxTreeItemId& item, int column) const;
    wxTreeItemId GetRootItem() const { return m_root; }
    bool ItemHasChildren(const wxTreeItemId& item) const;
    bool IsExpanded(const wxTreeItemId& item) const;
    // Expands an item, sending the EXPANDING tree event first.
    void Expand(const wxTreeItemId& item);
    void Collapse(const wxTreeItemId& item);
    // Forgets every item; the nodes stay with their owner.
    void DeleteRoot();
    void SetFocus() override;

    // What the view shows: the items of the visible lines, top to bottom.
    size_t GetVisibleCount() const { return m_lines.size(); }
    wxTreeItemId GetVisibleItem(size_t line) const;
    int GetLineOf(const wxTreeItemId& item) const; // -1 when not shown
    int GetDepth(size_t line) const { return m_lines[line].Depth; }
    wxTreeItemId GetSelection() const;
    // Selects a line (-1: none); a change of the selected item sends
    // wxEVT_TREE_SEL_CHANGED.
    void SelectLine(int line);
    // Selects the first node, depth first, that shows a record (a row of
    // the model), expanding the items above it and scrolling it into view;
    // false, changing nothing, when no node shows it.
    bool SelectRecord(int row);
    // Where a line, and its expand button, are in the row window's client area.
    wxRect GetLineRect(size_t line) const;
    wxRect GetButtonRect(size_t line) const;
    wxWindow* GetRowsWindow() const;

    // The selected line's texts of the columns shown, separated by TABs;
    // empty when nothing is selected.
    wxString GetCopyText() const override;
    // The line and column of a point of the row window's client area;
    // false where it is on no cell.
    bool CellAt(const wxPoint& point, int& line, int& column) const;
    // Where a cell's text is drawn, in the row window's client area.
    wxRect GetCellTextRect(size_t line, size_t column) const;
    // The tooltip the rows show now (empty for none).
    wxString GetCellTip() const;

    // How many items the control holds (the root included).
    size_t ItemCount() const { return m_items.size(); }

protected:
    void OnItemExpanding(wxTreeEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    friend class psTreeRows;

    struct Line
    {
        psTreeItemData* Item;
        int Depth;
    };

    // Makes an item of the node, marked as having children where the node
    // has some that are not items yet.
    wxTreeItemId MakeItem(psTreeNode* node);
    void ExpandLine(size_t line);
    void CollapseLine(size_t line);
    bool SendExpanding(psTreeItemData* item);
    void LinesChanged();
    int ColumnX(size_t column) const;
    int TotalWidth() const;
    int TextOffset(const Line& line) const;

    std::unique_ptr<psListModel> m_model;
    std::vector<wxHeaderColumnSimple> m_columns;
    psTreeHeader* m_header;
    psTreeRows* m_rows;
    std::deque<psTreeItemData> m_items; // the data of every item; stable addresses
    wxTreeItemId m_root;
    std::vector<Line> m_lines; // the visible lines, in order
    int m_selected = -1;       // a line, or -1
    int m_mainColumn = 0;
    bool m_leafIndent = false;
    int m_lineHeight = 20;
    int m_indent = 16;

    wxDECLARE_EVENT_TABLE();
};
