#pragma once

#include "package/pkgTextureData.h"

#include <wx/panel.h>

class pkgObjectData;
class pkgPackage;
class psImageView;
class wxChoice;
class wxStaticText;

// The Image tab of the object pane: a texture's mip levels, one at a time,
// picked in a drop-down (largest first) and decoded when picked, fitted to
// the tab or at 1:1, over a checkerboard; or a palette's colours as a grid
// of swatches, 16 a row. A line above says the format and size. What cannot
// be read or decoded shows its reason in place of the picture, and the
// drop-down stays usable.
class psImageTab : public wxPanel
{
public:
    psImageTab(wxWindow* parent, wxWindowID id, const wxString& name);

    // Shows a texture: reads its levels and palette and picks the largest
    // level, decoded on the next ShowChosenLevel. data is kept by the caller
    // while it is shown.
    void ShowTexture(pkgPackage& package, const pkgObjectData& data);
    // Shows the colours of a Palette export.
    void ShowPalette(const pkgObjectData& data);
    void Clear();

    // Decodes and shows the level picked in the drop-down, unless it is
    // shown already: the pane calls it when the tab comes into view.
    void ShowChosenLevel();

    wxChoice* GetLevelChoice() const { return m_levels; }
    wxChoice* GetZoomChoice() const { return m_zoom; }
    wxStaticText* GetInfo() const { return m_info; }
    wxStaticText* GetMessage() const { return m_message; }
    psImageView* GetView() const { return m_view; }

    // The zoom choice's entries.
    enum ZoomEntry
    {
        ZoomFit,
        ZoomActual,
    };

private:
    void ShowMessage(const wxString& message);
    void ShowPicture(const wxImage& image);
    void ShowTextureControls(bool show);
    void UpdateInfo();
    void OnLevel(wxCommandEvent& event);
    void OnZoom(wxCommandEvent& event);

    const pkgObjectData* m_data = nullptr;
    pkgTextureInfo m_texture;
    bool m_isTexture = false;
    int m_shownLevel = -1; // the level the picture or message is of
    wxStaticText* m_levelLabel;
    wxChoice* m_levels;
    wxStaticText* m_zoomLabel;
    wxChoice* m_zoom;
    wxStaticText* m_info;
    wxStaticText* m_message;
    psImageView* m_view;
};
