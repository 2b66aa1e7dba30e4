#include "psTreeList.h"

#include "controls/psStrings.h"
#include "package/psException.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

// ---------------------------------------------------------------------------
// The rows: a scrolled window that draws the visible lines of its tree.

class psTreeRows : public wxScrolled<wxWindow>
{
public:
    explicit psTreeRows(psTreeList* owner)
        : wxScrolled<wxWindow>(owner, wxID_ANY, wxDefaultPosition, wxSize(200, 200),
                               wxHSCROLL | wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE,
                               "rows"),
          m_owner(owner)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &psTreeRows::OnPaint, this);
        Bind(wxEVT_LEFT_DOWN, &psTreeRows::OnLeftDown, this);
        Bind(wxEVT_LEFT_DCLICK, &psTreeRows::OnDoubleClick, this);
        Bind(wxEVT_KEY_DOWN, &psTreeRows::OnKeyDown, this);
        Bind(wxEVT_SET_FOCUS,
             [this](wxFocusEvent& event)
             {
                 Refresh(false);
                 event.Skip();
             });
        Bind(wxEVT_KILL_FOCUS,
             [this](wxFocusEvent& event)
             {
                 Refresh(false);
                 event.Skip();
             });
    }

    // The header follows horizontal scrolling.
    void ScrollWindow(int dx, int dy, const wxRect* rect) override
    {
        wxScrolled<wxWindow>::ScrollWindow(dx, dy, rect);
        if (dx != 0)
            m_owner->m_header->ScrollWindow(dx, 0);
    }

    // Pixels scrolled from the top left.
    wxPoint Origin() const
    {
        int x = 0, y = 0;
        GetViewStart(&x, &y);
        int unitX = 0, unitY = 0;
        GetScrollPixelsPerUnit(&unitX, &unitY);
        return wxPoint(x * unitX, y * unitY);
    }

    int LineAt(int clientY) const
    {
        const int y = clientY + Origin().y;
        if (y < 0)
            return -1;
        const int line = y / m_owner->m_lineHeight;
        return line < static_cast<int>(m_owner->m_lines.size()) ? line : -1;
    }

    void ShowLine(int line)
    {
        if (line < 0)
            return;
        const int height = m_owner->m_lineHeight;
        const int top = Origin().y / height;
        const int visible = std::max(GetClientSize().y / height, 1);
        int x = 0, y = 0;
        GetViewStart(&x, &y);
        if (line < top)
            Scroll(x, line);
        else if (line >= top + visible)
            Scroll(x, line - visible + 1);
    }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        const wxSize client = GetClientSize();
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)));
        dc.Clear();
        dc.SetFont(GetFont());

        const psTreeList& tree = *m_owner;
        const wxPoint origin = Origin();
        const int height = tree.m_lineHeight;
        const size_t first = static_cast<size_t>(origin.y / height);
        const size_t end =
            std::min(tree.m_lines.size(), first + static_cast<size_t>(client.y / height + 2));
        const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
        const wxColour selectedText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        wxRendererNative& renderer = wxRendererNative::Get();

        for (size_t i = first; i < end; ++i)
        {
            const psTreeList::Line& line = tree.m_lines[i];
            const int y = static_cast<int>(i) * height - origin.y;
            const bool selected = static_cast<int>(i) == tree.m_selected;
            if (selected)
            {
                int flags = wxCONTROL_SELECTED;
                if (HasFocus())
                    flags |= wxCONTROL_FOCUSED;
                renderer.DrawItemSelectionRect(this, dc, wxRect(0, y, client.x, height), flags);
            }
            dc.SetTextForeground(selected ? selectedText : text);

            for (size_t c = 0; c < tree.m_columns.size(); ++c)
            {
                const wxHeaderColumnSimple& column = tree.m_columns[c];
                if (column.IsHidden())
                    continue;
                const wxRect cell(tree.ColumnX(c) - origin.x, y, column.GetWidth(), height);
                if (cell.GetRight() < 0 || cell.x > client.x)
                    continue;
                wxRect textRect = cell.Deflate(3, 0);
                if (static_cast<int>(c) == tree.m_mainColumn)
                {
                    if (line.Item->m_hasChildren)
                    {
                        const wxRect button = tree.GetButtonRect(i);
                        renderer.DrawTreeItemButton(
                            this, dc, button, line.Item->m_expanded ? int(wxCONTROL_EXPANDED) : 0);
                    }
                    const int offset = tree.TextOffset(line);
                    textRect.x += offset;
                    textRect.width -= offset;
                }
                if (textRect.width <= 0)
                    continue;
                wxDCClipper clip(dc, textRect);
                const int alignment = column.GetAlignment() == wxALIGN_RIGHT
                                          ? wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL
                                          : wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;
                dc.DrawLabel(tree.OnGetItemText(line.Item, static_cast<long>(c)), textRect,
                             alignment);
            }
        }
    }

    void OnLeftDown(wxMouseEvent& event)
    {
        SetFocus();
        const int line = LineAt(event.GetY());
        if (line < 0)
            return;
        if (m_owner->GetButtonRect(static_cast<size_t>(line)).Contains(event.GetPosition()) &&
            m_owner->m_lines[static_cast<size_t>(line)].Item->m_hasChildren)
        {
            Toggle(line);
            return;
        }
        m_owner->SelectLine(line);
    }

    void OnDoubleClick(wxMouseEvent& event)
    {
        const int line = LineAt(event.GetY());
        if (line >= 0)
            Toggle(line);
    }

    void Toggle(int line)
    {
        psTreeList& tree = *m_owner;
        if (tree.m_lines[static_cast<size_t>(line)].Item->m_expanded)
            tree.CollapseLine(static_cast<size_t>(line));
        else
            tree.ExpandLine(static_cast<size_t>(line));
    }

    void OnKeyDown(wxKeyEvent& event)
    {
        psTreeList& tree = *m_owner;
        const int count = static_cast<int>(tree.m_lines.size());
        if (count == 0)
        {
            event.Skip();
            return;
        }
        const int page = std::max(GetClientSize().y / tree.m_lineHeight - 1, 1);
        const int current = tree.m_selected;
        int next = current;
        switch (event.GetKeyCode())
        {
        case WXK_UP:
            next = std::max(current - 1, 0);
            break;
        case WXK_DOWN:
            next = std::min(current + 1, count - 1);
            break;
        case WXK_PAGEUP:
            next = std::max(current - page, 0);
            break;
        case WXK_PAGEDOWN:
            next = std::min(current + page, count - 1);
            break;
        case WXK_HOME:
            next = 0;
            break;
        case WXK_END:
            next = count - 1;
            break;
        case WXK_RIGHT:
        case WXK_ADD:
        case WXK_NUMPAD_ADD:
            if (current >= 0 && tree.m_lines[static_cast<size_t>(current)].Item->m_hasChildren &&
                !tree.m_lines[static_cast<size_t>(current)].Item->m_expanded)
                tree.ExpandLine(static_cast<size_t>(current));
            else if (current >= 0 && event.GetKeyCode() == WXK_RIGHT && current + 1 < count &&
                     tree.m_lines[static_cast<size_t>(current) + 1].Depth >
                         tree.m_lines[static_cast<size_t>(current)].Depth)
                next = current + 1;
            break;
        case WXK_LEFT:
        case WXK_SUBTRACT:
        case WXK_NUMPAD_SUBTRACT:
            if (current >= 0 && tree.m_lines[static_cast<size_t>(current)].Item->m_expanded)
            {
                tree.CollapseLine(static_cast<size_t>(current));
            }
            else if (current > 0 && event.GetKeyCode() == WXK_LEFT)
            {
                // To the parent's line.
                const int depth = tree.m_lines[static_cast<size_t>(current)].Depth;
                for (int i = current - 1; i >= 0; --i)
                    if (tree.m_lines[static_cast<size_t>(i)].Depth < depth)
                    {
                        next = i;
                        break;
                    }
            }
            break;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            if (current >= 0 && tree.m_lines[static_cast<size_t>(current)].Item->m_hasChildren)
                Toggle(current);
            break;
        default:
            event.Skip();
            return;
        }
        if (next < 0)
            next = 0;
        if (next != current)
            tree.SelectLine(next);
    }

    psTreeList* m_owner;
};

