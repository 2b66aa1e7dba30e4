/*
 * Draws the owner tree's visible lines and turns clicks, keys, pointer moves and menu requests
 * into selection, expansion, collapse, activation, context menus and tooltips. It keeps no lines
 * of its own: it reads the owner's line list, line height, columns, main column and selected line,
 * and changes them only through the owner's select, expand and collapse calls. Painting covers
 * only the lines between the scroll origin and the bottom of the client area. A line that ShowLine
 * cannot scroll to yet is remembered in m_showSelection and scrolled to by a call queued from the
 * next paint.
 */
#include "controls/psTreeRows.h"

#include "controls/psClassicScrollBars.h"
#include "controls/psTreeHeader.h"
#include "controls/psTreeList.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/treebase.h>

psTreeRows::psTreeRows(psTreeList* owner)
    : wxScrolled<wxWindow>(owner, wxID_ANY, wxDefaultPosition, wxSize(200, 200),
                           wxHSCROLL | wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE,
                           "rows"),
      m_owner(owner)
{
    // Scroll bars that stay, as the lists have: the fading overlay ones
    // repaint every visible row at each frame while the pointer moves.
    psUseClassicScrollBars(this);
    // The paint handler clears the whole background itself, so the system is told not to erase it
    // first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &psTreeRows::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &psTreeRows::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &psTreeRows::OnDoubleClick, this);
    Bind(wxEVT_KEY_DOWN, &psTreeRows::OnKeyDown, this);
    Bind(wxEVT_RIGHT_DOWN, &psTreeRows::OnRightDown, this);
    // A fast second right-click arrives as a double-click and would otherwise get no menu.
    Bind(wxEVT_RIGHT_DCLICK, &psTreeRows::OnRightDown, this); // a quick second one
    Bind(wxEVT_MOTION, &psTreeRows::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW,
         [this](wxMouseEvent& event)
         {
             event.Skip();
             // Forgetting the tip cell makes re-entering over the same cell set its tooltip again.
             m_tipLine = m_tipColumn = -1;
             UnsetToolTip();
         });
    // Consumed: the menu comes from a right-click or a key, once.
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    Bind(wxEVT_SET_FOCUS,
         [this](wxFocusEvent& event)
         {
             // The selected line is drawn with the focused flag only while focused, so each focus
             // change repaints.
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

void psTreeRows::ScrollWindow(int dx, int dy, const wxRect* rect)
{
    wxScrolled<wxWindow>::ScrollWindow(dx, dy, rect);
    // The header scrolls only sideways; vertical scrolling leaves it still.
    if (dx != 0)
        m_owner->m_header->ScrollWindow(dx, 0);
}

wxPoint psTreeRows::Origin() const
{
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    int unitX = 0, unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    // The view start is in scroll units: a start of 5 at 20 pixels per unit is 100 pixels.
    return wxPoint(x * unitX, y * unitY);
}

int psTreeRows::LineAt(int clientY) const
{
    const int y = clientY + Origin().y;
    if (y < 0)
        return -1;
    // With an origin of 100, a line height of 20 and clientY 30, y is 130 and the line is 6.
    const int line = y / m_owner->m_lineHeight;
    return line < static_cast<int>(m_owner->m_lines.size()) ? line : -1;
}

void psTreeRows::ShowLine(int line)
{
    // Rows that are not on screen yet have no scroll bars to move: they
    // scroll once they are painted.
    m_showSelection = line >= 0 && !IsShownOnScreen();
    if (line < 0 || m_showSelection)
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

void psTreeRows::OnPaint(wxPaintEvent&)
{
    if (m_showSelection)
        CallAfter(
            [this]
            {
                // Checked again: the flag or visibility may have changed before the queued call
                // runs.
                if (m_showSelection && IsShownOnScreen())
                    ShowLine(m_owner->m_selected);
            });
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)));
    dc.Clear();
    dc.SetFont(GetFont());

    const psTreeList& tree = *m_owner;
    const wxPoint origin = Origin();
    const int height = tree.m_lineHeight;
    const size_t first = static_cast<size_t>(origin.y / height);
    // Two extra lines cover partial lines at top and bottom: an origin of 45, height 20 and client
    // 100 give first 2 and end at most 9.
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
        // Selected lines ignore the item's own colour; an invalid own colour falls back to the
        // list text colour.
        const wxColour own = selected ? wxNullColour : tree.OnGetItemColour(line.Item);
        dc.SetTextForeground(selected ? selectedText : own.IsOk() ? own : text);

        for (size_t c = 0; c < tree.m_columns.size(); ++c)
        {
            const wxHeaderColumnSimple& column = tree.m_columns[c];
            if (column.IsHidden())
                continue;
            const wxRect cell(tree.ColumnX(c) - origin.x, y, column.GetWidth(), height);
            // Cells wholly left or right of the client area are not drawn.
            if (cell.GetRight() < 0 || cell.x > client.x)
                continue;
            // Three pixels of margin on each side of the cell's text.
            wxRect textRect = cell.Deflate(3, 0);
            if (static_cast<int>(c) == tree.m_mainColumn)
            {
                if (line.Item->m_hasChildren)
                {
                    const wxRect button = tree.GetButtonRect(i);
                    renderer.DrawTreeItemButton(
                        this, dc, button, line.Item->m_expanded ? int(wxCONTROL_EXPANDED) : 0);
                }
                // In the main column the text starts after the indent and button of the line's
                // depth.
                const int offset = tree.TextOffset(line);
                textRect.x += offset;
                textRect.width -= offset;
            }
            // A deep line in a narrow column can leave no room for text at all.
            if (textRect.width <= 0)
                continue;
            // Clipping keeps a long text out of the next column.
            wxDCClipper clip(dc, textRect);
            const int alignment = column.GetAlignment() == wxALIGN_RIGHT
                                      ? wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL
                                      : wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;
            dc.DrawLabel(tree.OnGetItemText(line.Item, static_cast<long>(c)), textRect, alignment);
        }
    }
}

