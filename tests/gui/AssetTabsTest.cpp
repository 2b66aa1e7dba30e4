// The Image and Sound tabs of the object pane: selecting a texture in the
// Exports page shows its decoded pixels over a checkerboard, level by level,
// fitted or at 1:1; a palette shows its colours as swatches; a sound or a
// song its format; what cannot be decoded its reason. The tab the user picked
// stays picked while the exports have it.

#include "GuiTest.h"

#include "controls/psFilterListCtrl.h"
#include "controls/psImageView.h"
#include "package/pkgAssetKind.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "views/psImageTab.h"
#include "views/psListPage.h"
#include "views/psNotebook.h"
#include "views/psObjectPane.h"
#include "views/psSoundTab.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A picture's pixels as R, G, B, A bytes, row by row.
Bytes Rgba(const wxImage& image)
{
    Bytes out;
    if (!image.IsOk())
        return out;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            out.insert(out.end(), {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                                   image.HasAlpha() ? image.GetAlpha(x, y) : uint8_t(255)});
    return out;
}

// The colour a rendered picture has at a point, as R, G, B.
Bytes At(const wxImage& image, int x, int y)
{
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// What the screen shows of a window's client area.
wxImage OnScreen(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    wxBitmap grab(size.x, size.y, 24);
    wxMemoryDC memory(grab);
    wxScreenDC screen;
    memory.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
    memory.SelectObject(wxNullBitmap);
    return grab.ConvertToImage();
}

const Bytes Light = {psImageView::CheckerLight, psImageView::CheckerLight,
                     psImageView::CheckerLight};

// A tenth of a second of 8-bit stereo at 44100 Hz.
Bytes Wave()
{
    const uint32_t data = 8820;
    Bytes wave = Bytes{'R', 'I', 'F', 'F'} + PropertyBytes::Le32(36 + data) +
                 Bytes{'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0} +
                 PropertyBytes::Le32(44100) + PropertyBytes::Le32(88200) +
                 Bytes{2, 0, 8, 0, 'd', 'a', 't', 'a'} + PropertyBytes::Le32(data);
    wave.resize(wave.size() + data, 0x80);
    return wave;
}

class AssetTabsTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        PackageWriter w;
        PackageBuilder b(w);
        const int32_t engine = b.ImportPackage("Engine");
        const int32_t texture = b.ImportClass(engine, "Texture");
        const int32_t fire = b.ImportClass(engine, "FireTexture");
        const int32_t paletteClass = b.ImportClass(engine, "Palette");
        const int32_t sound = b.ImportClass(engine, "Sound");
        const int32_t music = b.ImportClass(engine, "Music");
        const int32_t actor = b.ImportClass(engine, "Actor");
        auto add = [&](int32_t cls, const char* name, const Bytes& data) {
            return w.Export(TestExport().OfClass(cls).Named(b.Name(name)).Flags(b.Standalone),
                            data);
        };

        m_palette = add(paletteClass, "Pal",
                        PropertyBytes(w).End().Bytes + PropertyBytes::Compact(3) +
                            Bytes{0, 0, 0, 255, 10, 20, 30, 255, 200, 100, 50, 128});
        m_masked =
            add(texture, "Masked",
                PropertyBytes(w).Object("Palette", m_palette).Bool("bMasked", true).End().Bytes +
                    PropertyBytes::Compact(2) +
                    PropertyBytes::MipLevel({0, 1, 2, 1, 1, 0, 2, 2}, 4, 2) +
                    PropertyBytes::MipLevel({2, 1}, 2, 1));
        // One DXT1 block: red, blue and the two colours between, a row each.
        m_dxt = add(
            texture, "Block",
            PropertyBytes(w).Byte("Format", 3).End().Bytes + PropertyBytes::Compact(1) +
                PropertyBytes::MipLevel({0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF}, 4, 4));
        // A procedural texture keeps its levels' sizes but no pixels.
        m_fire = add(fire, "Flames",
                     PropertyBytes(w).End().Bytes + PropertyBytes::Compact(2) +
                         PropertyBytes::MipLevel({}, 4, 4) + PropertyBytes::MipLevel({}, 2, 2));
        m_rgba7 = add(texture, "Old",
                      PropertyBytes(w).Byte("Format", 1).End().Bytes + PropertyBytes::Compact(1) +
                          PropertyBytes::MipLevel({1, 2, 3, 4}, 1, 1));
        m_broken = add(texture, "Broken",
                       PropertyBytes(w).Byte("Format", 5).End().Bytes +
                           PropertyBytes::Compact(1000) + Bytes(30, 0));
        const Bytes wave = Wave();
        m_sound = add(sound, "Boom",
                      PropertyBytes(w).End().Bytes + PropertyBytes::Compact(b.Name("WAV")) +
                          PropertyBytes::Le32(0) +
                          PropertyBytes::Compact(static_cast<int32_t>(wave.size())) + wave);
        const Bytes module = {'I', 'M', 'P', 'M', 'S', 'o', 'n', 'g', 0, 0, 1};
        m_song = add(music, "Tune",
                     PropertyBytes(w).End().Bytes + PropertyBytes::Compact(b.Name("it")) +
                         PropertyBytes::Le32(0) + PropertyBytes::Compact(11) + module);
        m_junk = add(sound, "Junk",
                     PropertyBytes(w).End().Bytes + PropertyBytes::Compact(b.Name("WAV")) +
                         PropertyBytes::Le32(0) + PropertyBytes::Compact(5) +
                         Bytes{'j', 'u', 'n', 'k', '!'});
        m_cut =
            add(sound, "Cut", PropertyBytes(w).End().Bytes + PropertyBytes::Compact(b.Name("WAV")));
        // A dedicated server's package keeps a texture's properties only.
        m_stripped =
            add(texture, "Stripped",
                PropertyBytes(w).Byte("Format", 8).End().Bytes + PropertyBytes::Compact(0));
        // Taller than the tab: grey x ^ y.
        Bytes grey(LargeWidth * LargeHeight);
        for (int y = 0; y < LargeHeight; ++y)
            for (int x = 0; x < LargeWidth; ++x)
                grey[static_cast<size_t>(y * LargeWidth + x)] = static_cast<uint8_t>(x ^ y);
        m_large = add(texture, "Large",
                      PropertyBytes(w).Byte("Format", 9).End().Bytes + PropertyBytes::Compact(1) +
                          PropertyBytes::MipLevel(grey, LargeWidth, LargeHeight));
        m_actor = add(actor, "Thing", PropertyBytes(w).Int("Health", 5).End().Bytes);
        m_unknown =
            add(texture, "Odd",
                PropertyBytes(w).Byte("Format", 99).End().Bytes + PropertyBytes::Compact(1) +
                    PropertyBytes::MipLevel({1, 2, 3, 4}, 1, 1));

        Open(w.Write(m_dir.File("Assets.utx")));
        m_pane = m_frame->GetObjectPane();
        m_image = m_pane->GetImageTab();
        m_view = m_image->GetView();
        m_frame->Raise();
        Pump(100);
    }

    // Clicks the export's row in the Exports page, as the user does, and
    // waits for the pane to show it.
    void Select(int32_t reference)
    {
        ClickListRow(ShowExportsPage(m_frame), reference - 1);
        ASSERT_TRUE(PumpUntil([&] { return m_pane->GetExportIndex() == reference - 1; }))
            << reference;
        Pump(50);
    }

    // Picks a tab as a click on it does (with its change event).
    void PickTab(const wxString& caption)
    {
        const int tab = m_pane->FindTab(caption);
        ASSERT_GE(tab, 0) << caption;
        m_pane->GetTabs()->SetSelection(static_cast<size_t>(tab));
        Pump(100);
    }

    // Picks an entry of a drop-down as the user does.
    void Pick(wxChoice* choice, int entry)
    {
        choice->SetSelection(entry);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(entry);
        choice->GetEventHandler()->ProcessEvent(event);
        Pump(100);
    }

    std::vector<wxString> Tabs()
    {
        std::vector<wxString> tabs;
        for (size_t i = 0; i < m_pane->GetTabs()->GetPageCount(); ++i)
            tabs.push_back(m_pane->GetTabs()->GetPageText(i));
        return tabs;
    }

    wxString CurrentTab()
    {
        const int page = m_pane->GetTabs()->GetSelection();
        return page < 0 ? wxString() : m_pane->GetTabs()->GetPageText(static_cast<size_t>(page));
    }

    std::vector<wxString> Levels()
    {
        std::vector<wxString> levels;
        for (unsigned i = 0; i < m_image->GetLevelChoice()->GetCount(); ++i)
            levels.push_back(m_image->GetLevelChoice()->GetString(i));
        return levels;
    }

    int32_t m_palette = 0, m_masked = 0, m_dxt = 0, m_fire = 0, m_rgba7 = 0, m_broken = 0;
    int32_t m_sound = 0, m_song = 0, m_junk = 0, m_cut = 0, m_stripped = 0, m_actor = 0,
            m_large = 0, m_unknown = 0;
    static constexpr int LargeWidth = 256, LargeHeight = 1024;
    psObjectPane* m_pane = nullptr;
    psImageTab* m_image = nullptr;
    psImageView* m_view = nullptr;
};

