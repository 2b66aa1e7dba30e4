// The mesh readers: fixtures of every class and layout read field by field
// (placement, special vertices, remapped frames, 8-byte vertices, VertMesh
// normals, StaticMesh sections and clean-up, texture slots), hostile data
// refused with a message naming what and where, and every mesh of the
// samples read to its last byte.

#include "base/psException.h"
#include "package/pkgMeshReader.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "support/MeshWriter.h"
#include "support/PackageWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>

namespace
{
using MW = MeshWriter;
// Quiet NaN and infinity go into wedge coordinates and normals, which the readers are expected to
// turn into 0 or into a derived normal.
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// Each test builds one export in a fresh package through Read, then checks the pkgMesh it returns
// field by field.
class MeshReaderTest : public ::testing::Test
{
protected:
    // A package of the version holding the mesh as "M", after the imports
    // of the two textures Skin and Other (m_skin, m_other) that fill(mesh)
    // may name; its bytes cut by cut at the end.
    pkgMesh Read(MW mesh, uint16_t version, uint16_t licensee = 0, size_t cut = 0,
                 const std::function<void(MW&)>& fill = {})
    {
        // The writer and package are members, so each Read replaces those of the previous call,
        // and both stay alive after Read returns.
        m_writer = std::make_unique<PackageWriter>();
        m_writer->Version = version;
        m_writer->SubVersion = licensee;
        PackageWriter& w = *m_writer;
        w.NameOf("None");
        const int32_t texture = MW::ClassImport(w, "Texture");
        (void)texture;
        const int32_t core = w.NameOf("Core"), engine = w.NameOf("Engine");
        // The Skins package import is the outer of both texture imports below, so their references
        // are full paths.
        const int32_t pkg = w.Import(
            TestImport().ClassIn(core).OfClass(w.NameOf("Package")).Named(w.NameOf("Skins")));
        // m_skin and m_other are import references. Tests compare slot materials against them, and
        // fill lambdas copy them into the mesh's texture lists.
        m_skin = w.Import(TestImport()
                              .ClassIn(engine)
                              .OfClass(w.NameOf("Texture"))
                              .In(pkg)
                              .Named(w.NameOf("Skin")));
        m_other = w.Import(TestImport()
                               .ClassIn(engine)
                               .OfClass(w.NameOf("Texture"))
                               .In(pkg)
                               .Named(w.NameOf("Other")));
        // fill runs after m_skin and m_other are set, so a lambda can name them, and before the
        // bytes are made, so its edits reach the data.
        if (fill)
            fill(mesh);
        // The class import carries the mesh kind's class name, and that class is what tells
        // pkgReadMesh which layout to read.
        const int32_t cls = MW::ClassImport(w, MW::ClassName(mesh.Kind));
        // The data is made for the offset at which the export's bytes will start in the file.
        std::vector<uint8_t> data = mesh.Data(w, w.NextDataOffset());
        // Dropping cut bytes from the end leaves the data short. With cut 3 the reader must fail
        // with "runs past the end of the data", and a cut of 0 keeps every byte.
        data.resize(data.size() - cut);
        w.Export(TestExport().OfClass(cls).Named(w.NameOf("M")).Flags(0x70004), data);
        m_package = std::make_unique<pkgPackage>();
        m_package->OpenFile(w.Write(m_dir.File("Fixture.u")));
        // The mesh export is the last one written, so it is the last export record.
        pkgObjectData object(*m_package, m_package->Exports.Records.back());
        // pkgReadMesh throws exFail for data it refuses; the hostile test catches it there.
        return pkgReadMesh(*m_package, object);
    }

