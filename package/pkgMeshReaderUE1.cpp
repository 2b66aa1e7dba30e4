// The UE1 vertex meshes: Mesh (triangles with their own texture
// coordinates) and LodMesh (the same fields, then faces over wedges).

#include "base/psException.h"
#include "package/pkgMeshParts.h"
#include "package/pkgPackage.h"

#include <string>

namespace
{
// From version 62 on a lazy array starts with the file offset of its end.
uint32_t LazyEnd(pkgByteCursor& cursor, uint16_t version, const char* what)
{
    // Before version 62 nothing is read and 0 is returned. Only the vertex array's value is used;
    // the others are read to advance the cursor.
    return version >= 62 ? cursor.U32(what) : 0;
}

} // namespace

// Reads the fields in stored order. It then checks faces against frames, builds positions, makes
// wedges and triangles, and applies the placement last, once Positions is filled.
void pkgReadUE1Mesh(const pkgPackage& package, pkgByteCursor& cursor, pkgMesh& mesh)
{
    const uint16_t version = package.Header.Version;
    const bool lod = mesh.Class == pkgMeshClass::LodMesh;

    mesh.StoredBounds = pkgMeshReadBox(cursor, "The mesh's bounding box");
    pkgMeshSkipSphere(cursor, version, "The mesh's bounding sphere");

    // The vertices: 4 bytes each, or 8 where the array's end says so.
    const uint64_t vertsAt = cursor.FileOffset();
    const uint32_t vertsEnd = LazyEnd(cursor, version, "The mesh's vertices");
    // The count is checked at the smaller 4-byte size, as the vertex size is not known yet; the
    // elements are then taken at the size found.
    const uint32_t vertCount = pkgMeshCount(cursor, 4, "The mesh's vertices");
    size_t vertexSize = 4;
    // Vertices are 8 bytes only when the lazy end lies exactly 8 * count past the count. Example:
    // with 100 vertices and the cursor at 1000, an end of 1800 means 8-byte vertices and 1400
    // means 4-byte ones.
    if (version >= 62 && vertCount > 0 &&
        static_cast<uint64_t>(vertsEnd) == cursor.FileOffset() + uint64_t(8) * vertCount)
        vertexSize = 8;
    const pkgByteView verts = pkgMeshElements(cursor, vertCount, vertexSize, "The mesh's vertices");

    LazyEnd(cursor, version, "The mesh's triangles");
    const uint64_t trisAt = cursor.FileOffset();
    uint32_t triCount = 0;
    // A triangle is 20 bytes: three 16-bit vertex indices, three U/V byte pairs, PolyFlags at 12
    // and the texture index at 16.
    const pkgByteView tris = pkgMeshArray(cursor, 20, "The mesh's triangles", triCount);
    pkgMeshReadSequences(package, cursor, false, mesh);
    LazyEnd(cursor, version, "The mesh's connections");
    uint32_t ignored = 0;
    pkgMeshArray(cursor, 8, "The mesh's connections", ignored);
    // A second box and sphere are read only to advance the cursor.
    pkgMeshReadBox(cursor, "The mesh's bounding box");
    pkgMeshSkipSphere(cursor, version, "The mesh's bounding sphere");
    LazyEnd(cursor, version, "The mesh's vertex links");
    pkgMeshArray(cursor, 4, "The mesh's vertex links", ignored);
    // Fills Slots before the slot table is built below, so texture indices map onto these slots.
    pkgMeshReadTextures(package, cursor, mesh);
    pkgMeshReadBoxes(cursor, "The mesh's frame boxes", mesh.StoredFrameBounds);
    pkgMeshArray(cursor, version >= 62 ? 16 : 12, "The mesh's frame spheres", ignored);
    const uint64_t framesAt = cursor.FileOffset();
    mesh.FrameVerts = cursor.U32("The mesh's FrameVerts");
    mesh.FrameCount = cursor.U32("The mesh's AnimFrames");
    cursor.Skip(8, "The mesh's flags");
    const pkgMeshPlacement placement = pkgMeshReadPlacement(cursor);
    cursor.Skip(8, "The mesh's CurPoly and CurVertex");
    // Version 65 holds one 4-byte value; from 66 on it is a counted array of 4-byte elements.
    if (version == 65)
        cursor.Skip(4, "The mesh's TextureLOD");
    else if (version >= 66)
        pkgMeshArray(cursor, 4, "The mesh's TextureLOD", ignored);

    uint32_t faceCount = 0, wedgeCount = 0, materialCount = 0, remapCount = 0;
    pkgByteView faces, wedges, materials, remap;
    uint32_t specialVerts = 0, oldFrameVerts = 0;
    uint64_t facesAt = 0, wedgesAt = 0;
    if (lod)
    {
        // Of the LodMesh fields, only faces, wedges, materials, SpecialVerts, the remap table and
        // OldFrameVerts are kept.
        pkgMeshArray(cursor, 2, "The mesh's CollapsePointThus", ignored);
        pkgMeshArray(cursor, 2, "The mesh's FaceLevel", ignored);
        facesAt = cursor.FileOffset();
        faces = pkgMeshArray(cursor, 8, "The mesh's faces", faceCount);
        pkgMeshArray(cursor, 2, "The mesh's CollapseWedgeThus", ignored);
        wedgesAt = cursor.FileOffset();
        wedges = pkgMeshArray(cursor, 4, "The mesh's wedges", wedgeCount);
        materials = pkgMeshArray(cursor, 8, "The mesh's materials", materialCount);
        pkgMeshArray(cursor, 8, "The mesh's special faces", ignored);
        cursor.Skip(4, "The mesh's ModelVerts");
        specialVerts = cursor.U32("The mesh's SpecialVerts");
        cursor.Skip(24, "The mesh's level-of-detail settings");
        remap = pkgMeshArray(cursor, 2, "The mesh's vertex remapping", remapCount);
        oldFrameVerts = cursor.U32("The mesh's OldFrameVerts");
    }

    // Triangles or faces without frames would name positions that do not exist.
    if (mesh.FrameCount == 0 && (triCount > 0 || faceCount > 0))
        throw exFail(pkgAtOffset("The mesh", framesAt, " has faces but no frames"));
    // With a remap table, stored frames are OldFrameVerts apart and FrameVerts are read from each.
    const uint32_t stride = remapCount > 0 ? oldFrameVerts : mesh.FrameVerts;
    pkgMeshBuildFrames(mesh, verts, vertCount, vertexSize, stride, remap, vertsAt);

    pkgMeshSlotTable slots(mesh);
    if (!lod)
    {
        // One wedge per corner, with the triangle's own coordinates.
        mesh.Wedges.resize(static_cast<size_t>(triCount) * 3);
        mesh.Triangles.resize(triCount);
        for (uint32_t t = 0; t < triCount; ++t)
        {
            const uint8_t* item = tris.data() + static_cast<size_t>(t) * 20;
            pkgMeshTriangle& triangle = mesh.Triangles[t];
            for (uint32_t c = 0; c < 3; ++c)
            {
                const uint32_t vertex = pkgLe16(item + 2 * c);
                // Checked against FrameVerts, the per-frame count of Positions.
                if (vertex >= mesh.FrameVerts)
                    throw exFail(pkgAtOffset(
                        "The mesh's triangles", trisAt,
                        ": triangle " + std::to_string(t) +
                            pkgMeshPast(vertex, mesh.FrameVerts, "vertex", "a frame holds")));
                pkgMeshWedge& wedge = mesh.Wedges[size_t(t) * 3 + c];
                wedge.Vertex = vertex;
                // Bytes scale to 0..1: 255 gives 1.0 and 128 about 0.502.
                wedge.U = item[6 + 2 * c] / 255.0f;
                wedge.V = item[7 + 2 * c] / 255.0f;
                triangle.Wedges[c] = t * 3 + c;
            }
            triangle.Slot = slots.For(pkgLe32(item + 16), pkgLe32(item + 12));
        }
        pkgMeshPlace(mesh, placement);
        return;
    }

    mesh.Wedges.resize(wedgeCount);
    for (uint32_t w = 0; w < wedgeCount; ++w)
    {
        const uint8_t* item = wedges.data() + static_cast<size_t>(w) * 4;
        // Widened to 64 bits so SpecialVerts cannot wrap it. Example: stored 5 with SpecialVerts 2
        // names vertex 7.
        const uint64_t vertex = uint64_t(pkgLe16(item)) + specialVerts;
        if (vertex >= mesh.FrameVerts)
            throw exFail(
                pkgAtOffset("The mesh's wedges", wedgesAt,
                            ": wedge " + std::to_string(w) +
                                pkgMeshPast(vertex, mesh.FrameVerts, "vertex", "a frame holds")));
        mesh.Wedges[w] =
            pkgMeshWedge{static_cast<uint32_t>(vertex), item[2] / 255.0f, item[3] / 255.0f};
    }
    // Wedges are filled first, and pkgMeshReadFaces checks indices only against wedgeCount.
    pkgMeshReadFaces(mesh, faces, faceCount, facesAt, wedgeCount, materials, materialCount, slots);
    pkgMeshPlace(mesh, placement);
}
