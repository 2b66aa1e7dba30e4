#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "controls/psCopySource.h"

#include <wx/event.h>
#include <wx/vscroll.h>

// Sent up the window tree when the user changes the hex view's selection
// (GetString: the selection as the status bar gives it).
wxDECLARE_EVENT(psEVT_HEX_SELECTION, wxCommandEvent);

// A hex listing of a range of bytes: 16 a line, each line its offset, the
// bytes as hex pairs and as Windows-1252 text. Virtual: only the lines on
// screen are read and formatted, through the reader it is given, so a range
// of any size opens at once. A run of bytes can be selected: by a click, by
// the arrow and page keys, or by the program (SetSelection); Shift+click,
// dragging and the keys with Shift select from where the selection was
// begun (its anchor) to the byte reached.
//
// Copy takes the selected bytes as hex pairs, or as the text column shows
// them where the selection was last made there.
class psHexView : public wxVScrolledWindow, public psCopySource
{
public:
    // Reads count bytes at a position inside the range into out; false when
    // they cannot be read.
    using Reader = std::function<bool(uint64_t position, uint8_t* out, size_t count)>;

    psHexView(wxWindow* parent, wxWindowID id, const wxString& name);

    // Shows size bytes, which the listing labels from offset on (their file
    // offset); a size of 0 shows nothing.
    void SetRange(uint64_t offset, uint64_t size, Reader reader);
    void Clear();

    // A line shown above the bytes while there are bytes (what the offsets
    // mean, say); none when empty, as by default. Set before SetRange.
    void SetHeading(const wxString& heading) { m_heading = heading; }
    const wxString& GetHeading() const { return m_heading; }

    uint64_t GetSize() const { return m_size; }
    uint64_t GetOffset() const { return m_offset; }

    // Selects count bytes from position (relative to the range), clipped to
    // it, and scrolls them into view.
    void SetSelection(uint64_t position, uint64_t count);
    uint64_t GetSelectionStart() const { return m_selectionStart; }
    uint64_t GetSelectionLength() const { return m_selectionLength; }

    // Whether Copy gives the text column's characters rather than hex pairs.
    void SetCopyAsText(bool text) { m_copyText = text; }
    bool GetCopyAsText() const { return m_copyText; }
    wxString GetCopyText() const override;

    // The selection as the status bar gives it: "Selected 0x0000001C to
    // 0x0000002F, 20 bytes" in the offsets the listing shows ("Selected
    // 0x0000001C, 1 byte" for one); empty while nothing is selected.
    wxString GetSelectionDescription() const;
    // The selected bytes as hex pairs separated by blanks ("1C 2F 00"), and
    // as the text column shows them; empty where nothing is selected or the
    // bytes cannot be read.
    wxString GetSelectionHex() const;
    wxString GetSelectionText() const;

    // Where a byte (relative to the range) is drawn in the window's client
    // area: its hex pair, or its character in the text column; empty where
    // its line is scrolled out of view.
    wxRect GetByteRect(uint64_t position, bool textColumn = false) const;

    // The text of a line of bytes (from 0, below the heading) as it is
    // drawn (for tests and copying).
    wxString GetLineText(size_t line) const;

protected:
    wxCoord OnGetRowHeight(size_t row) const override;
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnRightDown(wxMouseEvent& event);

private:
    void Measure();
    // The byte under a point of the window: within the columns only, or
    // (clamped) the nearest one, as a drag goes; false where there is none.
    // text (where given) tells whether the byte is the text column's.
    bool ByteAt(const wxPoint& point, bool clamped, uint64_t& byte, bool* text = nullptr) const;
    // Moves the selection's end to byte, keeping its anchor when extending,
    // scrolls it into view and tells the window tree.
    void SelectTo(uint64_t byte, bool extend);
    // Reads the selected bytes in pieces, handing each to use; false where
    // one cannot be read.
    bool ForSelectedBytes(const std::function<void(const uint8_t*, size_t)>& use) const;
    // The rows before the first line of bytes: the heading's.
    size_t HeadRows() const { return m_heading.empty() ? 0 : 1; }

    Reader m_reader;
    wxString m_heading;
    uint64_t m_offset = 0;
    uint64_t m_size = 0;
    uint64_t m_selectionStart = 0;
    uint64_t m_selectionLength = 0;
    bool m_copyText = false; // Copy gives the text column's characters
    uint64_t m_anchor = 0;   // where the selection began
    uint64_t m_caret = 0;    // the byte the keys move from: the other end
    bool m_dragging = false;
    int m_charWidth = 8;
    int m_lineHeight = 16;

    wxDECLARE_EVENT_TABLE();
};