const std::vector<wxString> ImageTabs = {"Properties", "Image", "Source", "Hex"};
const std::vector<wxString> SoundTabs = {"Properties", "Sound", "Source", "Hex"};
const std::vector<wxString> PlainTabs = {"Properties", "Source", "Hex"};

TEST_F(AssetTabsTest, ATextureShowsItsLevelsLargestFirstOverACheckerboard)
{
    Select(m_masked);
    EXPECT_EQ(Tabs(), ImageTabs);
    PickTab("Image");
    EXPECT_EQ(Levels(), (std::vector<wxString>{"4x2", "2x1"}));
    EXPECT_EQ(m_image->GetLevelChoice()->GetSelection(), 0);
    EXPECT_TRUE(m_image->GetLevelChoice()->IsEnabled());
    EXPECT_EQ(m_image->GetInfo()->GetLabel(), "P8, 4x2, masked");
    EXPECT_FALSE(m_image->GetMessage()->IsShown());
    ASSERT_TRUE(m_view->IsShown());
    // Through the palette; index 0 transparent, as the texture is masked.
    const Bytes clear = {0, 0, 0, 0}, dark = {10, 20, 30, 255}, orange = {200, 100, 50, 255};
    EXPECT_EQ(Rgba(m_view->GetImage()),
              clear + dark + orange + dark + dark + clear + orange + orange);

    // Fit enlarges by a whole factor, in the middle of the tab; the
    // transparent pixel shows the checkerboard.
    ASSERT_EQ(m_image->GetZoomChoice()->GetStringSelection(), "Fit");
    EXPECT_EQ(m_view->GetZoom(), psImageView::Zoom::Fit);
    const wxSize client = m_view->GetClientSize();
    const int factor = std::min(client.x / 4, client.y / 2);
    ASSERT_GE(factor, 2);
    EXPECT_EQ(m_view->GetScale(), factor);
    wxRect picture = m_view->GetPictureRect();
    EXPECT_EQ(picture.GetSize(), wxSize(4 * factor, 2 * factor));
    EXPECT_EQ(picture.x, (client.x - 4 * factor) / 2);
    EXPECT_EQ(picture.y, (client.y - 2 * factor) / 2);
    wxImage shown = m_view->Render();
    EXPECT_EQ(At(shown, picture.x + 1, picture.y + 1), Light);
    EXPECT_EQ(At(shown, picture.x + factor * 3 / 2, picture.y + factor / 2), (Bytes{10, 20, 30}));
    EXPECT_EQ(At(shown, picture.x + factor * 5 / 2, picture.y + factor / 2), (Bytes{200, 100, 50}));
    const wxColour background = m_view->GetBackgroundColour();
    if (picture.x > 0)
    {
        EXPECT_EQ(At(shown, picture.x - 1, picture.y),
                  (Bytes{background.Red(), background.Green(), background.Blue()}));
    }

    // The screen shows what Render composes.
    m_view->Refresh();
    m_view->Update();
    Pump(100);
    const wxImage screen = OnScreen(m_view);
    for (const wxPoint& point : {wxPoint(picture.x + 1, picture.y + 1),
                                 wxPoint(picture.x + factor * 3 / 2, picture.y + factor / 2),
                                 wxPoint(picture.x + factor * 5 / 2, picture.y + factor * 3 / 2)})
        EXPECT_EQ(At(screen, point.x, point.y), At(shown, point.x, point.y))
            << point.x << "," << point.y;

    // 1:1: every pixel once.
    Pick(m_image->GetZoomChoice(), psImageTab::ZoomActual);
    EXPECT_EQ(m_view->GetZoom(), psImageView::Zoom::Actual);
    EXPECT_EQ(m_view->GetScale(), 1);
    picture = m_view->GetPictureRect();
    EXPECT_EQ(picture.GetSize(), wxSize(4, 2));
    shown = m_view->Render();
    EXPECT_EQ(At(shown, picture.x, picture.y), Light);
    EXPECT_EQ(At(shown, picture.x + 1, picture.y), (Bytes{10, 20, 30}));

    // The second level, picked in the drop-down.
    Pick(m_image->GetLevelChoice(), 1);
    EXPECT_EQ(Rgba(m_view->GetImage()), orange + dark);
    EXPECT_EQ(m_image->GetInfo()->GetLabel(), "P8, 2x1, masked");
    EXPECT_EQ(m_view->GetPictureRect().GetSize(), wxSize(2, 1));
    Pick(m_image->GetZoomChoice(), psImageTab::ZoomFit);

    // The next texture starts at its largest level; a DXT1 block, decoded.
    Select(m_dxt);
    EXPECT_EQ(CurrentTab(), "Image");
    EXPECT_EQ(Levels(), (std::vector<wxString>{"4x4"}));
    EXPECT_FALSE(m_image->GetLevelChoice()->IsEnabled()); // nothing to pick
    EXPECT_EQ(m_image->GetInfo()->GetLabel(), "DXT1, 4x4");
    const Bytes red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    const Bytes redder = {170, 0, 85, 255}, bluer = {85, 0, 170, 255};
    Bytes rows;
    for (const Bytes* row : {&red, &blue, &redder, &bluer})
        rows = rows + *row + *row + *row + *row;
    EXPECT_EQ(Rgba(m_view->GetImage()), rows);
}

