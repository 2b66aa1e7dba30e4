// The Mesh tab of the object pane: a mesh export gets it, other exports do
// not; the mesh is drawn by OpenGL (Mesa's software renderer under Xvfb)
// with its textures and known colours, read back from the canvas; real
// mouse drags orbit and the wheel zooms; Wireframe, the sequence drop-down,
// the slider and Play change what is drawn; a mesh that cannot be read
// shows why; leaving the tab stops the drawing and the playing.

#include "GuiTest.h"

#include "controls/psMeshCanvas.h"
#include "package/pkgMesh.h"
#include "package/pkgMeshReader.h"
#include "package/pkgMeshTextures.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "support/MeshWriter.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "views/psMeshTab.h"
#include "views/psObjectPane.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/slider.h>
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

struct Rgb
{
    int R = 0, G = 0, B = 0;
};

Rgb At(const wxImage& image, wxPoint point)
{
    return {image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y),
            image.GetBlue(point.x, point.y)};
}

::testing::AssertionResult Near(const Rgb& seen, const Rgb& expected)
{
    if (std::abs(seen.R - expected.R) <= 2 && std::abs(seen.G - expected.G) <= 2 &&
        std::abs(seen.B - expected.B) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "seen (" << seen.R << ", " << seen.G << ", " << seen.B << "), expected ("
           << expected.R << ", " << expected.G << ", " << expected.B << ")";
}

Rgb Colour(const unsigned char (&c)[3])
{
    return {c[0], c[1], c[2]};
}

const Rgb Red = {255, 0, 0};
// 2x2 green pixels as an RGBA8 texture stores them: B, G, R, A.
const Bytes Green = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};

// A square of side 2 facing the viewer (Unreal +X), its two triangles on
// two slots: on screen the lower left one is slot 0 (textured red where a
// texture is given), the upper right one slot 1 (no texture: grey). Every
// further frame is the square shrunk to half.
pkgMesh Square(uint32_t frames)
{
    pkgMesh mesh;
    mesh.Class = pkgMeshClass::LodMesh;
    mesh.FrameVerts = 4;
    mesh.FrameCount = frames;
    // Screen x is Unreal -Y, screen y Unreal Z.
    const pkgMeshPoint corners[4] = {{0, 1, -1}, {0, -1, -1}, {0, -1, 1}, {0, 1, 1}};
    for (uint32_t f = 0; f < frames; ++f)
        for (const pkgMeshPoint& p : corners)
            mesh.Positions.push_back(f == 0 ? p : pkgMeshPoint{0, p.Y / 2, p.Z / 2});
    mesh.Wedges = {{0, 0, 1}, {1, 1, 1}, {2, 1, 0}, {3, 0, 0}};
    mesh.Triangles = {{{0, 1, 3}, 0}, {{1, 2, 3}, 1}};
    mesh.Slots = {{1, 0}, {0, 0}};
    return mesh;
}

std::vector<pkgSlotTexture> RedAndMissing()
{
    pkgSlotTexture red;
    red.Found = true;
    red.Image.Width = red.Image.Height = 2;
    for (int i = 0; i < 4; ++i)
        red.Image.Pixels.insert(red.Image.Pixels.end(), {255, 0, 0, 255});
    pkgSlotTexture missing;
    missing.Message = "not found";
    return {red, missing};
}

class MeshTabTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A package beside the fixture with a solid green texture.
        {
            PackageWriter t;
            PackageBuilder tb(t);
            const int32_t textureClass = tb.ImportClass(tb.ImportPackage("Engine"), "Texture");
            t.Export(
                TestExport().OfClass(textureClass).Named(tb.Name("Green")).Flags(tb.Standalone),
                PropertyBytes(t).Byte("Format", 5).End().Bytes + PropertyBytes::Compact(1) +
                    PropertyBytes::MipLevel(Green, 2, 2));
            t.Write(m_dir.File("Tex.utx"));
        }
        PackageWriter w;
        PackageBuilder b(w);
        const int32_t engine = b.ImportPackage("Engine");
        const int32_t actor = b.ImportClass(engine, "Actor");
        const int32_t textureClass = b.ImportClass(engine, "Texture");
        m_actor = w.Export(TestExport().OfClass(actor).Named(b.Name("Thing")).Flags(b.Standalone),
                           PropertyBytes(w).Int("Health", 5).End().Bytes);

        // A solid red RGBA8 texture, and Square() as a LodMesh wearing it on
        // its first slot; its second slot names no texture.
        std::vector<uint8_t> red;
        for (int i = 0; i < 4; ++i)
            red.insert(red.end(), {0, 0, 255, 255}); // stored B, G, R, A
        const int32_t texture =
            w.Export(TestExport().OfClass(textureClass).Named(b.Name("Red")).Flags(b.Standalone),
                     PropertyBytes(w).Byte("Format", 5).End().Bytes + PropertyBytes::Compact(1) +
                         PropertyBytes::MipLevel(red, 2, 2));
        MeshWriter square(MeshWriter::LodMesh);
        square.Frames = {{{0, 100, -100}, {0, -100, -100}, {0, -100, 100}, {0, 100, 100}}};
        square.Wedges = {{0, 0, 255}, {1, 255, 255}, {2, 255, 0}, {3, 0, 0}};
        square.Faces = {{{0, 1, 3}, 0}, {{1, 2, 3}, 1}};
        square.Materials = {{0, 0}, {0, 1}};
        square.Textures = {texture, 0};
        m_square = square.AddTo(w, "Square");
        // The same wearing the green texture of Tex.utx.
        square.Textures = {b.ImportObject("Engine", "Texture", b.ImportPackage("Tex"), "Green"), 0};
        m_imported = square.AddTo(w, "Imported");

        MeshWriter flag(MeshWriter::LodMesh);
        flag.Frames = {{{0, 0, 0}, {0, 10, 0}, {0, 0, 10}},
                       {{0, 0, 0}, {0, 20, 0}, {0, 0, 20}},
                       {{0, 0, 0}, {0, 30, 0}, {0, 0, 30}}};
        flag.Wedges = {{0, 0, 0}, {1, 255, 0}, {2, 0, 255}};
        flag.Faces = {{{0, 1, 2}, 0}};
        flag.Materials = {{0, 0}};
        flag.Textures = {0};
        flag.Sequences = {{"Wave", 0, 3, 15, {}}, {"Rest", 2, 1, 5, {}}};
        m_flag = flag.AddTo(w, "Flag");

        MeshWriter plain(MeshWriter::Mesh);
        plain.Frames = {{{0, 0, 0}, {0, 10, 0}, {0, 0, 10}}};
        MeshWriter::Tri tri;
        tri.Verts = {0, 1, 2};
        plain.Tris = {tri};
        plain.Textures = {0};
        m_plain = plain.AddTo(w, "Plain");

        // Its vertex count runs far past the object.
        MeshWriter broken = flag;
        broken.Lie("Verts", 0x3FFFFFFF);
        m_broken = broken.AddTo(w, "Broken");

        Open(w.Write(m_dir.File("Meshes.u")));
        m_pane = m_frame->GetObjectPane();
        m_tab = m_pane->GetMeshTab();
        m_canvas = m_tab->GetCanvas();
        ASSERT_NE(m_canvas, nullptr) << "The test display has no OpenGL (Xvfb draws it with Mesa's "
                                        "software renderer: libgl1-mesa-dri)";
        m_frame->Raise();
        Pump(100);
    }

    void Select(int32_t reference)
    {
        ClickListRow(ShowExportsPage(m_frame), reference - 1);
        ASSERT_TRUE(PumpUntil([&] { return m_pane->GetExportIndex() == reference - 1; }))
            << reference;
        Pump(50);
    }

    void PickTab(const wxString& caption)
    {
        const int tab = m_pane->FindTab(caption);
        ASSERT_GE(tab, 0) << caption;
        m_pane->GetTabs()->SetSelection(static_cast<size_t>(tab));
        Pump(100);
    }

    // Shows a mesh made here in the Mesh tab of a mesh export, in front.
    void ShowInTab(pkgMesh mesh, std::vector<pkgSlotTexture> textures)
    {
        Select(m_flag);
        PickTab("Mesh");
        m_tab->ShowMesh(std::move(mesh), std::move(textures));
        Pump(100);
    }

    std::vector<wxString> Tabs()
    {
        std::vector<wxString> tabs;
        for (size_t i = 0; i < m_pane->GetTabs()->GetPageCount(); ++i)
            tabs.push_back(m_pane->GetTabs()->GetPageText(i));
        return tabs;
    }

    // The canvas's picture, and points of it: its middle, and a point of
    // each triangle of the square, a part of the smaller side of the
    // picture off the middle.
    wxImage Picture()
    {
        const wxImage picture = m_canvas->Snapshot();
        EXPECT_TRUE(picture.IsOk()) << m_canvas->GetError();
        return picture;
    }
    wxPoint Middle() const
    {
        const wxSize size = m_canvas->GetClientSize();
        return {size.x / 2, size.y / 2};
    }
    wxPoint Off(double part, int x, int y) const
    {
        const wxSize size = m_canvas->GetClientSize();
        const int step = static_cast<int>(std::min(size.x, size.y) * part);
        return Middle() + wxPoint(x * step, y * step);
    }
    wxPoint LowerLeft(double part = 0.1) const { return Off(part, -1, 1); }
    wxPoint UpperRight(double part = 0.1) const { return Off(part, 1, -1); }

    void Click(wxWindow* window)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(window->GetScreenRect().GetLeftTop() + wxPoint(6, 6));
        Pump(50);
        mouse.MouseClick();
        Pump(100);
    }

    int32_t m_actor = 0, m_square = 0, m_imported = 0, m_flag = 0, m_plain = 0, m_broken = 0;
    psObjectPane* m_pane = nullptr;
    psMeshTab* m_tab = nullptr;
    psMeshCanvas* m_canvas = nullptr;
};

