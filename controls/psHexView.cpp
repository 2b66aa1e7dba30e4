#include "controls/psHexView.h"

#include "base/psHexText.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

wxBEGIN_EVENT_TABLE(psHexView, wxVScrolledWindow)
    EVT_PAINT(psHexView::OnPaint)
    EVT_LEFT_DOWN(psHexView::OnLeftDown)
    EVT_KEY_DOWN(psHexView::OnKeyDown)
    EVT_RIGHT_DOWN(psHexView::OnRightDown)
    EVT_RIGHT_DCLICK(psHexView::OnRightDown)
wxEND_EVENT_TABLE()

psHexView::psHexView(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxVScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(wxFont(wxFontInfo(GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE)));
    Measure();
    SetRowCount(0);
}

void psHexView::Measure()
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    m_charWidth = std::max(1, dc.GetCharWidth());
    m_lineHeight = std::max(1, dc.GetCharHeight() + 2);
}

void psHexView::SetRange(uint64_t offset, uint64_t size, Reader reader)
{
    m_reader = std::move(reader);
    m_offset = offset;
    m_size = m_reader ? size : 0;
    m_selectionStart = 0;
    m_selectionLength = 0;
    const uint64_t lines = (m_size + psHexBytesPerLine - 1) / psHexBytesPerLine;
    SetRowCount(lines == 0 ? 0 : static_cast<size_t>(lines) + HeadRows());
    ScrollToRow(0);
    Refresh(false);
}

void psHexView::Clear()
{
    SetRange(0, 0, Reader());
}

void psHexView::SetSelection(uint64_t position, uint64_t count)
{
    m_selectionStart = std::min(position, m_size);
    m_selectionLength = std::min(count, m_size - m_selectionStart);
    if (m_selectionLength > 0 || m_selectionStart < m_size)
    {
        const auto first = static_cast<size_t>(m_selectionStart / psHexBytesPerLine) + HeadRows();
        if (!IsRowVisible(first))
            ScrollToRow(first);
    }
    Refresh(false);
}

wxString psHexView::GetLineText(size_t line) const
{
    const uint64_t at = static_cast<uint64_t>(line) * psHexBytesPerLine;
    if (at >= m_size || !m_reader)
        return wxString();
    uint8_t bytes[psHexBytesPerLine];
    const auto count = static_cast<size_t>(std::min<uint64_t>(psHexBytesPerLine, m_size - at));
    if (!m_reader(at, bytes, count))
        return wxString();
    wxString text;
    psFormatHexLine(m_offset + at, bytes, count, text);
    return text;
}

wxCoord psHexView::OnGetRowHeight(size_t) const
{
    return m_lineHeight;
}

void psHexView::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT));
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const uint64_t selectionEnd = m_selectionStart + m_selectionLength;
    const size_t first = GetVisibleRowsBegin();
    const size_t end = GetVisibleRowsEnd();
    for (size_t row = first; row < end; ++row)
    {
        const int y = static_cast<int>(row - first) * m_lineHeight;
        if (row < HeadRows())
        {
            dc.DrawText(m_heading, 0, y + 1);
            continue;
        }
        const size_t line = row - HeadRows();
        const uint64_t lineStart = static_cast<uint64_t>(line) * psHexBytesPerLine;
        // The selected bytes of the line, behind their pairs and characters.
        if (m_selectionLength > 0 && selectionEnd > lineStart &&
            m_selectionStart < lineStart + psHexBytesPerLine)
        {
            const auto from =
                static_cast<size_t>(std::max(m_selectionStart, lineStart) - lineStart);
            const auto to = static_cast<size_t>(
                std::min<uint64_t>(selectionEnd, lineStart + psHexBytesPerLine) - lineStart);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(highlight.ChangeLightness(160)));
            dc.DrawRectangle(static_cast<int>(psHexPairColumn(from)) * m_charWidth, y,
                             static_cast<int>(3 * (to - from) - 1) * m_charWidth, m_lineHeight);
            dc.DrawRectangle(static_cast<int>(psHexTextColumn + from) * m_charWidth, y,
                             static_cast<int>(to - from) * m_charWidth, m_lineHeight);
        }
        dc.DrawText(GetLineText(line), 0, y + 1);
    }
}

