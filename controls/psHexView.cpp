/*
 * Shows a byte range as a virtual hex listing: SetRange takes a reader and sets one row per line
 * of bytes plus an optional heading row, and OnPaint reads and formats only the rows on screen
 * through GetLineText. Mouse and key handlers turn positions into byte indexes with ByteAt and
 * move the selection through SelectTo, which keeps the anchor, scrolls the caret's line into view
 * and raises psEVT_HEX_SELECTION. The selection is the inclusive span between m_anchor and
 * m_caret, stored as start and length. Copy reads it back through the reader in pieces, as hex
 * pairs or as text depending on the column last clicked.
 */
#include "controls/psHexView.h"

#include "base/psHexText.h"

#include <algorithm>
#include <string>
#include <vector>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

// The event's string carries GetSelectionDescription; here it is raised only by SelectTo, not by
// SetSelection.
wxDEFINE_EVENT(psEVT_HEX_SELECTION, wxCommandEvent);

wxBEGIN_EVENT_TABLE(psHexView, wxVScrolledWindow)
    EVT_PAINT(psHexView::OnPaint)
    EVT_LEFT_DOWN(psHexView::OnLeftDown)
    EVT_LEFT_UP(psHexView::OnLeftUp)
    EVT_MOTION(psHexView::OnMotion)
    EVT_MOUSE_CAPTURE_LOST(psHexView::OnCaptureLost)
    EVT_KEY_DOWN(psHexView::OnKeyDown)
    EVT_RIGHT_DOWN(psHexView::OnRightDown)
    EVT_RIGHT_DCLICK(psHexView::OnRightDown)
wxEND_EVENT_TABLE()

psHexView::psHexView(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxVScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, name)
{
    // OnPaint clears and draws the whole client area itself through wxAutoBufferedPaintDC, which
    // needs this style so the system does not erase the background first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A fixed-pitch font keeps every column at a whole number of character widths, which ByteAt,
    // GetByteRect and the highlight rectangles rely on.
    SetFont(wxFont(wxFontInfo(GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE)));
    // Measure must run after SetFont, since the cell size comes from the font.
    Measure();
    SetRowCount(0);
}

void psHexView::Measure()
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    // At least 1, since ByteAt and SelectTo divide by these.
    m_charWidth = std::max(1, dc.GetCharWidth());
    // Two pixels of leading per line; text is drawn one pixel down so it sits in the middle.
    m_lineHeight = std::max(1, dc.GetCharHeight() + 2);
}

void psHexView::SetRange(uint64_t offset, uint64_t size, Reader reader)
{
    m_reader = std::move(reader);
    m_offset = offset;
    // Without a reader nothing can be read, so the range is treated as empty.
    m_size = m_reader ? size : 0;
    // The old selection may lie beyond the new size, so it starts over at byte 0 with nothing
    // selected.
    m_selectionStart = 0;
    m_selectionLength = 0;
    m_anchor = m_caret = 0;
    // Lines round up: with 16 bytes a line, 33 bytes take 3 lines, and 4 rows with a heading; an
    // empty range gets no rows at all, so the heading is hidden too.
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
    // Start is clipped to m_size first, so this subtraction cannot wrap: position 10 with count
    // 100 in a 40-byte range gives length 30.
    m_selectionLength = std::min(count, m_size - m_selectionStart);
    // The anchor is the start and the caret the last selected byte, so Shift with the keys extends
    // from the start.
    m_anchor = m_selectionStart;
    m_caret = m_selectionStart + (m_selectionLength > 0 ? m_selectionLength - 1 : 0);
    // With start at m_size and nothing selected there is no line to bring into view, so nothing
    // scrolls.
    if (m_selectionLength > 0 || m_selectionStart < m_size)
    {
        const auto first = static_cast<size_t>(m_selectionStart / psHexBytesPerLine) + HeadRows();
        if (!IsRowVisible(first))
            ScrollToRow(first);
    }
    Refresh(false);
}

