/*
 * Shows a texture level or a palette in a tab. Above, a bar holds level and zoom choices and info
 * text; below, either a message line or the image view is visible. Every Show call starts with
 * Clear. ShowTexture only reads the texture's description and fills the level list; decoding waits
 * for ShowChosenLevel, which runs on a level pick or when the pane calls it. m_shownLevel keeps
 * the same level from being decoded twice. ShowPalette builds its picture at once. MakeImage
 * converts the packed RGBA buffer into wxImage's separate RGB and alpha buffers.
 */
#include "views/psImageTab.h"

#include "base/psException.h"
#include "controls/psImageView.h"
#include "package/pkgObjectData.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <string>

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
// Swatches a row in the picture of a palette.
constexpr int PaletteColumns = 16;

// An image that owns copies of the pixels (wxImage frees them). wxImage
// counts its bytes in an int: a picture beyond that is refused.
wxImage MakeImage(uint32_t width, uint32_t height, const uint8_t* rgba)
{
    // Four bytes per pixel must fit in an int. For example, 32768x16384 is 536,870,912 pixels, one
    // more than INT_MAX / 4, so it is refused.
    const size_t count = static_cast<size_t>(width) * height;
    if (count > static_cast<size_t>(std::numeric_limits<int>::max() / 4))
        throw exFail("A picture of " + std::to_string(width) + "x" + std::to_string(height) +
                     " pixels is too large to show");
    // malloc is used because wxImage, given non-static data, takes ownership and frees it with
    // free.
    auto* rgb = static_cast<unsigned char*>(std::malloc(count * 3));
    auto* alpha = static_cast<unsigned char*>(std::malloc(count));
    if (!rgb || !alpha)
    {
        std::free(rgb);
        std::free(alpha);
        throw std::bad_alloc();
    }
    // Splits interleaved RGBA: the first three bytes of each pixel go to rgb, the fourth to alpha.
    for (size_t i = 0; i < count; ++i)
    {
        std::memcpy(rgb + i * 3, rgba + i * 4, 3);
        alpha[i] = rgba[i * 4 + 3];
    }
    return wxImage(static_cast<int>(width), static_cast<int>(height), rgb, alpha, false);
}

// Gives text such as "256x128", used both in the drop-down and in the info line.
wxString LevelSize(const pkgTextureLevel& level)
{
    return wxString::Format("%ux%u", level.Width, level.Height);
}
} // namespace

