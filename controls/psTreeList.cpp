/*
 * Keeps every item's data in the m_items deque and the visible flattening of the tree in m_lines,
 * one entry per line holding an item and its depth. A psTreeHeader and a psTreeRows child draw
 * from these and from the shared m_columns. Expanding inserts a subtree's visible lines after its
 * line, and collapsing erases the run of deeper lines below it. Both keep m_selected on the same
 * item where it survives, and both end in LinesChanged, which resizes the virtual area and
 * repaints. Children become items lazily, in OnItemExpanding, which the EXPANDING event from
 * SendExpanding reaches through the event table. An item id is the address of its psTreeItemData,
 * and a node points back to its item through Data.
 */
#include "controls/psTreeList.h"

#include "base/psException.h"
#include "base/psStrings.h"
#include "controls/psClassicScrollBars.h"
#include "controls/psTreeHeader.h"
#include "controls/psTreeRows.h"

#include <algorithm>

// Expanding events of any id reach OnItemExpanding, including the ones the control sends itself
// from SendExpanding.
wxBEGIN_EVENT_TABLE(psTreeList, wxWindow)
    EVT_TREE_ITEM_EXPANDING(wxID_ANY, psTreeList::OnItemExpanding)
    EVT_SIZE(psTreeList::OnSize)
wxEND_EVENT_TABLE()

psTreeList::psTreeList(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME | wxCLIP_CHILDREN,
               name),
      m_model(std::make_unique<psListModel>())
{
    // The header resizes m_columns in place; every width change reruns LinesChanged so the
    // scrollable width follows.
    m_header = new psTreeHeader(this, m_columns, [this] { LinesChanged(); });
    m_rows = new psTreeRows(this);
    // The line height is the rows' character height plus 8, never below 18; a 15-pixel font gives
    // 23, and the indent below then becomes 19.
    m_lineHeight = std::max(m_rows->GetCharHeight() + 8, 18);
    m_indent = std::max(m_lineHeight - 4, 16);
    // One vertical scroll unit is one line, so scroll positions fall on whole lines.
    m_rows->SetScrollRate(10, m_lineHeight);
    // Scroll bars need room of their own; never lay them out in less.
    SetMinSize(wxSize(4 * m_lineHeight, 4 * m_lineHeight));
}

psTreeList::~psTreeList()
{
    // Clears the nodes' back-pointers before the items are freed.
    DeleteRoot();
}

void psTreeList::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    const int headerHeight = m_header->GetBestSize().y;
    // The rows are never laid out in less than their scroll bars take
    // (arrows and slider, across or down): GTK cannot draw them squeezed,
    // and complains.
    const int least = std::max(2 * m_lineHeight, psScrollBarsMinimumHeight(m_rows));
    // The header and the rows get the same width, so the columns line up with the cells under
    // them.
    m_header->SetSize(0, 0, std::max(client.x, least), headerHeight);
    m_rows->SetSize(0, headerHeight, std::max(client.x, least),
                    std::max(client.y - headerHeight, least));
    // The virtual size is set again, because the scroll ranges depend on the new client size.
    LinesChanged();
    event.Skip();
}

wxWindow* psTreeList::GetRowsWindow() const
{
    return m_rows;
}

void psTreeList::SetFocus()
{
    m_rows->SetFocus();
}

void psTreeList::AddColumn(const wxString& title, int width, int alignment)
{
    m_columns.emplace_back(title, width, static_cast<wxAlignment>(alignment), wxCOL_RESIZABLE);
    // The header asks GetColumn for each index below its count, so the count has to follow the
    // vector after every add.
    m_header->SetColumnCount(static_cast<unsigned int>(m_columns.size()));
    LinesChanged();
}

void psTreeList::SetLeafIndent(bool on)
{
    m_leafIndent = on;
    // Only a repaint is needed: the leaf indent moves texts within their cells and leaves the
    // virtual size unchanged.
    m_rows->Refresh(false);
}

void psTreeList::SetMainColumn(int column)
{
    // A column out of range is ignored, keeping the previous main column.
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return;
    m_mainColumn = column;
    m_rows->Refresh(false);
}

// Sums the widths of the shown columns before column; an index past the end gives the full width.
// For widths 100, 50 (hidden) and 80, ColumnX(2) is 100 and ColumnX(3) is 180.
int psTreeList::ColumnX(size_t column) const
{
    int x = 0;
    for (size_t c = 0; c < column && c < m_columns.size(); ++c)
        if (!m_columns[c].IsHidden())
            x += m_columns[c].GetWidth();
    return x;
}

int psTreeList::TotalWidth() const
{
    return ColumnX(m_columns.size());
}