// ---------------------------------------------------------------------------
// The header

psTreeHeader::psTreeHeader(wxWindow* parent, std::vector<wxHeaderColumnSimple>& columns,
                           std::function<void()> resized)
    : wxHeaderCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "header"),
      m_columns(columns), m_resized(std::move(resized))
{
    Bind(wxEVT_HEADER_RESIZING, &psTreeHeader::OnResizing, this);
    Bind(wxEVT_HEADER_END_RESIZE, &psTreeHeader::OnResizing, this);
}

const wxHeaderColumn& psTreeHeader::GetColumn(unsigned int idx) const
{
    return m_columns[idx];
}

void psTreeHeader::OnResizing(wxHeaderCtrlEvent& event)
{
    const unsigned int column = static_cast<unsigned int>(event.GetColumn());
    if (column < m_columns.size())
    {
        m_columns[column].SetWidth(event.GetWidth());
        UpdateColumn(column);
        m_resized();
    }
}

// ---------------------------------------------------------------------------
// The control

wxBEGIN_EVENT_TABLE(psTreeList, wxWindow)
    EVT_TREE_ITEM_EXPANDING(wxID_ANY, psTreeList::OnItemExpanding) EVT_SIZE(psTreeList::OnSize)
        wxEND_EVENT_TABLE()

            psTreeList::psTreeList(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long, const wxValidator& validator,
                                   const wxString& name)
    : wxWindow(parent, id, pos, size, wxBORDER_THEME | wxCLIP_CHILDREN, name),
      m_model(std::make_unique<psListModel>())
{
    SetValidator(validator);
    m_header = new psTreeHeader(this, m_columns, [this] { LinesChanged(); });
    m_rows = new psTreeRows(this);
    m_lineHeight = std::max(m_rows->GetCharHeight() + 8, 18);
    m_indent = std::max(m_lineHeight - 4, 16);
    m_rows->SetScrollRate(10, m_lineHeight);
    // Scroll bars need room of their own; never lay them out in less.
    SetMinSize(wxSize(4 * m_lineHeight, 4 * m_lineHeight));
}

