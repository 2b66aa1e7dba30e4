#pragma once

#include <wx/scrolwin.h>

class psTreeList;

// The rows of a tree list: a scrolled window that draws the visible lines of
// its tree and turns clicks and keys into selection, expansion and collapse.
class psTreeRows : public wxScrolled<wxWindow>
{
public:
    explicit psTreeRows(psTreeList* owner);

    // Scrolls, and has the header follow horizontal scrolling.
    void ScrollWindow(int dx, int dy, const wxRect* rect) override;

    // Pixels scrolled from the top left.
    wxPoint Origin() const;
    // The line at a height of the client area, or -1 below the last.
    int LineAt(int clientY) const;
    // Scrolls as little as shows the line whole; rows not on screen yet
    // show the selected line once they are painted.
    void ShowLine(int line);

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    // Sends the tree's context menu of a cell, at a point of our client area.
    void SendMenu(int line, int column, const wxPoint& point);
    // Expands a collapsed line, collapses an expanded one.
    void Toggle(int line);
    // Sends the tree's item-activated event for a line (double-click or
    // Enter); whether a handler took it, in which case the line is not
    // toggled.
    bool Activate(int line);

    psTreeList* m_owner;
    bool m_showSelection = false; // the selected line is to be scrolled to when painted
    int m_tipLine = -1;           // the cell whose tooltip we show
    int m_tipColumn = -1;
};