    // These stay 0 until Read has added the two texture imports.
    int32_t m_skin = 0, m_other = 0;
    std::unique_ptr<PackageWriter> m_writer;
    std::unique_ptr<pkgPackage> m_package;
    LogCapture m_quiet;
    TempDir m_dir;
};

// Two frames of three vertices, with values at the ends of the packed
// ranges; one face on slot 1, two sequences.
MW UE1Mesh(MW::Class kind)
{
    // UE1Mesh fills only the arrays of the chosen class. Mesh stores UVs per triangle, while
    // LodMesh stores wedges, faces and materials.
    MW mesh(kind);
    mesh.Frames = {{{10, -20, 5}, {-1024, 1023, -512}, {0, 0, 511}},
                   {{11, -21, 6}, {1, 2, 3}, {4, 5, 6}}};
    // Each triangle holds three vertices, three UV byte pairs, poly flags 0x100 and texture index
    // 1. The bytes 0, 255 and 51 read back as 0, 1 and 0.2 (51 / 255).
    if (kind == MW::Mesh)
        mesh.Tris = {{{0, 1, 2}, {{{0, 0}, {255, 0}, {51, 255}}}, 0x100, 1}};
    else
    {
        // Each wedge is a vertex index and two UV bytes, the same corners as the Mesh triangle
        // above.
        mesh.Wedges = {{0, 0, 0}, {1, 255, 0}, {2, 51, 255}};
        mesh.Faces = {{{0, 1, 2}, 0}};
        mesh.Materials = {{0x100, 1}};
        // The special face is expected to be left out of the read triangles.
        mesh.SpecialFaces = {{{0, 1, 2}, 0}};
    }
    // Each sequence holds a name, start frame, frame count, rate and a list of names; "Wave" has
    // one entry in that list and "All" has none.
    mesh.Sequences = {{"All", 0, 2, 15, {}}, {"Wave", 1, 5, 7.5f, {"Fire"}}};
    return mesh;
}

// The stored vertices of a frame back in mesh units (rounded: they are
// whole numbers), by undoing Scale, Origin and RotOrigin, and their extent.
pkgMeshBox StoredExtent(const pkgMesh& mesh, uint32_t frame)
{
    // A full turn is 65536 rotation units, so 16384 is a quarter turn.
    const double turn = 2 * 3.14159265358979323846 / 65536;
    // RotOrigin holds pitch, yaw and roll in that order.
    const double p = mesh.RotOrigin[0] * turn, y = mesh.RotOrigin[1] * turn,
                 r = mesh.RotOrigin[2] * turn;
    // Applying these rows to a placed point undoes the turn. For yaw 16384 the rows are (0, 1, 0),
    // (-1, 0, 0) and (0, 0, 1), so placed (66, 18, 8) becomes (18, -66, 8). Dividing by scale (2,
    // 3, 4) and adding origin (1, 2, 3) then gives back the stored (10, -20, 5).
    const double axes[3][3] = {
        {std::cos(p) * std::cos(y), std::cos(p) * std::sin(y), std::sin(p)},
        {std::sin(r) * std::sin(p) * std::cos(y) - std::cos(r) * std::sin(y),
         std::sin(r) * std::sin(p) * std::sin(y) + std::cos(r) * std::cos(y),
         -std::sin(r) * std::cos(p)},
        {-(std::cos(r) * std::sin(p) * std::cos(y) + std::sin(r) * std::sin(y)),
         std::cos(y) * std::sin(r) - std::cos(r) * std::sin(p) * std::sin(y),
         std::cos(r) * std::cos(p)}};
    const float scale[3] = {mesh.Scale.X, mesh.Scale.Y, mesh.Scale.Z};
    const float origin[3] = {mesh.Origin.X, mesh.Origin.Y, mesh.Origin.Z};
    pkgMeshBox box;
    for (uint32_t k = 0; k < mesh.FrameVerts; ++k)
    {
        // Frame(frame) is indexed by vertex, from 0 up to FrameVerts.
        const pkgMeshPoint& placed = mesh.Frame(frame)[k];
        float v[3];
        // Rounding removes float error, so the result can be compared exactly with the
        // whole-number stored bounds.
        for (int i = 0; i < 3; ++i)
            v[i] = static_cast<float>(std::lround(
                (axes[i][0] * placed.X + axes[i][1] * placed.Y + axes[i][2] * placed.Z) / scale[i] +
                origin[i]));
        const pkgMeshPoint point{v[0], v[1], v[2]};
        // The first vertex seeds both corners, and the min and max below then leave them unchanged
        // for it. With no vertices the default box is returned.
        if (k == 0)
            box.Min = box.Max = point;
        box.Min = {std::min(box.Min.X, point.X), std::min(box.Min.Y, point.Y),
                   std::min(box.Min.Z, point.Z)};
        box.Max = {std::max(box.Max.X, point.X), std::max(box.Max.Y, point.Y),
                   std::max(box.Max.Z, point.Z)};
    }
    return box;
}

bool SameBox(const pkgMeshBox& a, const pkgMeshBox& b)
{
    // Exact comparison is enough because StoredExtent rounds each coordinate to a whole number.
    return a.Min.X == b.Min.X && a.Min.Y == b.Min.Y && a.Min.Z == b.Min.Z && a.Max.X == b.Max.X &&
           a.Max.Y == b.Max.Y && a.Max.Z == b.Max.Z;
}

void ExpectPoint(const pkgMeshPoint& p, float x, float y, float z, const std::string& what)
{
    // A tolerance of 1e-3 absorbs the float error of scaling and turning.
    EXPECT_NEAR(p.X, x, 1e-3) << what;
    EXPECT_NEAR(p.Y, y, 1e-3) << what;
    EXPECT_NEAR(p.Z, z, 1e-3) << what;
}
} // namespace