psTreeList::~psTreeList()
{
    DeleteRoot();
}

void psTreeList::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    const int headerHeight = m_header->GetBestSize().y;
    const int least = 2 * m_lineHeight;
    m_header->SetSize(0, 0, std::max(client.x, least), headerHeight);
    m_rows->SetSize(0, headerHeight, std::max(client.x, least),
                    std::max(client.y - headerHeight, least));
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

void psTreeList::AddColumn(const wxString& title, int width, int alignment, int, bool shown, bool)
{
    wxHeaderColumnSimple column(title, width, static_cast<wxAlignment>(alignment), wxCOL_RESIZABLE);
    column.SetHidden(!shown);
    m_columns.push_back(column);
    m_header->SetColumnCount(static_cast<unsigned int>(m_columns.size()));
    LinesChanged();
}

void psTreeList::SetLeafIndent(bool on)
{
    m_leafIndent = on;
    m_rows->Refresh(false);
}

void psTreeList::SetMainColumn(int column)
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return;
    m_mainColumn = column;
    m_rows->Refresh(false);
}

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
    const int size = std::min(m_indent, m_lineHeight) - 4;
    const int x = row.x + ColumnX(static_cast<size_t>(m_mainColumn)) + 3 +
                  m_lines[line].Depth * m_indent + (m_indent - size) / 2;
    return wxRect(x, row.y + (m_lineHeight - size) / 2, size, size);
}

void psTreeList::LinesChanged()
{
    m_rows->SetVirtualSize(TotalWidth(), static_cast<int>(m_lines.size()) * m_lineHeight);
    m_rows->Refresh(false);
}

// --- Items

wxTreeItemId psTreeList::AddRoot(const wxString&, int, int, psTreeItemData* data)
{
    m_root = wxTreeItemId(data);
    return m_root;
}

