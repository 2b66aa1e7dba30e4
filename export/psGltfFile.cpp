#include "export/psGltfFile.h"

#include "export/psPngFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

using json = nlohmann::json;

namespace
{
// glTF's numbers for the kinds of data and of buffer.
constexpr int ComponentUShort = 5123;
constexpr int ComponentUInt = 5125;
constexpr int ComponentFloat = 5126;
constexpr int ArrayBuffer = 34962;
constexpr int ElementArrayBuffer = 34963;
constexpr int Triangles = 4;
constexpr int Repeat = 10497;
constexpr int Linear = 9729;
constexpr int LinearMipmapLinear = 9987;

// UE1 polygon flags that the materials turn into hints.
constexpr uint32_t FlagMasked = 0x2;
constexpr uint32_t FlagTranslucent = 0x4;
constexpr uint32_t FlagModulated = 0x40;
constexpr uint32_t FlagTwoSided = 0x100;
constexpr uint32_t FlagUnlit = 0x400000;

// An animation key may show a frame past the last one (some sequences run
// past it); a stored frame count beyond this many more keys than frames is
// not a real sequence, and is cut there.
constexpr uint64_t KeysPastFrames = 1024;
// The geometry of a file may take this many times the bytes of the mesh's
// points, corners and triangles (real meshes take up to about 6: a UE1 Mesh
// has three corners a triangle), or this many bytes, whichever is more.
constexpr uint64_t BytesPerMeshByte = 16;
constexpr uint64_t MinGeometryBudget = uint64_t(64) << 20;
// Weights every animation shares (keys x targets); past the larger of this
// and a multiple of the mesh's own points the file would be out of all
// proportion to the mesh, and the export gives up.
constexpr uint64_t MinWeightBudget = uint64_t(1) << 24;
constexpr uint64_t WeightsPerPoint = 8;

struct Vec3
{
    float X = 0, Y = 0, Z = 0;
};

float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// An Unreal point (X forward, Y right, Z up) in glTF axes (Y up, +Z forward),
// anything not finite made 0.
Vec3 ToGltf(const pkgMeshPoint& p)
{
    return Vec3{Finite(-p.Y), Finite(p.Z), Finite(p.X)};
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return Vec3{a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

// v scaled to unit length, or false where it has none to scale.
bool Normalise(Vec3& v)
{
    const double x = v.X, y = v.Y, z = v.Z;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!std::isfinite(length) || length < 1e-12)
        return false;
    v = Vec3{float(x / length), float(y / length), float(z / length)};
    return true;
}

json FloatArray(const float* values, size_t count)
{
    json array = json::array();
    for (size_t i = 0; i < count; ++i)
        array.push_back(double(values[i]));
    return array;
}

// The running extent of a set of 3-vectors, for an accessor's min and max.
struct Extent
{
    float Min[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max()};
    float Max[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                    std::numeric_limits<float>::lowest()};

    void Add(const Vec3& v)
    {
        const float c[3] = {v.X, v.Y, v.Z};
        for (int i = 0; i < 3; ++i)
        {
            Min[i] = std::min(Min[i], c[i]);
            Max[i] = std::max(Max[i], c[i]);
        }
    }
};

// The vertices of one primitive: the mesh's wedges its triangles use, in
// increasing wedge order (so that a StaticMesh section's vertices keep
// their stored order), and its triangles' corners as indices into them.
struct Primitive
{
    uint32_t Slot = 0;
    std::vector<uint32_t> Wedges;
    std::vector<uint32_t> Indices;
    // The frame's vertex of each of Wedges.
    std::vector<uint32_t> Vertices;
};

// The glTF document and its binary buffer, as they grow.
class GlbBuilder
{
public:
    json Document;
    // The binary chunk's bytes; at the end the header and the JSON chunk go
    // in front of them, in the room reserved for them.
    std::vector<uint8_t> Bin;

    GlbBuilder()
    {
        Document["asset"] = {{"version", "2.0"}, {"generator", "Pakscope"}};
        Document["bufferViews"] = json::array();
        Document["accessors"] = json::array();
    }

    // Room for bytes in the buffer, 4-byte aligned, as a new buffer view
    // (target 0: none; stride 0: none); its index, and where it starts.
    size_t AddView(size_t bytes, int target, int stride, size_t& offset)
    {
        const size_t view = BeginView(bytes, target, stride, offset);
        Bin.resize(offset + bytes);
        return view;
    }

    // The same, the caller appending the view's bytes (Append) before
    // anything else goes into the buffer.
    size_t BeginView(size_t bytes, int target, int stride, size_t& offset)
    {
        Bin.resize((Bin.size() + 3) & ~size_t(3), 0);
        offset = Bin.size();
        json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}};
        if (target)
            view["target"] = target;
        if (stride)
            view["byteStride"] = stride;
        json& views = Document["bufferViews"];
        views.push_back(std::move(view));
        return views.size() - 1;
    }