TEST_F(MeshReaderTest, UE1MeshesReadFieldByFieldInEveryLayout)
{
    struct Case
    {
        MW::Class Kind;
        uint16_t Version;
        bool EightBytes;
    };
    // 61: no lazy arrays, 3-float spheres; 65: one TextureLOD float; 66 on:
    // an array of them; 68: Deus Ex's 8-byte vertices.
    const Case cases[] = {{MW::Mesh, 61, false},   {MW::Mesh, 64, false}, {MW::LodMesh, 65, false},
                          {MW::LodMesh, 68, true}, {MW::Mesh, 68, true},  {MW::LodMesh, 69, false},
                          {MW::Mesh, 69, false}};
    // Every case uses the same two frames, so only the layout differs from one case to the next.
    for (const Case& c : cases)
    {
        const std::string what =
            std::string(MW::ClassName(c.Kind)) + " of version " + std::to_string(c.Version);
        MW mesh = UE1Mesh(c.Kind);
        mesh.EightByteVertices = c.EightBytes;
        // With 8-byte vertices a coordinate may lie outside the packed ranges, so vertex 1 of
        // frame 0 is moved to -3000, 2500, 1200.
        if (c.EightBytes)
            mesh.Frames[0][1] = {-3000, 2500, 1200};
        // With textures {0, m_skin}, slot 0 has no material and the triangle's texture index 1
        // selects m_skin.
        const pkgMesh read = Read(mesh, c.Version, 0, 0, [&](MW& m) { m.Textures = {0, m_skin}; });
        EXPECT_EQ(read.Class, c.Kind == MW::Mesh ? pkgMeshClass::Mesh : pkgMeshClass::LodMesh)
            << what;
        ASSERT_EQ(read.FrameVerts, 3u) << what;
        ASSERT_EQ(read.FrameCount, 2u) << what;
        ASSERT_EQ(read.Positions.size(), 6u) << what;
        for (size_t f = 0; f < 2; ++f)
            for (size_t k = 0; k < 3; ++k)
            {
                const MW::Vertex& v = mesh.Frames[f][k];
                ExpectPoint(read.Positions[f * 3 + k], static_cast<float>(v.X),
                            static_cast<float>(v.Y), static_cast<float>(v.Z),
                            what + " frame " + std::to_string(f) + " vertex " + std::to_string(k));
            }
        // UE1 meshes read no normals.
        EXPECT_TRUE(read.Normals.empty()) << what;
        ASSERT_EQ(read.Wedges.size(), 3u) << what;
        const float uv[3][2] = {{0, 0}, {1, 0}, {0.2f, 1}};
        for (uint32_t w = 0; w < 3; ++w)
        {
            EXPECT_EQ(read.Wedges[w].Vertex, w) << what;
            EXPECT_NEAR(read.Wedges[w].U, uv[w][0], 1e-6) << what;
            EXPECT_NEAR(read.Wedges[w].V, uv[w][1], 1e-6) << what;
        }
        // Three wedges and one triangle are expected, even though the LodMesh data also holds a
        // special face.
        ASSERT_EQ(read.Triangles.size(), 1u) << what << ": special faces are left out";
        EXPECT_EQ(read.Triangles[0].Wedges[0], 0u);
        EXPECT_EQ(read.Triangles[0].Wedges[1], 1u);
        EXPECT_EQ(read.Triangles[0].Wedges[2], 2u);
        EXPECT_EQ(read.Triangles[0].Slot, 1u) << what;
        ASSERT_EQ(read.Slots.size(), 2u) << what;
        // Slot 0 exists only because the texture list has an entry for it; no triangle uses it, so
        // its flags stay 0.
        EXPECT_EQ(read.Slots[0].Material, 0) << what;
        EXPECT_EQ(read.Slots[0].PolyFlags, 0u) << what;
        EXPECT_EQ(read.Slots[1].Material, m_skin) << what;
        EXPECT_EQ(read.Slots[1].PolyFlags, 0x100u) << what;
        ASSERT_EQ(read.Sequences.size(), 2u) << what;
        EXPECT_EQ(read.Sequences[1].Name, "Wave") << what;
        EXPECT_EQ(read.Sequences[1].StartFrame, 1u) << what;
        EXPECT_EQ(read.Sequences[1].FrameCount, 5u) << what;
        EXPECT_EQ(read.Sequences[1].Rate, 7.5f) << what;
        EXPECT_EQ(read.Sequences[0].Name, "All") << what;
        // The stored bounds span both frames: X minimum -1024, or -3000 once the 8-byte vertex
        // replaces it; Z maximum 511, or 1200.
        EXPECT_EQ(read.StoredBounds.Min.X, c.EightBytes ? -3000 : -1024) << what;
        EXPECT_EQ(read.StoredBounds.Max.Z, c.EightBytes ? 1200 : 511) << what;
        ASSERT_EQ(read.StoredFrameBounds.size(), 2u) << what;
        // Frame 1 alone gives Y minimum -21 and X maximum 11.
        EXPECT_EQ(read.StoredFrameBounds[1].Min.Y, -21) << what;
        EXPECT_EQ(read.StoredFrameBounds[1].Max.X, 11) << what;
        // BytesLeft 0 means every byte of the export was consumed.
        EXPECT_EQ(read.BytesLeft, 0u) << what << ": read to the last byte";
    }
}

