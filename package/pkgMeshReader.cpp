/*
 * Reads mesh exports: pkgReadMesh chooses a reader by the export's class, starts one byte cursor
 * after the tagged properties and records the bytes that reader left unread. The readers share the
 * helpers here. They check each array count against the bytes left before anything is reserved,
 * read boxes, textures and animation sequences, and give faces their material slots through
 * pkgMeshSlotTable. They also unpack stored vertices into per-frame positions, move them by the
 * mesh's placement and repair normals. A reader reads Textures into Slots before building its slot
 * table, because the table counts Slots when it is built.
 */
#include "package/pkgMeshReader.h"

#include "base/psException.h"
#include "base/psStrings.h"
#include "package/pkgMeshParts.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgTextureData.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Slots past the Textures array grow up to this many; larger indices share
// one more slot.
constexpr uint32_t MaxLooseSlots = 256;

std::string Bytes(uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}
} // namespace

// Accepts exactly the four class names that pkgReadMesh maps to a reader; any other spelling or
// case is rejected.
bool pkgIsMeshClass(const std::string& className)
{
    return className == "Mesh" || className == "LodMesh" || className == "VertMesh" ||
           className == "StaticMesh";
}

// The offset is taken before the compact index is read, so a message points at the count itself.
// elementSize is a lower bound for variable-sized elements, so the test only rejects counts that
// could not fit even at their smallest.
uint32_t pkgMeshCount(pkgByteCursor& cursor, size_t elementSize, const char* what)
{
    const uint64_t at = cursor.FileOffset();
    const int32_t count = cursor.Compact(what);
    if (count < 0)
        throw exFail(
            pkgAtOffset(what, at, " claim a negative count (" + std::to_string(count) + ")"));
    // Example: 1000 elements of 8 bytes need 8000 bytes, so with 5000 left the count is refused.
    // The product is done in 64 bits, so a count up to 2^31-1 cannot wrap.
    if (static_cast<uint64_t>(count) * elementSize > cursor.Left())
        throw exFail(pkgAtOffset(what, at,
                                 " claim " + std::to_string(count) + " of " + Bytes(elementSize) +
                                     "; the object holds " + Bytes(cursor.Left()) + " more"));
    return static_cast<uint32_t>(count);
}

// Widened to size_t before multiplying; the caller decodes the returned view later, after the
// cursor has moved on.
pkgByteView pkgMeshElements(pkgByteCursor& cursor, uint32_t count, size_t elementSize,
                            const char* what)
{
    return cursor.Bytes(static_cast<size_t>(count) * elementSize, what);
}

// count is set before the bytes are taken, so callers that only skip an array pass a scratch
// variable.
pkgByteView pkgMeshArray(pkgByteCursor& cursor, size_t elementSize, const char* what,
                         uint32_t& count)
{
    count = pkgMeshCount(cursor, elementSize, what);
    return pkgMeshElements(cursor, count, elementSize, what);
}

std::string pkgMeshPast(uint64_t value, uint64_t limit, const char* what, const char* holder)
{
    return " names " + std::string(what) + " " + std::to_string(value) + "; " + holder + " " +
           std::to_string(limit);
}

pkgMeshPoint pkgMeshReadVector(pkgByteCursor& cursor, const char* what)
{
    pkgMeshPoint point;
    point.X = cursor.Float(what);
    point.Y = cursor.Float(what);
    point.Z = cursor.Float(what);
    return point;
}

pkgMeshBox pkgMeshReadBox(pkgByteCursor& cursor, const char* what)
{
    pkgMeshBox box;
    box.Min = pkgMeshReadVector(cursor, what);
    box.Max = pkgMeshReadVector(cursor, what);
    // The IsValid byte is skipped and not kept, so each box takes 12 + 12 + 1 = 25 bytes, the size
    // pkgMeshReadBoxes checks counts with.
    cursor.Skip(1, what);
    return box;
}

void pkgMeshReadBoxes(pkgByteCursor& cursor, const char* what, std::vector<pkgMeshBox>& boxes)
{
    const uint32_t count = pkgMeshCount(cursor, 25, what);
    boxes.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        boxes.push_back(pkgMeshReadBox(cursor, what));
}