    void Append(const void* data, size_t bytes)
    {
        const uint8_t* from = static_cast<const uint8_t*>(data);
        Bin.insert(Bin.end(), from, from + bytes);
    }

    size_t AddAccessor(size_t view, size_t byteOffset, int componentType, size_t count,
                       const char* type, json min = nullptr, json max = nullptr)
    {
        json accessor = {{"bufferView", view},
                         {"componentType", componentType},
                         {"count", count},
                         {"type", type}};
        if (byteOffset)
            accessor["byteOffset"] = byteOffset;
        if (!min.is_null())
        {
            accessor["min"] = std::move(min);
            accessor["max"] = std::move(max);
        }
        json& accessors = Document["accessors"];
        accessors.push_back(std::move(accessor));
        return accessors.size() - 1;
    }

    // A view of 3-vectors and its accessor with their exact extent.
    size_t AddVectors(const std::vector<Vec3>& vectors, bool withExtent)
    {
        size_t offset = 0;
        const size_t view = AddView(vectors.size() * 12, ArrayBuffer, 0, offset);
        std::memcpy(Bin.data() + offset, vectors.data(), vectors.size() * 12);
        if (!withExtent)
            return AddAccessor(view, 0, ComponentFloat, vectors.size(), "VEC3");
        Extent extent;
        for (const Vec3& v : vectors)
            extent.Add(v);
        return AddAccessor(view, 0, ComponentFloat, vectors.size(), "VEC3",
                           FloatArray(extent.Min, 3), FloatArray(extent.Max, 3));
    }

    std::vector<uint8_t> Finish()
    {
        Bin.resize((Bin.size() + 3) & ~size_t(3), 0);
        Document["buffers"] = json::array({{{"byteLength", Bin.size()}}});
        std::string text = Document.dump(-1, ' ', false, json::error_handler_t::replace);
        Document = json();
        text.resize((text.size() + 3) & ~size_t(3), ' ');

        const uint64_t total = 12 + 8 + uint64_t(text.size()) + 8 + Bin.size();
        if (total > std::numeric_limits<uint32_t>::max())
            throw std::runtime_error("The mesh is too large for a glTF binary file");
        std::vector<uint8_t> front;
        front.reserve(28 + text.size());
        auto put32 = [&front](uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
                front.push_back(uint8_t(value >> (8 * i)));
        };
        put32(0x46546C67); // "glTF"
        put32(2);
        put32(uint32_t(total));
        put32(uint32_t(text.size()));
        put32(0x4E4F534A); // "JSON"
        front.insert(front.end(), text.begin(), text.end());
        put32(uint32_t(Bin.size()));
        put32(0x004E4942); // "BIN\0"
        Bin.insert(Bin.begin(), front.begin(), front.end());
        return std::move(Bin);
    }
};