TEST_F(MeshReaderTest, VertexMeshesArePlacedByScaleOriginAndRotOrigin)
{
    struct Case
    {
        const char* Name;
        MW::Floats3 Scale, Origin;
        std::array<int32_t, 3> Rotation; // Pitch, Yaw, Roll
        // Each expected position is turned from the scaled values (v - Origin) * Scale given
        // below.
        MW::Floats3 First, Third;        // placed (10, -20, 5) and (0, 0, 511)
    };
    // (v - Origin) * Scale is (18, -66, 8) and (-2, -6, 2032).
    const Case cases[] = {
        {"as stored", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {10, -20, 5}, {0, 0, 511}},
        {"scaled about the origin", {2, 3, 4}, {1, 2, 3}, {0, 0, 0}, {18, -66, 8}, {-2, -6, 2032}},
        {"turned by Yaw", {2, 3, 4}, {1, 2, 3}, {0, 16384, 0}, {66, 18, 8}, {6, -2, 2032}},
        {"stood up by Yaw and Roll",
         {2, 3, 4},
         {1, 2, 3},
         {0, 16384, -16384},
         {8, 18, -66},
         {2032, -2, -6}},
        {"turned by Pitch", {2, 3, 4}, {1, 2, 3}, {16384, 0, 0}, {-8, -66, 18}, {-2032, -6, -2}},
    };
    for (const MW::Class kind : {MW::LodMesh, MW::VertMesh})
        for (const Case& c : cases)
        {
            const std::string what = std::string(MW::ClassName(kind)) + " " + c.Name;
            // The LodMesh layout is built and only Kind is switched, so LodMesh and VertMesh get
            // the same frames and wedges.
            MW mesh = UE1Mesh(MW::LodMesh);
            mesh.Kind = kind;
            mesh.Scale = c.Scale;
            mesh.Origin = c.Origin;
            mesh.RotOrigin = c.Rotation;
            // VertMesh is read at version 128 and LodMesh at 69.
            const pkgMesh read = Read(mesh, kind == MW::VertMesh ? 128 : 69);
            ASSERT_EQ(read.Positions.size(), 6u) << what;
            ExpectPoint(read.Positions[0], c.First[0], c.First[1], c.First[2], what);
            ExpectPoint(read.Positions[2], c.Third[0], c.Third[1], c.Third[2], what);
            // Scale, Origin and RotOrigin are kept as stored, next to the positions they were used
            // to place.
            ExpectPoint(read.Scale, c.Scale[0], c.Scale[1], c.Scale[2], what + ": kept");
            ExpectPoint(read.Origin, c.Origin[0], c.Origin[1], c.Origin[2], what + ": kept");
            EXPECT_EQ(read.RotOrigin[0], c.Rotation[0]) << what;
            EXPECT_EQ(read.RotOrigin[2], c.Rotation[2]) << what;
            EXPECT_EQ(read.BytesLeft, 0u) << what;
        }
}

TEST_F(MeshReaderTest, LodMeshWedgesCountFromTheSpecialVerticesAndFramesAreRemapped)
{
    MW mesh(MW::LodMesh);
    // Stored frames of four vertices (OldFrameVerts), read in reverse order.
    mesh.Frames = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                   {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}}};
    // The remapping reverses each frame, so read vertex k comes from stored vertex 3 - k.
    mesh.ReMapAnimVerts = {3, 2, 1, 0};
    // One special vertex shifts every wedge's vertex by one: stored 0, 1, 2 read as 1, 2, 3.
    mesh.SpecialVerts = 1;
    mesh.Wedges = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    mesh.Faces = {{{0, 1, 2}, 0}, {{2, 1, 0}, 0}};
    mesh.SpecialFaces = {{{0, 0, 0}, 0}};
    mesh.Materials = {{0, 0}};
    // Without a remapping the frames must read in stored order, with vertex k at x = k.
    for (const bool remapped : {true, false})
    {
        MW variant = mesh;
        if (!remapped)
            variant.ReMapAnimVerts.clear();
        const pkgMesh read = Read(variant, 69);
        ASSERT_EQ(read.FrameVerts, 4u);
        ASSERT_EQ(read.Positions.size(), 8u);
        for (uint32_t f = 0; f < 2; ++f)
            for (uint32_t k = 0; k < 4; ++k)
                ExpectPoint(read.Frame(f)[k], static_cast<float>(remapped ? 3 - k : k),
                            static_cast<float>(f), 0,
                            "frame " + std::to_string(f) + " vertex " + std::to_string(k));
        for (uint32_t w = 0; w < 3; ++w)
            EXPECT_EQ(read.Wedges[w].Vertex, w + 1) << "the special vertex comes first";
        EXPECT_EQ(read.Triangles.size(), 2u);
        EXPECT_EQ(read.BytesLeft, 0u);
    }
}