int psTreeList::TextOffset(const Line& line) const
{
    // Every level indents; the button's place is kept for leaves too when
    // the leaf indent is on, so all texts of a level line up.
    const bool buttonSpace = m_leafIndent || line.Item->m_hasChildren;
    // With an indent of 19 at depth 2, the text starts at 57 for a node with children (or for any
    // node when the leaf indent is on), and at 38 for a leaf without it.
    return line.Depth * m_indent + (buttonSpace ? m_indent : 0);
}

wxRect psTreeList::GetLineRect(size_t line) const
{
    const wxPoint origin = m_rows->Origin();
    return wxRect(-origin.x, static_cast<int>(line) * m_lineHeight - origin.y, TotalWidth(),
                  m_lineHeight);
}

wxRect psTreeList::GetButtonRect(size_t line) const
{
    const wxRect row = GetLineRect(line);
    // The button is a square 4 pixels smaller than the smaller of indent and line height. It is
    // centred in the indent slot of the line's depth, 3 pixels into the main column.
    const int size = std::min(m_indent, m_lineHeight) - 4;
    const int x = row.x + ColumnX(static_cast<size_t>(m_mainColumn)) + 3 +
                  m_lines[line].Depth * m_indent + (m_indent - size) / 2;
    return wxRect(x, row.y + (m_lineHeight - size) / 2, size, size);
}

void psTreeList::LinesChanged()
{
    // The virtual height is one line height per visible line, so the scroll range follows every
    // expand and collapse.
    m_rows->SetVirtualSize(TotalWidth(), static_cast<int>(m_lines.size()) * m_lineHeight);
    m_rows->Refresh(false);
}

// --- Items

void psTreeList::SetItemHasChildren(const wxTreeItemId& item, bool has)
{
    if (psTreeItemData* data = GetItemData(item))
        data->m_hasChildren = has;
}

wxTreeItemId psTreeList::MakeItem(psTreeNode* node)
{
    // The id wraps the pointer the node returns, which GetItemData casts back.
    const wxTreeItemId item(node->CreateItemData(m_items));
    // A node whose children are not items yet gets a button, so expanding it can make them.
    if (node->HasChildren() && !node->Populated)
        SetItemHasChildren(item, true);
    return item;
}

void psTreeList::AddRootNode(psTreeNode* node)
{
    // The root's id is kept, but the root never gets a line of its own.
    m_root = MakeItem(node);
}

void psTreeList::AppendChildren(psTreeNode* node)
{
    // Each child shows once its parent is expanded.
    for (const auto& child : node->Children)
        MakeItem(child.get());
}

void psTreeList::OnItemExpanding(wxTreeEvent& event)
{
    psTreeNode* node = NodeFromItem(event.GetItem());
    // A populated node returns early, so expanding it again after a collapse does not make its
    // children twice.
    if (!node->HasChildren() || node->Populated)
        return;
    node->Populated = true;
    AppendChildren(node);
    // Sorting happens here, when the children are first made.
    if (node->SortChildren)
        SortChildren(wxTreeItemId(node->Data));
}

void psTreeList::SortChildren(const wxTreeItemId& item)
{
    psSortChildren(*m_model, *NodeFromItem(item), m_mainColumn);
}

bool psTreeList::SendExpanding(psTreeItemData* item)
{
    wxTreeEvent event(wxEVT_TREE_ITEM_EXPANDING, GetId());
    event.SetEventObject(this);
    event.SetItem(wxTreeItemId(item));
    // The event passes through the handler chain, so the control's own OnItemExpanding makes the
    // children before this returns, and any handler may veto; false means vetoed.
    GetEventHandler()->ProcessEvent(event);
    return event.IsAllowed();
}

void psTreeList::ExpandRoot()
{
    const wxTreeItemId root = GetRootItem();
    if (root.IsOk() && ItemHasChildren(root) && !IsExpanded(root))
        Expand(root);
}

void psTreeList::Expand(const wxTreeItemId& item)
{
    psTreeItemData* data = GetItemData(item);
    // A null id and an already expanded item are left as they are.
    if (!data || data->m_expanded)
        return;
    if (item == m_root)
    {
        // The root is hidden: expanding it shows the top level.
        if (!SendExpanding(data))
            return;
        data->m_expanded = true;
        // The top level replaces every line, at depth 0.
        m_lines.clear();
        for (const auto& child : data->m_node->Children)
            m_lines.push_back(Line{child->Data, 0});
        // The old selection index would name a different line after this, so it is cleared.
        m_selected = -1;
        LinesChanged();
        return;
    }
    // Any other item is expanded only while its line is shown; an item with no line is left
    // closed.
    const int line = GetLineOf(item);
    if (line >= 0)
        ExpandLine(static_cast<size_t>(line));
}