void psHexView::SelectTo(uint64_t byte, bool extend)
{
    // An empty range has no byte for the caret, and m_size - 1 would wrap.
    if (m_size == 0)
        return;
    m_caret = std::min(byte, m_size - 1);
    if (!extend)
        m_anchor = m_caret;
    m_selectionStart = std::min(m_anchor, m_caret);
    // Both ends are inclusive, so at least one byte is selected: anchor 10 and caret 4 give start
    // 4 and length 7.
    m_selectionLength = std::max(m_anchor, m_caret) - m_selectionStart + 1;
    // The caret's line comes into view, scrolling no further than that.
    const auto row = static_cast<size_t>(m_caret / psHexBytesPerLine) + HeadRows();
    const size_t begin = GetVisibleRowsBegin();
    // Only rows that fit whole count; a caret below them becomes the last full row, so 10 shown
    // rows and caret row 25 scroll to row 16.
    const size_t shown = std::max<size_t>(1, GetClientSize().y / m_lineHeight);
    if (row < begin)
        ScrollToRow(row);
    else if (row >= begin + shown)
        ScrollToRow(row + 1 - shown);
    Refresh(false);
    // Sent up the window tree with the text a status bar would show.
    wxCommandEvent event(psEVT_HEX_SELECTION, GetId());
    event.SetEventObject(this);
    event.SetString(GetSelectionDescription());
    ProcessWindowEvent(event);
}

wxString psHexView::GetSelectionDescription() const
{
    if (m_selectionLength == 0)
        return wxString();
    // Shown offsets are absolute: the range offset plus the position within the range.
    const auto first = static_cast<unsigned long long>(m_offset + m_selectionStart);
    if (m_selectionLength == 1)
        return wxString::Format("Selected 0x%08llX, 1 byte", first);
    return wxString::Format("Selected 0x%08llX to 0x%08llX, %llu bytes", first,
                            first + m_selectionLength - 1,
                            static_cast<unsigned long long>(m_selectionLength));
}

bool psHexView::ForSelectedBytes(const std::function<void(const uint8_t*, size_t)>& use) const
{
    if (!m_reader)
        return false;
    // Reading in 64 KiB pieces bounds memory however large the selection is; the buffer is sized
    // once and reused for every piece.
    constexpr size_t Piece = 64 * 1024;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(Piece, m_selectionLength)));
    // An empty selection hands nothing to use and still returns true.
    for (uint64_t done = 0; done < m_selectionLength;)
    {
        const auto count = static_cast<size_t>(std::min<uint64_t>(Piece, m_selectionLength - done));
        // A failing read stops at once, after earlier pieces have already gone to use, so callers
        // discard what use collected.
        if (!m_reader(m_selectionStart + done, bytes.data(), count))
            return false;
        use(bytes.data(), count);
        done += count;
    }
    return true;
}

wxString psHexView::GetSelectionHex() const
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string text;
    // Three characters a byte (two digits and a blank); the reservation is capped at 1 MiB of
    // bytes so a huge selection is not allocated all up front.
    text.reserve(static_cast<size_t>(std::min<uint64_t>(m_selectionLength, 1u << 20)) * 3);
    const bool read = ForSelectedBytes(
        [&text](const uint8_t* bytes, size_t count)
        {
            for (size_t i = 0; i < count; ++i)
            {
                // The blank goes before every byte except the first, across pieces too, so the
                // text never ends in a blank.
                if (!text.empty())
                    text += ' ';
                // High nibble then low: byte 0x1C gives '1' then 'C'.
                text += Digits[bytes[i] >> 4];
                text += Digits[bytes[i] & 15];
            }
        });
    // A failed read discards the partial text.
    return read ? wxString::FromAscii(text.c_str()) : wxString();
}

wxString psHexView::GetSelectionText() const
{
    std::wstring text;
    const bool read = ForSelectedBytes(
        [&text](const uint8_t* bytes, size_t count)
        {
            for (size_t i = 0; i < count; ++i)
                text += psHexTextChar(bytes[i]);
        });
    return read ? wxString(text) : wxString();
}

wxString psHexView::GetLineText(size_t line) const
{
    // line counts from the first line of bytes, not from the heading row.
    const uint64_t at = static_cast<uint64_t>(line) * psHexBytesPerLine;
    if (at >= m_size || !m_reader)
        return wxString();
    uint8_t bytes[psHexBytesPerLine];
    // The last line may be short: with 16 bytes a line, 20 bytes give a second line of 4.
    const auto count = static_cast<size_t>(std::min<uint64_t>(psHexBytesPerLine, m_size - at));
    if (!m_reader(at, bytes, count))
        return wxString();
    wxString text;
    // The line is labelled with its absolute offset.
    psFormatHexLine(m_offset + at, bytes, count, text);
    return text;
}

