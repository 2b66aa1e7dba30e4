/*
 * Builds meshes by hand, turns each into a GLB with psMeshToGlb, reads it back with ReadGlb and
 * checks the JSON and the accessor data against values worked out from the fixture. There are five
 * fixtures. VertexMesh is a three-frame vertex-animated mesh with awkward sequences. StaticMesh
 * has sections and planted NaNs. ManyVertices straddles the 16-bit index limit. Flagged has one
 * slot per polygon flag and one real texture. HugeSequence has an enormous frame count. Gltf and
 * Moving give the expected points, while ExpectExtent and ExpectUnit check accessor bounds and
 * normal lengths. Further tests check the exact refusal messages, and run the external validator
 * over the files these fixtures write and over every mesh of the sample packages.
 */
#include "export/psGltfFile.h"
#include "package/pkgMeshReader.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgResolver.h"
#include "support/GlbFile.h"
#include "support/GltfValidator.h"
#include "support/PngDecoder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using json = nlohmann::json;

// Planted in positions, texture coordinates and sequence rates to check what the exporter does
// with non-finite input.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// The two arguments psMeshToGlb takes; Textures is indexed by slot, so it is sized to the mesh's
// slot count.
struct Fixture
{
    pkgMesh Mesh;
    std::vector<pkgSlotTexture> Textures;
};

// glTF's point for an Unreal one: (-Y, Z, X).
std::vector<float> Gltf(float x, float y, float z)
{
    // For example, Unreal (1, 2, 3) becomes glTF (-2, 3, 1).
    return {-y, z, x};
}

// Unreal point of vertex k in frame f of the vertex fixture.
pkgMeshPoint Moving(uint32_t k, uint32_t f)
{
    const float n = float(k + 1);
    // With n = k + 1, vertex 0 is (1, 2, 3) in frame 0 and (2, 1, 5) in frame 1. Each frame moves
    // every vertex by (1, -1, 2), so frame f's morph displacement is f·(1, -1, 2), which is f·(1,
    // 2, 1) in glTF axes.
    return pkgMeshPoint{n + f, 2 * n - f, 3 * n + 2 * f};
}

// A LodMesh of four vertices and three frames; five wedges (the last a
// second corner on vertex 0); three slots, of which the faces use 2 and 0,
// stored out of slot order; sequences that run past the last frame, have
// no frames, a rate of 0, NaN or too small for a float's times, and a
// repeated name.
Fixture VertexMesh()
{
    Fixture fixture;
    pkgMesh& mesh = fixture.Mesh;
    mesh.Class = pkgMeshClass::LodMesh;
    // Positions are stored frame after frame, so vertex k of frame f sits at index 4f + k, 12
    // points in all.
    mesh.FrameVerts = 4;
    mesh.FrameCount = 3;
    for (uint32_t f = 0; f < 3; ++f)
        for (uint32_t k = 0; k < 4; ++k)
            mesh.Positions.push_back(Moving(k, f));
    // Each wedge is a vertex with its U and V. Wedge 4 reuses vertex 0 with other coordinates, so
    // the exporter must split by corner and not by vertex.
    mesh.Wedges = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {0, 0.25f, 0.75f}};
    // Each triangle is three wedges and a slot: faces 0 and 2 use slot 2, face 1 uses slot 0.
    mesh.Triangles = {{{0, 1, 2}, 2}, {{1, 3, 2}, 0}, {{4, 3, 1}, 2}};
    // Slot 2 carries flag 0x100, which the materials test shows turns into doubleSided.
    mesh.Slots = {{3, 0}, {0, 0}, {4, 0x100}};
    // Each sequence is a name, a first frame, a frame count and a rate. At rate 10, Idle keys at
    // 0, 0.1 and 0.2. Run starts at frame 1 and asks for four frames of the three, so its later
    // keys repeat the last frame.
    mesh.Sequences = {{"Idle", 0, 3, 10},
                      {"Run", 1, 4, 2},
                      {"Idle", 5, 0, 0},
                      {"Bad", 0, 2, NaN},
                      {"Tiny", 0, 2, 1e-45f}};
    // Slot 1 is used by no face, so its material never appears in a primitive.
    fixture.Textures.resize(3);
    fixture.Textures[0].MaterialName = "Body";
    fixture.Textures[2].MaterialName = "Head";
    return fixture;
}