void psTreeList::ExpandLine(size_t line)
{
    psTreeItemData* data = m_lines[line].Item;
    // SendExpanding comes last and may populate the node, so the child list is read only after it
    // returns; a veto leaves the item collapsed.
    if (data->m_expanded || !data->m_hasChildren || !SendExpanding(data))
        return;
    data->m_expanded = true;

    // The children, and below them again whatever was expanded before.
    std::vector<Line> added;
    // pending is a stack: children are pushed in reverse so they pop in order, giving a
    // top-to-bottom, depth-first walk.
    std::vector<Line> pending;
    const psTreeNode* node = data->m_node;
    for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
        pending.push_back(Line{(*child)->Data, m_lines[line].Depth + 1});
    while (!pending.empty())
    {
        const Line next = pending.back();
        pending.pop_back();
        added.push_back(next);
        // Descendants keep their m_expanded flags through a collapse, so their open subtrees come
        // back with them.
        if (next.Item->m_expanded)
        {
            const auto& children = next.Item->m_node->Children;
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                pending.push_back(Line{(*child)->Data, next.Depth + 1});
        }
    }
    m_lines.insert(m_lines.begin() + static_cast<long>(line) + 1, added.begin(), added.end());
    if (m_selected > static_cast<int>(line))
        m_selected += static_cast<int>(added.size());
    LinesChanged();
}

void psTreeList::Collapse(const wxTreeItemId& item)
{
    const int line = GetLineOf(item);
    if (line >= 0)
        CollapseLine(static_cast<size_t>(line));
}

void psTreeList::CollapseLine(size_t line)
{
    psTreeItemData* data = m_lines[line].Item;
    if (!data->m_expanded)
        return;
    data->m_expanded = false;
    const int depth = m_lines[line].Depth;
    size_t end = line + 1;
    // The item's shown descendants are the unbroken run of deeper lines right after it.
    while (end < m_lines.size() && m_lines[end].Depth > depth)
        ++end;
    const int removed = static_cast<int>(end - line - 1);
    m_lines.erase(m_lines.begin() + static_cast<long>(line) + 1,
                  m_lines.begin() + static_cast<long>(end));
    if (m_selected > static_cast<int>(line))
        m_selected =
            m_selected < static_cast<int>(end) ? static_cast<int>(line) : m_selected - removed;
    LinesChanged();
}

void psTreeList::DeleteRoot()
{
    // The nodes outlive their items, so their back-pointers are cleared before the items are
    // destroyed.
    for (psTreeItemData& data : m_items)
        if (data.m_node)
            data.m_node->Data = nullptr;
    m_lines.clear();
    m_items.clear();
    m_root = wxTreeItemId();
    m_selected = -1;
    // A tree on its way out has no scroll bars left to set (GTK complains).
    if (m_rows && !IsBeingDeleted())
        LinesChanged();
}

// --- Queries

psTreeItemData* psTreeList::GetItemData(const wxTreeItemId& item) const
{
    // A null id gives a null pointer.
    return static_cast<psTreeItemData*>(item.GetID());
}

psTreeNode* psTreeList::NodeFromItem(const wxTreeItemId& item) const
{
    // A null id and an item without a node both throw, so callers never get a null node.
    if (!item.IsOk())
        throw exSafe();
    psTreeItemData* data = GetItemData(item);
    if (!data || !data->m_node)
        throw exSafe();
    return data->m_node;
}

wxString psTreeList::GetItemText(const wxTreeItemId& item, int column) const
{
    return OnGetItemText(GetItemData(item), column);
}

wxString psTreeList::OnGetItemText(psTreeItemData* data, long column) const
{
    if (!data || !data->m_node)
        throw exSafe();
    // The model's narrow text for this node and column is converted by psAnsiToWx; the main column
    // is passed along with it.
    return psAnsiToWx(psNodeText(*m_model, *data->m_node, static_cast<int>(column), m_mainColumn));
}

bool psTreeList::ItemHasChildren(const wxTreeItemId& item) const
{
    psTreeItemData* data = GetItemData(item);
    return data && data->m_hasChildren;
}

bool psTreeList::IsExpanded(const wxTreeItemId& item) const
{
    psTreeItemData* data = GetItemData(item);
    return data && data->m_expanded;
}

wxTreeItemId psTreeList::GetVisibleItem(size_t line) const
{
    // A line past the end gives an invalid id.
    return line < m_lines.size() ? wxTreeItemId(m_lines[line].Item) : wxTreeItemId();
}

int psTreeList::GetLineOf(const wxTreeItemId& item) const
{
    // A linear search over the shown lines; an item hidden under a collapsed parent, or never
    // made, gives -1.
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].Item == item.GetID())
            return static_cast<int>(i);
    return -1;
}