TEST_F(MeshReaderTest, TextureIndicesPastTheTexturesGetBoundedSlotsOfNoMaterial)
{
    MW mesh = UE1Mesh(MW::Mesh);
    // Only one texture exists, so every index from 1 up has no material. The indices 5000 and 7000
    // both land in slot 256, which bounds the slot list at 257 entries.
    const uint32_t indices[] = {0, 3, 5000, 7000, 0};
    const uint32_t flags[] = {0x2, 0x4, 0x40, 0x1, 0x100};
    mesh.Tris.clear();
    for (size_t i = 0; i < 5; ++i)
        mesh.Tris.push_back({{0, 1, 2}, {}, flags[i], indices[i]});
    const pkgMesh read = Read(mesh, 69, 0, 0, [&](MW& m) { m.Textures = {m_skin}; });
    ASSERT_EQ(read.Triangles.size(), 5u);
    const uint32_t slots[] = {0, 3, 256, 256, 0};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(read.Triangles[i].Slot, slots[i]) << "triangle " << i;
    ASSERT_EQ(read.Slots.size(), 257u);
    EXPECT_EQ(read.Slots[0].Material, m_skin);
    // Slot 0 is used by triangles 0 and 4 and takes triangle 0's flags 0x2, not 0x100. In the same
    // way slot 256 keeps 0x40 from the triangle with index 5000.
    EXPECT_EQ(read.Slots[0].PolyFlags, 0x2u) << "the first face's flags";
    EXPECT_EQ(read.Slots[3].Material, 0);
    EXPECT_EQ(read.Slots[3].PolyFlags, 0x4u);
    EXPECT_EQ(read.Slots[256].Material, 0);
    EXPECT_EQ(read.Slots[256].PolyFlags, 0x40u);
}

TEST_F(MeshReaderTest, VertMeshesReadEachInternalVersionWithNormalsAndFloatCoordinates)
{
    struct Case
    {
        uint16_t Version;
        uint32_t InternalVersion;
    };
    // 111: no leading float in a sequence, no notify object; 1: the old
    // arrays; 3: the impostor; 4: and the tesselation factor.
    const Case cases[] = {{128, 4}, {119, 3}, {111, 1}, {129, 4}};
    for (const Case& c : cases)
    {
        const std::string what = "version " + std::to_string(c.Version) + ", internal " +
                                 std::to_string(c.InternalVersion);
        MW mesh(MW::VertMesh);
        mesh.InternalVersion = c.InternalVersion;
        mesh.Frames = {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}};
        // The NaN U of wedge 1 and the infinite V of wedge 2 must both read back as 0.
        mesh.Wedges = {{0, 0.25f, 0.75f}, {1, NaN, 1}, {2, 0.5f, Inf}};
        mesh.Faces = {{{0, 2, 1}, 0}, {{2, 1, 0}, 1}};
        mesh.Materials = {{0, 0}, {0, 1}};
        // Vertex 1's normal is zero: it takes face 0's, (0, 0, -1) once turned.
        mesh.Normals = {{1, 0, 0}, {0, 0, 0}, {0, 0.5f, 0.5f}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
        mesh.RotOrigin = {0, 16384, 0};
        // The second name ends in a byte above 0x7F, which the reader returns as its two-byte
        // UTF-8 form.
        mesh.Sequences = {{"Run", 0, 2, 20, {"Step"}}, {"Idle\xE9", 1, 1, 5, {}}};
        // From version 119 on the package also carries licensee 29.
        const pkgMesh read = Read(mesh, c.Version, c.Version >= 119 ? 29 : 0, 0,
                                  [&](MW& m) {
                                      m.Textures = {m_skin, m_other};
                                  });
        EXPECT_EQ(read.Class, pkgMeshClass::VertMesh) << what;
        ASSERT_EQ(read.FrameVerts, 3u) << what;
        ASSERT_EQ(read.FrameCount, 2u) << what;
        // Yaw 16384 maps (x, y, z) to (-y, x, z), so frame 0's (10, 0, 0) becomes (0, 10, 0) and
        // frame 1's (3, 3, 3) becomes (-3, 3, 3).
        ExpectPoint(read.Positions[1], 0, 10, 0, what + ": (x, y, z) turns to (-y, x, z)");
        ExpectPoint(read.Positions[5], -3, 3, 3, what);
        ASSERT_EQ(read.Normals.size(), 3u) << what;
        ExpectPoint(read.Normals[0], 0, 1, 0, what + " normal 0");
        ExpectPoint(read.Normals[1], 0, 0, -1, what + " normal 1");
        // Normal 2, (0, 0.5, 0.5), is made unit length and then turned, which gives (-0.70711, 0,
        // 0.70711).
        ExpectPoint(read.Normals[2], -0.70711f, 0, 0.70711f, what + " normal 2");
        ASSERT_EQ(read.Wedges.size(), 3u);
        EXPECT_EQ(read.Wedges[0].U, 0.25f);
        EXPECT_EQ(read.Wedges[0].V, 0.75f);
        EXPECT_EQ(read.Wedges[1].U, 0) << what << ": NaN becomes 0";
        EXPECT_EQ(read.Wedges[2].V, 0) << what << ": infinity becomes 0";
        ASSERT_EQ(read.Triangles.size(), 2u);
        EXPECT_EQ(read.Triangles[0].Wedges[1], 2u);
        EXPECT_EQ(read.Triangles[1].Slot, 1u);
        ASSERT_EQ(read.Slots.size(), 2u);
        EXPECT_EQ(read.Slots[1].Material, m_other);
        ASSERT_EQ(read.Sequences.size(), 2u) << what;
        EXPECT_EQ(read.Sequences[0].Name, "Run");
        EXPECT_EQ(read.Sequences[1].Name, "Idle\xC3\xA9") << "names read as UTF-8";
        EXPECT_EQ(read.Sequences[1].StartFrame, 1u);
        EXPECT_EQ(read.Sequences[1].Rate, 5.0f);
        EXPECT_EQ(read.BytesLeft, 0u) << what;
    }
}