// A StaticMesh of three sections: section 0 over vertices 3-5 (later in the
// vertex stream than section 2's), section 1 empty. Vertex 1 has a NaN
// position and a zero normal, vertex 0 a normal of length 2, wedge 5 a
// NaN U.
Fixture StaticMesh()
{
    Fixture fixture;
    pkgMesh& mesh = fixture.Mesh;
    mesh.Class = pkgMeshClass::StaticMesh;
    mesh.FrameVerts = 6;
    mesh.FrameCount = 1;
    // Vertices 3-5 belong to section 0 and 0-2 to section 2, so each primitive must collect its
    // own vertices.
    mesh.Positions = {{0, 0, 0}, {NaN, 1, 0}, {0, 0, 1}, {10, 0, 0}, {10, 5, 0}, {10, 0, 5}};
    mesh.Normals = {{0, 0, 2}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    // U is 0.1·k, so wedge 3, section 0's first corner, has U 0.3.
    for (uint32_t k = 0; k < 6; ++k)
        mesh.Wedges.push_back({k, 0.1f * k, 0.5f});
    mesh.Wedges[5].U = NaN;
    // Static faces keep their winding in the expected indices: (5, 3, 4) becomes local (2, 0, 1),
    // unlike the vertex mesh's reversed faces.
    mesh.Triangles = {{{3, 4, 5}, 0}, {{5, 3, 4}, 0}, {{0, 1, 2}, 2}};
    mesh.Slots.resize(3);
    // Three sections over three slots; section 1 has no faces and must produce no primitive.
    mesh.SectionCount = 3;
    fixture.Textures.resize(3);
    fixture.Textures[0].MaterialName = "Rock";
    return fixture;
}

// A StaticMesh of one section over `vertices` vertices, each used once.
Fixture ManyVertices(uint32_t vertices)
{
    Fixture fixture;
    pkgMesh& mesh = fixture.Mesh;
    mesh.Class = pkgMeshClass::StaticMesh;
    mesh.FrameVerts = vertices;
    mesh.FrameCount = 1;
    for (uint32_t k = 0; k < vertices; ++k)
    {
        // The Y of k % 7 keeps consecutive triangles from lying on one line.
        mesh.Positions.push_back({float(k), float(k % 7), 0});
        mesh.Normals.push_back({0, 0, 1});
        mesh.Wedges.push_back({k, 0, 0});
    }
    // Both 65535 and 65538 are multiples of 3, so every vertex ends up in exactly one triangle and
    // the index count equals the vertex count.
    for (uint32_t k = 0; k + 2 < vertices; k += 3)
        mesh.Triangles.push_back({{k, k + 1, k + 2}, 0});
    mesh.Slots.resize(1);
    mesh.SectionCount = 1;
    return fixture;
}

// Six slots of one face each: slot 0 textured (2 x 2 pixels), the others
// with the polygon flags the materials turn into hints.
const uint32_t FlagSlots[] = {0, 0x100, 0x2, 0x4, 0x40 | 0x2, 0x400000};

// A one-frame Mesh with a sequence, used to check that a single frame yields neither targets nor
// animations.
Fixture Flagged()
{
    Fixture fixture;
    pkgMesh& mesh = fixture.Mesh;
    mesh.Class = pkgMeshClass::Mesh;
    mesh.FrameVerts = 3;
    mesh.FrameCount = 1;
    mesh.Positions = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh.Sequences = {{"Still", 0, 1, 10}};
    for (uint32_t s = 0; s < 6; ++s)
    {
        // Slot s takes flag FlagSlots[s]; the cases table of the materials test lists what each
        // one becomes.
        mesh.Slots.push_back({int32_t(s + 1), FlagSlots[s]});
        for (uint32_t c = 0; c < 3; ++c)
            mesh.Wedges.push_back({c, c * 0.5f, 1.0f - c * 0.5f});
        mesh.Triangles.push_back({{3 * s, 3 * s + 1, 3 * s + 2}, s});
    }
    fixture.Textures.resize(6);
    pkgSlotTexture& skin = fixture.Textures[0];
    skin.MaterialName = "Skin";
    skin.Found = true;
    skin.TextureName = "SkinTex";
    skin.Image.Width = 2;
    skin.Image.Height = 2;
    // Sixteen RGBA bytes for 2 × 2 pixels, including partial and zero alpha, which the PNG round
    // trip must keep byte for byte.
    skin.Image.Pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 9, 8, 7, 0};
    fixture.Textures[2].MaterialName = "Grille";
    fixture.Textures[3].MaterialName = "Glass";
    // Glass has a name but no image, so its material must be named without a texture.
    fixture.Textures[3].Message = "not found";
    return fixture;
}

