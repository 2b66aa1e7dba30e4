#pragma once

#include <wx/image.h>
#include <wx/scrolwin.h>

// A picture with transparency, drawn over a checkerboard so that its
// transparent pixels show as such. Fit scales it to the window keeping its
// proportions: down smoothly, up by a whole factor with every pixel a
// square (pixel art stays sharp); 1:1 shows every pixel once, with scroll
// bars where it is larger than the window. Either way the picture sits in
// the middle of the window. Only the part on screen is composed.
class psImageView : public wxScrolled<wxWindow>
{
public:
    enum class Zoom
    {
        Fit,
        Actual,
    };

    psImageView(wxWindow* parent, wxWindowID id, const wxString& name);

    // Shows an image (with or without alpha); an invalid one shows nothing.
    void SetImage(const wxImage& image);
    void ClearImage() { SetImage(wxImage()); }
    const wxImage& GetImage() const { return m_image; }

    void SetZoom(Zoom zoom);
    Zoom GetZoom() const { return m_zoom; }

    // Lines between the pixels where they are drawn large enough to tell
    // apart (for a grid of colour swatches).
    void SetPixelGrid(bool grid);

    // Screen pixels a picture pixel takes: 1 at 1:1, the fitted scale else.
    double GetScale() const;
    // Where the picture lies in the window's client area (scrolled).
    wxRect GetPictureRect() const;

    // The client area as it is painted: the background, the checkerboard and
    // the picture over it.
    wxImage Render() const;

    // The checkerboard's square, in screen pixels, and its two greys.
    static constexpr int CheckerSize = 8;
    static constexpr unsigned char CheckerLight = 255;
    static constexpr unsigned char CheckerDark = 204;

private:
    // The picture's size on screen; factor is how many screen pixels a
    // pixel of the drawn source takes across (1 when it is scaled down).
    wxSize ShownSize(int* factor = nullptr) const;
    void UpdateLayout();
    // The image the picture is drawn from: the image itself, or a copy
    // scaled down to the shown size.
    const wxImage& Source(const wxSize& shown) const;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxImage m_image;
    mutable wxImage m_scaled; // m_image scaled down to fit the window, made when drawn
    Zoom m_zoom = Zoom::Fit;
    bool m_grid = false;

    wxDECLARE_EVENT_TABLE();
};