TEST_F(MeshReaderTest, StaticMeshSectionsGiveTrianglesInSectionOrderWithCleanedData)
{
    MW mesh(MW::StaticMesh);
    // Each vertex is a position and a normal, including a non-unit, a zero and a NaN normal.
    mesh.Vertices = {{{0, 0, 0}, {0, 0, 2}},
                     {{10, 0, 0}, {0, 0, 0}},
                     {{0, 10, 0}, {0, 1, 0}},
                     {{10, 10, 0}, {NaN, 0, 0}},
                     {{5, 5, 5}, {0, 0, 0}}};
    // Only the first UV stream is read; the all-9 second stream must not show up in the wedges.
    mesh.UVStreams = {{{0, 0}, {1, 0}, {NaN, 1}, {1, Inf}, {0.5f, 0.5f}},
                      {{9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}}};
    // The triangles come out in section order. Section 0's triangle uses indices 3 to 5 (0, 1, 2)
    // and lands first, section 2's uses indices 0 to 2 (1, 3, 2), and the empty section 1 gives
    // none but still a slot.
    mesh.Indices = {1, 3, 2, 0, 1, 2};
    // Out of index order, an empty section between, a 5th field that lies.
    mesh.Sections = {{0, 3, 0, 2, 2, 1}, {0, 6, 0, 0, 0, 0}, {0, 0, 1, 3, 1, 1}};
    for (const uint16_t version : {128, 121, 126})
    {
        const std::string what = "version " + std::to_string(version);
        const pkgMesh read = Read(mesh, version, 29, 0,
                                  [&](MW& m) {
                                      // There is one material entry per section. The second has no
                                      // material, so slot 1 reads as 0.
                                      m.StaticMaterials = {{m_skin, true, true},
                                                           {0, false, false},
                                                           {m_other, true, false}};
                                  });
        EXPECT_EQ(read.Class, pkgMeshClass::StaticMesh);
        EXPECT_EQ(read.FrameCount, 1u);
        ASSERT_EQ(read.FrameVerts, 5u);
        ExpectPoint(read.Positions[3], 10, 10, 0, what);
        ASSERT_EQ(read.Triangles.size(), 2u) << what;
        const uint32_t corners[2][3] = {{0, 1, 2}, {1, 3, 2}};
        const uint32_t slots[2] = {0, 2};
        for (size_t t = 0; t < 2; ++t)
        {
            for (size_t c = 0; c < 3; ++c)
                EXPECT_EQ(read.Wedges[read.Triangles[t].Wedges[c]].Vertex, corners[t][c]) << what;
            EXPECT_EQ(read.Triangles[t].Slot, slots[t]) << what;
        }
        EXPECT_EQ(read.SectionCount, 3u);
        ASSERT_EQ(read.Slots.size(), 3u);
        EXPECT_EQ(read.Slots[0].Material, m_skin);
        EXPECT_EQ(read.Slots[1].Material, 0) << "no Material tag";
        EXPECT_EQ(read.Slots[2].Material, m_other);
        ASSERT_EQ(read.Normals.size(), 5u);
        ExpectPoint(read.Normals[0], 0, 0, 1, what + ": made unit");
        // The zero normal of vertex 1 and the NaN normal of vertex 3 take the normal of the first
        // triangle they appear in. Vertex 4, in no triangle, gets (0, 0, 1).
        ExpectPoint(read.Normals[1], 0, 0, -1, what + ": zero: its first triangle's");
        ExpectPoint(read.Normals[3], 0, 0, -1, what + ": NaN: its first triangle's");
        ExpectPoint(read.Normals[4], 0, 0, 1, what + ": zero and in no triangle");
        ASSERT_EQ(read.Wedges.size(), 5u);
        EXPECT_EQ(read.Wedges[1].U, 1);
        EXPECT_EQ(read.Wedges[2].U, 0) << "NaN becomes 0";
        EXPECT_EQ(read.Wedges[3].V, 0) << "infinity becomes 0";
        EXPECT_EQ(read.Wedges[4].U, 0.5f) << "the first UV stream";
        // Vertex 4, at z = 5, sets the top of the stored bounds.
        EXPECT_EQ(read.StoredBounds.Max.Z, 5);
        EXPECT_EQ(read.BytesLeft, 0u);
    }
}