wxTreeItemId psTreeList::AppendItem(const wxTreeItemId&, const wxString&, int, int,
                                    psTreeItemData* data)
{
    // The item shows once its parent is expanded.
    return wxTreeItemId(data);
}

void psTreeList::SetItemHasChildren(const wxTreeItemId& item, bool has)
{
    if (psTreeItemData* data = GetItemData(item))
        data->m_hasChildren = has;
}

void psTreeList::AddRootNode(psTreeNode* node)
{
    psTreeItemData* data = node->CreateItemData(m_items);
    const wxTreeItemId root = AddRoot(psAnsiToWx(node->Caption), -1, -1, data);
    if (node->HasChildren() && !node->Populated)
        SetItemHasChildren(root, true);
}

void psTreeList::AppendChildren(psTreeNode* node)
{
    const wxTreeItemId parent(node->Data);
    for (const auto& child : node->Children)
    {
        const wxTreeItemId item =
            AppendItem(parent, psAnsiToWx(child->Caption), -1, -1, child->CreateItemData(m_items));
        if (child->HasChildren() && !child->Populated)
            SetItemHasChildren(item, true);
    }
}

void psTreeList::OnItemExpanding(wxTreeEvent& event)
{
    psTreeNode* node = NodeFromItem(event.GetItem());
    if (!node->HasChildren() || node->Populated)
        return;
    node->Populated = true;
    AppendChildren(node);
    if (node->SortChildren)
        SortChildren(wxTreeItemId(node->Data));
}

void psTreeList::SortChildren(const wxTreeItemId& item)
{
    psSortChildren(*m_model, *NodeFromItem(item), m_mainColumn);
}

int psTreeList::OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b)
{
    return psStricmp(psNodeText(*m_model, *NodeFromItem(a), m_mainColumn, m_mainColumn),
                     psNodeText(*m_model, *NodeFromItem(b), m_mainColumn, m_mainColumn));
}

bool psTreeList::SendExpanding(psTreeItemData* item)
{
    wxTreeEvent event(wxEVT_TREE_ITEM_EXPANDING, GetId());
    event.SetEventObject(this);
    event.SetItem(wxTreeItemId(item));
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
    if (!data || data->m_expanded)
        return;
    if (item == m_root)
    {
        // The root is hidden: expanding it shows the top level.
        if (!SendExpanding(data))
            return;
        data->m_expanded = true;
        m_lines.clear();
        for (const auto& child : data->m_node->Children)
            m_lines.push_back(Line{child->Data, 0});
        m_selected = -1;
        LinesChanged();
        return;
    }
    const int line = GetLineOf(item);
    if (line >= 0)
        ExpandLine(static_cast<size_t>(line));
}

void psTreeList::ExpandLine(size_t line)
{
    psTreeItemData* data = m_lines[line].Item;
    if (data->m_expanded || !data->m_hasChildren || !SendExpanding(data))
        return;
    data->m_expanded = true;

    // The children, and below them again whatever was expanded before.
    std::vector<Line> added;
    std::vector<Line> pending;
    const psTreeNode* node = data->m_node;
    for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
        pending.push_back(Line{(*child)->Data, m_lines[line].Depth + 1});
    while (!pending.empty())
    {
        const Line next = pending.back();
        pending.pop_back();
        added.push_back(next);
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
    for (psTreeItemData& data : m_items)
        if (data.m_node)
            data.m_node->Data = nullptr;
    m_lines.clear();
    m_items.clear();
    m_root = wxTreeItemId();
    m_selected = -1;
    if (m_rows)
        LinesChanged();
}

// --- Queries

psTreeItemData* psTreeList::GetItemData(const wxTreeItemId& item) const
{
    return static_cast<psTreeItemData*>(item.GetID());
}

psTreeNode* psTreeList::NodeFromItem(const wxTreeItemId& item) const
{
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
    return line < m_lines.size() ? wxTreeItemId(m_lines[line].Item) : wxTreeItemId();
}

int psTreeList::GetLineOf(const wxTreeItemId& item) const
{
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
    if (line < -1 || line >= static_cast<int>(m_lines.size()))
        return;
    m_selected = line;
    m_rows->ShowLine(line);
    m_rows->Refresh(false);
}