// The triangles of each slot the mesh's faces use, in increasing slot
// order, each with its own vertices. Vertex meshes' faces turn around
// (corners 0, 2, 1): the change of axes mirrors them.
std::vector<Primitive> SplitBySlot(const pkgMesh& mesh)
{
    std::map<uint32_t, std::vector<uint32_t>> bySlot;
    for (size_t t = 0; t < mesh.Triangles.size(); ++t)
        bySlot[mesh.Triangles[t].Slot].push_back(uint32_t(t));

    const int order[2][3] = {{0, 1, 2}, {0, 2, 1}};
    const int* corners = order[mesh.IsVertexAnimated() ? 1 : 0];
    std::vector<uint32_t> local(mesh.Wedges.size(), UINT32_MAX);
    std::vector<Primitive> primitives;
    for (auto& [slot, triangles] : bySlot)
    {
        Primitive primitive;
        primitive.Slot = slot;
        for (uint32_t t : triangles)
            for (uint32_t wedge : mesh.Triangles[t].Wedges)
            {
                if (wedge >= mesh.Wedges.size())
                    throw std::runtime_error("A triangle of the mesh names a corner past its " +
                                             std::to_string(mesh.Wedges.size()) + " corners");
                if (local[wedge] == UINT32_MAX)
                {
                    local[wedge] = 0;
                    primitive.Wedges.push_back(wedge);
                }
            }
        std::sort(primitive.Wedges.begin(), primitive.Wedges.end());
        for (size_t i = 0; i < primitive.Wedges.size(); ++i)
            local[primitive.Wedges[i]] = uint32_t(i);
        primitive.Indices.reserve(triangles.size() * 3);
        for (uint32_t t : triangles)
            for (int c = 0; c < 3; ++c)
                primitive.Indices.push_back(local[mesh.Triangles[t].Wedges[corners[c]]]);
        for (uint32_t wedge : primitive.Wedges)
            local[wedge] = UINT32_MAX;
        triangles = std::vector<uint32_t>();
        primitives.push_back(std::move(primitive));
    }
    return primitives;
}

size_t AddIndices(GlbBuilder& glb, const Primitive& primitive)
{
    const bool wide = primitive.Wedges.size() > 65535;
    const size_t size = wide ? 4 : 2;
    size_t offset = 0;
    const size_t view = glb.AddView(primitive.Indices.size() * size, ElementArrayBuffer, 0, offset);
    uint8_t* out = glb.Bin.data() + offset;
    for (uint32_t index : primitive.Indices)
    {
        if (wide)
            std::memcpy(out, &index, 4);
        else
        {
            const uint16_t narrow = uint16_t(index);
            std::memcpy(out, &narrow, 2);
        }
        out += size;
    }
    return glb.AddAccessor(view, 0, wide ? ComponentUInt : ComponentUShort,
                           primitive.Indices.size(), "SCALAR");
}

// Unit normals of the primitive's vertices: the mesh's own where it has a
// usable one, else the sum of the normals of the primitive's faces at the
// vertex, else straight up.
std::vector<Vec3> PrimitiveNormals(const pkgMesh& mesh, const Primitive& primitive,
                                   const std::vector<Vec3>& positions)
{
    std::vector<Vec3> normals(primitive.Wedges.size());
    std::vector<bool> ok(normals.size(), false);
    bool missing = false;
    for (size_t i = 0; i < normals.size(); ++i)
    {
        const uint32_t vertex = mesh.Wedges[primitive.Wedges[i]].Vertex;
        if (vertex < mesh.Normals.size())
        {
            normals[i] = ToGltf(mesh.Normals[vertex]);
            ok[i] = Normalise(normals[i]);
        }
        missing = missing || !ok[i];
    }
    if (!missing)
        return normals;

    std::vector<Vec3> sums(normals.size());
    for (size_t t = 0; t + 2 < primitive.Indices.size(); t += 3)
    {
        const uint32_t* corner = &primitive.Indices[t];
        const Vec3& a = positions[corner[0]];
        const Vec3& b = positions[corner[1]];
        const Vec3& c = positions[corner[2]];
        Vec3 face =
            Cross(Vec3{b.X - a.X, b.Y - a.Y, b.Z - a.Z}, Vec3{c.X - a.X, c.Y - a.Y, c.Z - a.Z});
        if (!Normalise(face))
            continue;
        for (int k = 0; k < 3; ++k)
        {
            Vec3& sum = sums[corner[k]];
            sum = Vec3{sum.X + face.X, sum.Y + face.Y, sum.Z + face.Z};
        }
    }
    for (size_t i = 0; i < normals.size(); ++i)
        if (!ok[i])
        {
            normals[i] = sums[i];
            if (!Normalise(normals[i]))
                normals[i] = Vec3{0, 1, 0};
        }
    return normals;
}

