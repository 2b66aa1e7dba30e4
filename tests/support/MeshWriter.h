#pragma once

// Writes the serial data of mesh exports (Mesh, LodMesh, VertMesh,
// StaticMesh) field by field, from a small description the tests fill in.
// Counts, offsets and the vertex size follow from the description; any
// written count or header field can be made to lie through Lie().
//
//   MeshWriter mesh(MeshWriter::LodMesh);
//   mesh.Frames = {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}};
//   mesh.Wedges = {{0, 0, 0}, {1, 255, 0}, {2, 0, 255}};
//   mesh.Faces = {{{0, 1, 2}, 0}};
//   mesh.Materials = {{0, 0}};
//   mesh.Textures = {skin};
//   const int32_t ref = mesh.AddTo(writer, "Box");
//
// The package version and licensee are the writer's (UE1 Mesh/LodMesh: 61
// to 69; VertMesh and StaticMesh: UE2 versions).

#include "PackageWriter.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class MeshWriter
{
public:
    enum Class
    {
        Mesh,
        LodMesh,
        VertMesh,
        StaticMesh
    };

    // A stored vertex in mesh units: packed into 11, 11 and 10 bits (each
    // value is masked to its bits, so -1 is stored as all ones), or as three
    // 16-bit values in the 8-byte form.
    struct Vertex
    {
        int32_t X = 0, Y = 0, Z = 0;
    };
    // A UE1 Mesh triangle: vertex indices, U and V bytes per corner.
    struct Tri
    {
        std::array<uint16_t, 3> Verts{};
        std::array<std::array<uint8_t, 2>, 3> UV{};
        uint32_t PolyFlags = 0;
        uint32_t TextureIndex = 0;
    };
    // A face over wedges with its material index.
    struct Face
    {
        std::array<uint16_t, 3> Wedges{};
        uint16_t Material = 0;
    };
    // A wedge: LodMesh stores U and V as bytes (give 0 to 255 here),
    // VertMesh as floats.
    struct Wedge
    {
        uint16_t Vertex = 0;
        float U = 0, V = 0;
    };
    struct Material
    {
        uint32_t PolyFlags = 0;
        uint32_t TextureIndex = 0;
    };
    struct Sequence
    {
        std::string Name;
        uint32_t StartFrame = 0;
        uint32_t FrameCount = 1;
        float Rate = 10;
        std::vector<std::string> NotifyFunctions; // one notify each, at time 0.5
    };
    using Floats3 = std::array<float, 3>;

    // StaticMesh parts.
    struct Section
    {
        uint32_t IsStrip = 0;
        uint16_t FirstIndex = 0, MinVertexIndex = 0, MaxVertexIndex = 0;
        uint16_t TriangleCount = 0; // the 5th field, as stored
        uint16_t NumPrimitives = 0;
    };
    struct StaticVertex
    {
        Floats3 Position{};
        Floats3 Normal{0, 0, 1};
    };
    struct UV
    {
        float U = 0, V = 0;
    };
    // An element of the Materials property; Material 0 with HasMaterial
    // false leaves the Material tag out.
    struct StaticMaterial
    {
        int32_t Material = 0;
        bool HasMaterial = true;
        bool EnableCollision = true;
    };

    explicit MeshWriter(Class meshClass) : Kind(meshClass) {}

    Class Kind;

    // --- vertex meshes (Mesh, LodMesh, VertMesh) ---
    // The frames as stored: AnimFrames = Frames.size(); every frame must
    // hold the same number of vertices (OldFrameVerts where ReMapAnimVerts
    // is set, else FrameVerts).
    std::vector<std::vector<Vertex>> Frames;
    bool EightByteVertices = false; // Mesh/LodMesh: X, Y, Z 16 bits and 2 bytes padding
    std::vector<Tri> Tris;          // Mesh only
    std::vector<Face> Faces;        // LodMesh, VertMesh
    std::vector<Face> SpecialFaces; // LodMesh
    std::vector<Wedge> Wedges;      // LodMesh, VertMesh
    std::vector<Material> Materials;
    uint32_t SpecialVerts = 0;            // LodMesh: FrameVerts = ModelVerts + this
    std::vector<uint16_t> ReMapAnimVerts; // LodMesh: when set, FrameVerts = its size
    std::vector<int32_t> Textures;        // object references, one per slot
    std::vector<Sequence> Sequences;
    Floats3 Scale{1, 1, 1};
    Floats3 Origin{0, 0, 0};
    std::array<int32_t, 3> RotOrigin{0, 0, 0}; // Pitch, Yaw, Roll
    // VertMesh: 4 in every real one; 1 or less adds the old arrays, 3 and
    // more the impostor, 4 and more SkinTesselationFactor.
    uint32_t InternalVersion = 4;
    // VertMesh normals as stored (packed to 10 bits each): Frames.size() x
    // FrameVerts of them; empty writes an empty array.
    std::vector<Floats3> Normals;

    // --- StaticMesh ---
    std::vector<Section> Sections;
    std::vector<StaticVertex> Vertices;
    std::vector<std::vector<UV>> UVStreams;
    std::vector<uint16_t> Indices;
    std::vector<StaticMaterial> StaticMaterials; // the Materials property; none when empty

    // --- every class ---
    // The primitive's BoundingBox; by default the extent of frame 0 (of the
    // vertex stream for a StaticMesh). Per-frame boxes are computed.
    std::optional<std::array<Floats3, 2>> Bounds;
    // Raw tagged properties written before the Materials property and "None".
    std::vector<uint8_t> ExtraProperties;
    // Bytes appended after the data.
    std::vector<uint8_t> Trailer;

    // Makes a written value lie. Keys: the count of any array by its field
    // name ("Verts", "Tris", "AnimSeqs", "Textures", "Faces", "Wedges",
    // "Materials", "SpecialFaces", "ReMapAnimVerts", "Normals",
    // "BoundingBoxes", "Sections", "VertexStream", "UVStreams", "UVStream",
    // "IndexBuffer"), the lazy arrays' end offsets ("Verts.End", "Tris.End")
    // and the header fields "FrameVerts", "AnimFrames", "ModelVerts",
    // "SpecialVerts", "OldFrameVerts", "InternalVersion".
    MeshWriter& Lie(const std::string& field, int64_t value)
    {
        m_lies[field] = value;
        return *this;
    }

    static const char* ClassName(Class meshClass);

    // The object's serial data (property list, then the mesh) for a package
    // of the writer's version, placed at file offset at (lazy arrays hold
    // absolute offsets). Adds the names it uses to the writer.
    std::vector<uint8_t> Data(PackageWriter& writer, uint32_t at) const;

    // Adds the mesh as an export named name with its data (at
    // writer.NextDataOffset()), importing Engine.<class> (once) and adding
    // "None"; returns the export's reference.
    int32_t AddTo(PackageWriter& writer, const std::string& name) const;

    // The import of Engine.<className> in the writer, added if missing.
    static int32_t ClassImport(PackageWriter& writer, const std::string& className);

private:
    std::map<std::string, int64_t> m_lies;
};