// Every sequence of a huge frame count: the keys stop a little past the
// last frame rather than filling memory.
Fixture HugeSequence()
{
    Fixture fixture = VertexMesh();
    // 2^31 frames from frame 1 at rate 30: the exporter must stop well short of emitting them all.
    fixture.Mesh.Sequences = {{"Endless", 1, 0x80000000u, 30}};
    return fixture;
}

// A round trip: export to GLB bytes, then parse them into JSON plus buffer access.
GlbFile Export(const Fixture& fixture)
{
    return ReadGlb(psMeshToGlb(fixture.Mesh, fixture.Textures));
}

// Primitive p of the only mesh; at() throws rather than reading past the arrays.
const json& Primitive(const GlbFile& glb, size_t p)
{
    return glb.Json.at("meshes").at(0).at("primitives").at(p);
}

void ExpectUnit(const std::vector<float>& normals)
{
    // Walks the floats three at a time and measures each length in double, so float rounding stays
    // under the 1e-6 tolerance.
    for (size_t i = 0; i + 2 < normals.size(); i += 3)
    {
        const double length =
            std::sqrt(double(normals[i]) * normals[i] + double(normals[i + 1]) * normals[i + 1] +
                      double(normals[i + 2]) * normals[i + 2]);
        EXPECT_NEAR(length, 1.0, 1e-6) << "normal " << i / 3;
    }
}

// An accessor's min and max are exactly the extent of its values.
void ExpectExtent(const GlbFile& glb, size_t accessor)
{
    const json& a = glb.Json.at("accessors").at(accessor);
    const std::vector<float> values = glb.Floats(accessor);
    // The component count comes from min. The values are interleaved, so component c is every nth
    // value starting at c.
    const size_t n = a.at("min").size();
    ASSERT_EQ(a.at("max").size(), n);
    for (size_t c = 0; c < n; ++c)
    {
        // Starting at the opposite extremes means any value replaces them. The comparison below is
        // exact, so min and max must be the stored floats themselves.
        float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
        for (size_t i = c; i < values.size(); i += n)
        {
            lo = std::min(lo, values[i]);
            hi = std::max(hi, values[i]);
        }
        EXPECT_EQ(a["min"][c].get<float>(), lo) << "accessor " << accessor;
        EXPECT_EQ(a["max"][c].get<float>(), hi) << "accessor " << accessor;
    }
}