psImageTab::psImageTab(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name)
{
    m_levelLabel = new wxStaticText(this, wxID_ANY, "Level:");
    m_levels = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                            wxDefaultValidator, "psImageLevel");
    m_zoomLabel = new wxStaticText(this, wxID_ANY, "Zoom:");
    const wxString zooms[] = {"Fit", "1:1"};
    m_zoom = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, zooms, 0,
                          wxDefaultValidator, "psImageZoom");
    // The zoom starts at Fit. Clear then runs last, because it needs every control built.
    m_zoom->SetSelection(ZoomFit);
    m_info = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                              "psImageInfo");
    m_message = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 "psImageMessage");
    m_view = new psImageView(this, wxID_ANY, "psImageView");

    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    bar->Add(m_levelLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bar->Add(m_levels, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    bar->Add(m_zoomLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bar->Add(m_zoom, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    bar->Add(m_info, 1, wxALIGN_CENTER_VERTICAL, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bar, 0, wxEXPAND | wxALL, 4);
    sizer->Add(m_message, 0, wxEXPAND | wxALL, 4);
    sizer->Add(m_view, 1, wxEXPAND, 0);
    SetSizer(sizer);

    m_levels->Bind(wxEVT_CHOICE, &psImageTab::OnLevel, this);
    m_zoom->Bind(wxEVT_CHOICE, &psImageTab::OnZoom, this);
    Clear();
}

void psImageTab::Clear()
{
    m_data = nullptr;
    m_texture = pkgTextureInfo();
    m_isTexture = false;
    m_shownLevel = -1;
    m_levels->Clear();
    m_levels->Disable();
    m_info->SetLabel(wxString());
    ShowTextureControls(true);
    ShowPicture(wxImage());
}

void psImageTab::ShowTexture(pkgPackage& package, const pkgObjectData& data)
{
    Clear();
    // The pixel grid is turned off and the zoom follows the choice again, since a palette may have
    // forced Fit with the grid on.
    m_view->SetPixelGrid(false);
    m_view->SetZoom(m_zoom->GetSelection() == ZoomActual ? psImageView::Zoom::Actual
                                                         : psImageView::Zoom::Fit);
    try
    {
        m_texture = pkgReadTexture(package, data);
    }
    catch (const std::exception& e)
    {
        ShowMessage("The texture cannot be read: " + wxString::FromUTF8(e.what()));
        return;
    }
    // data is kept only after a successful read. On failure m_data stays null, so ShowChosenLevel
    // does nothing.
    m_data = &data;
    m_isTexture = true;
    // With no levels, the info line shows the format alone, and the level list stays empty and
    // disabled.
    if (m_texture.Levels.empty())
    {
        m_info->SetLabel(wxString::FromUTF8(pkgTextureFormatName(m_texture.Format)));
        ShowMessage("The texture holds no mip levels.");
        return;
    }
    for (const pkgTextureLevel& level : m_texture.Levels)
        m_levels->Append(LevelSize(level));
    // Selects level 0 without decoding it: m_shownLevel is still -1 after Clear, so the next
    // ShowChosenLevel decodes it. The list is enabled only when there is a choice to make.
    m_levels->SetSelection(0);
    m_levels->Enable(m_texture.Levels.size() > 1);
    UpdateInfo();
}

void psImageTab::ShowPalette(const pkgObjectData& data)
{
    Clear();
    // Palettes hide the level and zoom controls and are always fitted, with a pixel grid between
    // swatches.
    ShowTextureControls(false);
    m_view->SetPixelGrid(true);
    m_view->SetZoom(psImageView::Zoom::Fit);
    std::vector<pkgPaletteColour> colours;
    try
    {
        colours = pkgReadPalette(data);
    }
    catch (const std::exception& e)
    {
        ShowMessage("The palette cannot be read: " + wxString::FromUTF8(e.what()));
        return;
    }
    // For example, "Palette, 1 colour" or "Palette, 20 colours". The label is set before the empty
    // check, so an empty palette still shows 0.
    m_info->SetLabel(
        wxString::Format("Palette, %zu colour%s", colours.size(), colours.size() == 1 ? "" : "s"));
    if (colours.empty())
    {
        ShowMessage("The palette holds no colours.");
        return;
    }
    // One pixel a colour, opaque as the engine draws them; the cells after
    // the last colour stay transparent.
    const size_t rows = (colours.size() + PaletteColumns - 1) / PaletteColumns;
    // Rows round up: 20 colours give 2 rows, or 32 cells, and cells 20 to 31 stay zero.
    std::vector<uint8_t> rgba(rows * PaletteColumns * 4, 0);
    for (size_t i = 0; i < colours.size(); ++i)
    {
        // Colours fill row-major, 16 to a row: colour 17 lands in row 1, column 1.
        uint8_t* pixel = &rgba[i * 4];
        pixel[0] = colours[i].R;
        pixel[1] = colours[i].G;
        pixel[2] = colours[i].B;
        pixel[3] = 255;
    }
    ShowPicture(MakeImage(PaletteColumns, static_cast<uint32_t>(rows), rgba.data()));
}

void psImageTab::ShowChosenLevel()
{
    const int level = m_levels->GetSelection();
    // Returns early when no texture was read, nothing is picked, or the picked level is already
    // shown.
    if (!m_isTexture || !m_data || level < 0 || level == m_shownLevel)
        return;
    // Set before decoding, so a level that failed keeps its message and is not decoded again on
    // the next call.
    m_shownLevel = level;
    UpdateInfo();
    try
    {
        const pkgRgbaImage pixels =
            pkgDecodeTextureLevel(*m_data, m_texture, static_cast<size_t>(level));
        ShowPicture(MakeImage(pixels.Width, pixels.Height, pixels.Pixels.data()));
    }
    catch (const std::exception& e)
    {
        // The message replaces the picture, while the drop-down stays enabled so another level can
        // be picked.
        ShowMessage("The level cannot be shown: " + wxString::FromUTF8(e.what()));
    }
}

void psImageTab::UpdateInfo()
{
    const int level = m_levels->GetSelection();
    // After Clear or a palette the list is empty and the selection is -1, so the label is left as
    // it is.
    if (level < 0 || static_cast<size_t>(level) >= m_texture.Levels.size())
        return;
    wxString info = wxString::FromUTF8(pkgTextureFormatName(m_texture.Format)) + ", " +
                    LevelSize(m_texture.Levels[static_cast<size_t>(level)]);
    // Only P8 textures report "masked".
    if (m_texture.Format == pkgFormatP8 && m_texture.Masked)
        info += ", masked";
    m_info->SetLabel(info);
}

void psImageTab::ShowMessage(const wxString& message)
{
    m_view->ClearImage();
    m_view->Hide();
    m_message->SetLabel(message);
    m_message->Show();
    // Layout lets the sizer give the hidden view's space to the message. ShowPicture does the
    // reverse.
    Layout();
}

void psImageTab::ShowPicture(const wxImage& image)
{
    m_message->SetLabel(wxString());
    m_message->Hide();
    m_view->SetImage(image);
    m_view->Show();
    Layout();
}

// Does not lay out by itself; every caller goes on to ShowPicture or ShowMessage, which do.
void psImageTab::ShowTextureControls(bool show)
{
    m_levelLabel->Show(show);
    m_levels->Show(show);
    m_zoomLabel->Show(show);
    m_zoom->Show(show);
}

void psImageTab::OnLevel(wxCommandEvent&)
{
    ShowChosenLevel();
}

void psImageTab::OnZoom(wxCommandEvent&)
{
    // Only textures follow the choice; a palette stays fitted.
    if (m_isTexture)
        m_view->SetZoom(m_zoom->GetSelection() == ZoomActual ? psImageView::Zoom::Actual
                                                             : psImageView::Zoom::Fit);
}
