/*
 * Builds the package that the mesh fuzz target loads, together with seed inputs for it. Base
 * writes a fixed name table, the class imports and two texture imports inside a Skins package,
 * with the version chosen by the input's first byte. MeshPackage then adds one export named M
 * whose serial data are the remaining bytes. MeshSeeds encodes mesh layouts with MeshWriter
 * against the same Base, so a seed's name and import references mean the same once MeshPackage
 * rebuilds the package around it.
 */
#include "MeshPackage.h"

#include "support/MeshWriter.h"
#include "support/PackageWriter.h"

#include <stdexcept>

namespace
{
// Every name the seeds use, in a fixed order, so that an input's name
// indexes mean the same in every package.
const char* const Names[] = {"None",  "Core",    "Package",   "Class",      "Engine",
                             "Mesh",  "LodMesh", "VertMesh",  "StaticMesh", "Texture",
                             "Skins", "Skin",    "Other",     "M",          "All",
                             "Wave",  "Fire",    "Materials", "Material",   "EnableCollision"};

const MeshWriter::Class Classes[4] = {MeshWriter::Mesh, MeshWriter::LodMesh, MeshWriter::VertMesh,
                                      MeshWriter::StaticMesh};

// The fixed package before its mesh export: the names, the classes and two
// textures (imports -4 and -5 of Skins).
PackageWriter Base(uint8_t first)
{
    PackageWriter w;
    for (const char* name : Names)
        w.Name(name);
    // Bits 2-4 pick the version: a first byte of 0x11 gives index 4, which is version 69 with
    // SubVersion 0, while index 5 gives 111, at or above 100, so SubVersion is 29.
    w.Version = MeshVersions[(first >> 2) & 7];
    w.SubVersion = w.Version >= 100 ? 29 : 0;
    for (const MeshWriter::Class kind : Classes)
        MeshWriter::ClassImport(w, MeshWriter::ClassName(kind));
    const int32_t skins = w.Import(TestImport()
                                       .ClassIn(w.NameOf("Core"))
                                       .OfClass(w.NameOf("Package"))
                                       .Named(w.NameOf("Skins")));
    for (const char* texture : {"Skin", "Other"})
        w.Import(TestImport()
                     .ClassIn(w.NameOf("Engine"))
                     .OfClass(w.NameOf("Texture"))
                     .In(skins)
                     .Named(w.NameOf(texture)));
    return w;
}

int32_t ClassOf(PackageWriter& w, uint8_t first)
{
    // The low two bits pick the class, so 0x11 gives Classes[1], which is LodMesh.
    return MeshWriter::ClassImport(w, MeshWriter::ClassName(Classes[first & 3]));
}
} // namespace