TEST_F(MeshTabTest, MeshExportsHaveAMeshTabWithTheirCounts)
{
    const std::vector<wxString> meshTabs = {"Properties", "Mesh", "Source", "Hex"};
    Select(m_actor);
    EXPECT_EQ(Tabs(), (std::vector<wxString>{"Properties", "Source", "Hex"}));
    Select(m_flag);
    EXPECT_EQ(Tabs(), meshTabs);
    PickTab("Mesh");
    EXPECT_EQ(m_tab->GetCounts()->GetLabel(), "3 vertices, 1 triangle, 3 frames");
    EXPECT_FALSE(m_tab->GetMessage()->IsShown());
    EXPECT_TRUE(m_canvas->IsShownOnScreen());
    EXPECT_TRUE(m_tab->GetSequences()->IsShown());
    ASSERT_EQ(m_tab->GetSequences()->GetCount(), 3u);
    EXPECT_EQ(m_tab->GetSequences()->GetString(1), "Wave");
    EXPECT_EQ(m_tab->GetSequences()->GetString(2), "Rest");

    // The tab stays chosen; a single-frame mesh has nothing to play.
    Select(m_plain);
    EXPECT_EQ(Tabs(), meshTabs);
    EXPECT_EQ(m_pane->GetTabs()->GetPageText(m_pane->GetTabs()->GetSelection()), "Mesh");
    EXPECT_EQ(m_tab->GetCounts()->GetLabel(), "3 vertices, 1 triangle, 1 frame");
    EXPECT_FALSE(m_tab->GetSequences()->IsShown());
    EXPECT_FALSE(m_tab->GetPlay()->IsShown());
    EXPECT_TRUE(m_canvas->IsShownOnScreen());

    Select(m_actor);
    EXPECT_EQ(m_pane->FindTab("Mesh"), -1);
}