// The morph targets of a primitive, frame 1 onward, as displacements from
// frame 0, all in one view; the accessors' indices, in frame order.
std::vector<size_t> AddTargets(GlbBuilder& glb, const pkgMesh& mesh, const Primitive& primitive,
                               const std::vector<Vec3>& base, uint32_t frames)
{
    static_assert(sizeof(Vec3) == 12, "three packed floats");
    const size_t count = primitive.Wedges.size();
    const size_t frameBytes = count * 12;
    size_t offset = 0;
    const size_t view = glb.BeginView(frameBytes * (frames - 1), ArrayBuffer, 12, offset);
    std::vector<size_t> accessors;
    accessors.reserve(frames - 1);
    const uint32_t* vertices = primitive.Vertices.data();
    const Vec3* from = base.data();
    std::vector<Vec3> moved(count);
    for (uint32_t f = 1; f < frames; ++f)
    {
        // A point that is not finite stays where frame 0 has it.
        const pkgMeshPoint* frame = mesh.Frame(f);
        float lo[3], hi[3];
        for (int c = 0; c < 3; ++c)
        {
            lo[c] = std::numeric_limits<float>::max();
            hi[c] = std::numeric_limits<float>::lowest();
        }
        for (size_t i = 0; i < count; ++i)
        {
            const pkgMeshPoint& p = frame[vertices[i]];
            const float x = Finite(-p.Y - from[i].X);
            const float y = Finite(p.Z - from[i].Y);
            const float z = Finite(p.X - from[i].Z);
            moved[i] = Vec3{x, y, z};
            lo[0] = std::min(lo[0], x);
            lo[1] = std::min(lo[1], y);
            lo[2] = std::min(lo[2], z);
            hi[0] = std::max(hi[0], x);
            hi[1] = std::max(hi[1], y);
            hi[2] = std::max(hi[2], z);
        }
        glb.Append(moved.data(), frameBytes);
        accessors.push_back(glb.AddAccessor(view, (f - 1) * frameBytes, ComponentFloat, count,
                                            "VEC3", FloatArray(lo, 3), FloatArray(hi, 3)));
    }
    return accessors;
}