std::vector<uint8_t> MeshPackage(const uint8_t* input, size_t size)
{
    // An empty input reads as first byte 0, which means Mesh at version 61 with empty serial data.
    const uint8_t first = size > 0 ? input[0] : 0;
    PackageWriter w = Base(first);
    const std::vector<uint8_t> data(input + (size > 0 ? 1 : 0), input + size);
    w.Export(TestExport().OfClass(ClassOf(w, first)).Named(w.NameOf("M")).Flags(0x00070004), data);
    return w.Bytes();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> MeshSeeds()
{
    using MW = MeshWriter;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    auto add = [&](const std::string& name, uint8_t version, const MW& mesh)
    {
        // The first byte packs mesh.Kind in its low bits and the MeshVersions index from bit 2,
        // the layout MeshPackage unpacks; lodmesh-69 passes index 4, and MeshVersions[4] is 69.
        const auto first = static_cast<uint8_t>(mesh.Kind | version << 2);
        PackageWriter w = Base(first);
        const size_t names = w.Names.size();
        std::vector<uint8_t> bytes = {first};
        const std::vector<uint8_t> data = mesh.Data(w, w.NextDataOffset());
        // A seed that added a name would use indexes missing from MeshPackage's fixed table, so
        // any growth is treated as a logic error when the seeds are made.
        if (w.Names.size() != names)
            throw std::logic_error("the seed " + name + " uses a name outside the fixed table");
        bytes.insert(bytes.end(), data.begin(), data.end());
        seeds.emplace_back(name, bytes);
    };
    const int32_t skin = -7, other = -8; // after Engine, its four classes and Skins

    MW ue1(MW::LodMesh);
    ue1.Frames = {{{10, -20, 5}, {-1024, 1023, -512}, {0, 0, 511}, {1, 2, 3}},
                  {{11, -21, 6}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    ue1.Wedges = {{0, 0, 0}, {1, 255, 0}, {2, 51, 255}};
    ue1.Faces = {{{0, 1, 2}, 0}, {{2, 1, 0}, 1}};
    ue1.SpecialFaces = {{{0, 0, 0}, 0}};
    ue1.Materials = {{0x100, 0}, {0x2, 1}};
    ue1.SpecialVerts = 1;
    ue1.Textures = {skin, 0};
    ue1.Sequences = {{"All", 0, 2, 15, {}}, {"Wave", 1, 5, 7.5f, {"Fire"}}};
    ue1.Scale = {2, 3, 4};
    ue1.Origin = {1, 2, 3};
    ue1.RotOrigin = {0, 16384, -16384};
    add("lodmesh-69", 4, ue1);
    add("lodmesh-65", 2, ue1);
    // remapped and deusEx are copies of ue1 that each change one field, and they are written at
    // versions 69 and 68.
    MW remapped = ue1;
    remapped.ReMapAnimVerts = {3, 2, 1, 0};
    add("lodmesh-remapped", 4, remapped);
    MW deusEx = ue1;
    deusEx.EightByteVertices = true;
    add("lodmesh-8-byte", 3, deusEx);

    MW mesh(MW::Mesh);
    mesh.Frames = ue1.Frames;
    mesh.Tris = {{{0, 1, 2}, {{{0, 0}, {255, 0}, {51, 255}}}, 0x100, 1}, {{3, 1, 2}, {}, 0x4, 300}};
    mesh.Textures = {skin, other};
    mesh.Sequences = ue1.Sequences;
    add("mesh-61", 0, mesh);
    add("mesh-64", 1, mesh);
    // Setting the flag only after the first two seeds means that only mesh-8-byte, at version 68,
    // uses eight-byte vertices.
    mesh.EightByteVertices = true;
    add("mesh-8-byte", 3, mesh);

    MW vert(MW::VertMesh);
    vert.Frames = ue1.Frames;
    vert.Wedges = {{0, 0.25f, 0.75f}, {1, 1, 0}, {3, 0.5f, 1}};
    vert.Faces = ue1.Faces;
    vert.Materials = ue1.Materials;
    vert.Textures = {skin, other};
    vert.Normals = {{1, 0, 0}, {0, 0, 0}, {0, 0.5f, 0.5f}, {0, 0, 1},
                    {1, 0, 0}, {1, 0, 0}, {1, 0, 0},       {1, 0, 0}};
    vert.Sequences = ue1.Sequences;
    vert.RotOrigin = {0, 16384, 0};
    add("vertmesh-128", 7, vert);
    // vert keeps its other fields, so vertmesh-111-internal-1 differs from vertmesh-128 only by
    // its version, 111, and InternalVersion 1.
    vert.InternalVersion = 1;
    add("vertmesh-111-internal-1", 5, vert);

    MW stat(MW::StaticMesh);
    stat.Vertices = {{{0, 0, 0}, {0, 0, 2}},
                     {{10, 0, 0}, {0, 0, 0}},
                     {{0, 10, 0}, {0, 1, 0}},
                     {{10, 10, 0}, {0, 0, 1}}};
    stat.UVStreams = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{9, 9}, {9, 9}, {9, 9}, {9, 9}}};
    stat.Indices = {1, 3, 2, 0, 1, 2};
    stat.Sections = {{0, 3, 0, 2, 2, 1}, {0, 6, 0, 0, 0, 0}, {0, 0, 1, 3, 1, 1}};
    stat.StaticMaterials = {{skin, true, true}, {0, false, false}, {other, true, false}};
    add("staticmesh-128", 7, stat);
    // Both StaticMesh seeds use versions of 100 or more, so Base gives them SubVersion 29.
    add("staticmesh-121", 6, stat);
    return seeds;
}