TEST_F(MeshTabTest, AMeshThatCannotBeReadShowsWhyAndTheNextOneDraws)
{
    Select(m_broken);
    PickTab("Mesh");
    EXPECT_TRUE(m_tab->GetMessage()->IsShown());
    EXPECT_TRUE(m_tab->GetMessage()->GetLabel().StartsWith("The mesh cannot be read: "))
        << m_tab->GetMessage()->GetLabel();
    EXPECT_FALSE(m_canvas->IsShown());
    EXPECT_FALSE(m_tab->GetFrameButton()->IsEnabled());

    Select(m_flag);
    EXPECT_FALSE(m_tab->GetMessage()->IsShown());
    EXPECT_TRUE(m_canvas->IsShownOnScreen());
    EXPECT_TRUE(Picture().IsOk());
}

TEST_F(MeshTabTest, TexturedFacesShowTheirTextureAndOthersGreyOverTheBackground)
{
    Select(m_square);
    PickTab("Mesh");
    EXPECT_EQ(m_tab->GetCounts()->GetLabel(), "4 vertices, 2 triangles, 1 frame");
    const wxImage picture = Picture();
    ASSERT_TRUE(picture.IsOk());
    // Seen straight on, lit from the eye: the colours themselves.
    EXPECT_TRUE(Near(At(picture, LowerLeft()), Red));
    EXPECT_TRUE(Near(At(picture, UpperRight()), Colour(psMeshCanvas::Grey)));
    const wxSize size = picture.GetSize();
    for (const wxPoint corner : {wxPoint(2, 2), wxPoint(size.x - 3, 2), wxPoint(2, size.y - 3),
                                 wxPoint(size.x - 3, size.y - 3)})
        EXPECT_TRUE(Near(At(picture, corner), Colour(psMeshCanvas::Background))) << corner.x;
    // A texture of another package is found beside the package.
    Select(m_imported);
    EXPECT_TRUE(Near(At(Picture(), LowerLeft()), {0, 255, 0}));
    // Without textures both are grey.
    m_tab->ShowMesh(Square(1), {});
    EXPECT_TRUE(Near(At(Picture(), LowerLeft()), Colour(psMeshCanvas::Grey)));
}

TEST_F(MeshTabTest, DraggingOrbitsTheWheelZoomsAndFrameFitsAgain)
{
    ShowInTab(Square(1), RedAndMissing());
    const double distance = m_canvas->GetDistance();
    const wxImage before = Picture();

    // Dragged a quarter turn sideways, the square is seen edge on: gone.
    wxUIActionSimulator mouse;
    const wxPoint from = m_canvas->ClientToScreen(Middle());
    mouse.MouseMove(from);
    Pump(50);
    mouse.MouseDown();
    Pump(50);
    const int pixels = static_cast<int>(90 / psMeshCanvas::DragDegrees);
    for (int step = 1; step <= 10; ++step)
    {
        mouse.MouseMove(from + wxPoint(pixels * step / 10, 0));
        Pump(20);
    }
    mouse.MouseUp();
    Pump(100);
    EXPECT_NEAR(m_canvas->GetYaw(), 90, 1);
    EXPECT_NEAR(m_canvas->GetPitch(), 0, 0.01);
    wxImage turned = Picture();
    EXPECT_TRUE(Near(At(turned, LowerLeft()), Colour(psMeshCanvas::Background)));
    EXPECT_TRUE(Near(At(turned, UpperRight()), Colour(psMeshCanvas::Background)));

    // Dragging down tilts the view.
    mouse.MouseMove(from);
    Pump(50);
    mouse.MouseDown();
    Pump(50);
    mouse.MouseMove(from + wxPoint(0, 40));
    Pump(50);
    mouse.MouseUp();
    Pump(100);
    EXPECT_NEAR(m_canvas->GetPitch(), 40 * psMeshCanvas::DragDegrees, 1);

    // Frame keeps the angles; turned back by hand, the square is red again.
    m_canvas->Orbit(-m_canvas->GetYaw(), -m_canvas->GetPitch());
    // The wheel (button 4 of X) comes nearer: the square grows past a point
    // that was background.
    const wxPoint outside = LowerLeft(0.42);
    EXPECT_TRUE(Near(At(before, outside), Colour(psMeshCanvas::Background)));
    mouse.MouseMove(from);
    Pump(50);
    ASSERT_EQ(std::system("xdotool click --repeat 3 --delay 30 4"), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_canvas->GetDistance() < distance * 0.8; }))
        << m_canvas->GetDistance();
    EXPECT_TRUE(Near(At(Picture(), outside), Red));

    Click(m_tab->GetFrameButton());
    EXPECT_NEAR(m_canvas->GetDistance(), distance, distance * 1e-6);
    EXPECT_TRUE(Near(At(Picture(), outside), Colour(psMeshCanvas::Background)));
    EXPECT_TRUE(Near(At(Picture(), LowerLeft()), Red));
}