TEST_F(MeshReaderTest, HostileMeshesFailNamingWhatAndWhere)
{
    struct Case
    {
        const char* Name;
        MW::Class Kind;
        std::function<void(MW&)> Break;
        const char* Message;
        size_t Cut = 0;
    };
    // Each Break edits the mesh, through Lie for a count field, so that exactly one check fails;
    // Message is a substring the error must contain. For 2^31 frames of 3 vertices the product
    // exceeds 32 bits, and the check must still refuse it against the six stored vertices.
    const Case cases[] = {
        {"a frame count of 2^31", MW::LodMesh, [](MW& m) { m.Lie("AnimFrames", 0x80000000u); },
         "hold 6 vertices; its 2147483648 frames of 3 need more"},
        {"a VertMesh frame count of 2^31", MW::VertMesh,
         [](MW& m) { m.Lie("AnimFrames", 0x80000000u); },
         "hold 6 vertices; its 2147483648 frames of 3 need more"},
        {"a vertex count past the object", MW::Mesh, [](MW& m) { m.Lie("Verts", 1000000); },
         "The mesh's vertices at 0x"},
        {"a negative count", MW::LodMesh, [](MW& m) { m.Lie("Faces", -5); },
         "claim a negative count (-5)"},
        {"a triangle past the vertices", MW::Mesh, [](MW& m) { m.Tris[0].Verts[2] = 3; },
         "triangle 0 names vertex 3; a frame holds 3"},
        {"a wedge past the vertices", MW::LodMesh, [](MW& m) { m.SpecialVerts = 1; },
         "wedge 2 names vertex 3; a frame holds 3"},
        {"a face past the wedges", MW::LodMesh, [](MW& m) { m.Faces[0].Wedges[1] = 9; },
         "face 0 names wedge 9; the mesh holds 3"},
        {"a face past the materials", MW::LodMesh, [](MW& m) { m.Faces[0].Material = 4; },
         "face 0 names material 4; the mesh holds 1"},
        {"a VertMesh wedge past the vertices", MW::VertMesh, [](MW& m) { m.Wedges[1].Vertex = 70; },
         "wedge 1 names vertex 70; a frame holds 3"},
        {"a remapping past a frame", MW::LodMesh,
         [](MW& m) {
             // Entry 7 lies past a frame of 3 vertices.
             m.ReMapAnimVerts = {0, 1, 7};
         },
         "names vertex 7 of frames of 3"},
        {"a short remapping", MW::LodMesh,
         [](MW& m)
         {
             // A remapping of two entries against a FrameVerts kept at 3 must be refused.
             m.ReMapAnimVerts = {0, 1};
             m.Lie("FrameVerts", 3);
         },
         "holds 2 entries for frames of 3 vertices"},
        {"faces but no frames", MW::LodMesh, [](MW& m) { m.Lie("AnimFrames", 0); },
         "has faces but no frames"},
        {"a texture naming no object", MW::LodMesh, [](MW& m) { m.Textures = {77}; },
         "The mesh's texture at 0x"},
        {"normals past the object", MW::VertMesh, [](MW& m) { m.Lie("Normals", 1 << 24); },
         "The mesh's normals at 0x"},
        {"a cut object", MW::LodMesh, [](MW&) {}, "runs past the end of the data", 3},
        {"an index past the vertices", MW::StaticMesh, [](MW& m) { m.Indices[0] = 40; },
         "section 0 names vertex 40; the mesh holds 3"},
        {"a section past the index buffer", MW::StaticMesh,
         [](MW& m) { m.Sections[0].FirstIndex = 4; },
         "section 0 covers indices 4 to 9; the index buffer holds 6"},
        {"overlapping sections claiming more than the buffer", MW::StaticMesh,
         [](MW& m) {
             // Five sections of 2 triangles each overlap and claim 10 triangles, but 6 indices
             // cover only 2.
             m.Sections.assign(5, {0, 0, 0, 2, 2, 2});
         },
         "claim 10 triangles; the index buffer holds 6 indices"},
        {"a section count past the object", MW::StaticMesh,
         [](MW& m) { m.Lie("Sections", 100000); }, "The mesh's sections at 0x"},
    };
    for (const Case& c : cases)
    {
        // Every class starts from the UE1 data, so each Break has valid arrays to corrupt;
        // StaticMesh then gets its own vertices, indices and one section.
        MW mesh = UE1Mesh(c.Kind == MW::Mesh ? MW::Mesh : MW::LodMesh);
        mesh.Kind = c.Kind;
        if (c.Kind == MW::StaticMesh)
        {
            mesh.Vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}};
            mesh.Indices = {0, 1, 2, 2, 1, 0};
            mesh.Sections = {{0, 0, 0, 2, 2, 2}};
        }
        c.Break(mesh);
        // VertMesh and StaticMesh are read at version 128, the UE1 classes at 69.
        const uint16_t version = c.Kind == MW::VertMesh || c.Kind == MW::StaticMesh ? 128 : 69;
        try
        {
            Read(mesh, version, 0, c.Cut);
            // Getting here means Read returned instead of throwing.
            ADD_FAILURE() << c.Name << ": read without error";
        }
        catch (const exFail& error)
        {
            // Matching a substring checks both what failed and where, without depending on the
            // exact offset in the text.
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos)
                << c.Name << ": " << error.what();
        }
    }
}

