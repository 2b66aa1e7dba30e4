#pragma once

// A mesh export in one neutral form, whatever class stored it (Mesh,
// LodMesh, VertMesh, StaticMesh): the vertices of every frame already
// placed in Unreal units, the corners that carry texture coordinates, the
// triangles with the texture slot each uses, and the animation sequences.
// The mesh readers make it (pkgMeshReader.h); the glTF export, the Mesh tab
// and pakscope-dump --mesh-info read it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class pkgMeshClass
{
    Mesh,      // UE1, vertex-animated, triangles with their own coordinates
    LodMesh,   // UE1, vertex-animated, faces over wedges
    VertMesh,  // UE2, vertex-animated, faces over wedges, stored normals
    StaticMesh // UE2, one frame, sections over an index buffer
};

// The class's name as the package spells it: "LodMesh".
const char* pkgMeshClassName(pkgMeshClass meshClass);

// A point or direction in Unreal axes: X forward, Y right, Z up.
struct pkgMeshPoint
{
    float X = 0;
    float Y = 0;
    float Z = 0;
};

struct pkgMeshBox
{
    pkgMeshPoint Min;
    pkgMeshPoint Max;
};

// A corner of a face: a vertex of the frame and its texture coordinates
// (U right, V down, 0 to 1 across the texture).
struct pkgMeshWedge
{
    uint32_t Vertex = 0; // < pkgMesh::FrameVerts
    float U = 0;
    float V = 0;
};

// A triangle: three wedges, in the order stored, and its texture slot.
struct pkgMeshTriangle
{
    uint32_t Wedges[3] = {0, 0, 0}; // each < pkgMesh::Wedges.size()
    uint32_t Slot = 0;              // < pkgMesh::Slots.size()
};

// A texture slot: the object the mesh names for it (an object reference of
// the mesh's package: > 0 export n-1, < 0 import -n-1, 0 none) and the
// UE1 polygon flags of the faces that use it (0x100 two-sided, 0x2 masked,
// 0x4 translucent, 0x40 modulated, 0x400000 unlit; 0 for UE2).
struct pkgMeshSlot
{
    int32_t Material = 0;
    uint32_t PolyFlags = 0;
};

// An animation sequence of a vertex-animated mesh, as stored: its frames
// are StartFrame .. StartFrame + FrameCount - 1 (they may run past the
// mesh's last frame).
struct pkgMeshSequence
{
    std::string Name; // UTF-8
    uint32_t StartFrame = 0;
    uint32_t FrameCount = 0;
    float Rate = 0; // frames a second, as stored
};

struct pkgMesh
{
    pkgMeshClass Class = pkgMeshClass::Mesh;

    // Vertices in one frame, and frames (1 for a StaticMesh).
    uint32_t FrameVerts = 0;
    uint32_t FrameCount = 0;
    // FrameCount x FrameVerts points, frame after frame, in Unreal units:
    // for vertex meshes after the mesh's Scale, Origin and RotOrigin (and
    // any remapping of the frames' vertices), for a StaticMesh as stored.
    std::vector<pkgMeshPoint> Positions;
    // Unit normals of frame 0's vertices where the mesh stores them
    // (VertMesh, StaticMesh; cleaned up: never zero, never NaN); else empty.
    std::vector<pkgMeshPoint> Normals;

    std::vector<pkgMeshWedge> Wedges;
    // Every face the export shows, degenerate ones included, in stored
    // order; a StaticMesh's are its sections' triangles in section order,
    // each with its section as slot. The corners are as stored: the glTF
    // export reverses those of vertex meshes.
    std::vector<pkgMeshTriangle> Triangles;
    // The texture slots: for vertex meshes the Textures array (and a slot
    // with Material 0 for an index past it: slots grow up to index 255 at
    // most, and every larger index shares one further slot), for a
    // StaticMesh one per section, empty sections included. A slot's
    // PolyFlags are those of the first face that uses it.
    std::vector<pkgMeshSlot> Slots;
    std::vector<pkgMeshSequence> Sequences;

    // The primitive's stored BoundingBox, as stored (mesh units).
    pkgMeshBox StoredBounds;
    // Vertex meshes: the boxes stored for each frame (mesh units, before
    // placement), as stored: one a frame in real meshes, though a few are
    // stale. Empty for a StaticMesh.
    std::vector<pkgMeshBox> StoredFrameBounds;
    // Vertex meshes: the placement applied to the stored vertices: Scale,
    // Origin (mesh units) and RotOrigin (Pitch, Yaw, Roll; 65536 a turn).
    pkgMeshPoint Scale{1, 1, 1};
    pkgMeshPoint Origin;
    int32_t RotOrigin[3] = {0, 0, 0};
    // StaticMesh: its sections, empty ones included; 0 for vertex meshes.
    size_t SectionCount = 0;
    // The object's bytes after the last one read: 0 for a vertex mesh read
    // to its end; a StaticMesh's reading stops after its index buffers, so
    // the collision data and what else follows them remain.
    size_t BytesLeft = 0;

    bool IsVertexAnimated() const { return Class != pkgMeshClass::StaticMesh; }
    // Frame f's first point in Positions.
    const pkgMeshPoint* Frame(uint32_t f) const
    {
        return Positions.data() + static_cast<size_t>(f) * FrameVerts;
    }
};

// The extent of frame 0's points (all zero for a mesh without points).
pkgMeshBox pkgMeshBounds(const pkgMesh& mesh);
