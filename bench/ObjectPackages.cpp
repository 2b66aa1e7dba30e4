/*
 * Builds the object-benchmark packages with the test PackageWriter and PackageBuilder. Each
 * function names its file from its size argument and returns at once if that file exists.
 * Otherwise it imports its classes from Engine, encodes tagged properties with PropertyBytes,
 * appends any raw data, exports the object or objects and writes the file. Random content comes
 * from fixed-seed mt19937 generators, so a rebuilt file repeats the old one. An existing file is
 * reused without checking its content, so a change here needs the old files deleted.
 */
#include "ObjectPackages.h"

#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"

#include <filesystem>
#include <random>

namespace
{
// One actor's properties; n varies their number.
void ActorProperties(PackageWriter& w, PropertyBytes& p, std::mt19937& random, int32_t self,
                     int32_t texture)
{
    // Between 5 and 44 properties, each of a kind picked at random among ten cases.
    const int count = static_cast<int>(random() % 40) + 5;
    for (int i = 0; i < count; ++i)
    {
        switch (random() % 10)
        {
        case 0:
            p.Int("Health", static_cast<int32_t>(random() % 1000), static_cast<int32_t>(i % 3));
            break;
        case 1:
            p.Float("DrawScale", static_cast<float>(random() % 100) / 10.0f);
            break;
        case 2:
            p.Bool("bHidden", random() % 2 == 0);
            break;
        case 3:
            p.Object("Texture", random() % 2 ? texture : self);
            break;
        case 4:
            p.NameValue("Tag", "Door");
            break;
        case 5:
            p.Str("Message", "Welcome to the level, player " + std::to_string(random() % 100));
            break;
        case 6:
            p.Struct("Location", "Vector", PropertyBytes::Floats(1.0f, 2.0f, 3.0f));
            break;
        case 7:
            p.Struct("Rotation", "Rotator", PropertyBytes::Floats(0.0f, 0.0f, 0.0f));
            break;
        case 8:
        {
            // A nested list with its own End, passed as the struct's bytes.
            PropertyBytes region(w);
            region.Object("Zone", self).Int("iLeaf", -1).Byte("ZoneNumber", 1).End();
            p.Struct("Region", "PointRegion", region.Bytes);
            break;
        }
        default:
            // Tag 9 with 1 to 64 filler bytes of 0x5A.
            p.Tag("Items", 9, std::vector<uint8_t>(random() % 64 + 1, 0x5A));
            break;
        }
    }
    p.End();
}

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}
} // namespace

std::string MapPackage(const std::string& directory, unsigned megabytes, bool dense)
{
    const std::string path =
        directory + (dense ? "/dense-map-" : "/map-") + std::to_string(megabytes) + "MB.ut2";
    if (Exists(path))
        return path;
    std::filesystem::create_directories(directory);
    PackageWriter w;
    PackageBuilder b(w);
    const int32_t engine = b.ImportPackage("Engine");
    const int32_t classes[] = {b.ImportClass(engine, "PlayerStart"), b.ImportClass(engine, "Light"),
                               b.ImportClass(engine, "StaticMeshActor"),
                               b.ImportClass(engine, "Trigger")};
    const int32_t texture = b.ImportObject("Engine", "Texture", engine, "Wall");
    const int32_t model = b.ImportClass(engine, "Model");
    std::mt19937 random(12345);
    // Only property and bulk bytes count toward the target, so the file, with its tables and
    // headers, ends somewhat larger.
    const uint64_t target = static_cast<uint64_t>(megabytes) * 1024 * 1024;
    uint64_t written = 0;
    for (int32_t i = 0; written < target; ++i)
    {
        PropertyBytes p(w);
        // The 1-based number the actor's export will take, read before exporting so that case 3
        // can point to the actor itself.
        const auto self = static_cast<int32_t>(w.Exports.size() + 1);
        ActorProperties(w, p, random, self, texture);
        written += p.Bytes.size();
        // Classes cycle through the four imports, and names repeat after Actor4999.
        w.Export(TestExport()
                     .OfClass(classes[i % 4])
                     .Named(b.Name("Actor" + std::to_string(i % 5000)))
                     .Flags(PackageBuilder::Member),
                 p.Bytes);
        if (dense)
            continue;
        // A bulk object nine times the actor's size.
        PropertyBytes bulk(w);
        bulk.Byte("Format", 5).Int("USize", 256).End();
        std::vector<uint8_t> data = bulk.Bytes;
        // A 200-byte actor list, for example, gives its bulk object the short tag list plus 1800
        // bytes, all equal to the low byte of i.
        data.resize(data.size() + 9 * p.Bytes.size(), static_cast<uint8_t>(i));
        written += data.size();
        w.Export(TestExport()
                     .OfClass(model)
                     .Named(b.Name("Model" + std::to_string(i % 5000)))
                     .Flags(PackageBuilder::Member),
                 data);
    }
    return w.Write(path);
}

