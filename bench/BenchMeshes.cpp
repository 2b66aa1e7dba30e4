// pakscope-bench-meshes: what exporting meshes as glTF costs. A UT99
// package of COUNT LodMesh objects (default 200), each a torus of 5,000
// vertices and 10,000 faces animated over 100 frames in four sequences, is
// exported mesh by mesh to .glb files in memory (the object's bytes read,
// the mesh read, the glTF file made; nothing written to disk), against
// reading every mesh object's bytes alone (pkgObjectData). The processor
// time of the export shows apart what the program spends and what the
// kernel spends giving it fresh pages, which on a busy virtual machine
// can be most of it.
//
//   pakscope-bench-meshes [--runs N] [--dir DIR] [COUNT]

#include "BenchSupport.h"

#include "base/psHeap.h"
#include "export/psGltfFile.h"
#include "package/pkgMeshReader.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "support/MeshWriter.h"
#include "support/PackageWriter.h"

#include <cmath>
#include <filesystem>
#include <memory>

#include <sys/resource.h>

#include <wx/init.h>
#include <wx/log.h>

namespace
{
constexpr int Rings = 100;
constexpr int Sides = 50; // Rings x Sides vertices, twice as many faces
constexpr int Frames = 100;

// One torus that breathes and turns over the frames, in the packed
// vertices' range (X and Y within +-1023, Z within +-511).
MeshWriter Torus()
{
    MeshWriter mesh(MeshWriter::LodMesh);
    const double pi = std::acos(-1.0);
    for (int f = 0; f < Frames; ++f)
    {
        std::vector<MeshWriter::Vertex> frame;
        frame.reserve(Rings * Sides);
        const double breath = 1.0 + 0.2 * std::sin(2 * pi * f / Frames);
        for (int r = 0; r < Rings; ++r)
            for (int s = 0; s < Sides; ++s)
            {
                const double u = 2 * pi * r / Rings + 0.01 * f;
                const double v = 2 * pi * s / Sides;
                const double radius = 600 + 200 * breath * std::cos(v);
                frame.push_back({int32_t(std::lround(radius * std::cos(u))),
                                 int32_t(std::lround(radius * std::sin(u))),
                                 int32_t(std::lround(200 * breath * std::sin(v)))});
            }
        mesh.Frames.push_back(std::move(frame));
    }
    for (int r = 0; r < Rings; ++r)
        for (int s = 0; s < Sides; ++s)
        {
            const int k = r * Sides + s;
            mesh.Wedges.push_back({uint16_t(k), float(255 * r / Rings), float(255 * s / Sides)});
            const auto at = [](int ring, int side)
            { return uint16_t((ring % Rings) * Sides + side % Sides); };
            mesh.Faces.push_back({{at(r, s), at(r + 1, s), at(r + 1, s + 1)}, 0});
            mesh.Faces.push_back({{at(r, s), at(r + 1, s + 1), at(r, s + 1)}, 0});
        }
    mesh.Materials = {{0, 0}};
    mesh.Textures = {0};
    mesh.Sequences = {{"Idle", 0, 25, 15, {}},
                      {"Walk", 25, 25, 20, {}},
                      {"Run", 50, 25, 30, {}},
                      {"Jump", 75, 25, 10, {}}};
    return mesh;
}

std::string MeshPackage(const std::string& directory, unsigned count)
{
    const std::string path = directory + "/meshes-" + std::to_string(count) + ".u";
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(directory);
    PackageWriter writer;
    writer.Version = 69;
    const MeshWriter torus = Torus();
    for (unsigned i = 0; i < count; ++i)
        torus.AddTo(writer, "Torus" + std::to_string(i));
    return writer.Write(path);
}

// Milliseconds to read every mesh object's bytes; their total.
double ReadBytes(pkgPackage& package, uint64_t& bytes)
{
    bytes = 0;
    return Timed(
        [&]
        {
            for (const pkgExportItem& item : package.Exports.Records)
                if (pkgIsMeshClass(pkgClassNameOf(package, item)))
                    bytes += pkgObjectData(package, item).Bytes().size();
        });
}

struct ExportFigures
{
    uint64_t Bytes = 0;  // of the .glb files
    double ReadMs = 0;   // of which reading the meshes
    double GltfMs = 0;   // and making the files
    double UserMs = 0;   // processor time in the program
    double SystemMs = 0; // and in the kernel (mostly giving the process fresh pages)
};

// The process's processor time so far, user and system, in milliseconds.
void CpuMs(double& user, double& system)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    user = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3;
    system = usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

// Milliseconds to make every mesh's .glb in memory.
double ExportAll(pkgPackage& package, ExportFigures& figures)
{
    figures = ExportFigures();
    double user = 0, system = 0;
    CpuMs(user, system);
    const double ms = Timed(
        [&]
        {
            for (const pkgExportItem& item : package.Exports.Records)
                if (pkgIsMeshClass(pkgClassNameOf(package, item)))
                {
                    const double start = NowMs();
                    const pkgObjectData data(package, item);
                    const pkgMesh mesh = pkgReadMesh(package, data);
                    const double read = NowMs();
                    figures.Bytes += psMeshToGlb(mesh, {}).size();
                    figures.ReadMs += read - start;
                    figures.GltfMs += NowMs() - read;
                }
        });
    CpuMs(figures.UserMs, figures.SystemMs);
    figures.UserMs -= user;
    figures.SystemMs -= system;
    return ms;
}
} // namespace

int main(int argc, char** argv)
{
    // As the program and pakscope-dump run.
    psKeepFreedMemoryForReuse();
    wxInitializer library;
    wxLog::EnableLogging(false);
    BenchArguments arguments = ParseBenchArguments(argc, argv, 3);
    if (arguments.Sizes.empty())
        arguments.Sizes = {200};

    std::vector<Figure> figures;
    for (unsigned count : arguments.Sizes)
    {
        std::fprintf(stderr, "%u meshes\n", count);
        auto add = [&](const std::string& name, double value, const char* unit)
        {
            figures.push_back(Figure{name, count, value, unit});
            std::fprintf(stderr, "  %-44s %10.2f %s\n", name.c_str(), value, unit);
        };
        const std::string path = MeshPackage(arguments.Directory, count);
        auto package = std::make_unique<pkgPackage>();
        package->OpenFile(wxString::FromUTF8(path));
        add("file size", double(std::filesystem::file_size(path)) / 1e6, "MB");

        uint64_t read = 0;
        ExportFigures exported;
        const double readMs = Median(arguments.Runs, [&] { return ReadBytes(*package, read); });
        const double exportMs =
            Median(arguments.Runs, [&] { return ExportAll(*package, exported); });
        add("mesh objects' bytes", double(read) / 1e6, "MB");
        add(".glb files' bytes", double(exported.Bytes) / 1e6, "MB");
        add("read every mesh object's bytes", readMs, "ms");
        add("export every mesh to .glb in memory", exportMs, "ms");
        add("  of which reading the meshes (last run)", exported.ReadMs, "ms");
        add("  of which making the glTF files (last run)", exported.GltfMs, "ms");
        add("  processor time, user (last run)", exported.UserMs, "ms");
        add("  processor time, system (last run)", exported.SystemMs, "ms");
        add("export / read", exportMs / readMs, "x");
        add("peak memory of the process", PeakMiB(), "MiB");
    }
    PrintFigures(figures);
    return 0;
}