TEST_F(AssetTabsTest, ALargeTextureShrinksToFitAndScrollsAt1To1)
{
    Select(m_large);
    PickTab("Image");
    EXPECT_EQ(m_image->GetInfo()->GetLabel(), "L8, 256x1024");
    const wxSize client = m_view->GetClientSize();
    ASSERT_LT(client.y, LargeHeight);
    ASSERT_GT(client.x, LargeWidth);
    // Fit: the whole picture in the tab, in its proportions.
    const wxRect fitted = m_view->GetPictureRect();
    EXPECT_LT(m_view->GetScale(), 1);
    EXPECT_EQ(fitted.y, 0);
    EXPECT_EQ(fitted.height, client.y);
    EXPECT_NEAR(fitted.width, client.y / 4.0, 1);

    // 1:1: in the middle across, from the top down, and scrolled.
    Pick(m_image->GetZoomChoice(), psImageTab::ZoomActual);
    const wxSize area = m_view->GetClientSize(); // less the scroll bar, where it takes room
    const int left = (area.x - LargeWidth) / 2;
    EXPECT_EQ(m_view->GetPictureRect(), wxRect(left, 0, LargeWidth, LargeHeight));
    int unitX = 0, unitY = 0;
    m_view->GetScrollPixelsPerUnit(&unitX, &unitY);
    ASSERT_GT(unitY, 0);
    m_view->Scroll(0, 5);
    Pump(100);
    const wxRect scrolled = m_view->GetPictureRect();
    EXPECT_EQ(scrolled.GetTopLeft(), wxPoint(left, -5 * unitY));
    const wxImage shown = m_view->Render();
    for (const wxPoint& point :
         {wxPoint(left, 0), wxPoint(left + 37, 11), wxPoint(left + LargeWidth - 1, area.y - 1)})
    {
        const int x = point.x - scrolled.x, y = point.y - scrolled.y;
        const uint8_t grey = static_cast<uint8_t>(x ^ y);
        EXPECT_EQ(At(shown, point.x, point.y), (Bytes{grey, grey, grey})) << x << "," << y;
    }
}