std::string PropertyObjectPackage(const std::string& directory, uint64_t bytes)
{
    const std::string path = directory + "/properties-" + std::to_string(bytes) + ".u";
    if (Exists(path))
        return path;
    std::filesystem::create_directories(directory);
    PackageWriter w;
    PackageBuilder b(w);
    const int32_t actor = b.ImportClass(b.ImportPackage("Engine"), "Actor");
    PropertyBytes p(w);
    // Stops once the list reaches bytes, so it overshoots by up to one property plus the End tag.
    for (int32_t i = 0; p.Bytes.size() < bytes; ++i)
    {
        // Every tenth property is a Pair struct with its own Int and Float members.
        if (i % 10 == 9)
        {
            PropertyBytes inner(w);
            inner.Int("A", i).Float("B", 0.5f).End();
            p.Struct("Pair", "Pair", inner.Bytes);
        }
        else
        {
            p.Int("Value", i, i % 100);
        }
    }
    p.End();
    w.Export(TestExport().OfClass(actor).Named(b.Name("Big")).Flags(PackageBuilder::Member),
             p.Bytes);
    return w.Write(path);
}

std::string LargeObjectPackage(const std::string& directory, uint64_t bytes)
{
    const std::string path = directory + "/large-" + std::to_string(bytes) + ".u";
    if (Exists(path))
        return path;
    std::filesystem::create_directories(directory);
    PackageWriter w;
    PackageBuilder b(w);
    const int32_t actor = b.ImportClass(b.ImportPackage("Engine"), "Actor");
    PropertyBytes p(w);
    p.Int("Size", static_cast<int32_t>(bytes)).End();
    std::vector<uint8_t> data = p.Bytes;
    // Pads the tag list with 0xA5 up to exactly bytes.
    data.resize(static_cast<size_t>(bytes), 0xA5);
    w.Export(TestExport().OfClass(actor).Named(b.Name("Huge")).Flags(PackageBuilder::Member), data);
    return w.Write(path);
}

std::string TexturePackage(const std::string& directory, uint32_t side)
{
    const std::string path = directory + "/texture-" + std::to_string(side) + ".utx";
    if (Exists(path))
        return path;
    std::filesystem::create_directories(directory);
    PackageWriter w;
    PackageBuilder b(w);
    const int32_t texture = b.ImportClass(b.ImportPackage("Engine"), "Texture");
    PropertyBytes p(w);
    p.Byte("Format", 3).End();
    std::vector<uint8_t> levels;
    int32_t count = 0;
    std::mt19937 random(7);
    // Halves the side down to 1, counting levels: side 256 gives nine, from 256 to 1, and side 0
    // gives none.
    for (uint32_t s = side; s >= 1; s /= 2, ++count)
    {
        // Rounds up to whole 4x4 blocks of 8 bytes each, so the 2x2 and 1x1 levels still hold one
        // block; side 256 starts with 64*64*8 = 32768 bytes.
        const uint32_t blocks = (s + 3) / 4;
        std::vector<uint8_t> pixels(static_cast<size_t>(blocks) * blocks * 8);
        for (uint8_t& byte : pixels)
            byte = static_cast<uint8_t>(random());
        const std::vector<uint8_t> level = PropertyBytes::MipLevel(pixels, s, s);
        levels.insert(levels.end(), level.begin(), level.end());
    }
    // The object data is the tag list, then the compact level count, then every level in order.
    std::vector<uint8_t> data = p.Bytes;
    const std::vector<uint8_t> countBytes = PropertyBytes::Compact(count);
    data.insert(data.end(), countBytes.begin(), countBytes.end());
    data.insert(data.end(), levels.begin(), levels.end());
    w.Export(TestExport().OfClass(texture).Named(b.Name("Big")).Flags(PackageBuilder::Standalone),
             data);
    return w.Write(path);
}