TEST_F(MeshTabTest, WireframeDrawsTheEdgesAlone)
{
    ShowInTab(Square(1), RedAndMissing());
    Click(m_tab->GetWireframe());
    ASSERT_TRUE(m_tab->GetWireframe()->GetValue());
    EXPECT_TRUE(m_canvas->GetWireframe());
    const wxImage wire = Picture();
    EXPECT_TRUE(Near(At(wire, LowerLeft()), Colour(psMeshCanvas::Background)));
    EXPECT_TRUE(Near(At(wire, UpperRight()), Colour(psMeshCanvas::Background)));
    // The diagonal edge runs through the middle.
    int lines = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            lines += Near(At(wire, Middle() + wxPoint(dx, dy)), Colour(psMeshCanvas::Wire)) ? 1 : 0;
    EXPECT_GT(lines, 0);

    Click(m_tab->GetWireframe());
    EXPECT_TRUE(Near(At(Picture(), LowerLeft()), Red));
}

TEST_F(MeshTabTest, SequencesTheSliderAndPlayChangeTheFrameShown)
{
    pkgMesh mesh = Square(4);
    mesh.Sequences = {{"Shrink", 0, 2, 20}, {"Past", 2, 5, 10}};
    ShowInTab(std::move(mesh), RedAndMissing());
    wxChoice* sequences = m_tab->GetSequences();
    wxSlider* slider = m_tab->GetSlider();
    ASSERT_EQ(sequences->GetCount(), 3u);
    EXPECT_EQ(sequences->GetString(0), "All frames");
    EXPECT_EQ(sequences->GetSelection(), 1);
    EXPECT_EQ(slider->GetMax(), 1);
    EXPECT_EQ(m_canvas->GetFrame(), 0u);
    const wxPoint farOut = LowerLeft(0.25); // inside frame 0 only
    EXPECT_TRUE(Near(At(Picture(), farOut), Red));

    // The slider picks the sequence's frame; the points sent are that
    // frame's.
    slider->SetValue(1);
    wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
    moved.SetInt(1);
    slider->GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(m_canvas->GetFrame(), 1u);
    EXPECT_TRUE(Near(At(Picture(), farOut), Colour(psMeshCanvas::Background)));
    EXPECT_TRUE(Near(At(Picture(), LowerLeft()), Red));

    // A sequence past the last frame stays on it.
    sequences->SetSelection(2);
    wxCommandEvent chosen(wxEVT_CHOICE, sequences->GetId());
    chosen.SetInt(2);
    sequences->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(slider->GetMax(), 4);
    EXPECT_EQ(m_canvas->GetFrame(), 2u);
    EXPECT_EQ(m_tab->FrameOfStep(1), 3u);
    EXPECT_EQ(m_tab->FrameOfStep(4), 3u);

    // Play steps through at the sequence's rate; Pause stops.
    Click(m_tab->GetPlay());
    EXPECT_TRUE(m_tab->IsPlaying());
    EXPECT_EQ(m_tab->GetPlay()->GetLabel(), "Pause");
    EXPECT_EQ(m_tab->GetTimer().GetInterval(), 100);
    ASSERT_TRUE(PumpUntil([&] { return slider->GetValue() >= 2; }));
    EXPECT_EQ(m_canvas->GetFrame(), 3u);
    Click(m_tab->GetPlay());
    EXPECT_FALSE(m_tab->IsPlaying());
    EXPECT_EQ(m_tab->GetPlay()->GetLabel(), "Play");
}