void pkgMeshSkipSphere(pkgByteCursor& cursor, uint16_t version, const char* what)
{
    cursor.Skip(version >= 62 ? 16 : 12, what);
}

void pkgMeshReadTextures(const pkgPackage& package, pkgByteCursor& cursor, pkgMesh& mesh)
{
    // Each element is an object reference read as a compact index of at least one byte, hence the
    // minimum size 1. Slot i is Textures element i, since slots are appended in order.
    const uint32_t count = pkgMeshCount(cursor, 1, "The mesh's textures");
    mesh.Slots.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        pkgMeshSlot slot;
        slot.Material = cursor.Object(package, "The mesh's texture");
        mesh.Slots.push_back(slot);
    }
}

pkgMeshSlotTable::pkgMeshSlotTable(pkgMesh& mesh)
    : m_mesh(mesh), m_textures(mesh.Slots.size()), m_used(mesh.Slots.size(), false)
{
}

uint32_t pkgMeshSlotTable::For(uint32_t index, uint32_t polyFlags)
{
    // Indices below limit keep their own slot, and any larger index maps to limit itself. Example
    // with 3 textures: limit is 256, so index 5 gives slot 5 and index 300 gives slot 256. With
    // 400 textures only indices from 400 on share slot 400.
    const size_t limit = std::max<size_t>(m_textures, MaxLooseSlots);
    const size_t slot = index < limit ? index : limit;
    // Resizing to slot+1 also creates every skipped slot below it with its default value; m_used
    // grows in step, so both vectors keep the same length.
    if (slot >= m_mesh.Slots.size())
    {
        m_mesh.Slots.resize(slot + 1);
        m_used.resize(slot + 1, false);
    }
    // Only the first face to reach a slot sets its PolyFlags; later faces with other flags share
    // the slot unchanged.
    if (!m_used[slot])
    {
        m_used[slot] = true;
        m_mesh.Slots[slot].PolyFlags = polyFlags;
    }
    return static_cast<uint32_t>(slot);
}

void pkgMeshReadSequences(const pkgPackage& package, pkgByteCursor& cursor, bool ue2, pkgMesh& mesh)
{
    const uint16_t version = package.Header.Version;
    // Both version thresholds apply only to the UE2 layout; UE1 sequences have neither the leading
    // float nor notify objects.
    const bool leadingFloat = ue2 && version >= 115;
    const bool notifyObject = ue2 && version >= 112;
    // Name, group(s), StartFrame, NumFrames, notifies, Rate at least.
    const uint32_t count =
        pkgMeshCount(cursor, (leadingFloat ? 4 : 0) + 1 + 1 + 8 + 1 + 4, "The mesh's sequences");
    // The minimum counted above is 19 bytes per sequence with the leading float and 15 without,
    // because each compact index takes at least one byte.
    mesh.Sequences.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        pkgMeshSequence sequence;
        if (leadingFloat)
            cursor.Skip(4, "A sequence");
        // Only the name, frame range and rate are kept; groups and notifications are read only to
        // advance the cursor.
        sequence.Name = psAnsiToUtf8(
            std::string(package.GetNameView(cursor.Name(package, "A sequence's name"))));
        if (ue2)
        {
            const uint32_t groups = pkgMeshCount(cursor, 1, "A sequence's groups");
            for (uint32_t g = 0; g < groups; ++g)
                cursor.Name(package, "A sequence's group");
        }
        else
            cursor.Name(package, "A sequence's group");
        sequence.StartFrame = cursor.U32("A sequence's first frame");
        sequence.FrameCount = cursor.U32("A sequence's frame count");
        const uint32_t notifies =
            pkgMeshCount(cursor, notifyObject ? 6 : 5, "A sequence's notifications");
        for (uint32_t n = 0; n < notifies; ++n)
        {
            cursor.Skip(4, "A sequence's notification");
            cursor.Name(package, "A sequence's notification");
            if (notifyObject)
                cursor.Object(package, "A sequence's notification");
        }
        sequence.Rate = cursor.Float("A sequence's rate");
        mesh.Sequences.push_back(std::move(sequence));
    }
}