TEST_F(AssetTabsTest, APaletteShowsItsColoursAsSwatches)
{
    Select(m_palette);
    EXPECT_EQ(Tabs(), ImageTabs);
    PickTab("Image");
    EXPECT_EQ(m_image->GetInfo()->GetLabel(), "Palette, 3 colours");
    EXPECT_FALSE(m_image->GetLevelChoice()->IsShown());
    EXPECT_FALSE(m_image->GetZoomChoice()->IsShown());
    // A row of 16, opaque; the cells after the last colour are empty.
    Bytes expected = Bytes{0, 0, 0, 255, 10, 20, 30, 255, 200, 100, 50, 255};
    expected.resize(16 * 4, 0);
    EXPECT_EQ(Rgba(m_view->GetImage()), expected);
    // Large swatches with lines of the background between them.
    const double scale = m_view->GetScale();
    ASSERT_GE(scale, 6);
    const int cell = static_cast<int>(scale);
    const wxRect picture = m_view->GetPictureRect();
    const wxImage shown = m_view->Render();
    const wxColour background = m_view->GetBackgroundColour();
    EXPECT_EQ(At(shown, picture.x + cell, picture.y + cell / 2),
              (Bytes{background.Red(), background.Green(), background.Blue()}));
    EXPECT_EQ(At(shown, picture.x + cell * 3 / 2, picture.y + cell / 2), (Bytes{10, 20, 30}));

    // A texture after it has its drop-downs back.
    Select(m_masked);
    EXPECT_TRUE(m_image->GetLevelChoice()->IsShown());
    EXPECT_TRUE(m_image->GetZoomChoice()->IsShown());
    EXPECT_EQ(m_view->GetImage().GetSize(), wxSize(4, 2));
}

