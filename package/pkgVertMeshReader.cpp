// The UE2 vertex mesh, VertMesh: packed vertices, faces over wedges with
// float coordinates, and packed normals.

#include "base/psException.h"
#include "package/pkgMeshParts.h"
#include "package/pkgPackage.h"

#include <string>

// Reads a version-dependent vertex mesh record field by field from one sequential cursor, so the
// order of reads is the record's layout and any step left out shifts every later field. Arrays the
// mesh needs are kept as byte views together with the file offsets where they begin, so later
// errors can name a position; everything else is skipped. Once the record is read, frames are
// built from the packed vertices, then wedges are checked and decoded, then faces are resolved
// through the slot table, then frame 0's normals are unpacked. Placement and normal cleanup are
// applied last, to the finished mesh.
void pkgReadVertMesh(const pkgPackage& package, pkgByteCursor& cursor, pkgMesh& mesh)
{
    const uint16_t version = package.Header.Version;
    mesh.StoredBounds = pkgMeshReadBox(cursor, "The mesh's bounding box");
    pkgMeshSkipSphere(cursor, version, "The mesh's bounding sphere");

    const uint32_t internalVersion = cursor.U32("The mesh's InternalVersion");
    cursor.Skip(4, "The mesh's ModelVerts");
    // Taken before the array is read, so vertex errors point at the array's start rather than past
    // it.
    const uint64_t vertsAt = cursor.FileOffset();
    uint32_t vertCount = 0, ignored = 0;
    const pkgByteView verts = pkgMeshArray(cursor, 4, "The mesh's vertices", vertCount);
    // Meshes of InternalVersion 0 or 1 hold an extra array of 38-byte records here, and a second
    // short array after the placement, which newer meshes lack.
    if (internalVersion <= 1)
        pkgMeshArray(cursor, 38, "The mesh's old triangles", ignored);
    pkgMeshReadTextures(package, cursor, mesh);
    const pkgMeshPlacement placement = pkgMeshReadPlacement(cursor);
    if (internalVersion <= 1)
        pkgMeshArray(cursor, 2, "The mesh's old array", ignored);
    pkgMeshArray(cursor, 2, "The mesh's FaceLevel", ignored);
    const uint64_t facesAt = cursor.FileOffset();
    uint32_t faceCount = 0, wedgeCount = 0, materialCount = 0;
    const pkgByteView faces = pkgMeshArray(cursor, 8, "The mesh's faces", faceCount);
    pkgMeshArray(cursor, 2, "The mesh's CollapseWedgeThus", ignored);
    const uint64_t wedgesAt = cursor.FileOffset();
    const pkgByteView wedges = pkgMeshArray(cursor, 10, "The mesh's wedges", wedgeCount);
    const pkgByteView materials = pkgMeshArray(cursor, 8, "The mesh's materials", materialCount);
    cursor.Skip(24, "The mesh's level-of-detail settings");
    // The impostor block exists from InternalVersion 3, and SkinTesselationFactor from 4; older
    // meshes go straight to the next array.
    if (internalVersion >= 3)
    {
        cursor.Skip(4, "The mesh's impostor");
        cursor.Object(package, "The mesh's impostor material");
        cursor.Skip(12 + 12 + 12 + 4 + 12, "The mesh's impostor");
    }
    if (internalVersion >= 4)
        cursor.Skip(4, "The mesh's SkinTesselationFactor");
    pkgMeshArray(cursor, 32, "The mesh's AnimMeshVerts", ignored);
    cursor.Skip(4, "The mesh's StreamVersion");
    pkgMeshArray(cursor, 4, "The mesh's second vertex array", ignored);
    pkgMeshArray(cursor, 4, "The mesh's float array", ignored);
    pkgMeshReadSequences(package, cursor, true, mesh);
    uint32_t normalCount = 0;
    const pkgByteView normals = pkgMeshArray(cursor, 4, "The mesh's normals", normalCount);
    const uint64_t framesAt = cursor.FileOffset();
    mesh.FrameVerts = cursor.U32("The mesh's FrameVerts");
    mesh.FrameCount = cursor.U32("The mesh's AnimFrames");
    pkgMeshReadBoxes(cursor, "The mesh's frame boxes", mesh.StoredFrameBounds);
    pkgMeshArray(cursor, 16, "The mesh's frame spheres", ignored);

    // Faces with no frames would leave every wedge's vertex without a position, so the mesh is
    // refused at the offset of the frame counts.
    if (mesh.FrameCount == 0 && faceCount > 0)
        throw exFail(pkgAtOffset("The mesh", framesAt, " has faces but no frames"));
    pkgMeshBuildFrames(mesh, verts, vertCount, 4, mesh.FrameVerts, pkgByteView(), vertsAt);

    mesh.Wedges.resize(wedgeCount);
    for (uint32_t w = 0; w < wedgeCount; ++w)
    {
        // Each wedge is 10 bytes: a 16-bit vertex index, then two little-endian floats at offsets
        // 2 and 6.
        const uint8_t* item = wedges.data() + static_cast<size_t>(w) * 10;
        const uint32_t vertex = pkgLe16(item);
        // The index is checked against FrameVerts, the vertex count of one frame, because every
        // frame must be able to supply that vertex.
        if (vertex >= mesh.FrameVerts)
            throw exFail(
                pkgAtOffset("The mesh's wedges", wedgesAt,
                            ": wedge " + std::to_string(w) +
                                pkgMeshPast(vertex, mesh.FrameVerts, "vertex", "a frame holds")));
        mesh.Wedges[w] = pkgMeshWedge{vertex, pkgMeshCoordinate(pkgLeFloat(item + 2)),
                                      pkgMeshCoordinate(pkgLeFloat(item + 6))};
    }
    pkgMeshSlotTable slots(mesh);
    pkgMeshReadFaces(mesh, faces, faceCount, facesAt, wedgeCount, materials, materialCount, slots);

    // Frame 0's normals, where the mesh stores them for every vertex.
    if (mesh.FrameCount > 0 && normalCount >= mesh.FrameVerts)
    {
        mesh.Normals.resize(mesh.FrameVerts);
        for (uint32_t k = 0; k < mesh.FrameVerts; ++k)
        {
            const uint32_t packed = pkgLe32(normals.data() + static_cast<size_t>(k) * 4);
            // Each 32-bit value packs three 10-bit fields, x lowest; a field maps as (v - 512) /
            // 512, so 0 gives -1, 512 gives 0 and 1023 gives about 0.998.
            mesh.Normals[k] = pkgMeshPoint{((packed & 0x3FF) - 512.0f) / 512.0f,
                                           (((packed >> 10) & 0x3FF) - 512.0f) / 512.0f,
                                           (((packed >> 20) & 0x3FF) - 512.0f) / 512.0f};
        }
    }
    pkgMeshPlace(mesh, placement);
    pkgMeshCleanNormals(mesh, false);
}