TEST(MeshSamples, EveryMeshOfTheSamplesReadsToItsEnd)
{
    // The test runs when either sample folder is found, and reads the files of whichever exist.
    if (SamplesDir().empty() && MeshSamplesDir().empty())
        GTEST_SKIP() << "no sample packages beside the project (../shared/samples, "
                        "../shared/mesh-samples)";
    LogCapture quiet;
    std::vector<std::string> files = SampleFiles();
    const std::vector<std::string> meshFiles = MeshSampleFiles();
    files.insert(files.end(), meshFiles.begin(), meshFiles.end());
    std::map<std::string, int> counts;
    for (const std::string& file : files)
    {
        pkgPackage package;
        try
        {
            package.OpenFile(file);
        }
        catch (const std::exception&)
        {
            // A package that does not open is skipped, not failed.
            continue; // the package tests cover files that do not open
        }
        for (size_t i = 0; i < package.Exports.Records.size(); ++i)
        {
            const pkgExportItem& item = package.Exports.Records[i];
            const std::string cls = pkgClassNameOf(package, item);
            if (!pkgIsMeshClass(cls))
                continue;
            const std::string what =
                file + ": " + package.GetObjectPath(static_cast<int32_t>(i) + 1);
            pkgObjectData data(package, item);
            pkgMesh mesh;
            try
            {
                mesh = pkgReadMesh(package, data);
            }
            catch (const exFail& error)
            {
                // A failed mesh is reported and the loop goes on, so one run lists every failure.
                ADD_FAILURE() << what << ": " << error.what();
                continue;
            }
            ++counts[cls];
            EXPECT_GT(mesh.FrameVerts, 0u) << what;
            EXPECT_GT(mesh.FrameCount, 0u) << what;
            EXPECT_GT(mesh.Triangles.size(), 0u) << what;
            // Positions hold every frame in turn, FrameVerts entries each.
            EXPECT_EQ(mesh.Positions.size(), size_t(mesh.FrameVerts) * mesh.FrameCount) << what;
            for (const pkgMeshPoint& n : mesh.Normals)
                ASSERT_NEAR(n.X * n.X + n.Y * n.Y + n.Z * n.Z, 1, 1e-3) << what;
            // Vertex-animated meshes must be read to their last byte, and their decoded frames
            // must match the stored boxes. Other meshes must have one slot per section.
            if (mesh.IsVertexAnimated())
            {
                EXPECT_EQ(mesh.BytesLeft, 0u) << what << ": read to its last byte";
                // The vertices decoded span each frame's stored box exactly.
                ASSERT_GE(mesh.StoredFrameBounds.size(), mesh.FrameCount) << what;
                for (uint32_t f = 0; f < mesh.FrameCount; ++f)
                    EXPECT_TRUE(SameBox(StoredExtent(mesh, f), mesh.StoredFrameBounds[f]))
                        << what << " frame " << f;
            }
            else
                EXPECT_EQ(mesh.SectionCount, mesh.Slots.size()) << what;
        }
    }
    // The expected counts apply only when the mesh samples folder is present.
    if (!MeshSamplesDir().empty())
    {
        EXPECT_EQ(counts["Mesh"], 5) << "SiegeIV_0017.u holds 5 Mesh objects";
        EXPECT_EQ(counts["LodMesh"], 7) << "SiegeIV_0017.u holds 7 LodMesh objects";
    }
    if (!SamplesDir().empty())
    {
        EXPECT_GT(counts["StaticMesh"], 0);
    }
}
