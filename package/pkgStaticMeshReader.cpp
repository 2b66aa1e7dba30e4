// The UE2 StaticMesh: sections over an index buffer, a vertex stream with
// normals, UV streams, and the Materials property naming each section's
// material. Reading stops after the index buffers: what follows differs
// between games and holds nothing a view or an export needs.

#include "base/psException.h"
#include "package/pkgMeshParts.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgPropertyList.h"
#include "package/pkgTextureData.h"

#include <string>

namespace
{
// The Material of each element of the Materials property, in section
// order, into the slots (as many as there are sections). An element
// without a Material tag, or a property that cannot be read, leaves its
// slots at 0.
void ReadMaterials(const pkgPackage& package, const pkgObjectData& data, pkgMesh& mesh)
{
    // Only an array property named Materials is read; any other case leaves every slot at 0.
    const pkgProperty* property = pkgFindProperty(package, data, "Materials");
    if (!property || property->Type != pkgPropertyType::Array)
        return;
    // The value is located in the object's own bytes by subtracting the object's file offset from
    // the value's; a value that would run past them is ignored.
    const uint64_t begin = property->ValueOffset - data.Offset();
    if (begin > data.Bytes().size() || property->Size > data.Bytes().size() - begin)
        return;
    pkgByteCursor value(data.Bytes().data() + begin, property->Size, property->ValueOffset);
    int32_t count = 0;
    // The array begins with its element count as a compact index; a count that cannot be read or
    // is negative stops here.
    if (!value.TryCompact(count) || count < 0)
        return;
    // Elements beyond the number of sections are not read, and sections beyond the element count
    // keep Material 0.
    for (size_t i = 0; i < mesh.Slots.size() && i < static_cast<size_t>(count); ++i)
    {
        const pkgPropertyList element = pkgDecodeTagList(package, value);
        for (const pkgProperty& tag : element.Properties)
        {
            // Only a top-level Object tag named Material counts; the first one found ends the
            // search for this element, whether or not its reference can be read.
            if (tag.Depth != 0 || tag.Type != pkgPropertyType::Object ||
                package.GetNameView(tag.Name) != "Material")
                continue;
            const uint64_t at = tag.ValueOffset - data.Offset();
            if (at > data.Bytes().size())
                continue;
            pkgByteCursor object(data.Bytes().data() + at, data.Bytes().size() - at,
                                 tag.ValueOffset);
            int32_t reference = 0;
            if (object.TryObject(package, reference))
                mesh.Slots[i].Material = reference;
            break;
        }
        // A failed decode, or one whose End is 0, stops the loop and leaves the later slots at 0.
        if (element.Failed || element.End == 0)
            return;
    }
}
} // namespace

