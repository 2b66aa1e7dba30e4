// The texture each slot of a mesh shows: its material followed through
// shaders, modifiers and combiners to a texture, here or in another package
// found through the resolver, and the texture's largest level with pixels
// decoded; a message where there is none.

#include "package/pkgMeshReader.h"
#include "package/pkgMeshTextures.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgResolver.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An RGBA8 texture of one pixel (stored B, G, R, A) after a level that
// holds none, as a procedural texture's largest level may be.
Bytes OnePixel(PackageWriter& w, uint8_t red)
{
    return PropertyBytes(w).Byte("Format", 5).End().Bytes + PropertyBytes::Compact(2) +
           PropertyBytes::MipLevel({}, 2, 2) + PropertyBytes::MipLevel({1, 2, red, 255}, 1, 1);
}

class MeshTexturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteOther();
        WriteFixture();
        m_package.OpenFile(m_dir.File("Fixture.utx"));
    }

    // OtherTex.utx: a texture Skin (red 77), a Shader Wrapped over it, and a
    // Shader Back whose Diffuse names Fixture.Tex, an import back again.
    void WriteOther()
    {
        PackageWriter w;
        PackageBuilder b(w);
        const int32_t engine = b.ImportPackage("Engine");
        const int32_t texture = b.ImportClass(engine, "Texture");
        const int32_t shader = b.ImportClass(engine, "Shader");
        const int32_t back = b.ImportObject("Engine", "Texture", b.ImportPackage("Fixture"), "Tex");
        const int32_t skin =
            w.Export(TestExport().OfClass(texture).Named(b.Name("Skin")), OnePixel(w, 77));
        w.Export(TestExport().OfClass(shader).Named(b.Name("Wrapped")),
                 PropertyBytes(w).Object("Diffuse", skin).End().Bytes);
        w.Export(TestExport().OfClass(shader).Named(b.Name("Back")),
                 PropertyBytes(w).Object("Diffuse", back).End().Bytes);
        w.Write(m_dir.File("OtherTex.utx"));
    }

    // Fixture.utx: every material of the cases below, named as they are.
    void WriteFixture()
    {
        PackageWriter w;
        PackageBuilder b(w);
        const int32_t engine = b.ImportPackage("Engine");
        const auto cls = [&](const char* name) { return b.ImportClass(engine, name); };
        const auto add = [&](const std::string& name, int32_t of, const Bytes& data)
        { return m_refs[name] = w.Export(TestExport().OfClass(of).Named(b.Name(name)), data); };
        const auto props = [&] { return PropertyBytes(w); };
        // The reference the next export will get.
        const auto nextExport = [&] { return static_cast<int32_t>(w.Exports.size()) + 1; };
        const int32_t shader = cls("Shader"), panner = cls("TexPanner");
        const int32_t tex = add("Tex", cls("Texture"), OnePixel(w, 11));
        const int32_t tex2 = add("Tex2", cls("Texture"), OnePixel(w, 22));
        add("Fire", cls("FireTexture"),
            props().End().Bytes + PropertyBytes::Compact(1) + PropertyBytes::MipLevel({}, 4, 4));
        add("Broken", cls("Texture"), props().End().Bytes + PropertyBytes::Compact(5));
        add("Diffused", shader,
            props().Object("SelfIllumination", tex2).Object("Diffuse", tex).End().Bytes);
        add("Illuminated", shader,
            props()
                .Object("Diffuse", 0)
                .Object("FallbackMaterial", tex)
                .Object("SelfIllumination", tex2)
                .End()
                .Bytes);
        add("FallenBack", shader, props().Object("FallbackMaterial", tex).End().Bytes);
        add("Bare", shader, props().End().Bytes);
        add("Blended", cls("FinalBlend"),
            props().Object("Material", m_refs["Diffused"]).End().Bytes);
        add("Combined", cls("Combiner"), props().Object("Material2", tex2).End().Bytes);
        add("Sound", cls("Sound"), props().End().Bytes);
        // Two panners naming each other.
        add("LoopA", panner, props().Object("Material", nextExport() + 1).End().Bytes);
        add("LoopB", panner, props().Object("Material", m_refs["LoopA"]).End().Bytes);
        // Nine panners in a row, the last naming Tex.
        for (int i = 0; i < 9; ++i)
            add("Chain" + std::to_string(i), panner,
                props().Object("Material", i == 8 ? tex : nextExport() + 1).End().Bytes);
        // Imports: from OtherTex.utx, and from packages or objects not there.
        const int32_t other = b.ImportPackage("OtherTex");
        m_refs["OtherTex.Skin"] = b.ImportObject("Engine", "Texture", other, "Skin");
        m_refs["OtherTex.Nothing"] = b.ImportObject("Engine", "Texture", other, "Nothing");
        m_refs["Missing.Tex"] =
            b.ImportObject("Engine", "Texture", b.ImportPackage("Missing"), "Tex");
        add("ToOther", cls("FinalBlend"),
            props()
                .Object("Material", b.ImportObject("Engine", "Shader", other, "Wrapped"))
                .End()
                .Bytes);
        add("ThereAndBack", cls("FinalBlend"),
            props()
                .Object("Material", b.ImportObject("Engine", "Shader", other, "Back"))
                .End()
                .Bytes);
        w.Write(m_dir.File("Fixture.utx"));
    }

    std::vector<pkgSlotTexture> Find(const std::vector<int32_t>& materials, pkgResolver* resolver,
                                     pkgMeshClass meshClass = pkgMeshClass::LodMesh)
    {
        pkgMesh mesh;
        mesh.Class = meshClass;
        for (int32_t material : materials)
            mesh.Slots.push_back({material, 0});
        return pkgFindMeshTextures(m_package, mesh, resolver);
    }

    TempDir m_dir;
    LogCapture m_quiet;
    std::map<std::string, int32_t> m_refs;
    pkgPackage m_package;
};
} // namespace

