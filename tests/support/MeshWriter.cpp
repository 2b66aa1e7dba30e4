/*
 * Writes the serialized data of a test mesh object of class Mesh, LodMesh, VertMesh or StaticMesh
 * into a PackageWriter, so the mesh readers can be tried on known bytes. AddTo imports the class
 * under Engine, asks Data for the bytes and adds the export. Data writes a property list, then the
 * class's own layout through the local Out helper. Fields are chosen by Kind, by the writer's
 * Version and, for VertMesh, by InternalVersion. Any count, field or lazy end offset named in
 * m_lies is written with the value given there, so a test can make counts or offsets disagree with
 * the bytes that follow.
 */
#include "MeshWriter.h"

#include "PropertyBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace
{
class Out
{
public:
    // m_at is where Bytes will start in the file, and lies maps field names to the values to write
    // in place of the true ones.
    Out(PackageWriter& writer, uint32_t at, const std::map<std::string, int64_t>& lies)
        : m_writer(writer), m_at(at), m_lies(lies)
    {
    }

    std::vector<uint8_t> Bytes;

    // Returns the override for field if m_lies holds one, else value. With Verts mapped to 5, a
    // true count of 12 is written as 5.
    int64_t Value(const std::string& field, int64_t value) const
    {
        const auto lie = m_lies.find(field);
        return lie == m_lies.end() ? value : lie->second;
    }
    void U8(uint8_t value) { Bytes.push_back(value); }
    void U16(uint16_t value) { PackageWriter::Put16(Bytes, value); }
    void U32(uint32_t value) { PackageWriter::Put32(Bytes, value); }
    void Field(const std::string& field, int64_t value)
    {
        U32(static_cast<uint32_t>(Value(field, value)));
    }
    void Float(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void Floats(const std::array<float, 3>& v)
    {
        for (float f : v)
            Float(f);
    }
    void Compact(int32_t value) { PackageWriter::PutCompact(Bytes, value); }
    // Counts are written as compact integers, after any override found in m_lies under the field's
    // name.
    void Count(const std::string& field, size_t count)
    {
        Compact(static_cast<int32_t>(Value(field, static_cast<int64_t>(count))));
    }
    // A name is written as the compact index that the writer's NameOf returns for it.
    void Name(const std::string& text) { Compact(m_writer.NameOf(text)); }
    // Writes two corners, min then max, followed by a single byte of 1.
    void Box(const std::array<std::array<float, 3>, 2>& box)
    {
        Floats(box[0]);
        Floats(box[1]);
        U8(1);
    }
    // Writes the centre of the box, then the float 1 when fourFloats is set.
    void Sphere(const std::array<std::array<float, 3>, 2>& box, bool fourFloats)
    {
        for (int i = 0; i < 3; ++i)
            Float((box[0][i] + box[1][i]) / 2);
        if (fourFloats)
            Float(1);
    }
    // Starts a lazy array (from version 62): the place of its end offset.
    size_t LazyStart(bool lazy)
    {
        // The placeholder is four zero bytes, which LazyEnd overwrites once the array has been
        // written.
        const size_t place = Bytes.size();
        if (lazy)
            U32(0);
        return place;
    }
    void LazyEnd(bool lazy, size_t place, const std::string& field)
    {
        if (!lazy)
            return;
        // The end is an absolute file offset: with m_at 1000 and 40 bytes written so far it is
        // 1040, unless m_lies holds field + ".End", such as Verts.End. The offset is stored low
        // byte first.
        const auto end =
            static_cast<uint32_t>(Value(field + ".End", static_cast<int64_t>(m_at + Bytes.size())));
        for (int i = 0; i < 4; ++i)
            Bytes[place + static_cast<size_t>(i)] = static_cast<uint8_t>(end >> (8 * i));
    }

private:
    PackageWriter& m_writer;
    uint32_t m_at;
    // Held by reference, so the map must outlive this Out, as it does inside Data.
    const std::map<std::string, int64_t>& m_lies;
};

using Box = std::array<std::array<float, 3>, 2>;

Box Extent(const std::vector<MeshWriter::Vertex>& frame)
{
    // An empty frame gives the all-zero box. Otherwise the first vertex sets both corners and the
    // later ones widen them.
    Box box{};
    for (size_t i = 0; i < frame.size(); ++i)
    {
        const float p[3] = {static_cast<float>(frame[i].X), static_cast<float>(frame[i].Y),
                            static_cast<float>(frame[i].Z)};
        for (int k = 0; k < 3; ++k)
        {
            box[0][k] = i == 0 ? p[k] : std::min(box[0][k], p[k]);
            box[1][k] = i == 0 ? p[k] : std::max(box[1][k], p[k]);
        }
    }
    return box;
}

uint32_t Packed(const MeshWriter::Vertex& v)
{
    // X and Y get 11 bits each and Z gets 10 bits, at bits 0, 11 and 22. Values are cut to their
    // low bits, so an X of 2049 is stored as 1.
    return (static_cast<uint32_t>(v.X) & 0x7FF) | (static_cast<uint32_t>(v.Y) & 0x7FF) << 11 |
           (static_cast<uint32_t>(v.Z) & 0x3FF) << 22;
}

uint32_t PackedNormal(const std::array<float, 3>& n)
{
    uint32_t packed = 0;
    for (int k = 0; k < 3; ++k)
    {
        // Each component from -1 to 1 maps to 0..1023 by n * 512 + 512, rounded and clamped. So 0
        // gives 512, -1 gives 0, and 1 gives 1024, which clamps to 1023. The three components land
        // at bits 0, 10 and 20.
        const long value = std::lround(n[static_cast<size_t>(k)] * 512 + 512);
        packed |= static_cast<uint32_t>(std::clamp(value, 0L, 1023L)) << (10 * k);
    }
    return packed;
}
} // namespace

const char* MeshWriter::ClassName(Class meshClass)
{
    switch (meshClass)
    {
    case Mesh:
        return "Mesh";
    case LodMesh:
        return "LodMesh";
    case VertMesh:
        return "VertMesh";
    case StaticMesh:
        return "StaticMesh";
    }
    // Reached only for a value outside the four listed cases.
    return "";
}

std::vector<uint8_t> MeshWriter::Data(PackageWriter& writer, uint32_t at) const
{
    const uint16_t version = writer.Version;
    // Puts None in the name table before any property list or sequence refers to it.
    writer.NameOf("None");

    PropertyBytes properties(writer);
    properties.Raw(ExtraProperties);
    // StaticMesh materials become one array property: a compact element count, then each element's
    // own property list closed by End.
    if (Kind == StaticMesh && !StaticMaterials.empty())
    {
        std::vector<uint8_t> value =
            PropertyBytes::Compact(static_cast<int32_t>(StaticMaterials.size()));
        for (const StaticMaterial& material : StaticMaterials)
        {
            PropertyBytes element(writer);
            if (material.HasMaterial)
                element.Object("Material", material.Material);
            element.Bool("EnableCollision", material.EnableCollision).End();
            value.insert(value.end(), element.Bytes.begin(), element.Bytes.end());
        }
        properties.Tag("Materials", 9, value);
    }
    properties.End();

    // Offsets count from the start of the data, the property list included.
    Out out(writer, at, m_lies);
    // Out starts with the property bytes, so the lazy end offsets, which count from m_at, include
    // them.
    out.Bytes = properties.Bytes;

    // Both the lazy arrays and the four-float spheres begin at version 62.
    const bool lazy = version >= 62;
    const bool sphere4 = version >= 62;
    const std::vector<Vertex> none;
    const std::vector<Vertex>& frame0 = Frames.empty() ? none : Frames[0];
    // Without explicit Bounds, the box is the extent of the first frame, or all zeros when there
    // are no frames. StaticMesh instead takes the extent of its vertex positions when it has any.
    Box bounds = Bounds ? *Bounds : Extent(frame0);
    if (Kind == StaticMesh && !Bounds)
    {
        for (size_t i = 0; i < Vertices.size(); ++i)
            for (size_t k = 0; k < 3; ++k)
            {
                const float p = Vertices[i].Position[k];
                bounds[0][k] = i == 0 ? p : std::min(bounds[0][k], p);
                bounds[1][k] = i == 0 ? p : std::max(bounds[1][k], p);
            }
    }
    out.Box(bounds);
    out.Sphere(bounds, sphere4);

    const size_t stored = frame0.size();
    // FrameVerts is the length of the remap table when there is one, else the first frame's vertex
    // count. vertCount sums all frames, so 3 frames of 4 vertices give 12.
    const size_t frameVerts = ReMapAnimVerts.empty() ? stored : ReMapAnimVerts.size();
    size_t vertCount = 0;
    for (const auto& frame : Frames)
        vertCount += frame.size();

    auto frameBoxes = [&]
    {
        out.Count("BoundingBoxes", Frames.size());
        for (const auto& frame : Frames)
            out.Box(Extent(frame));
        out.Count("BoundingSpheres", Frames.size());
        for (const auto& frame : Frames)
            out.Sphere(Extent(frame), sphere4);
    };
    // ue2 selects the VertMesh layout. It adds a leading float from version 115 and writes a
    // compact 1 and None after the name instead of a single None. From version 112 it also writes
    // an extra compact 0 after each notify.
    auto sequences = [&](bool ue2)
    {
        out.Count("AnimSeqs", Sequences.size());
        for (const Sequence& sequence : Sequences)
        {
            if (ue2 && version >= 115)
                out.Float(0);
            out.Name(sequence.Name);
            if (ue2)
            {
                out.Compact(1);
                out.Name("None");
            }
            else
                out.Name("None");
            out.U32(sequence.StartFrame);
            out.U32(sequence.FrameCount);
            out.Count("Notifys", sequence.NotifyFunctions.size());
            for (const std::string& function : sequence.NotifyFunctions)
            {
                // Every notify gets the float 0.5 before its function name.
                out.Float(0.5f);
                out.Name(function);
                if (ue2 && version >= 112)
                    out.Compact(0);
            }
            out.Float(sequence.Rate);
        }
    };
    auto faces = [&](const std::string& field, const std::vector<Face>& list)
    {
        out.Count(field, list.size());
        for (const Face& face : list)
        {
            for (uint16_t w : face.Wedges)
                out.U16(w);
            out.U16(face.Material);
        }
    };
    auto materials = [&]
    {
        out.Count("Materials", Materials.size());
        for (const Material& material : Materials)
        {
            out.U32(material.PolyFlags);
            out.U32(material.TextureIndex);
        }
    };
    auto textures = [&]
    {
        out.Count("Textures", Textures.size());
        for (int32_t texture : Textures)
            out.Compact(texture);
    };
    auto lodTail = [&]
    {
        out.Float(1); // MeshScaleMax
        out.Float(0); // LODHysteresis
        out.Float(1); // LODStrength
        out.U32(10);  // LODMinVerts
        out.Float(0); // LODMorph
        out.Float(0); // LODZDisplace
    };

    if (Kind == Mesh || Kind == LodMesh)
    {
        // When version is 62 or more, each lazy array is preceded by its end offset: LazyStart
        // reserves the slot and LazyEnd fills it after the array.
        size_t place = out.LazyStart(lazy);
        out.Count("Verts", vertCount);
        for (const auto& frame : Frames)
            for (const Vertex& v : frame)
            {
                // Eight-byte vertices keep X, Y and Z in 16 bits each, plus a zero word. Otherwise
                // Packed squeezes each vertex into 32 bits.
                if (EightByteVertices)
                {
                    out.U16(static_cast<uint16_t>(v.X));
                    out.U16(static_cast<uint16_t>(v.Y));
                    out.U16(static_cast<uint16_t>(v.Z));
                    out.U16(0);
                }
                else
                    out.U32(Packed(v));
            }
        out.LazyEnd(lazy, place, "Verts");

        place = out.LazyStart(lazy);
        out.Count("Tris", Tris.size());
        for (const Tri& tri : Tris)
        {
            for (uint16_t v : tri.Verts)
                out.U16(v);
            for (const auto& uv : tri.UV)
            {
                out.U8(uv[0]);
                out.U8(uv[1]);
            }
            out.U32(tri.PolyFlags);
            out.U32(tri.TextureIndex);
        }
        out.LazyEnd(lazy, place, "Tris");

        sequences(false);

        place = out.LazyStart(lazy); // Connects
        out.Compact(0);
        out.LazyEnd(lazy, place, "Connects");
        out.Box(bounds);
        out.Sphere(bounds, sphere4);
        place = out.LazyStart(lazy); // VertLinks
        out.Compact(0);
        out.LazyEnd(lazy, place, "VertLinks");
        textures();
        frameBoxes();
        out.Field("FrameVerts", static_cast<int64_t>(frameVerts));
        out.Field("AnimFrames", static_cast<int64_t>(Frames.size()));
        out.U32(0); // AndFlags
        out.U32(0); // OrFlags
        out.Floats(Scale);
        out.Floats(Origin);
        for (int32_t angle : RotOrigin)
            out.U32(static_cast<uint32_t>(angle));
        out.U32(0); // CurPoly
        out.U32(0); // CurVertex
        // Version 65 adds a single float 1. From version 66 that float is preceded by a compact 1.
        if (version == 65)
            out.Float(1);
        else if (version >= 66)
        {
            out.Compact(1);
            out.Float(1);
        }

        if (Kind == LodMesh)
        {
            out.Compact(0); // CollapsePointThus
            out.Compact(0); // FaceLevel
            faces("Faces", Faces);
            out.Compact(0); // CollapseWedgeThus
            out.Count("Wedges", Wedges.size());
            for (const Wedge& wedge : Wedges)
            {
                out.U16(wedge.Vertex);
                out.U8(static_cast<uint8_t>(wedge.U));
                out.U8(static_cast<uint8_t>(wedge.V));
            }
            materials();
            faces("SpecialFaces", SpecialFaces);
            // ModelVerts is FrameVerts less SpecialVerts. OldFrameVerts is the first frame's
            // stored count, which differs from FrameVerts only when a remap table is given.
            out.Field("ModelVerts", static_cast<int64_t>(frameVerts - SpecialVerts));
            out.Field("SpecialVerts", SpecialVerts);
            lodTail();
            out.Count("ReMapAnimVerts", ReMapAnimVerts.size());
            for (uint16_t k : ReMapAnimVerts)
                out.U16(k);
            out.Field("OldFrameVerts", static_cast<int64_t>(stored));
        }
    }
    else if (Kind == VertMesh)
    {
        // The VertMesh fields follow InternalVersion. Versions 1 and below get the two extra empty
        // arrays, 3 and up get the block of zero fields after lodTail, and 4 and up get one more
        // float.
        out.Field("InternalVersion", InternalVersion);
        out.Field("ModelVerts", static_cast<int64_t>(frameVerts));
        out.Count("Verts", vertCount);
        for (const auto& frame : Frames)
            for (const Vertex& v : frame)
                out.U32(Packed(v));
        if (InternalVersion <= 1)
            out.Compact(0); // old triangles
        textures();
        out.Floats(Scale);
        out.Floats(Origin);
        for (int32_t angle : RotOrigin)
            out.U32(static_cast<uint32_t>(angle));
        if (InternalVersion <= 1)
            out.Compact(0); // old array
        out.Compact(0);     // FaceLevel
        faces("Faces", Faces);
        out.Compact(0); // CollapseWedgeThus
        out.Count("Wedges", Wedges.size());
        for (const Wedge& wedge : Wedges)
        {
            out.U16(wedge.Vertex);
            // LodMesh wedges cut U and V to one byte each, but VertMesh wedges store them as
            // floats.
            out.Float(wedge.U);
            out.Float(wedge.V);
        }
        materials();
        lodTail();
        if (InternalVersion >= 3)
        {
            out.U32(0);     // impostor flag
            out.Compact(0); // material
            out.Floats({0, 0, 0});
            for (int i = 0; i < 3; ++i)
                out.U32(0); // rotation
            out.Floats({1, 1, 1});
            out.U32(0); // colour
            for (int i = 0; i < 3; ++i)
                out.U32(0); // modes
        }
        if (InternalVersion >= 4)
            out.Float(1); // SkinTesselationFactor
        out.Compact(0);   // AnimMeshVerts
        out.U32(0);       // StreamVersion
        out.Compact(0);   // second vertex array
        out.Compact(0);   // float array
        sequences(true);
        out.Count("Normals", Normals.size());
        for (const Floats3& normal : Normals)
            out.U32(PackedNormal(normal));
        out.Field("FrameVerts", static_cast<int64_t>(frameVerts));
        out.Field("AnimFrames", static_cast<int64_t>(Frames.size()));
        frameBoxes();
    }
    else
    {
        // StaticMesh writes its sections, the bounds, and a vertex stream of positions and
        // normals. Then come empty colour and alpha streams, each followed by a 1, the UV streams,
        // and the index buffers.
        out.Count("Sections", Sections.size());
        for (const Section& section : Sections)
        {
            out.U32(section.IsStrip);
            out.U16(section.FirstIndex);
            out.U16(section.MinVertexIndex);
            out.U16(section.MaxVertexIndex);
            out.U16(section.TriangleCount);
            out.U16(section.NumPrimitives);
        }
        out.Box(bounds);
        out.Count("VertexStream", Vertices.size());
        for (const StaticVertex& vertex : Vertices)
        {
            out.Floats(vertex.Position);
            out.Floats(vertex.Normal);
        }
        out.U32(1);     // revision
        out.Compact(0); // ColorStream
        out.U32(1);
        out.Compact(0); // AlphaStream
        out.U32(1);
        out.Count("UVStreams", UVStreams.size());
        for (size_t s = 0; s < UVStreams.size(); ++s)
        {
            // The first UV stream's count is overridden under UVStream, and later ones under
            // UVStream1, UVStream2 and so on.
            out.Count(s == 0 ? "UVStream" : "UVStream" + std::to_string(s), UVStreams[s].size());
            for (const UV& uv : UVStreams[s])
            {
                out.Float(uv.U);
                out.Float(uv.V);
            }
            out.U32(static_cast<uint32_t>(s)); // CoordinateIndex
            out.U32(1);                        // revision
        }
        out.Count("IndexBuffer", Indices.size());
        for (uint16_t index : Indices)
            out.U16(index);
        out.U32(1);
        out.Compact(0); // WireframeIndexBuffer
        out.U32(1);
    }
    // Trailer is appended unchanged after the class layout, whatever Kind is.
    out.Bytes.insert(out.Bytes.end(), Trailer.begin(), Trailer.end());
    return out.Bytes;
}

int32_t MeshWriter::ClassImport(PackageWriter& writer, const std::string& className)
{
    // The names are added before the tables are searched, so the comparisons below work on name
    // indexes.
    const int32_t core = writer.NameOf("Core");
    const int32_t packageName = writer.NameOf("Package");
    const int32_t classClass = writer.NameOf("Class");
    const int32_t engineName = writer.NameOf("Engine");
    const int32_t name = writer.NameOf(className);
    int32_t engine = 0;
    // Import references are negative: the import at index i is -(i + 1), so index 2 gives -3. The
    // Engine package is matched as a top-level import (Package 0) of class Package, and the last
    // match wins.
    for (size_t i = 0; i < writer.Imports.size(); ++i)
    {
        const TestImport& item = writer.Imports[i];
        if (item.ObjectName == engineName && item.ClassName == packageName && item.Package == 0)
            engine = -static_cast<int32_t>(i) - 1;
    }
    // An import is added only when none was found, so repeated calls share one Engine import.
    if (engine == 0)
        engine = writer.Import(TestImport().ClassIn(core).OfClass(packageName).Named(engineName));
    // The same search is made for the class itself inside Engine, and a match returns the existing
    // reference instead of adding a duplicate.
    for (size_t i = 0; i < writer.Imports.size(); ++i)
    {
        const TestImport& item = writer.Imports[i];
        if (item.ObjectName == name && item.ClassName == classClass && item.Package == engine)
            return -static_cast<int32_t>(i) - 1;
    }
    return writer.Import(TestImport().ClassIn(core).OfClass(classClass).In(engine).Named(name));
}

int32_t MeshWriter::AddTo(PackageWriter& writer, const std::string& name) const
{
    writer.NameOf("None");
    const int32_t cls = ClassImport(writer, ClassName(Kind));
    const int32_t objectName = writer.NameOf(name);
    // Data is given NextDataOffset as its m_at, so the lazy end offsets it writes are counted from
    // that position.
    const std::vector<uint8_t> data = Data(writer, writer.NextDataOffset());
    return writer.Export(TestExport().OfClass(cls).Named(objectName).Flags(0x00070004), data);
}