TEST_F(AssetTabsTest, WhatCannotBeDecodedShowsItsReasonInPlaceOfThePicture)
{
    const struct
    {
        int32_t Export;
        const char* Message;
        const char* Info;
    } cases[] = {
        {m_fire, "The level cannot be shown: Mip level 0 (4x4) holds no pixels", "P8, 4x4"},
        {m_rgba7, "The level cannot be shown: Cannot decode textures of format RGBA7",
         "RGBA7, 1x1"},
        {m_unknown, "The level cannot be shown: Unknown texture format 99", "format 99, 1x1"},
        {m_stripped, "The texture holds no mip levels.", "DXT5"},
        {m_broken,
         "The texture cannot be read: The mip level count at 0x%08X claims 1000 levels; the "
         "object holds 30 more bytes",
         ""},
    };
    Select(m_masked);
    PickTab("Image");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Message);
        Select(c.Export);
        EXPECT_EQ(CurrentTab(), "Image");
        ASSERT_TRUE(m_image->GetMessage()->IsShown());
        wxString message = c.Message;
        if (message.Contains("%08X"))
        {
            // The count follows the list: the Format tag (3 bytes) and None.
            const pkgExportItem& item =
                *m_frame->GetPackage()->Exports.Find(static_cast<int>(c.Export - 1));
            message =
                wxString::Format(c.Message, static_cast<unsigned>(item.SerialOffset.Value + 4));
        }
        EXPECT_EQ(m_image->GetMessage()->GetLabel(), message);
        EXPECT_EQ(m_image->GetInfo()->GetLabel(), c.Info);
        EXPECT_FALSE(m_view->IsShown());
        EXPECT_FALSE(m_view->GetImage().IsOk());
        // No file can be made of it: Save As... is off, in the pane and the menu.
        EXPECT_FALSE(m_pane->GetSaveAs()->IsEnabled());
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(m_pane->GetSaveAs()->IsEnabled());
        EXPECT_FALSE(m_frame->GetMenuBar()->IsEnabled(wxID_SAVEAS));
    }

    // The drop-down stays usable: the smaller empty level tells its own reason.
    Select(m_fire);
    EXPECT_EQ(Levels(), (std::vector<wxString>{"4x4", "2x2"}));
    Pick(m_image->GetLevelChoice(), 1);
    EXPECT_EQ(m_image->GetMessage()->GetLabel(),
              "The level cannot be shown: Mip level 1 (2x2) holds no pixels");

    // And the pane goes on: a good texture shows again.
    Select(m_masked);
    EXPECT_FALSE(m_image->GetMessage()->IsShown());
    EXPECT_TRUE(m_view->IsShown());
    EXPECT_EQ(m_view->GetImage().GetSize(), wxSize(4, 2));
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(m_pane->GetSaveAs()->IsEnabled());
    EXPECT_TRUE(m_frame->GetMenuBar()->IsEnabled(wxID_SAVEAS));
}