void AddMaterials(GlbBuilder& glb, const pkgMesh& mesh, const std::vector<pkgSlotTexture>& textures,
                  const std::vector<Primitive>& primitives)
{
    json materials = json::array();
    json images = json::array();
    json gltfTextures = json::array();
    bool unlit = false;
    // The textures embedded so far, and the index of each one's glTF texture:
    // slots that show the same picture share it.
    std::vector<std::pair<const pkgSlotTexture*, size_t>> embedded;
    for (const Primitive& primitive : primitives)
    {
        const uint32_t slot = primitive.Slot;
        const pkgSlotTexture* texture = slot < textures.size() ? &textures[slot] : nullptr;
        const uint32_t flags = slot < mesh.Slots.size() ? mesh.Slots[slot].PolyFlags : 0;

        json material;
        material["name"] = texture && !texture->MaterialName.empty()
                               ? texture->MaterialName
                               : "Slot " + std::to_string(slot);
        json pbr = {{"metallicFactor", 0.0}, {"roughnessFactor", 1.0}};
        const pkgRgbaImage* image = texture && texture->Found ? &texture->Image : nullptr;
        const auto same =
            !image ? embedded.end()
                   : std::find_if(embedded.begin(), embedded.end(),
                                  [texture](const std::pair<const pkgSlotTexture*, size_t>& other)
                                  {
                                      const pkgSlotTexture& seen = *other.first;
                                      return seen.TextureName == texture->TextureName &&
                                             seen.Image.Width == texture->Image.Width &&
                                             seen.Image.Height == texture->Image.Height &&
                                             seen.Image.Pixels == texture->Image.Pixels;
                                  });
        if (image && same != embedded.end())
            pbr["baseColorTexture"] = {{"index", same->second}};
        else if (image && image->Width && image->Height &&
                 image->Pixels.size() == uint64_t(image->Width) * image->Height * 4)
        {
            const std::vector<uint8_t> png = psEncodePng(*image);
            size_t offset = 0;
            const size_t view = glb.AddView(png.size(), 0, 0, offset);
            std::memcpy(glb.Bin.data() + offset, png.data(), png.size());
            json gltfImage = {{"bufferView", view}, {"mimeType", "image/png"}};
            if (!texture->TextureName.empty())
                gltfImage["name"] = texture->TextureName;
            images.push_back(std::move(gltfImage));
            gltfTextures.push_back({{"sampler", 0}, {"source", images.size() - 1}});
            pbr["baseColorTexture"] = {{"index", gltfTextures.size() - 1}};
            embedded.emplace_back(texture, gltfTextures.size() - 1);
        }
        material["pbrMetallicRoughness"] = std::move(pbr);
        if (flags & FlagTwoSided)
            material["doubleSided"] = true;
        if (flags & (FlagTranslucent | FlagModulated))
            material["alphaMode"] = "BLEND";
        else if (flags & FlagMasked)
            material["alphaMode"] = "MASK";
        if (flags & FlagUnlit)
        {
            material["extensions"]["KHR_materials_unlit"] = json::object();
            unlit = true;
        }
        materials.push_back(std::move(material));
    }
    glb.Document["materials"] = std::move(materials);
    if (!images.empty())
    {
        glb.Document["images"] = std::move(images);
        glb.Document["textures"] = std::move(gltfTextures);
        glb.Document["samplers"] = json::array({{{"wrapS", Repeat},
                                                 {"wrapT", Repeat},
                                                 {"magFilter", Linear},
                                                 {"minFilter", LinearMipmapLinear}}});
    }
    if (unlit)
        glb.Document["extensionsUsed"] = json::array({"KHR_materials_unlit"});
}

// One animation per sequence, driving the node's morph weights. Every
// sequence's output is a run of rows of one table whose row r shows frame
// min(r, frames - 1) (row f: weight 1 on target f - 1; row 0 all zero), and
// the key times of the sequences of one rate share one view.
struct AnimationPlan
{
    struct Keys
    {
        const pkgMeshSequence* Sequence;
        uint64_t First; // the table's row of key 0
        uint64_t Count;
        double Rate;
    };
    std::vector<Keys> Sequences;
    uint64_t Rows = 0;
    uint64_t Targets = 0;
    std::map<double, uint64_t> KeysByRate; // the most keys of each rate

    uint64_t Bytes() const
    {
        uint64_t bytes = Rows * Targets * 4;
        for (const auto& rate : KeysByRate)
            bytes += rate.second * 4;
        return bytes;
    }
};

// Whether count keys at j / rate seconds are finite and strictly increasing
// as single-precision floats (the last two are the closest).
bool TimesIncrease(uint64_t count, double rate)
{
    const double last = double(count - 1) / rate;
    if (!(last <= std::numeric_limits<float>::max()))
        return false;
    return count < 2 || float(last) > float(double(count - 2) / rate);
}

// The keys of every sequence; throws where the weights would be out of all
// proportion to the mesh.
AnimationPlan PlanAnimations(const pkgMesh& mesh, uint32_t frames)
{
    AnimationPlan plan;
    plan.Targets = frames - 1;
    auto& sequences = plan.Sequences;
    auto& rows = plan.Rows;
    auto& keysByRate = plan.KeysByRate;
    for (const pkgMeshSequence& sequence : mesh.Sequences)
    {
        AnimationPlan::Keys keys;
        keys.Sequence = &sequence;
        keys.First = std::min<uint64_t>(sequence.StartFrame, frames - 1);
        keys.Count =
            std::min<uint64_t>(std::max<uint32_t>(sequence.FrameCount, 1), frames + KeysPastFrames);
        // A rate that is not a positive number, or whose times do not fit
        // single precision or do not increase there, plays at a frame a second.
        double rate = sequence.Rate;
        if (!(rate > 0) || !std::isfinite(rate) || !TimesIncrease(keys.Count, rate))
            rate = 1;
        keys.Rate = rate;
        rows = std::max(rows, keys.First + keys.Count);
        uint64_t& most = keysByRate[rate];
        most = std::max(most, keys.Count);
        sequences.push_back(keys);
    }

    const uint64_t budget =
        std::max(MinWeightBudget, WeightsPerPoint * uint64_t(mesh.Positions.size()) * 3);
    if (rows * plan.Targets > budget)
        throw std::runtime_error("The mesh's animations would take " +
                                 std::to_string(rows * plan.Targets) +
                                 " morph weights, too many to export");
    return plan;
}