TEST(GltfFile, VertexMeshPrimitivesPerSlotWithReversedFacesAndMorphTargets)
{
    const GlbFile glb = Export(VertexMesh());
    const json& doc = glb.Json;
    // Two primitives rather than three, because no face uses slot 1.
    ASSERT_EQ(doc.at("meshes").at(0).at("primitives").size(), 2u);
    EXPECT_EQ(doc.at("nodes"), json::parse(R"([{"mesh":0}])"));
    EXPECT_EQ(doc.at("scenes"), json::parse(R"([{"nodes":[0]}])"));

    // Slot 0 first: its one face (wedges 1, 3, 2) over its own vertices,
    // wedges 1, 2, 3, turned around.
    const json& first = Primitive(glb, 0);
    EXPECT_EQ(doc["materials"][first.at("material").get<size_t>()]["name"], "Body");
    const size_t firstPositions = first["attributes"]["POSITION"];
    std::vector<float> expected;
    for (uint32_t k : {1, 2, 3})
        for (float c : Gltf(Moving(k, 0).X, Moving(k, 0).Y, Moving(k, 0).Z))
            expected.push_back(c);
    EXPECT_EQ(glb.Floats(firstPositions), expected);
    EXPECT_EQ(glb.Integers(first["indices"]), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(glb.Floats(first["attributes"]["TEXCOORD_0"]),
              (std::vector<float>{1, 0, 0, 1, 1, 1}));
    // The vertex mesh supplies no normals, so none are written.
    EXPECT_FALSE(first["attributes"].contains("NORMAL"));

    // Slot 2: wedges 0 to 4, faces (0, 1, 2) and (4, 3, 1) as (0, 2, 1)
    // and (4, 1, 3); wedge 4's coordinates pass as they are.
    const json& second = Primitive(glb, 1);
    const json& material = doc["materials"][second.at("material").get<size_t>()];
    EXPECT_EQ(material["name"], "Head");
    // doubleSided comes from slot 2's 0x100 flag.
    EXPECT_EQ(material.value("doubleSided", false), true);
    EXPECT_EQ(glb.Integers(second["indices"]), (std::vector<uint32_t>{0, 2, 1, 4, 1, 3}));
    const std::vector<float> uv = glb.Floats(second["attributes"]["TEXCOORD_0"]);
    ASSERT_EQ(uv.size(), 10u);
    EXPECT_EQ(uv[8], 0.25f);
    EXPECT_EQ(uv[9], 0.75f);

    // A target per further frame, each the displacement from frame 0 of
    // the primitive's vertices (wedge 4 moves with vertex 0).
    for (const json* primitive : {&first, &second})
    {
        const json& targets = primitive->at("targets");
        ASSERT_EQ(targets.size(), 2u);
        // The vertices behind each primitive's corners: wedges 1-3 are vertices 1-3, and wedges
        // 0-4 are vertices 0, 1, 2, 3, 0.
        const std::vector<uint32_t> vertices = primitive == &first
                                                   ? std::vector<uint32_t>{1, 2, 3}
                                                   : std::vector<uint32_t>{0, 1, 2, 3, 0};
        for (uint32_t f = 1; f < 3; ++f)
        {
            std::vector<float> moved;
            for (uint32_t k : vertices)
            {
                // Frame 1 moves every listed vertex by glTF (1, 2, 1) and frame 2 by (2, 4, 2), as
                // Moving gives.
                const pkgMeshPoint a = Moving(k, 0), b = Moving(k, f);
                for (float c : Gltf(b.X - a.X, b.Y - a.Y, b.Z - a.Z))
                    moved.push_back(c);
            }
            const size_t accessor = targets[f - 1].at("POSITION");
            EXPECT_EQ(glb.Floats(accessor), moved) << "frame " << f;
            // Target positions need exact bounds just as base positions do.
            ExpectExtent(glb, accessor);
        }
        ExpectExtent(glb, primitive->at("attributes").at("POSITION"));
    }
}

TEST(GltfFile, AnimationsStepThroughTheFramesOfEachSequence)
{
    const GlbFile glb = Export(VertexMesh());
    const json& animations = glb.Json.at("animations");
    // One animation per sequence, including the duplicated name and the ones with bad rates.
    ASSERT_EQ(animations.size(), 5u);
    // name, times, then the two weights of each key
    struct Case
    {
        const char* Name;
        std::vector<float> Times;
        std::vector<float> Weights;
    };
    const std::vector<Case> cases = {
        {"Idle", {0, float(1 / 10.0), float(2 / 10.0)}, {0, 0, 1, 0, 0, 1}},
        // frames 1, 2, then clamped to the last
        {"Run", {0, 0.5f, 1, 1.5f}, {1, 0, 0, 1, 0, 1, 0, 1}},
        // no frames: one key; start past the end; a rate of 0 plays at 1
        {"Idle", {0}, {0, 1}},
        {"Bad", {0, 1}, {0, 0, 1, 0}},
        // a rate so small that its times overflow a float
        {"Tiny", {0, 1}, {0, 0, 1, 0}},
    };
    // Animations are matched to sequences by position, because two of them are named Idle.
    for (size_t a = 0; a < cases.size(); ++a)
    {
        const json& animation = animations[a];
        EXPECT_EQ(animation.at("name"), cases[a].Name);
        ASSERT_EQ(animation.at("samplers").size(), 1u);
        const json& sampler = animation["samplers"][0];
        EXPECT_EQ(sampler.at("interpolation"), "STEP");
        EXPECT_EQ(animation.at("channels"),
                  json::parse(R"([{"sampler":0,"target":{"node":0,"path":"weights"}}])"));
        EXPECT_EQ(glb.Floats(sampler.at("input")), cases[a].Times) << cases[a].Name;
        EXPECT_EQ(glb.Floats(sampler.at("output")), cases[a].Weights) << cases[a].Name;
        // Only the key times are checked for bounds, not the weights.
        ExpectExtent(glb, sampler["input"]);
        for (const size_t accessor :
             {sampler["input"].get<size_t>(), sampler["output"].get<size_t>()})
        {
            const json& view =
                glb.Json["bufferViews"]
                        [glb.Json["accessors"][accessor]["bufferView"].get<size_t>()];
            // Times and weights are tightly packed, with no stride.
            EXPECT_FALSE(view.contains("byteStride"));
        }
    }

    // A sequence of 2^31 frames stops a little past the last frame.
    const std::vector<uint8_t> huge = psMeshToGlb(HugeSequence().Mesh, {});
    EXPECT_LT(huge.size(), 100000u);
    const GlbFile hugeGlb = ReadGlb(huge);
    const json& sampler = hugeGlb.Json.at("animations").at(0).at("samplers").at(0);
    const std::vector<float> weights = hugeGlb.Floats(sampler.at("output"));
    ASSERT_GE(weights.size(), 4u);
    // Endless starts at frame 1: its first key weighs target 0, its second target 1.
    EXPECT_EQ(std::vector<float>(weights.begin(), weights.begin() + 4),
              (std::vector<float>{1, 0, 0, 1}));
    // Two weights per key, one for each morph target.
    EXPECT_EQ(weights.size(), 2 * hugeGlb.Floats(sampler.at("input")).size());
}

TEST(GltfFile, SingleFrameMeshHasNoTargetsNorAnimations)
{
    const GlbFile glb = Export(Flagged());
    // Flagged has one frame and the sequence Still, yet the output has no animations at all.
    EXPECT_FALSE(glb.Json.contains("animations"));
    for (const json& primitive : glb.Json.at("meshes").at(0).at("primitives"))
        EXPECT_FALSE(primitive.contains("targets"));
}

TEST(GltfFile, StaticMeshSectionsInOrderWithCleanedData)
{
    const GlbFile glb = Export(StaticMesh());
    const json& doc = glb.Json;
    // The empty section gets no primitive; the faces keep their stored order.
    ASSERT_EQ(doc.at("meshes").at(0).at("primitives").size(), 2u);
    const json& first = Primitive(glb, 0);
    const json& second = Primitive(glb, 1);
    EXPECT_FALSE(first.contains("targets"));
    EXPECT_EQ(doc["materials"][first["material"].get<size_t>()]["name"], "Rock");
    // Section 2's slot has no texture entry with a name, so it falls back to its slot number.
    EXPECT_EQ(doc["materials"][second["material"].get<size_t>()]["name"], "Slot 2");
    // Indices are local to the primitive; section 0's faces (3, 4, 5) and (5, 3, 4) become (0, 1,
    // 2) and (2, 0, 1).
    EXPECT_EQ(glb.Integers(first["indices"]), (std::vector<uint32_t>{0, 1, 2, 2, 0, 1}));
    EXPECT_EQ(glb.Integers(second["indices"]), (std::vector<uint32_t>{0, 1, 2}));

    std::vector<float> expected;
    for (const auto& p : {pkgMeshPoint{10, 0, 0}, pkgMeshPoint{10, 5, 0}, pkgMeshPoint{10, 0, 5}})
        for (float c : Gltf(p.X, p.Y, p.Z))
            expected.push_back(c);
    EXPECT_EQ(glb.Floats(first["attributes"]["POSITION"]), expected);
    // NaN position and texture coordinate become 0.
    EXPECT_EQ(glb.Floats(second["attributes"]["POSITION"]),
              (std::vector<float>{0, 0, 0, -1, 0, 0, 0, 1, 0}));
    const std::vector<float> uv = glb.Floats(first["attributes"]["TEXCOORD_0"]);
    // uv[4] is the U of wedge 5, the planted NaN.
    EXPECT_EQ(uv[4], 0.0f);
    // 0.1f × 3 is not exactly 0.3f, hence the near comparison.
    EXPECT_FLOAT_EQ(uv[0], 0.3f);

    // Normals in glTF axes, unit; the zero one takes its face's normal.
    const std::vector<float> normals = glb.Floats(second["attributes"]["NORMAL"]);
    ExpectUnit(normals);
    ExpectUnit(glb.Floats(first["attributes"]["NORMAL"]));
    ASSERT_EQ(normals.size(), 9u);
    // Vertex 0's (0, 0, 2) becomes glTF (0, 1, 0) once normalised. The zero normal's (0, 0, -1)
    // equals (-1, 0, 0) × (0, 1, 0), the cross product of the face's edges from vertex 0 in glTF
    // axes.
    EXPECT_EQ(std::vector<float>(normals.begin(), normals.begin() + 6),
              (std::vector<float>{0, 1, 0, 0, 0, -1}));
    for (const json& primitive : doc["meshes"][0]["primitives"])
        ExpectExtent(glb, primitive["attributes"]["POSITION"]);
}

TEST(GltfFile, IndicesWidenPast65535Vertices)
{
    for (const uint32_t vertices : {65535u, 65538u})
    {
        const GlbFile glb = Export(ManyVertices(vertices));
        const size_t accessor = Primitive(glb, 0).at("indices");
        // 5123 and 5125 are glTF's unsigned short and unsigned int: 65535 vertices still fit in 16
        // bits, 65538 do not.
        EXPECT_EQ(glb.Json["accessors"][accessor]["componentType"], vertices > 65535 ? 5125 : 5123);
        const std::vector<uint32_t> indices = glb.Integers(accessor);
        ASSERT_EQ(indices.size(), vertices);
        EXPECT_EQ(indices.back(), vertices - 1);
        EXPECT_EQ(indices[vertices / 2], vertices / 2);
    }
}

TEST(GltfFile, MaterialsEmbedTexturesAndTakeHintsFromFlags)
{
    const Fixture fixture = Flagged();
    const GlbFile glb = Export(fixture);
    const json& doc = glb.Json;
    // One material per slot, whether or not it has a texture.
    ASSERT_EQ(doc.at("materials").size(), 6u);

    const json& skin = doc["materials"][Primitive(glb, 0).at("material").get<size_t>()];
    EXPECT_EQ(skin["name"], "Skin");
    const json& texture =
        doc.at("textures")
            .at(skin["pbrMetallicRoughness"]["baseColorTexture"]["index"].get<size_t>());
    const json& image = doc.at("images").at(texture.at("source").get<size_t>());
    EXPECT_EQ(image.at("mimeType"), "image/png");
    EXPECT_EQ(image.value("name", ""), "SkinTex");
    // The image is followed from material to texture to image to buffer view, and the PNG there is
    // decoded.
    const pkgRgbaImage decoded = psDecodePng(glb.ViewBytes(image.at("bufferView")));
    EXPECT_EQ(decoded.Width, 2u);
    EXPECT_EQ(decoded.Height, 2u);
    EXPECT_EQ(decoded.Pixels, fixture.Textures[0].Image.Pixels);
    const json& sampler = doc.at("samplers").at(texture.at("sampler").get<size_t>());
    // 10497 is glTF's REPEAT wrap mode, on both axes.
    EXPECT_EQ(sampler.at("wrapS"), 10497);
    EXPECT_EQ(sampler.at("wrapT"), 10497);
    // Only slot 0 has a found texture, so only one image is embedded.
    EXPECT_EQ(doc["images"].size(), 1u);

    struct Case
    {
        const char* Name;
        bool DoubleSided;
        const char* AlphaMode;
        bool Unlit;
    };
    // By these cases: 0x100 gives double-sided, 0x2 gives MASK, 0x4 gives BLEND, 0x40 with 0x2
    // gives BLEND, and 0x400000 gives the unlit extension.
    const Case cases[] = {{"Skin", false, "OPAQUE", false},  {"Slot 1", true, "OPAQUE", false},
                          {"Grille", false, "MASK", false},  {"Glass", false, "BLEND", false},
                          {"Slot 4", false, "BLEND", false}, {"Slot 5", false, "OPAQUE", true}};
    for (size_t s = 0; s < 6; ++s)
    {
        const json& material = doc["materials"][Primitive(glb, s).at("material").get<size_t>()];
        EXPECT_EQ(material["name"], cases[s].Name);
        EXPECT_EQ(material.value("doubleSided", false), cases[s].DoubleSided) << cases[s].Name;
        EXPECT_EQ(material.value("alphaMode", "OPAQUE"), cases[s].AlphaMode) << cases[s].Name;
        EXPECT_EQ(material.contains("extensions") &&
                      material["extensions"].contains("KHR_materials_unlit"),
                  cases[s].Unlit)
            << cases[s].Name;
        EXPECT_EQ(s == 0, material["pbrMetallicRoughness"].contains("baseColorTexture"));
    }
    // The unlit extension must also be declared once at the document level.
    EXPECT_EQ(doc.at("extensionsUsed"), json::array({"KHR_materials_unlit"}));

    // Two slots showing the same texture share one image.
    Fixture twin = Flagged();
    // Slot 2 is given slot 0's found texture under another material name.
    twin.Textures[2] = twin.Textures[0];
    twin.Textures[2].MaterialName = "Grille";
    const GlbFile shared = Export(twin);
    EXPECT_EQ(shared.Json.at("images").size(), 1u);
    const json& materials = shared.Json.at("materials");
    EXPECT_EQ(materials[2]["name"], "Grille");
    EXPECT_EQ(materials[2]["pbrMetallicRoughness"]["baseColorTexture"],
              materials[0]["pbrMetallicRoughness"]["baseColorTexture"]);

    // Without textures the materials are still named by slot.
    const GlbFile bare = ReadGlb(psMeshToGlb(fixture.Mesh, {}));
    EXPECT_EQ(bare.Json["materials"][0]["name"], "Slot 0");
    EXPECT_FALSE(bare.Json.contains("images"));
}

TEST(GltfFile, MeshesThatCannotBeExportedSayWhy)
{
    struct Case
    {
        const char* Fault;
        std::function<void(pkgMesh&)> Break;
        const char* Message;
    };
    // Each case breaks a fresh VertexMesh in one way and expects this exact message.
    const std::vector<Case> cases = {
        {"no triangles", [](pkgMesh& m) { m.Triangles.clear(); }, "The mesh has no triangles"},
        {"corner past the wedges", [](pkgMesh& m) { m.Triangles[1].Wedges[2] = 5; },
         "A triangle of the mesh names a corner past its 5 corners"},
        {"wedge past the vertices", [](pkgMesh& m) { m.Wedges[3].Vertex = 4; },
         "A corner of the mesh names a vertex past its 4 vertices"},
        {"frames short of points", [](pkgMesh& m) { m.Positions.pop_back(); },
         "The mesh's frames hold fewer points than it says"},
        {"no frames", [](pkgMesh& m) { m.FrameCount = 0; },
         "The mesh's frames hold fewer points than it says"},
        // 15,000 corners on one point over 2,000 frames: 360 MB of targets
        // from 200 KB of mesh.
        {"corners out of proportion to the points",
         [](pkgMesh& m)
         {
             m.FrameVerts = 1;
             m.FrameCount = 2000;
             m.Positions.assign(2000, pkgMeshPoint{1, 2, 3});
             m.Wedges.assign(15000, pkgMeshWedge{});
             m.Triangles.clear();
             // 15,000 corners × 1,999 targets × 12 bytes comes to about 360 MB, against one point
             // per frame.
             for (uint32_t w = 0; w < 15000; w += 3)
                 m.Triangles.push_back({{w, w + 1, w + 2}, 0});
         },
         "The mesh's file would take 360 MB, out of all proportion to the mesh"},
        // Each key of 5,000 frames weighs all 4,999 targets: 100 MB of
        // weights for a triangle.
        {"frames out of proportion to the points",
         [](pkgMesh& m)
         {
             m.FrameVerts = 1;
             m.FrameCount = 5000;
             m.Positions.assign(5000, pkgMeshPoint{1, 2, 3});
             m.Wedges.assign(3, pkgMeshWedge{});
             m.Triangles = {{{0, 1, 2}, 0}};
             // A key for each of the 5,000 frames, each holding 4,999 weights, gives 24,995,000,
             // the number in the message.
             m.Sequences = {{"All", 0, 5000, 30}};
         },
         "The mesh's animations would take 24995000 morph weights, too many to export"},
    };
    for (const Case& c : cases)
    {
        Fixture fixture = VertexMesh();
        c.Break(fixture.Mesh);
        try
        {
            psMeshToGlb(fixture.Mesh, fixture.Textures);
            // Only reached when no exception was thrown; an exception of another type escapes the
            // catch and fails the test.
            ADD_FAILURE() << c.Fault << ": no exception";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), c.Message) << c.Fault;
        }
    }
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Binary mode, so the bytes reach the file unchanged.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void ExpectValid(const std::vector<std::string>& files)
{
    // One report per file; each must have no errors and no warnings, and its messages are joined
    // into the failure text.
    const std::vector<GltfReport> reports = ValidateGltfFiles(files);
    ASSERT_EQ(reports.size(), files.size());
    for (const GltfReport& report : reports)
    {
        std::string messages;
        for (const std::string& message : report.Messages)
            messages += "\n  " + message;
        EXPECT_EQ(report.Errors, 0) << report.File << messages;
        EXPECT_EQ(report.Warnings, 0) << report.File << messages;
    }
}