TEST_F(AssetTabsTest, SoundsAndSongsShowTheirFormatOrWhyNot)
{
    const struct
    {
        int32_t Export;
        uint32_t FileSize; // the stored file, which ends the data
        const char* Format;
        const char* File;
    } cases[] = {
        {m_sound, 8864, "WAV: PCM, 2 channels, 44100 Hz, 8 bits, 0.10 s",
         "Stored file: 8,864 bytes at 0x%08X"},
        {m_song, 11, "it: 11 bytes", "Stored file: 11 bytes at 0x%08X"},
        {m_junk, 5, "WAV: the format cannot be read: Not a RIFF WAVE file",
         "Stored file: 5 bytes at 0x%08X"},
        {m_cut, 0,
         "The sound cannot be read: The sound's SkipPos at 0x%08X runs past the end of the data",
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Format);
        Select(c.Export);
        EXPECT_EQ(Tabs(), SoundTabs);
        const pkgExportItem& item =
            *m_frame->GetPackage()->Exports.Find(static_cast<int>(c.Export - 1));
        const unsigned at =
            static_cast<unsigned>(item.SerialOffset.Value + item.SerialSize.Value - c.FileSize);
        EXPECT_EQ(m_pane->GetSoundTab()->GetFormat()->GetLabel(), wxString::Format(c.Format, at));
        EXPECT_EQ(m_pane->GetSoundTab()->GetFile()->GetLabel(), wxString::Format(c.File, at));
    }
}

