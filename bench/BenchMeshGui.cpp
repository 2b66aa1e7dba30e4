// pakscope-bench-mesh-gui: what the Mesh tab costs, in the real program
// under an X display (run it under xvfb-run, where Mesa's software renderer
// draws): the mesh of the sample packages with the most triangles shown in
// the Mesh tab, from selecting it to its first picture drawn and finished
// (the mesh read, its textures found and decoded, everything sent to
// OpenGL); then orbiting round it, a picture drawn and finished per step.
// The same orbiting for a made-up mesh of 20,000 triangles with a 256x256
// texture, larger than any sample's. The canvas is about 1270x700 pixels.
//
//   pakscope-bench-mesh-gui [--runs N]

#include "BenchSupport.h"
#include "BenchWindows.h"

#include "app/wxPakscopeApp.h"
#include "app/wxPakscopeFrame.h"
#include "controls/psMeshCanvas.h"
#include "package/pkgMeshReader.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "support/TestSupport.h"
#include "views/psMeshTab.h"
#include "views/psObjectPane.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/notebook.h>
#include <wx/splitter.h>

namespace
{
struct Largest
{
    std::string Path;
    std::string Name;
    int Export = -1;
    size_t Triangles = 0;
    uint32_t Vertices = 0;
};

// The mesh export of the sample packages with the most triangles.
Largest FindLargest(wxPakscopeFrame* frame)
{
    std::vector<std::string> files;
    const std::string samples = SamplesDir();
    if (!samples.empty())
        for (const char* name : {"ut2004-AW-Bridge.usx", "ut2004-ProcMeshes.usx"})
            files.push_back(samples + "/" + name);
    for (const std::string& file : MeshSampleFiles())
        files.push_back(file);
    Largest largest;
    for (const std::string& file : files)
    {
        frame->OpenPackage(file);
        Settle();
        pkgPackage* package = frame->GetPackage();
        if (!package)
            continue;
        for (const pkgExportItem& item : package->Exports.Records)
        {
            if (!pkgIsMeshClass(pkgClassNameOf(*package, item)))
                continue;
            try
            {
                const pkgObjectData data(*package, item);
                const pkgMesh mesh = pkgReadMesh(*package, data);
                if (mesh.Triangles.size() > largest.Triangles)
                    largest = {file, package->GetObjectPath(item.Index + 1), item.Index,
                               mesh.Triangles.size(), mesh.FrameVerts};
            }
            catch (const std::exception& e)
            {
                std::fprintf(stderr, "%s, %s: %s\n", file.c_str(),
                             package->GetObjectPath(item.Index + 1).c_str(), e.what());
            }
        }
    }
    return largest;
}

// A textured sheet of 100 x 100 squares, wavy so that its faces are lit
// differently: 10,201 vertices, 20,000 triangles.
pkgMesh Sheet(std::vector<pkgSlotTexture>& textures)
{
    constexpr uint32_t Side = 100;
    pkgMesh mesh;
    mesh.Class = pkgMeshClass::LodMesh;
    mesh.FrameVerts = (Side + 1) * (Side + 1);
    mesh.FrameCount = 1;
    for (uint32_t y = 0; y <= Side; ++y)
        for (uint32_t x = 0; x <= Side; ++x)
        {
            const float u = float(x) / Side, v = float(y) / Side;
            mesh.Positions.push_back({20 * std::sin(u * 12) * std::cos(v * 9), u * 400, v * 400});
            mesh.Wedges.push_back({y * (Side + 1) + x, u, v});
        }
    for (uint32_t y = 0; y < Side; ++y)
        for (uint32_t x = 0; x < Side; ++x)
        {
            const uint32_t a = y * (Side + 1) + x, b = a + 1, c = a + Side + 1, d = c + 1;
            mesh.Triangles.push_back({{a, b, c}, 0});
            mesh.Triangles.push_back({{b, d, c}, 0});
        }
    mesh.Slots = {{1, 0}};
    pkgSlotTexture texture;
    texture.Found = true;
    texture.Image.Width = texture.Image.Height = 256;
    for (uint32_t i = 0; i < 256 * 256; ++i)
        texture.Image.Pixels.insert(texture.Image.Pixels.end(),
                                    {uint8_t(i), uint8_t(i >> 8), uint8_t(i ^ (i >> 8)), 255});
    textures = {texture};
    return mesh;
}

// Frames a second of orbiting: a step of the view and a finished picture,
// 120 times.
double Orbiting(psMeshCanvas* canvas, int runs)
{
    constexpr int Steps = 120;
    const double time = Median(runs,
                               [&]
                               {
                                   return Timed(
                                       [&]
                                       {
                                           for (int step = 0; step < Steps; ++step)
                                           {
                                               canvas->Orbit(3, 0.5);
                                               canvas->DrawNow();
                                           }
                                       });
                               });
    return Steps * 1000.0 / time;
}
} // namespace

int main(int argc, char** argv)
{
    const BenchArguments arguments = ParseBenchArguments(argc, argv, 5);
    int wxArgc = 1;
    wxLog::DontCreateOnDemand();
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit())
        return 1;
    auto* frame = wxPakscopeApp::ShowMainFrame(wxRect(0, 0, 1280, 1000));
    Settle();
    const Largest largest = FindLargest(frame);
    if (largest.Export < 0)
    {
        std::fprintf(stderr, "No mesh of the sample packages could be read: the samples are "
                             "absent or their meshes are not read yet.\n");
        frame->Destroy();
        wxEntryCleanup();
        return 1;
    }
    std::printf("%s, %s: %u vertices, %zu triangles\n", largest.Path.c_str(), largest.Name.c_str(),
                largest.Vertices, largest.Triangles);

    frame->OpenPackage(largest.Path);
    Settle();
    pkgPackage* package = frame->GetPackage();
    psObjectPane* pane = frame->GetObjectPane();
    pane->ShowExport(package, largest.Export);
    pane->GetTabs()->SetSelection(static_cast<size_t>(pane->FindTab("Mesh")));
    frame->GetSplitter()->SetSashPosition(180);
    Settle();
    psMeshCanvas* canvas = pane->GetMeshTab()->GetCanvas();
    const wxSize size = canvas->GetClientSize();
    std::printf("canvas %dx%d pixels\n", size.x, size.y);
    std::vector<Figure> figures;

    // Selected with the Mesh tab in front: read, textured, sent and drawn.
    const double first = Median(arguments.Runs,
                                [&]
                                {
                                    pane->Clear();
                                    Settle();
                                    return Timed(
                                        [&]
                                        {
                                            pane->ShowExport(package, largest.Export);
                                            canvas->DrawNow();
                                        });
                                });
    figures.push_back({"Mesh tab, largest sample mesh, first picture", 1, first, "ms"});

    figures.push_back({"Mesh tab, largest sample mesh, orbiting", 1,
                       Orbiting(canvas, arguments.Runs), "frames/s"});

    std::vector<pkgSlotTexture> textures;
    pkgMesh sheet = Sheet(textures);
    pane->GetMeshTab()->ShowMesh(std::move(sheet), std::move(textures));
    Settle();
    figures.push_back({"Mesh tab, 20,000 textured triangles, orbiting", 1,
                       Orbiting(canvas, arguments.Runs), "frames/s"});
    PrintFigures(figures);
    frame->ClosePackage();
    frame->Destroy();
    Settle();
    wxEntryCleanup();
    return 0;
}