void psTreeRows::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    const int line = LineAt(event.GetY());
    if (line < 0)
        return;
    // A click on the button spot of a line without children selects it instead.
    if (m_owner->GetButtonRect(static_cast<size_t>(line)).Contains(event.GetPosition()) &&
        m_owner->m_lines[static_cast<size_t>(line)].Item->m_hasChildren)
    {
        Toggle(line);
        return;
    }
    m_owner->SelectLine(line);
}

void psTreeRows::OnDoubleClick(wxMouseEvent& event)
{
    const int line = LineAt(event.GetY());
    // The line toggles only when no handler took the activation.
    if (line >= 0 && !Activate(line))
        Toggle(line);
}

bool psTreeRows::Activate(int line)
{
    psTreeList& tree = *m_owner;
    wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, tree.GetId());
    activated.SetEventObject(&tree);
    // The event carries the line's visible item, not its line index.
    activated.SetItem(tree.GetVisibleItem(static_cast<size_t>(line)));
    return tree.ProcessWindowEvent(activated);
}

void psTreeRows::Toggle(int line)
{
    psTreeList& tree = *m_owner;
    if (tree.m_lines[static_cast<size_t>(line)].Item->m_expanded)
        tree.CollapseLine(static_cast<size_t>(line));
    else
        tree.ExpandLine(static_cast<size_t>(line));
}

void psTreeRows::OnRightDown(wxMouseEvent& event)
{
    SetFocus();
    int line = -1;
    int column = -1;
    // Outside every cell the line comes from the height alone, so a click right of the last column
    // still selects and gets a menu, with no column and an empty cell text.
    if (!m_owner->CellAt(event.GetPosition(), line, column))
    {
        column = -1;
        line = LineAt(event.GetY());
    }
    if (line < 0)
        return;
    m_owner->SelectLine(line);
    SendMenu(line, column, event.GetPosition());
}

void psTreeRows::SendMenu(int line, int column, const wxPoint& point)
{
    psTreeList& tree = *m_owner;
    const wxString cell =
        column >= 0 ? tree.OnGetItemText(tree.m_lines[static_cast<size_t>(line)].Item, column)
                    : wxString();
    // The point goes from our client area to the tree's through screen coordinates.
    tree.SendCellMenu(&tree, tree.ScreenToClient(ClientToScreen(point)), column, cell);
}

void psTreeRows::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    int line = -1;
    int column = -1;
    if (!m_owner->CellAt(event.GetPosition(), line, column))
        line = column = -1;
    // Unchanged cell: the tooltip is not set again at every move.
    if (line == m_tipLine && column == m_tipColumn)
        return;
    m_tipLine = line;
    m_tipColumn = column;
    wxString text;
    if (line >= 0)
    {
        text = m_owner->OnGetItemText(m_owner->m_lines[static_cast<size_t>(line)].Item, column);
        const wxRect room =
            m_owner->GetCellTextRect(static_cast<size_t>(line), static_cast<size_t>(column));
        // A tooltip only when the cell's text does not fit its room.
        if (!psIsTextCut(*this, text, room.width))
            text.clear();
    }
    if (text.empty())
        UnsetToolTip();
    else
        SetToolTip(text);
}

void psTreeRows::OnKeyDown(wxKeyEvent& event)
{
    psTreeList& tree = *m_owner;
    if (psIsMenuKey(event))
    {
        // At the selected line's first cell shown.
        if (tree.m_selected >= 0)
        {
            const wxRect row = tree.GetLineRect(static_cast<size_t>(tree.m_selected));
            // The menu appears one line height right of and below the line's top left, with x kept
            // at 0 or more when scrolled sideways.
            const wxPoint point(std::max(row.x, 0) + row.height, row.y + row.height);
            int line = -1;
            int column = -1;
            // One pixel inside the line's visible left edge finds the first column shown there.
            if (!tree.CellAt(wxPoint(std::max(row.x, 0) + 1, row.y + 1), line, column))
                column = -1;
            SendMenu(tree.m_selected, column, point);
        }
        return;
    }
    const int count = static_cast<int>(tree.m_lines.size());
    // With no lines the keys go on to other handlers.
    if (count == 0)
    {
        event.Skip();
        return;
    }
    // One line fewer than fit, at least one: a client of 200 with lines of 20 pages by 9.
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
        // Right or plus expands a collapsed parent; otherwise Right alone steps to the next line
        // when it is deeper, its first child. Plus on an expanded line does nothing.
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
        // Left or minus collapses an expanded line; otherwise Left walks back to the nearest
        // shallower line, the parent. A top-level line finds none and stays.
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
        // Enter activates like a double-click but toggles only a line that has children.
        if (current >= 0 && !Activate(current) &&
            tree.m_lines[static_cast<size_t>(current)].Item->m_hasChildren)
            Toggle(current);
        break;
    default:
        event.Skip();
        return;
    }
    // With nothing selected, a handled key that leaves next at -1, such as Left, becomes 0 and
    // selects the first line.
    if (next < 0)
        next = 0;
    if (next != current)
        tree.SelectLine(next);
}