wxTreeItemId psTreeList::GetSelection() const
{
    return m_selected >= 0 ? GetVisibleItem(static_cast<size_t>(m_selected)) : wxTreeItemId();
}

void psTreeList::SelectLine(int line)
{
    // A line out of range is ignored; -1 clears the selection.
    if (line < -1 || line >= static_cast<int>(m_lines.size()))
        return;
    const wxTreeItemId before = GetSelection();
    m_selected = line;
    m_rows->ShowLine(line);
    m_rows->Refresh(false);
    const wxTreeItemId now = GetSelection();
    // The event goes out only when the selected item changes, so selecting the same line again
    // sends nothing.
    if (now != before)
    {
        wxTreeEvent event(wxEVT_TREE_SEL_CHANGED, GetId());
        event.SetEventObject(this);
        event.SetItem(now);
        event.SetOldItem(before);
        GetEventHandler()->ProcessEvent(event);
    }
}

bool psTreeList::SelectRecord(int row)
{
    psTreeItemData* rootData = GetItemData(m_root);
    // A negative row, or a tree without a root, finds nothing.
    if (row < 0 || !rootData)
        return false;
    // Depth first, with a stack of its own: the tree is as deep as the file.
    psTreeNode* found = nullptr;
    std::vector<psTreeNode*> pending{rootData->m_node};
    while (!pending.empty() && !found)
    {
        psTreeNode* node = pending.back();
        pending.pop_back();
        // The root is skipped as a match because it has no line.
        if (node->Row == row && node != rootData->m_node)
            found = node;
        // Children are pushed in reverse, so the first child is searched first, in display order.
        for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
            pending.push_back(child->get());
    }
    if (!found)
        return false;

    // Each item above it is made and expanded, the top one first.
    std::vector<psTreeNode*> above;
    // Ancestors are gathered bottom-up, stopping below the root. Then they are expanded top-down,
    // so each Expand makes the child items that the next step needs.
    for (psTreeNode* node = found->Parent; node && node != rootData->m_node; node = node->Parent)
        above.push_back(node);
    // The root is expanded first, so the top-level items exist and have lines.
    ExpandRoot();
    for (auto node = above.rbegin(); node != above.rend(); ++node)
        if ((*node)->Data)
            Expand(wxTreeItemId((*node)->Data));
    // A node whose item was never made, or whose line is not shown, fails here.
    const int line = found->Data ? GetLineOf(wxTreeItemId(found->Data)) : -1;
    if (line < 0)
        return false;
    SelectLine(line);
    return true;
}

wxColour psTreeList::OnGetItemColour(psTreeItemData*) const
{
    return wxNullColour;
}

// --- Copy, the context menu and tooltips

wxString psTreeList::GetCopyText() const
{
    const wxTreeItemId item = GetSelection();
    if (!item.IsOk())
        return wxString();
    wxString text;
    bool first = true;
    // Hidden columns are skipped, and a TAB goes only between shown texts.
    for (size_t c = 0; c < m_columns.size(); ++c)
    {
        if (m_columns[c].IsHidden())
            continue;
        if (!first)
            text += '\t';
        text += OnGetItemText(GetItemData(item), static_cast<long>(c));
        first = false;
    }
    return text;
}

bool psTreeList::CellAt(const wxPoint& point, int& line, int& column) const
{
    // LineAt gives -1 outside every line. When this returns false, line may already be set but
    // column is left untouched.
    line = m_rows->LineAt(point.y);
    if (line < 0)
        return false;
    // Adding the horizontal scroll origin turns the point into virtual x.
    const int x = point.x + m_rows->Origin().x;
    for (size_t c = 0; c < m_columns.size(); ++c)
    {
        if (m_columns[c].IsHidden())
            continue;
        const int left = ColumnX(c);
        // With widths 100 and 80, x 130 falls in column 1.
        if (x >= left && x < left + m_columns[c].GetWidth())
        {
            column = static_cast<int>(c);
            return true;
        }
    }
    return false;
}

wxRect psTreeList::GetCellTextRect(size_t line, size_t column) const
{
    // A line or column out of range gives an empty rectangle.
    if (line >= m_lines.size() || column >= m_columns.size())
        return wxRect();
    const wxRect row = GetLineRect(line);
    wxRect text(row.x + ColumnX(column), row.y, m_columns[column].GetWidth(), row.height);
    text.Deflate(3, 0);
    // In the main column, the text starts after the indent and the button space, and the cell
    // narrows by the same amount.
    if (static_cast<int>(column) == m_mainColumn)
    {
        const int offset = TextOffset(m_lines[line]);
        text.x += offset;
        text.width -= offset;
    }
    return text;
}

wxString psTreeList::GetCellTip() const
{
    // Whatever tooltip text the rows window holds at this moment.
    return m_rows->GetToolTipText();
}