// Each material followed to its texture, or to the reason there is none.
TEST_F(MeshTexturesTest, MaterialsAreFollowedToTheirTexture)
{
    struct Case
    {
        const char* Material; // a name of m_refs, or "" for none
        const char* Texture;  // the texture found, or "" for none
        int Red;              // its pixel's red
        const char* Message;  // where none is found: a part of the message
    };
    const Case cases[] = {
        {"Tex", "Tex", 11, ""},
        {"Fire", "", 0, "Engine.FireTexture 'Fire' stores no pixels"},
        {"Broken", "", 0, "Engine.Texture 'Broken' cannot be read: "},
        {"Diffused", "Tex", 11, ""},
        {"Illuminated", "Tex2", 22, ""},
        {"FallenBack", "Tex", 11, ""},
        {"Bare", "", 0,
         "Engine.Shader 'Bare' has no Diffuse, SelfIllumination or FallbackMaterial"},
        {"Blended", "Tex", 11, ""},
        {"Combined", "Tex2", 22, ""},
        {"Sound", "", 0, "Engine.Sound 'Sound' leads to no texture"},
        {"LoopA", "", 0, "The materials from 'LoopA' lead round in a circle"},
        {"Chain2", "Tex", 11, ""},
        {"Chain1", "", 0, "More than 8 materials lead on from 'Chain1'"},
        {"", "", 0, "No material: the game sets this skin at run time"},
        {"OtherTex.Skin", "Skin", 77, ""},
        {"ToOther", "Skin", 77, ""},
        {"ThereAndBack", "Tex", 11, ""},
        {"Missing.Tex", "", 0, "Missing.Tex: Package 'Missing' not found"},
        {"OtherTex.Nothing", "", 0, "OtherTex.Nothing not found"},
    };
    pkgResolver resolver(nullptr);
    resolver.AddFolder(m_dir.Path(), false);
    std::vector<int32_t> materials;
    for (const Case& c : cases)
        materials.push_back(*c.Material ? m_refs.at(c.Material) : 0);
    const std::vector<pkgSlotTexture> found = Find(materials, &resolver);
    ASSERT_EQ(found.size(), std::size(cases));
    for (size_t i = 0; i < found.size(); ++i)
    {
        const Case& c = cases[i];
        const pkgSlotTexture& slot = found[i];
        SCOPED_TRACE(c.Material);
        EXPECT_EQ(slot.MaterialName,
                  std::string(c.Material).substr(std::string(c.Material).find('.') + 1));
        EXPECT_EQ(slot.Found, *c.Texture != 0) << slot.Message;
        EXPECT_EQ(slot.TextureName, c.Texture);
        if (slot.Found)
        {
            // The level with pixels, not the empty larger one before it.
            ASSERT_EQ(slot.Image.Width, 1u);
            ASSERT_EQ(slot.Image.Height, 1u);
            EXPECT_EQ(slot.Image.Pixels, (Bytes{static_cast<uint8_t>(c.Red), 2, 1, 255}));
            EXPECT_TRUE(slot.Message.empty());
        }
        else
            EXPECT_NE(slot.Message.find(c.Message), std::string::npos) << slot.Message;
    }
}