pkgMeshPlacement pkgMeshReadPlacement(pkgByteCursor& cursor)
{
    pkgMeshPlacement placement;
    placement.Scale = pkgMeshReadVector(cursor, "The mesh's Scale");
    placement.Origin = pkgMeshReadVector(cursor, "The mesh's Origin");
    placement.Pitch = cursor.I32("The mesh's RotOrigin");
    placement.Yaw = cursor.I32("The mesh's RotOrigin");
    placement.Roll = cursor.I32("The mesh's RotOrigin");
    return placement;
}

void pkgMeshPlace(pkgMesh& mesh, const pkgMeshPlacement& placement)
{
    mesh.Scale = placement.Scale;
    mesh.Origin = placement.Origin;
    mesh.RotOrigin[0] = placement.Pitch;
    mesh.RotOrigin[1] = placement.Yaw;
    mesh.RotOrigin[2] = placement.Roll;
    // Converts rotation units to radians at 65536 units per full turn: Yaw 16384 gives pi/2.
    const double turn = 2 * 3.14159265358979323846 / 65536;
    const double p = placement.Pitch * turn, y = placement.Yaw * turn, r = placement.Roll * turn;
    const double cp = std::cos(p), sp = std::sin(p), cy = std::cos(y), sy = std::sin(y),
                 cr = std::cos(r), sr = std::sin(r);
    // The rotated axes, as columns.
    const double ax[3] = {cp * cy, cp * sy, sp};
    const double ay[3] = {sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, -sr * cp};
    const double az[3] = {-(cr * sp * cy + sr * sy), cy * sr - cr * sp * sy, cr * cp};
    // Multiplies by the matrix whose columns are ax, ay and az, in double precision, narrowing to
    // float only at the end.
    auto turnPoint = [&](double a, double b, double c)
    {
        return pkgMeshPoint{static_cast<float>(ax[0] * a + ay[0] * b + az[0] * c),
                            static_cast<float>(ax[1] * a + ay[1] * b + az[1] * c),
                            static_cast<float>(ax[2] * a + ay[2] * b + az[2] * c)};
    };
    const pkgMeshPoint& s = placement.Scale;
    const pkgMeshPoint& o = placement.Origin;
    // Example with Origin (1,0,0), Scale (2,2,2) and no rotation: (3,0,0) becomes (4,0,0).
    for (pkgMeshPoint& point : mesh.Positions)
        point = turnPoint((double(point.X) - o.X) * s.X, (double(point.Y) - o.Y) * s.Y,
                          (double(point.Z) - o.Z) * s.Z);
    // A normal scales by the inverse of the scale; a zero scale leaves the
    // component as it is. Lengths are made whole again by the clean-up.
    auto inverse = [](float value) { return value != 0 ? 1.0 / value : 1.0; };
    // Normals are directions, so they skip the Origin offset.
    for (pkgMeshPoint& normal : mesh.Normals)
        normal =
            turnPoint(normal.X * inverse(s.X), normal.Y * inverse(s.Y), normal.Z * inverse(s.Z));
}

void pkgMeshReadFaces(pkgMesh& mesh, pkgByteView faces, uint32_t faceCount, uint64_t facesAt,
                      uint32_t wedgeCount, pkgByteView materials, uint32_t materialCount,
                      pkgMeshSlotTable& slots)
{
    // Triangles is sized once to faceCount, so face f fills Triangles[f].
    mesh.Triangles.resize(faceCount);
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        // The caller passes faceCount * 8 bytes: wedge indices at offsets 0, 2 and 4 and the
        // material index at 6, all little-endian.
        const uint8_t* item = faces.data() + static_cast<size_t>(f) * 8;
        pkgMeshTriangle& triangle = mesh.Triangles[f];
        for (int c = 0; c < 3; ++c)
        {
            triangle.Wedges[c] = pkgLe16(item + 2 * c);
            if (triangle.Wedges[c] >= wedgeCount)
                throw exFail(pkgAtOffset(
                    "The mesh's faces", facesAt,
                    ": face " + std::to_string(f) +
                        pkgMeshPast(triangle.Wedges[c], wedgeCount, "wedge", "the mesh holds")));
        }
        const uint32_t material = pkgLe16(item + 6);
        if (material >= materialCount)
            throw exFail(pkgAtOffset(
                "The mesh's faces", facesAt,
                ": face " + std::to_string(f) +
                    pkgMeshPast(material, materialCount, "material", "the mesh holds")));
        // A material entry is PolyFlags at 0 and the texture index at 4; the texture index picks
        // the slot.
        const uint8_t* entry = materials.data() + static_cast<size_t>(material) * 8;
        triangle.Slot = slots.For(pkgLe32(entry + 4), pkgLe32(entry));
    }
}