TEST(GltfFile, EveryFileTheTestsWritePassesTheValidator)
{
    const std::string missing = GltfValidatorMissing();
    // A non-empty reason means the validator cannot be run here.
    if (!missing.empty())
        GTEST_SKIP() << missing;
    const TempDir dir;
    // Covers every fixture above, plus the flagged mesh with no textures and both index widths.
    const std::vector<std::pair<std::string, Fixture>> fixtures = {
        {"vertex", VertexMesh()},
        {"static", StaticMesh()},
        {"flagged", Flagged()},
        {"flagged-bare", Fixture{Flagged().Mesh, {}}},
        {"huge-sequence", HugeSequence()},
        {"narrow", ManyVertices(65535)},
        {"wide", ManyVertices(65538)},
    };
    std::vector<std::string> files;
    for (const auto& [name, fixture] : fixtures)
    {
        files.push_back(dir.File(name + ".glb"));
        WriteFile(files.back(), psMeshToGlb(fixture.Mesh, fixture.Textures));
    }
    ExpectValid(files);
}

// Every mesh of the sample packages reads, finds what textures it can in
// the samples' folders, exports, and passes the validator.
TEST(GltfFile, EverySampleMeshExportsAndPassesTheValidator)
{
    // Ordinary samples and mesh samples together; packages without meshes simply add nothing.
    std::vector<std::string> packages = SampleFiles();
    for (const std::string& file : MeshSampleFiles())
        packages.push_back(file);
    if (packages.empty())
        GTEST_SKIP() << "no sample packages beside the project (../shared/samples, "
                        "../shared/mesh-samples)";
    const std::string missing = GltfValidatorMissing();
    if (!missing.empty())
        GTEST_SKIP() << missing;

    const LogCapture log; // the reader's timing lines
    const TempDir dir;
    std::vector<std::string> files;
    size_t textured = 0;
    for (const std::string& file : packages)
    {
        SCOPED_TRACE(file);
        pkgPackage package;
        try
        {
            package.OpenFile(file);
        }
        catch (const std::exception&)
        {
            continue; // kinds the reader does not take
        }
        // Textures are looked up in the package's own folder.
        pkgResolver resolver(nullptr);
        resolver.AddFolder(wxString::FromUTF8(std::filesystem::path(file).parent_path().string()),
                           false);
        for (const pkgExportItem& item : package.Exports.Records)
        {
            // Only exports whose class is a mesh class are exported.
            if (!pkgIsMeshClass(pkgClassNameOf(package, item)))
                continue;
            const std::string name = package.GetName(item.ObjectName.Index);
            SCOPED_TRACE(name);
            try
            {
                const pkgObjectData data(package, item);
                const pkgMesh mesh = pkgReadMesh(package, data);
                const std::vector<pkgSlotTexture> textures =
                    pkgFindMeshTextures(package, mesh, &resolver);
                for (const pkgSlotTexture& texture : textures)
                    textured += texture.Found;
                // The running index prefix keeps meshes that share a name from overwriting each
                // other's files.
                files.push_back(dir.File(std::to_string(files.size()) + "-" + name + ".glb"));
                WriteFile(files.back(), psMeshToGlb(mesh, textures));
            }
            catch (const std::exception& error)
            {
                // One failing mesh is recorded and the loop carries on with the rest.
                ADD_FAILURE() << error.what();
            }
        }
    }
    // 12 meshes of UT99, and the static meshes of the two UT2004 maps.
    EXPECT_GT(files.size(), 12u);
    // At least one sample mesh must have embedded a texture.
    EXPECT_GT(textured, 0u);
    ExpectValid(files);
}
} // namespace