// Without a resolver only the package's own textures are found; a static
// mesh's section without a material says only that; a reference past the
// tables names nothing.
TEST_F(MeshTexturesTest, WithoutAResolverImportsAreNotFollowed)
{
    const std::vector<pkgSlotTexture> found =
        Find({m_refs.at("Blended"), m_refs.at("ToOther"), 0, 9999, -9999}, nullptr,
             pkgMeshClass::StaticMesh);
    ASSERT_EQ(found.size(), 5u);
    EXPECT_TRUE(found[0].Found);
    EXPECT_FALSE(found[1].Found);
    EXPECT_EQ(found[1].Message, "OtherTex.Wrapped: Other packages are not searched");
    EXPECT_EQ(found[2].Message, "No material");
    for (size_t i : {3, 4})
    {
        EXPECT_FALSE(found[i].Found);
        const std::string& message = found[i].Message;
        EXPECT_EQ(message.substr(message.find(": ")), ": The reference names no object") << message;
    }
}

// A real UT99 package: every slot that names an export of the package finds
// its texture, or says that the texture stores no pixels.
TEST(MeshTexturesSampleTest, SlotsOfTheSampleMeshesFindTheirTextures)
{
    const std::string file = MeshSamplesDir().empty() ? "" : MeshSamplesDir() + "/SiegeIV_0017.u";
    if (file.empty())
        GTEST_SKIP() << "The mesh samples are not beside the project";
    LogCapture quiet;
    pkgPackage package;
    package.OpenFile(file);
    size_t meshes = 0, found = 0, withoutPixels = 0;
    for (const pkgExportItem& item : package.Exports.Records)
    {
        if (!pkgIsMeshClass(pkgClassNameOf(package, item)))
            continue;
        ++meshes;
        const pkgObjectData data(package, item);
        const pkgMesh mesh = pkgReadMesh(package, data);
        const std::vector<pkgSlotTexture> textures = pkgFindMeshTextures(package, mesh, nullptr);
        ASSERT_EQ(textures.size(), mesh.Slots.size());
        for (size_t i = 0; i < textures.size(); ++i)
        {
            SCOPED_TRACE(package.GetName(item.ObjectName) + " slot " + std::to_string(i));
            if (!package.FindExport(mesh.Slots[i].Material))
                continue;
            if (textures[i].Found)
            {
                ++found;
                EXPECT_GT(textures[i].Image.Width, 0u);
                EXPECT_EQ(textures[i].Image.Pixels.size(),
                          size_t{4} * textures[i].Image.Width * textures[i].Image.Height);
            }
            else
            {
                ++withoutPixels;
                EXPECT_NE(textures[i].Message.find("stores no pixels"), std::string::npos)
                    << textures[i].Message;
            }
        }
    }
    EXPECT_EQ(meshes, 12u);
    EXPECT_GT(found, 0u);
    EXPECT_GT(withoutPixels, 0u);
}