// Reads the fields in their stored order and keeps views of the sections, the vertices, the first
// UV stream and the index buffer. It then builds one frame with a position, a normal and a wedge
// for each vertex, then each section's triangles and material slots. The fixed counts of bytes
// skipped after several arrays are stepped over unread.
void pkgReadStaticMesh(const pkgPackage& package, const pkgObjectData& data, pkgByteCursor& cursor,
                       pkgMesh& mesh)
{
    const uint16_t version = package.Header.Version;
    mesh.StoredBounds = pkgMeshReadBox(cursor, "The mesh's bounding box");
    pkgMeshSkipSphere(cursor, version, "The mesh's bounding sphere");

    const uint64_t sectionsAt = cursor.FileOffset();
    uint32_t sectionCount = 0, vertexCount = 0, uvCount = 0, indexCount = 0, ignored = 0;
    // Each 14-byte record is read for a 32-bit strip flag at byte 0, a 16-bit first index at byte
    // 4 and a 16-bit primitive count at byte 12.
    const pkgByteView sections = pkgMeshArray(cursor, 14, "The mesh's sections", sectionCount);
    pkgMeshReadBox(cursor, "The mesh's bounding box");
    // Each 24-byte vertex is a position and then a normal, three floats each.
    const pkgByteView vertices = pkgMeshArray(cursor, 24, "The mesh's vertices", vertexCount);
    cursor.Skip(4, "The mesh's vertices");
    pkgMeshArray(cursor, 4, "The mesh's colours", ignored);
    cursor.Skip(4, "The mesh's colours");
    pkgMeshArray(cursor, 4, "The mesh's alpha colours", ignored);
    cursor.Skip(4, "The mesh's alpha colours");
    // Only the first UV stream is kept; the others are still read past so that the index buffer
    // after them can be found.
    const uint32_t streams = pkgMeshCount(cursor, 9, "The mesh's UV streams");
    pkgByteView uvs;
    for (uint32_t s = 0; s < streams; ++s)
    {
        uint32_t count = 0;
        const pkgByteView stream = pkgMeshArray(cursor, 8, "A UV stream", count);
        cursor.Skip(8, "A UV stream");
        if (s == 0)
            uvs = stream, uvCount = count;
    }
    const pkgByteView indices = pkgMeshArray(cursor, 2, "The mesh's index buffer", indexCount);
    cursor.Skip(4, "The mesh's index buffer");
    pkgMeshArray(cursor, 2, "The mesh's wireframe index buffer", ignored);
    cursor.Skip(4, "The mesh's wireframe index buffer");

    // One frame whose vertices are all of the mesh's vertices; wedge k always uses vertex k, so
    // triangle indices can name wedges directly.
    mesh.FrameVerts = vertexCount;
    mesh.FrameCount = 1;
    mesh.Positions.resize(vertexCount);
    mesh.Normals.resize(vertexCount);
    mesh.Wedges.resize(vertexCount);
    for (uint32_t k = 0; k < vertexCount; ++k)
    {
        const uint8_t* item = vertices.data() + static_cast<size_t>(k) * 24;
        mesh.Positions[k] =
            pkgMeshPoint{pkgLeFloat(item), pkgLeFloat(item + 4), pkgLeFloat(item + 8)};
        mesh.Normals[k] =
            pkgMeshPoint{pkgLeFloat(item + 12), pkgLeFloat(item + 16), pkgLeFloat(item + 20)};
        pkgMeshWedge& wedge = mesh.Wedges[k];
        wedge.Vertex = k;
        // A vertex beyond the first stream's count keeps the wedge's default coordinates.
        if (k < uvCount)
        {
            wedge.U = pkgMeshCoordinate(pkgLeFloat(uvs.data() + static_cast<size_t>(k) * 8));
            wedge.V = pkgMeshCoordinate(pkgLeFloat(uvs.data() + static_cast<size_t>(k) * 8 + 4));
        }
    }

    // Each section's triangles; together no more than the index buffer
    // holds indices, which also bounds sections that overlap.
    uint64_t total = 0;
    for (uint32_t s = 0; s < sectionCount; ++s)
        total += pkgLe16(sections.data() + static_cast<size_t>(s) * 14 + 12);
    // Example: sections of 10 and 20 primitives give 30, which passes a buffer of 30 indices even
    // though a list of 10 triangles alone needs 30; the check on each section below catches the
    // rest.
    if (total > indexCount)
        throw exFail(pkgAtOffset("The mesh's sections", sectionsAt,
                                 " claim " + std::to_string(total) +
                                     " triangles; the index buffer holds " +
                                     std::to_string(indexCount) + " indices"));
    // total is already bounded by indexCount, so the reservation is no larger than the file's own
    // index buffer.
    mesh.Triangles.reserve(static_cast<size_t>(total));
    mesh.SectionCount = sectionCount;
    mesh.Slots.resize(sectionCount);
    for (uint32_t s = 0; s < sectionCount; ++s)
    {
        const uint8_t* item = sections.data() + static_cast<size_t>(s) * 14;
        const bool strip = pkgLe32(item) != 0;
        const uint64_t first = pkgLe16(item + 4);
        const uint32_t primitives = pkgLe16(item + 12);
        // A section with no primitives adds no triangles but keeps its slot.
        if (primitives == 0)
            continue;
        // A strip of n triangles uses n + 2 indices, a list 3n; e.g. 4 primitives from index 10
        // cover 10 to 15 as a strip and 10 to 21 as a list.
        const uint64_t used = strip ? uint64_t(primitives) + 2 : uint64_t(primitives) * 3;
        if (first + used > indexCount)
            throw exFail(pkgAtOffset("The mesh's sections", sectionsAt,
                                     ": section " + std::to_string(s) + " covers indices " +
                                         std::to_string(first) + " to " +
                                         std::to_string(first + used - 1) +
                                         "; the index buffer holds " + std::to_string(indexCount)));
        for (uint32_t j = 0; j < primitives; ++j)
        {
            pkgMeshTriangle triangle;
            triangle.Slot = s;
            for (uint32_t c = 0; c < 3; ++c)
            {
                // Strip triangle j takes indices first + j to first + j + 2, and list triangle j
                // takes first + 3j to first + 3j + 2; the check above keeps all of them inside the
                // buffer.
                const uint64_t position = strip ? first + j + c : first + uint64_t(j) * 3 + c;
                const uint32_t vertex = pkgLe16(indices.data() + position * 2);
                // Checked against the vertex count, so every triangle names a wedge that exists.
                if (vertex >= vertexCount)
                    throw exFail(pkgAtOffset(
                        "The mesh's sections", sectionsAt,
                        ": section " + std::to_string(s) +
                            pkgMeshPast(vertex, vertexCount, "vertex", "the mesh holds")));
                triangle.Wedges[c] = vertex;
            }
            // A strip's every other triangle turns the other way.
            if (strip && (j & 1))
                std::swap(triangle.Wedges[1], triangle.Wedges[2]);
            mesh.Triangles.push_back(triangle);
        }
    }
    // Materials are read only after the slots are sized, since ReadMaterials fills existing slots
    // only; normals are cleaned last, once all triangles exist.
    ReadMaterials(package, data, mesh);
    pkgMeshCleanNormals(mesh, true);
}