wxRect psHexView::GetByteRect(uint64_t position, bool textColumn) const
{
    if (position >= m_size)
        return wxRect();
    const auto row = static_cast<size_t>(position / psHexBytesPerLine) + HeadRows();
    const auto byte = static_cast<size_t>(position % psHexBytesPerLine);
    // Only rows on screen have a place; the rectangle is relative to the first visible row, a pair
    // two characters wide and a text character one.
    if (row < GetVisibleRowsBegin() || row >= GetVisibleRowsEnd())
        return wxRect();
    const auto column = textColumn ? psHexTextColumn + byte : psHexPairColumn(byte);
    return wxRect(static_cast<int>(column) * m_charWidth,
                  static_cast<int>(row - GetVisibleRowsBegin()) * m_lineHeight,
                  (textColumn ? 1 : 2) * m_charWidth, m_lineHeight);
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
    // Exclusive end of the selection.
    const uint64_t selectionEnd = m_selectionStart + m_selectionLength;
    const size_t first = GetVisibleRowsBegin();
    const size_t end = GetVisibleRowsEnd();
    for (size_t row = first; row < end; ++row)
    {
        const int y = static_cast<int>(row - first) * m_lineHeight;
        // Heading rows show the heading text and no bytes.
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
            // from and to are the selected span within this line, to exclusive: a selection of 10
            // bytes from 20, on the line starting at 16, gives 4 and 14.
            const auto from =
                static_cast<size_t>(std::max(m_selectionStart, lineStart) - lineStart);
            const auto to = static_cast<size_t>(
                std::min<uint64_t>(selectionEnd, lineStart + psHexBytesPerLine) - lineStart);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(highlight.ChangeLightness(160)));
            // Each pair takes three columns with the blank after it; 3 * (to - from) - 1 covers
            // the pairs and the blanks between them but not the trailing one, so 3 bytes give 8
            // characters.
            dc.DrawRectangle(static_cast<int>(psHexPairColumn(from)) * m_charWidth, y,
                             static_cast<int>(3 * (to - from) - 1) * m_charWidth, m_lineHeight);
            // The same bytes in the text column, one character each.
            dc.DrawRectangle(static_cast<int>(psHexTextColumn + from) * m_charWidth, y,
                             static_cast<int>(to - from) * m_charWidth, m_lineHeight);
        }
        // Drawn after the highlight so the text stays on top of it.
        dc.DrawText(GetLineText(line), 0, y + 1);
    }
}

bool psHexView::ByteAt(const wxPoint& point, bool clamped, uint64_t& byte, bool* text) const
{
    if (m_size == 0)
        return false;
    const auto rows = static_cast<int64_t>(GetRowCount());
    // The row under the point, rounding down also above the window: with 16-pixel rows y = -1
    // gives the row above the first visible one, not the first itself.
    int64_t row = static_cast<int64_t>(GetVisibleRowsBegin()) +
                  (point.y >= 0 ? point.y / m_lineHeight : -1 - (-point.y - 1) / m_lineHeight);
    // Unclamped, the heading row and rows past the end hold no byte.
    if (!clamped && (row < static_cast<int64_t>(HeadRows()) || row >= rows))
        return false;
    row = std::clamp<int64_t>(row, static_cast<int64_t>(HeadRows()), rows - 1);
    // x left of the window maps to column -1, outside both byte areas.
    const int column = point.x >= 0 ? point.x / m_charWidth : -1;
    const auto pairs = static_cast<int>(psHexPairColumn(0));
    const auto textAt = static_cast<int>(psHexTextColumn);
    const int perLine = static_cast<int>(psHexBytesPerLine);
    int at = -1;
    if (column >= pairs && column < static_cast<int>(psHexPairColumn(psHexBytesPerLine)))
        at = (column - pairs) / 3;
    else if (column >= textAt && column < textAt + perLine)
        at = column - textAt;
    else if (!clamped)
        return false;
    else
        at = column >= textAt - 1 ? std::clamp(column - textAt, 0, perLine - 1)
                                  : std::clamp((column - pairs) / 3, 0, perLine - 1);
    if (text)
        *text = column >= textAt - 1;
    byte = static_cast<uint64_t>(row - static_cast<int64_t>(HeadRows())) * psHexBytesPerLine +
           static_cast<uint64_t>(at);
    // The last line may be shorter than the columns: unclamped, a point there misses; clamped, it
    // takes the last byte.
    if (byte >= m_size)
    {
        if (!clamped)
            return false;
        byte = m_size - 1;
    }
    return true;
}