TEST_F(AssetTabsTest, ThePickedTabStaysWhileTheExportsHaveIt)
{
    EXPECT_EQ(Tabs(), PlainTabs);
    Select(m_masked);
    // Until the user picks it, Properties stays in front, and nothing is decoded.
    EXPECT_EQ(CurrentTab(), "Properties");
    EXPECT_FALSE(m_view->GetImage().IsOk());
    PickTab("Image");
    EXPECT_EQ(m_view->GetImage().GetSize(), wxSize(4, 2));

    const struct
    {
        int32_t Export;
        std::vector<wxString> Tabs;
        const char* Current;
    } steps[] = {
        {m_dxt, ImageTabs, "Image"},        // browsing textures stays on Image
        {m_actor, PlainTabs, "Properties"}, // no Image tab: Properties
        {m_sound, SoundTabs, "Properties"}, //
        {m_palette, ImageTabs, "Image"},    // the choice is remembered
        {m_masked, ImageTabs, "Image"},     //
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.Export);
        Select(step.Export);
        EXPECT_EQ(Tabs(), step.Tabs);
        EXPECT_EQ(CurrentTab(), step.Current);
    }
    EXPECT_EQ(m_view->GetImage().GetSize(), wxSize(4, 2));

    // Hex picked on a texture stays for a sound.
    PickTab("Hex");
    Select(m_sound);
    EXPECT_EQ(CurrentTab(), "Hex");

    // Closing the package leaves the three tabs, empty.
    Select(m_masked);
    PickTab("Image");
    m_frame->ClosePackage();
    Pump();
    EXPECT_EQ(Tabs(), PlainTabs);
    EXPECT_EQ(CurrentTab(), "Properties");
    EXPECT_FALSE(m_view->GetImage().IsOk());
    EXPECT_EQ(m_pane->GetSoundTab()->GetFormat()->GetLabel(), "");
}

// Every texture and palette of a real texture package shows a picture of its
// largest level; a procedural texture (FireTexture, WetTexture and the like)
// may store no pixels, and says so.
class SampleTexturesTest : public FrameTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SampleTexturesTest, ShowTheirPictures)
{
    const std::string path = SamplesDir() + "/" + GetParam();
    if (!wxFileExists(path))
        GTEST_SKIP() << "sample " << GetParam() << " not found in " << SamplesDir();
    Open(path);
    pkgPackage* package = m_frame->GetPackage();
    ASSERT_NE(package, nullptr);
    psObjectPane* pane = m_frame->GetObjectPane();
    psImageTab* image = pane->GetImageTab();
    int visited = 0;
    for (size_t i = 0; i < package->Exports.Records.size(); ++i)
    {
        const std::string cls = pkgClassNameOf(*package, package->Exports.Records[i]);
        if (pkgAssetKindOf(cls) != pkgAssetKind::Texture && cls != "Palette")
            continue;
        SCOPED_TRACE(package->GetName(package->Exports.Records[i].ObjectName.Index));
        pane->ShowExport(package, static_cast<int>(i));
        if (pane->GetTabs()->GetCurrentPage() != image)
        {
            const int tab = pane->FindTab("Image");
            ASSERT_GE(tab, 0);
            pane->GetTabs()->SetSelection(static_cast<size_t>(tab));
        }
        Pump(10);
        ASSERT_EQ(pane->GetTabs()->GetCurrentPage(), image);
        ++visited;
        const wxString message = image->GetMessage()->GetLabel();
        if (cls != "Texture" && cls != "Palette" && message.EndsWith("holds no pixels"))
            continue;
        EXPECT_FALSE(image->GetMessage()->IsShown()) << message;
        ASSERT_TRUE(image->GetView()->GetImage().IsOk());
        if (cls != "Palette")
        {
            const wxString size = image->GetLevelChoice()->GetString(0);
            EXPECT_EQ(wxString::Format("%dx%d", image->GetView()->GetImage().GetWidth(),
                                       image->GetView()->GetImage().GetHeight()),
                      size);
        }
    }
    EXPECT_GT(visited, 0);
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleTexturesTest,
                         ::testing::Values("shrek2-KWMenu.utx", "variants/kf-ChatIcons.utx",
                                           "variants/ut99-Liquids.utx"));
} // namespace