void AddAnimations(GlbBuilder& glb, const AnimationPlan& plan, uint32_t frames)
{
    const uint64_t targets = plan.Targets;
    const uint64_t rows = plan.Rows;
    size_t tableOffset = 0;
    const size_t table = glb.AddView(size_t(rows * targets * 4), 0, 0, tableOffset);
    uint8_t* weights = glb.Bin.data() + tableOffset;
    std::memset(weights, 0, size_t(rows * targets * 4)); // 0.0f is all zero bits
    const float one = 1.0f;
    for (uint64_t r = 0; r < rows; ++r)
    {
        const uint64_t frame = std::min<uint64_t>(r, frames - 1);
        if (frame > 0)
            std::memcpy(weights + (r * targets + frame - 1) * 4, &one, 4);
    }

    std::map<double, size_t> timeViews;
    for (auto& [rate, most] : plan.KeysByRate)
    {
        size_t offset = 0;
        timeViews[rate] = glb.AddView(size_t(most * 4), 0, 0, offset);
        for (uint64_t j = 0; j < most; ++j)
        {
            const float time = float(double(j) / rate);
            std::memcpy(glb.Bin.data() + offset + j * 4, &time, 4);
        }
    }

    json animations = json::array();
    for (const AnimationPlan::Keys& keys : plan.Sequences)
    {
        const float last = float(double(keys.Count - 1) / keys.Rate);
        const size_t input =
            glb.AddAccessor(timeViews[keys.Rate], 0, ComponentFloat, size_t(keys.Count), "SCALAR",
                            json::array({0.0}), json::array({double(last)}));
        const size_t output =
            glb.AddAccessor(table, size_t(keys.First * targets * 4), ComponentFloat,
                            size_t(keys.Count * targets), "SCALAR");
        animations.push_back(
            {{"name", keys.Sequence->Name},
             {"samplers",
              json::array({{{"input", input}, {"output", output}, {"interpolation", "STEP"}}})},
             {"channels",
              json::array({{{"sampler", 0}, {"target", {{"node", 0}, {"path", "weights"}}}}})}});
    }
    glb.Document["animations"] = std::move(animations);
}
} // namespace