pkgMeshPoint pkgMeshUnpackVertex(uint32_t packed)
{
    // X is bits 0-10, Y bits 11-21 and Z bits 22-31. Each left shift puts the field's top bit at
    // bit 31, and the signed right shift brings it back sign-extended. Example: 0x400 gives X =
    // -1024 and 0x3FF gives X = 1023.
    const auto x = static_cast<int32_t>(packed << 21) >> 21;
    const auto y = static_cast<int32_t>(packed << 10) >> 21;
    const auto z = static_cast<int32_t>(packed) >> 22;
    return pkgMeshPoint{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

void pkgMeshBuildFrames(pkgMesh& mesh, pkgByteView stored, uint32_t count, size_t vertexSize,
                        uint32_t stride, pkgByteView remap, uint64_t at)
{
    const uint64_t frames = mesh.FrameCount;
    const uint64_t frameVerts = mesh.FrameVerts;
    // The frames as stored, and as read (a remapped frame may name fewer).
    const uint64_t needed = std::max(frames * stride, frames * frameVerts);
    // Example: 2 frames stored 10 apart and read 8 at a time need 20 stored vertices. When frames
    // is 0, needed is 0, so this never divides by zero.
    if (needed > count)
        throw exFail(pkgAtOffset("The mesh's vertices", at,
                                 " hold " + std::to_string(count) + " vertices; its " +
                                     std::to_string(frames) + " frames of " +
                                     std::to_string(needed / frames) + " need more"));
    const size_t remapped = remap.size() / 2;
    // Every vertex of a frame needs a remap entry; extra entries are still checked below but never
    // read.
    if (!remap.empty() && remapped < frameVerts)
        throw exFail(pkgAtOffset("The mesh's vertex remapping", at,
                                 " holds " + std::to_string(remapped) + " entries for frames of " +
                                     std::to_string(frameVerts) + " vertices"));
    for (size_t k = 0; k < remapped && !remap.empty(); ++k)
        if (pkgLe16(remap.data() + 2 * k) >= stride)
            throw exFail(pkgAtOffset("The mesh's vertex remapping", at,
                                     " names vertex " +
                                         std::to_string(pkgLe16(remap.data() + 2 * k)) +
                                         " of frames of " + std::to_string(stride)));
    // Positions holds the frames one after another: vertex k of frame f lands at f * frameVerts +
    // k, the order out follows.
    mesh.Positions.resize(static_cast<size_t>(frames * frameVerts));
    size_t out = 0;
    for (uint64_t f = 0; f < frames; ++f)
        for (uint64_t k = 0; k < frameVerts; ++k)
        {
            // The checks above keep index below count, because f*stride + k < frames * max(stride,
            // frameVerts). Example: with stride 10 and remap[3] = 7, vertex 3 of frame 1 reads
            // stored vertex 17.
            const uint64_t index = f * stride + (remap.empty() ? k : pkgLe16(remap.data() + 2 * k));
            const uint8_t* at8 = stored.data() + index * vertexSize;
            pkgMeshPoint& point = mesh.Positions[out++];
            // An 8-byte vertex is three signed 16-bit values at 0, 2 and 4, plus two bytes of
            // padding. Any other size is read as one packed 32-bit word.
            if (vertexSize == 8)
                point = pkgMeshPoint{static_cast<float>(static_cast<int16_t>(pkgLe16(at8))),
                                     static_cast<float>(static_cast<int16_t>(pkgLe16(at8 + 2))),
                                     static_cast<float>(static_cast<int16_t>(pkgLe16(at8 + 4)))};
            else
                point = pkgMeshUnpackVertex(pkgLe32(at8));
        }
}

float pkgMeshCoordinate(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

void pkgMeshCleanNormals(pkgMesh& mesh, bool reversedStorage)
{
    // Normals are indexed by vertex, as the triangle pass looks them up through each wedge's
    // Vertex.
    std::vector<bool> bad(mesh.Normals.size(), false);
    bool anyBad = false;
    for (size_t i = 0; i < mesh.Normals.size(); ++i)
    {
        pkgMeshPoint& n = mesh.Normals[i];
        const double length = std::sqrt(double(n.X) * n.X + double(n.Y) * n.Y + double(n.Z) * n.Z);
        // Such normals are flagged rather than divided, since dividing would give NaN or infinity.
        if (!std::isfinite(length) || length < 1e-6)
        {
            bad[i] = anyBad = true;
            continue;
        }
        n = pkgMeshPoint{static_cast<float>(n.X / length), static_cast<float>(n.Y / length),
                         static_cast<float>(n.Z / length)};
    }
    if (!anyBad)
        return;
    // Bad normals first take (0,0,1), which stays for any vertex that no triangle reaches.
    for (size_t i = 0; i < bad.size(); ++i)
        if (bad[i])
            mesh.Normals[i] = pkgMeshPoint{0, 0, 1};
    // The first triangle that uses a vertex gives it its normal.
    std::vector<bool> done(mesh.Normals.size(), false);
    const pkgMeshPoint* frame = mesh.Frame(0);
    for (const pkgMeshTriangle& triangle : mesh.Triangles)
    {
        uint32_t v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = mesh.Wedges[triangle.Wedges[c]].Vertex;
        bool needed = false;
        for (uint32_t k : v)
            needed = needed || (k < bad.size() && bad[k] && !done[k]);
        if (!needed)
            continue;
        const pkgMeshPoint &a = frame[v[0]], &b = frame[v[1]], &c = frame[v[2]];
        const double u[3] = {double(b.X) - a.X, double(b.Y) - a.Y, double(b.Z) - a.Z};
        const double w[3] = {double(c.X) - a.X, double(c.Y) - a.Y, double(c.Z) - a.Z};
        double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                       u[0] * w[1] - u[1] * w[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        pkgMeshPoint normal{0, 0, 1};
        // A cross product shorter than 1e-12, as from three collinear corners, counts as
        // degenerate and leaves (0,0,1).
        if (std::isfinite(length) && length > 1e-12)
        {
            const double sign = reversedStorage ? -1 : 1;
            normal = pkgMeshPoint{static_cast<float>(sign * n[0] / length),
                                  static_cast<float>(sign * n[1] / length),
                                  static_cast<float>(sign * n[2] / length)};
        }
        // done stops a later triangle from overwriting a normal already given, so each bad vertex
        // keeps its first triangle's normal.
        for (uint32_t k : v)
            if (k < bad.size() && bad[k] && !done[k])
            {
                mesh.Normals[k] = normal;
                done[k] = true;
            }
    }
}

pkgMesh pkgReadMesh(pkgPackage& package, const pkgObjectData& data)
{
    // The class comes from the export; an unlisted class throws before any bytes are read.
    const std::string className = pkgClassNameOf(package, data.Export());
    pkgMesh mesh;
    if (className == "Mesh")
        mesh.Class = pkgMeshClass::Mesh;
    else if (className == "LodMesh")
        mesh.Class = pkgMeshClass::LodMesh;
    else if (className == "VertMesh")
        mesh.Class = pkgMeshClass::VertMesh;
    else if (className == "StaticMesh")
        mesh.Class = pkgMeshClass::StaticMesh;
    else
        throw exFail("A " + className + " holds no mesh this program reads");

    pkgByteCursor cursor = pkgDataAfterProperties(data);
    // Mesh and LodMesh share one reader, which tells them apart by mesh.Class.
    switch (mesh.Class)
    {
    case pkgMeshClass::Mesh:
    case pkgMeshClass::LodMesh:
        pkgReadUE1Mesh(package, cursor, mesh);
        break;
    case pkgMeshClass::VertMesh:
        pkgReadVertMesh(package, cursor, mesh);
        break;
    case pkgMeshClass::StaticMesh:
        pkgReadStaticMesh(package, data, cursor, mesh);
        break;
    }
    // Bytes the reader did not consume are recorded rather than refused.
    mesh.BytesLeft = cursor.Left();
    return mesh;
}
