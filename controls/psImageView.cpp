/*
 * Composes the picture into an image of the whole client area on each paint and draws it in one
 * go. ShownSize picks the on-screen size and the whole-pixel factor for the zoom. Source gives the
 * image or a cached scaled-down copy, GetPictureRect centres it and applies scrolling, and Render
 * blends it over a checkerboard. UpdateLayout sets the scroll bars and virtual size whenever the
 * image or zoom changes.
 */
#include "controls/psImageView.h"

#include <algorithm>
#include <cmath>

#include <wx/bitmap.h>
#include <wx/dcclient.h>

namespace
{
// The grid between swatches appears once a pixel takes this many screen pixels.
constexpr int GridFrom = 6;
} // namespace

wxBEGIN_EVENT_TABLE(psImageView, wxScrolled<wxWindow>)
    EVT_PAINT(psImageView::OnPaint)
    EVT_SIZE(psImageView::OnSize)
wxEND_EVENT_TABLE()

psImageView::psImageView(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxScrolled<wxWindow>(parent, id, wxDefaultPosition, wxDefaultSize,
                           wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE, name)
{
    // Render fills every client pixel, so no background erase is needed.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetScrollRate(16, 16);
    UpdateLayout();
}

void psImageView::SetImage(const wxImage& image)
{
    // The cached scaled copy belongs to the old image and is dropped.
    m_image = image.IsOk() ? image : wxImage();
    m_scaled = wxImage();
    Scroll(0, 0);
    UpdateLayout();
}

void psImageView::SetZoom(Zoom zoom)
{
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    Scroll(0, 0);
    UpdateLayout();
}

void psImageView::SetPixelGrid(bool grid)
{
    m_grid = grid;
    Refresh(false);
}

wxSize psImageView::ShownSize(int* factor) const
{
    if (factor)
        *factor = 1;
    if (!m_image.IsOk())
        return wxSize(0, 0);
    const int width = m_image.GetWidth();
    const int height = m_image.GetHeight();
    if (m_zoom == Zoom::Actual)
        return wxSize(width, height);
    const wxSize client = GetClientSize();
    // Client sizes of at least 1 keep the ratio positive while the window has no area.
    const double ratio = std::min(static_cast<double>(std::max(client.x, 1)) / width,
                                  static_cast<double>(std::max(client.y, 1)) / height);
    if (ratio >= 1)
    {
        // Enlarging goes only by whole factors: a 16x16 image in a 100x70 window gives ratio
        // 4.375, factor 4 and 64x64.
        const int whole = static_cast<int>(std::floor(ratio));
        if (factor)
            *factor = whole;
        return wxSize(width * whole, height * whole);
    }
    // Shrinking keeps the fractional scale, rounded, never below one pixel.
    return wxSize(std::max(1, static_cast<int>(std::lround(width * ratio))),
                  std::max(1, static_cast<int>(std::lround(height * ratio))));
}

double psImageView::GetScale() const
{
    if (!m_image.IsOk())
        return 1;
    return static_cast<double>(ShownSize().x) / m_image.GetWidth();
}

wxRect psImageView::GetPictureRect() const
{
    const wxSize shown = ShownSize();
    const wxSize client = GetClientSize();
    // Smaller than the window, the picture is centred; larger (1:1 only), it starts at 0 and
    // scrolling moves it.
    const wxSize area(std::max(shown.x, client.x), std::max(shown.y, client.y));
    const wxPoint origin =
        CalcScrolledPosition(wxPoint((area.x - shown.x) / 2, (area.y - shown.y) / 2));
    return wxRect(origin, shown);
}

const wxImage& psImageView::Source(const wxSize& shown) const
{
    // Enlarged pictures draw from the image itself, each pixel repeated factor times; only
    // shrinking needs a copy, rebuilt when the shown size changes.
    if (shown.x >= m_image.GetWidth() && shown.y >= m_image.GetHeight())
        return m_image;
    if (!m_scaled.IsOk() || m_scaled.GetSize() != shown)
        m_scaled = m_image.Scale(shown.x, shown.y, wxIMAGE_QUALITY_BOX_AVERAGE);
    return m_scaled;
}

void psImageView::UpdateLayout()
{
    if (m_zoom == Zoom::Actual)
    {
        ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_DEFAULT);
        SetVirtualSize(ShownSize());
    }
    else
    {
        ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
        // Fit never scrolls, so there is no virtual area beyond the client.
        SetVirtualSize(0, 0);
    }
    Refresh(false);
}

wxImage psImageView::Render() const
{
    const wxSize client = GetClientSize();
    wxImage out(std::max(client.x, 1), std::max(client.y, 1), false);
    const wxColour background = GetBackgroundColour();
    out.SetRGB(wxRect(out.GetSize()), background.Red(), background.Green(), background.Blue());
    if (!m_image.IsOk())
        return out;

    int factor = 1;
    const wxSize shown = ShownSize(&factor);
    const wxImage& source = Source(shown);
    const wxRect picture = GetPictureRect();
    // Only the part of the picture inside the client area is composed.
    const wxRect visible = picture.Intersect(wxRect(out.GetSize()));
    if (visible.IsEmpty())
        return out;

    const bool grid = m_grid && factor >= GridFrom;
    const unsigned char* rgb = source.GetData();
    const unsigned char* alpha = source.HasAlpha() ? source.GetAlpha() : nullptr;
    const int sourceWidth = source.GetWidth();
    unsigned char* target = out.GetData();
    const int outWidth = out.GetWidth();
    for (int y = visible.y; y < visible.GetBottom() + 1; ++y)
    {
        const int dy = y - picture.y; // within the picture
        const int sy = dy / factor;
        unsigned char* row = target + (static_cast<size_t>(y) * outWidth + visible.x) * 3;
        for (int x = visible.x; x < visible.GetRight() + 1; ++x, row += 3)
        {
            const int dx = x - picture.x;
            // The first screen row and column of each enlarged pixel are painted as background,
            // which forms the grid.
            if (grid && (dx % factor == 0 || dy % factor == 0))
            {
                row[0] = background.Red();
                row[1] = background.Green();
                row[2] = background.Blue();
                continue;
            }
            const size_t at = static_cast<size_t>(sy) * sourceWidth + dx / factor;
            const unsigned a = alpha ? alpha[at] : 255;
            // Squares count from the picture's corner, so the checkerboard moves with the picture
            // when scrolled.
            const unsigned checker =
                ((dx / CheckerSize + dy / CheckerSize) & 1) ? CheckerDark : CheckerLight;
            for (int c = 0; c < 3; ++c)
                row[c] = static_cast<unsigned char>(
                    (rgb[at * 3 + c] * a + checker * (255 - a) + 127) / 255);
        }
    }
    return out;
}

void psImageView::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.DrawBitmap(wxBitmap(Render()), 0, 0);
}

void psImageView::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // Fit depends on the client size, so a resize redraws.
    if (m_zoom == Zoom::Fit)
        Refresh(false);
}