void psHexView::OnLeftDown(wxMouseEvent& event)
{
    // Focus is taken even on a miss, so the keys work after any click.
    SetFocus();
    uint64_t byte = 0;
    bool text = false;
    if (!ByteAt(event.GetPosition(), false, byte, &text))
        return;
    // The column clicked decides what Copy gives.
    m_copyText = text;
    SelectTo(byte, event.ShiftDown());
    m_dragging = true;
    // Capture keeps motion events coming while dragging outside the window, where ByteAt clamps.
    if (!HasCapture())
        CaptureMouse();
}

void psHexView::OnRightDown(wxMouseEvent& event)
{
    SetFocus();
    uint64_t byte = 0;
    bool text = false;
    // A right click outside the bytes does nothing.
    if (!ByteAt(event.GetPosition(), false, byte, &text))
        return;
    // A byte outside the selection is selected first; inside, the
    // selection stays as it is.
    if (m_selectionLength == 0 || byte < m_selectionStart ||
        byte >= m_selectionStart + m_selectionLength)
        SelectTo(byte, false);
    // Set even when the selection is kept, so Copy then follows the column right-clicked.
    m_copyText = text;
    SendCellMenu(this, event.GetPosition(), -1, wxString());
}

wxString psHexView::GetCopyText() const
{
    return m_copyText ? GetSelectionText() : GetSelectionHex();
}

void psHexView::OnMotion(wxMouseEvent& event)
{
    uint64_t byte = 0;
    // Motion without the left button does nothing; the caret test skips redrawing and event
    // sending while the pointer stays on one byte.
    if (m_dragging && event.LeftIsDown() && ByteAt(event.GetPosition(), true, byte) &&
        byte != m_caret)
        SelectTo(byte, true);
}

void psHexView::OnLeftUp(wxMouseEvent&)
{
    // Ends the drag begun in OnLeftDown and gives up the capture taken there.
    m_dragging = false;
    if (HasCapture())
        ReleaseMouse();
}

void psHexView::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Losing capture ends the drag without a button-up, so later motion no longer extends the
    // selection.
    m_dragging = false;
}

void psHexView::OnKeyDown(wxKeyEvent& event)
{
    // Alt and Ctrl with a key are commands of the window (Alt+Left: Back).
    if (m_size == 0 || event.AltDown() || event.ControlDown())
    {
        // Skipped keys reach other handlers; an empty range passes every key on, as the caret has
        // no byte.
        event.Skip();
        return;
    }
    const bool extend = event.ShiftDown();
    // A page is the visible rows less one, at least one line: 20 rows on screen move 19 lines, 304
    // bytes with 16 a line, so one line stays in view across the jump.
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
        // psIsMenuKey decides whether this press counts as the menu key; otherwise it passes on.
        if (!psIsMenuKey(event))
        {
            event.Skip();
            return;
        }
        // SendCellMenu gets a point just below the first selected pair, in the first row if that
        // row is scrolled above; without a selection the key is consumed and nothing is sent.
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
        SelectTo(0, extend);
        return;
    case WXK_END:
        // m_size is at least 1 here, checked above.
        SelectTo(m_size - 1, extend);
        return;
    default:
        event.Skip();
        return;
    }
    // Signed arithmetic clamped to the range, so Left at byte 0 or Down on the last line stops at
    // the edge instead of wrapping.
    const int64_t at = static_cast<int64_t>(m_caret) + step;
    const int64_t last = static_cast<int64_t>(m_size) - 1;
    SelectTo(static_cast<uint64_t>(std::clamp<int64_t>(at, 0, last)), extend);
}
