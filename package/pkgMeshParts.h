#pragma once

// What the readers of the mesh classes share: checked array counts, the
// primitive's bounds, animation sequences, texture slots, the placement of
// vertex meshes and the clean-up of normals. Used by the mesh readers only.

#include "package/pkgByteCursor.h"
#include "package/pkgMesh.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class pkgObjectData;
class pkgPackage;

// The count of an array (a compact index) whose elements take at least
// elementSize bytes each: throws exFail where it is negative or its
// elements cannot fit in the bytes left, before anything is reserved.
uint32_t pkgMeshCount(pkgByteCursor& cursor, size_t elementSize, const char* what);
// The bytes of an array of count elements of elementSize bytes, skipped.
pkgByteView pkgMeshElements(pkgByteCursor& cursor, uint32_t count, size_t elementSize,
                            const char* what);
// A counted array of fixed-size elements: its count, then its bytes.
pkgByteView pkgMeshArray(pkgByteCursor& cursor, size_t elementSize, const char* what,
                         uint32_t& count);

// The end of a message about an index past its array: " names vertex 12;
// a frame holds 10".
std::string pkgMeshPast(uint64_t value, uint64_t limit, const char* what, const char* holder);

pkgMeshPoint pkgMeshReadVector(pkgByteCursor& cursor, const char* what);
// An FBox: Min, Max and the IsValid byte.
pkgMeshBox pkgMeshReadBox(pkgByteCursor& cursor, const char* what);
// A TArray of FBox.
void pkgMeshReadBoxes(pkgByteCursor& cursor, const char* what, std::vector<pkgMeshBox>& boxes);
// An FSphere: 4 floats from version 62 on, 3 before.
void pkgMeshSkipSphere(pkgByteCursor& cursor, uint16_t version, const char* what);

// The Textures array of a vertex mesh: one slot per element.
void pkgMeshReadTextures(const pkgPackage& package, pkgByteCursor& cursor, pkgMesh& mesh);
// Gives faces their slots: a texture index names its Textures element where
// there is one; past them a slot with Material 0, the slots growing up to
// index 255 at most and every larger index sharing one further slot, so
// that a hostile index cannot make many. A slot takes the polygon flags of
// the first face that uses it.
class pkgMeshSlotTable
{
public:
    // The mesh's Slots hold its Textures array.
    explicit pkgMeshSlotTable(pkgMesh& mesh);
    uint32_t For(uint32_t index, uint32_t polyFlags);

private:
    pkgMesh& m_mesh;
    size_t m_textures;
    std::vector<bool> m_used;
};

// Faces over wedges (LodMesh, VertMesh): faceCount 8-byte faces of three
// 2-byte wedge indices and a 2-byte index into materialCount 8-byte
// materials {PolyFlags, TextureIndex}, as mesh's Triangles with their
// slots. Throws exFail for a wedge or material past its array (facesAt:
// the faces' file offset, for the message).
void pkgMeshReadFaces(pkgMesh& mesh, pkgByteView faces, uint32_t faceCount, uint64_t facesAt,
                      uint32_t wedgeCount, pkgByteView materials, uint32_t materialCount,
                      pkgMeshSlotTable& slots);

// AnimSeqs: UE1's {Name, Group, StartFrame, NumFrames, notifies, Rate}, or
// (ue2) that of VertMesh with its groups and, by version, its leading float
// and its notifies' objects.
void pkgMeshReadSequences(const pkgPackage& package, pkgByteCursor& cursor, bool ue2,
                          pkgMesh& mesh);

// Scale, Origin and RotOrigin of a vertex mesh.
struct pkgMeshPlacement
{
    pkgMeshPoint Scale{1, 1, 1};
    pkgMeshPoint Origin;
    int32_t Pitch = 0, Yaw = 0, Roll = 0;
};
pkgMeshPlacement pkgMeshReadPlacement(pkgByteCursor& cursor);
// Moves every position from mesh units to Unreal units (R(RotOrigin) *
// ((v - Origin) * Scale)) and turns the normals with them; keeps the
// placement in the mesh.
void pkgMeshPlace(pkgMesh& mesh, const pkgMeshPlacement& placement);

// Decodes a packed vertex: X and Y signed 11 bits, Z signed 10 bits.
pkgMeshPoint pkgMeshUnpackVertex(uint32_t packed);

// Fills Positions with mesh.FrameCount frames of mesh.FrameVerts vertices
// from count stored vertices of vertexSize bytes (4: packed; 8: three
// 16-bit values and padding): frame f starts at stored vertex f x stride,
// and where remap is not empty vertex k of a frame is its stored vertex
// remap[k]. Throws exFail, naming the vertices at offset at, where the
// frames need more vertices than are stored or the table names one past a
// frame; never makes more points than are stored.
void pkgMeshBuildFrames(pkgMesh& mesh, pkgByteView stored, uint32_t count, size_t vertexSize,
                        uint32_t stride, pkgByteView remap, uint64_t at);

// Makes every normal a unit vector: a zero or non-finite one becomes the
// normal of the first triangle that uses its vertex, or (0, 0, 1) where
// that is degenerate too or no triangle uses it. Triangles turn so that
// (b - a) x (c - a) is their normal, or the other way where
// reversedStorage is set (a StaticMesh's stored order).
void pkgMeshCleanNormals(pkgMesh& mesh, bool reversedStorage);

// A texture coordinate as read: non-finite values become 0.
float pkgMeshCoordinate(float value);

// The readers of each class; the cursor is just after the property list.
void pkgReadUE1Mesh(const pkgPackage& package, pkgByteCursor& cursor, pkgMesh& mesh);
void pkgReadVertMesh(const pkgPackage& package, pkgByteCursor& cursor, pkgMesh& mesh);
void pkgReadStaticMesh(const pkgPackage& package, const pkgObjectData& data, pkgByteCursor& cursor,
                       pkgMesh& mesh);