std::vector<uint8_t> psMeshToGlb(const pkgMesh& mesh, const std::vector<pkgSlotTexture>& textures)
{
    if (mesh.Triangles.empty())
        throw std::runtime_error("The mesh has no triangles");
    const uint32_t frames = mesh.IsVertexAnimated() ? mesh.FrameCount : 1;
    if (frames == 0 || mesh.Positions.size() < uint64_t(mesh.FrameCount) * mesh.FrameVerts ||
        mesh.FrameCount < frames)
        throw std::runtime_error("The mesh's frames hold fewer points than it says");

    std::vector<Primitive> primitives = SplitBySlot(mesh);
    // The buffer's bytes, reserved at once: a vertex mesh's targets make
    // most of them.
    uint64_t bytes = 0;
    for (Primitive& primitive : primitives)
    {
        primitive.Vertices.reserve(primitive.Wedges.size());
        for (uint32_t wedge : primitive.Wedges)
        {
            if (mesh.Wedges[wedge].Vertex >= mesh.FrameVerts)
                throw std::runtime_error("A corner of the mesh names a vertex past its " +
                                         std::to_string(mesh.FrameVerts) + " vertices");
            primitive.Vertices.push_back(mesh.Wedges[wedge].Vertex);
        }
        const uint64_t count = primitive.Wedges.size();
        bytes += count * (12 * uint64_t(frames) + (mesh.IsVertexAnimated() ? 8 : 20)) +
                 primitive.Indices.size() * 4 + 16;
    }
    const uint64_t meshBytes = uint64_t(mesh.Positions.size()) * sizeof(pkgMeshPoint) +
                               uint64_t(mesh.Wedges.size()) * sizeof(pkgMeshWedge) +
                               uint64_t(mesh.Triangles.size()) * sizeof(pkgMeshTriangle);
    if (bytes > std::max(MinGeometryBudget, BytesPerMeshByte * meshBytes))
        throw std::runtime_error("The mesh's file would take " +
                                 std::to_string((bytes + 500000) / 1000000) +
                                 " MB, out of all proportion to the mesh");
    const bool animated = frames > 1 && !mesh.Sequences.empty();
    AnimationPlan plan;
    if (animated)
        plan = PlanAnimations(mesh, frames);
    bytes += plan.Bytes() + 16;
    for (const Primitive& primitive : primitives)
        if (primitive.Slot < textures.size() && textures[primitive.Slot].Found)
            bytes += textures[primitive.Slot].Image.Pixels.size() + 1024;
    if (bytes > std::numeric_limits<uint32_t>::max())
        throw std::runtime_error("The mesh is too large for a glTF binary file");

    // Room for the JSON too, so that it goes in front of the binary chunk
    // without a second copy of the file: about 200 bytes an accessor.
    const uint64_t accessors =
        2 * mesh.Sequences.size() + 16 + primitives.size() * (4 + uint64_t(frames));
    GlbBuilder glb;
    glb.Bin.reserve(size_t(bytes + 200 * accessors));
    json gltfPrimitives = json::array();
    for (size_t p = 0; p < primitives.size(); ++p)
    {
        const Primitive& primitive = primitives[p];
        const size_t count = primitive.Wedges.size();
        std::vector<Vec3> positions(count);
        std::vector<float> coordinates(count * 2);
        const pkgMeshPoint* frame0 = mesh.Frame(0);
        for (size_t i = 0; i < count; ++i)
        {
            const pkgMeshWedge& wedge = mesh.Wedges[primitive.Wedges[i]];
            positions[i] = ToGltf(frame0[wedge.Vertex]);
            coordinates[2 * i] = Finite(wedge.U);
            coordinates[2 * i + 1] = Finite(wedge.V);
        }

        json attributes;
        attributes["POSITION"] = glb.AddVectors(positions, true);
        if (!mesh.IsVertexAnimated())
            attributes["NORMAL"] =
                glb.AddVectors(PrimitiveNormals(mesh, primitive, positions), false);
        {
            size_t offset = 0;
            const size_t view = glb.AddView(count * 8, ArrayBuffer, 0, offset);
            std::memcpy(glb.Bin.data() + offset, coordinates.data(), count * 8);
            attributes["TEXCOORD_0"] = glb.AddAccessor(view, 0, ComponentFloat, count, "VEC2");
        }
        json gltfPrimitive = {{"attributes", std::move(attributes)},
                              {"indices", AddIndices(glb, primitive)},
                              {"material", p},
                              {"mode", Triangles}};
        if (frames > 1)
        {
            json targets = json::array();
            for (size_t accessor : AddTargets(glb, mesh, primitive, positions, frames))
                targets.push_back({{"POSITION", accessor}});
            gltfPrimitive["targets"] = std::move(targets);
        }
        gltfPrimitives.push_back(std::move(gltfPrimitive));
    }
    AddMaterials(glb, mesh, textures, primitives);
    if (animated)
        AddAnimations(glb, plan, frames);

    glb.Document["meshes"] = json::array({{{"primitives", std::move(gltfPrimitives)}}});
    glb.Document["nodes"] = json::array({{{"mesh", 0}}});
    glb.Document["scenes"] = json::array({{{"nodes", json::array({0})}}});
    glb.Document["scene"] = 0;
    return glb.Finish();
}