bool psHexView::ByteAt(const wxPoint& point, uint64_t& byte, bool& text) const
{
    const int hit = VirtualHitTest(point.y);
    if (hit == wxNOT_FOUND || static_cast<size_t>(hit) < HeadRows())
        return false;
    const int row = hit - static_cast<int>(HeadRows());
    const int column = point.x / m_charWidth;
    long at = -1;
    text = false;
    if (column >= static_cast<int>(psHexPairColumn(0)) &&
        column < static_cast<int>(psHexPairColumn(psHexBytesPerLine)))
        at = (column - static_cast<int>(psHexPairColumn(0))) / 3;
    else if (column >= static_cast<int>(psHexTextColumn) &&
             column < static_cast<int>(psHexTextColumn + psHexBytesPerLine))
    {
        at = column - static_cast<int>(psHexTextColumn);
        text = true;
    }
    if (at < 0)
        return false;
    byte = static_cast<uint64_t>(row) * psHexBytesPerLine + static_cast<uint64_t>(at);
    return byte < m_size;
}

void psHexView::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    uint64_t byte = 0;
    bool text = false;
    if (!ByteAt(event.GetPosition(), byte, text))
        return;
    m_copyText = text;
    SetSelection(byte, 1);
}

void psHexView::OnRightDown(wxMouseEvent& event)
{
    SetFocus();
    uint64_t byte = 0;
    bool text = false;
    if (!ByteAt(event.GetPosition(), byte, text))
        return;
    // A byte outside the selection is selected first; inside, the
    // selection stays as it is.
    if (m_selectionLength == 0 || byte < m_selectionStart ||
        byte >= m_selectionStart + m_selectionLength)
        SetSelection(byte, 1);
    m_copyText = text;
    SendCellMenu(this, event.GetPosition(), -1, wxString());
}

wxString psHexView::GetCopyText() const
{
    wxString out;
    if (m_selectionLength == 0 || !m_reader)
        return out;
    uint8_t bytes[4096];
    uint64_t at = m_selectionStart;
    const uint64_t end = m_selectionStart + m_selectionLength;
    while (at < end)
    {
        const auto count = static_cast<size_t>(std::min<uint64_t>(sizeof bytes, end - at));
        if (!m_reader(at, bytes, count))
            return wxString();
        for (size_t i = 0; i < count; ++i)
        {
            if (m_copyText)
            {
                out += psHexTextChar(bytes[i]);
                continue;
            }
            if (!out.empty())
                out += ' ';
            out += wxString::Format("%02X", bytes[i]);
        }
        at += count;
    }
    return out;
}

void psHexView::OnKeyDown(wxKeyEvent& event)
{
    if (m_size == 0)
    {
        event.Skip();
        return;
    }
    const int64_t page =
        static_cast<int64_t>(std::max<size_t>(1, GetVisibleRowsEnd() - GetVisibleRowsBegin() - 1)) *
        static_cast<int64_t>(psHexBytesPerLine);
    int64_t step = 0;
    switch (event.GetKeyCode())
    {
    case WXK_LEFT:
        step = -1;
        break;
    case WXK_RIGHT:
        step = 1;
        break;
    case WXK_UP:
        step = -static_cast<int64_t>(psHexBytesPerLine);
        break;
    case WXK_DOWN:
        step = static_cast<int64_t>(psHexBytesPerLine);
        break;
    case WXK_PAGEUP:
        step = -page;
        break;
    case WXK_PAGEDOWN:
        step = page;
        break;
    case WXK_MENU:
    case WXK_F10:
        if (!psIsMenuKey(event))
        {
            event.Skip();
            return;
        }
        if (m_selectionLength > 0)
        {
            const auto row = static_cast<int>(m_selectionStart / psHexBytesPerLine + HeadRows()) -
                             static_cast<int>(GetVisibleRowsBegin());
            const auto byte = static_cast<int>(m_selectionStart % psHexBytesPerLine);
            SendCellMenu(
                this,
                wxPoint(static_cast<int>(psHexPairColumn(static_cast<size_t>(byte))) * m_charWidth,
                        (std::max(row, 0) + 1) * m_lineHeight),
                -1, wxString());
        }
        return;
    case WXK_HOME:
        SetSelection(0, 1);
        return;
    case WXK_END:
        SetSelection(m_size - 1, 1);
        return;
    default:
        event.Skip();
        return;
    }
    const int64_t at = static_cast<int64_t>(m_selectionStart) + step;
    const int64_t last = static_cast<int64_t>(m_size) - 1;
    SetSelection(static_cast<uint64_t>(std::clamp<int64_t>(at, 0, last)), 1);
}