TEST_F(MeshTabTest, LeavingTheTabStopsDrawingAndPlaying)
{
    pkgMesh mesh = Square(4);
    ShowInTab(std::move(mesh), RedAndMissing());
    Click(m_tab->GetPlay());
    ASSERT_TRUE(m_tab->IsPlaying());
    ASSERT_TRUE(PumpUntil([&] { return m_canvas->GetDrawCount() > 2; }));

    PickTab("Hex");
    EXPECT_FALSE(m_tab->IsPlaying());
    const int draws = m_canvas->GetDrawCount();
    m_canvas->Orbit(30, 0);
    m_canvas->Refresh();
    Pump(200);
    EXPECT_EQ(m_canvas->GetDrawCount(), draws);
    EXPECT_FALSE(m_canvas->DrawNow());

    // Back in front it draws; another export stops the playing.
    PickTab("Mesh");
    m_tab->ShowMesh(Square(4), {});
    Pump(100);
    EXPECT_GT(m_canvas->GetDrawCount(), draws);
    Click(m_tab->GetPlay());
    ASSERT_TRUE(m_tab->IsPlaying());
    Select(m_plain);
    EXPECT_FALSE(m_tab->IsPlaying());
}

// Every mesh of the sample packages shows in the Mesh tab: read, counted
// and drawn (something other than the background in the picture).
TEST_F(MeshTabTest, EveryMeshOfTheSamplesIsDrawn)
{
    std::vector<std::string> files = MeshSampleFiles();
    const std::string samples = SamplesDir();
    if (!samples.empty())
        for (const char* name : {"ut2004-ProcMeshes.usx", "ut2004-AW-Bridge.usx"})
            files.push_back(samples + "/" + name);
    if (files.empty())
        GTEST_SKIP() << "no mesh sample packages in ../shared/samples or ../shared/mesh-samples "
                        "beside the project";
    Select(m_flag);
    PickTab("Mesh");
    int meshes = 0;
    for (const std::string& path : files)
    {
        Open(path);
        pkgPackage* package = m_frame->GetPackage();
        ASSERT_NE(package, nullptr) << path;
        for (const pkgExportItem& item : package->Exports.Records)
        {
            if (!pkgIsMeshClass(pkgClassNameOf(*package, item)))
                continue;
            SCOPED_TRACE(path + ", " + package->GetObjectPath(item.Index + 1));
            ++meshes;
            m_pane->ShowExport(package, item.Index);
            ASSERT_EQ(m_pane->GetTabs()->GetPageText(m_pane->GetTabs()->GetSelection()), "Mesh");
            EXPECT_FALSE(m_tab->GetMessage()->IsShown()) << m_tab->GetMessage()->GetLabel();
            EXPECT_TRUE(m_tab->GetCounts()->GetLabel().Matches("* vertices, * triangles, *"))
                << m_tab->GetCounts()->GetLabel();
            const wxImage picture = Picture();
            ASSERT_TRUE(picture.IsOk());
            int drawn = 0;
            for (int y = 0; y < picture.GetHeight(); y += 4)
                for (int x = 0; x < picture.GetWidth(); x += 4)
                    drawn += Near(At(picture, {x, y}), Colour(psMeshCanvas::Background)) ? 0 : 1;
            EXPECT_GT(drawn, 0);
        }
    }
    EXPECT_GE(meshes, 12);
}
} // namespace
