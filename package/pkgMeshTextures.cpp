/*
 * Finds a decoded texture for each material slot of a mesh. Each slot's material reference is
 * resolved through the object finder, which may land in another package. Material classes such as
 * Shader or Combiner are followed by their object properties until a texture export is reached and
 * decoded, or a message says why none was. A slot that fails keeps its message, and the next slot
 * is still tried.
 */
#include "package/pkgMeshTextures.h"

#include "base/psStrings.h"
#include "package/pkgObjectData.h"
#include "package/pkgObjectFinder.h"
#include "package/pkgPackage.h"
#include "package/pkgTextureData.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace
{
// The properties a material class is followed by, in the order they are
// tried; empty for a class that leads to no texture.
std::vector<const char*> FollowedProperties(const std::string& className)
{
    // Each of these classes leads on only through its Material property.
    static const char* const materialOnly[] = {
        "FinalBlend", "TexPanner",      "TexRotator",    "TexScaler",   "TexOscillator",
        "TexEnvMap",  "TexCoordSource", "ColorModifier", "TexModifier", "MaterialSwitch",
    };
    if (className == "Shader")
        return {"Diffuse", "SelfIllumination", "FallbackMaterial"};
    if (className == "Combiner")
        return {"Material1", "Material2"};
    // Names compare exactly; an unlisted name yields an empty list, so the walk stops there.
    for (const char* name : materialOnly)
        if (className == name)
            return {"Material"};
    return {};
}

// "Engine.Shader 'Gold'"
std::string Describe(const pkgPackage& package, const pkgExportItem& item)
{
    return psAnsiToUtf8(pkgClassPathOf(package, item) + " '" + package.GetName(item.ObjectName) +
                        "'");
}

// "Diffuse, SelfIllumination or FallbackMaterial"
std::string Alternatives(const std::vector<const char*>& names)
{
    // Example: {"A", "B", "C"} gives "A, B or C"; a single name gives just that name.
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

// The largest level of a texture export that holds pixels, decoded into
// slot; false with slot.Message where there is none.
bool DecodeTexture(pkgPackage& package, const pkgExportItem& item, pkgSlotTexture& slot)
{
    // Built before the try, so the catch can still name the export.
    const std::string what = Describe(package, item);
    try
    {
        const pkgObjectData data(package, item);
        const pkgTextureInfo texture = pkgReadTexture(package, data);
        // Takes the first level in Levels with a nonzero Size.
        const auto level = std::find_if(texture.Levels.begin(), texture.Levels.end(),
                                        [](const pkgTextureLevel& l) { return l.Size != 0; });
        if (level == texture.Levels.end())
        {
            slot.Message = what + " stores no pixels (the game draws it at run time, or the "
                                  "package was stripped of them)";
            return false;
        }
        // Tested after the pixel check, so a texture without pixels reports that rather than its
        // format.
        if (!pkgCanDecode(texture.Format))
        {
            slot.Message = what + " is in format " + pkgTextureFormatName(texture.Format) +
                           ", which is not decoded";
            return false;
        }
        slot.Image = pkgDecodeTextureLevel(data, texture,
                                           static_cast<size_t>(level - texture.Levels.begin()));
        slot.TextureName = psAnsiToUtf8(package.GetName(item.ObjectName));
        slot.Found = true;
        return true;
    }
    catch (const std::exception& error)
    {
        // Read or decode errors become the slot's message instead of escaping, so the other slots
        // are still tried.
        slot.Message = what + " cannot be read: " + error.what();
        return false;
    }
}

// Follows the slot's material to a texture and decodes it.
void FindSlotTexture(pkgPackage& package, int32_t material, pkgObjectFinder& objects,
                     pkgSlotTexture& slot)
{
    pkgPackage* at = &package;
    int32_t reference = material;
    // Exports reached so far, as package and index; meeting one again means the materials form a
    // cycle.
    std::vector<std::pair<const pkgPackage*, int32_t>> seen;
    for (int step = 0; step < pkgMaxMaterialSteps; ++step)
    {
        pkgPackage* where = nullptr;
        int32_t index = -1;
        std::string why;
        // Resolves reference as seen from package at; the export found may lie in another package,
        // where.
        if (!objects.Find(*at, reference, where, index, &why))
        {
            slot.Message = psAnsiToUtf8(at->GetObjectPath(reference)) + ": " + why;
            return;
        }
        if (std::find(seen.begin(), seen.end(),
                      std::make_pair(static_cast<const pkgPackage*>(where), index)) != seen.end())
        {
            slot.Message = "The materials from '" + slot.MaterialName + "' lead round in a circle";
            return;
        }
        seen.emplace_back(where, index);
        const pkgExportItem& item = where->Exports.Records[static_cast<size_t>(index)];
        // A texture ends the walk whether or not decoding succeeds; DecodeTexture sets the message
        // on failure.
        if (pkgExportAssetKind(*where, item) == pkgAssetKind::Texture)
        {
            DecodeTexture(*where, item, slot);
            return;
        }
        const std::vector<const char*> followed = FollowedProperties(pkgClassNameOf(*where, item));
        if (followed.empty())
        {
            slot.Message = Describe(*where, item) + " leads to no texture";
            return;
        }
        int32_t next = 0;
        try
        {
            const pkgObjectData data(*where, item);
            for (const char* name : followed)
            {
                const pkgProperty* property = pkgFindProperty(*where, data, name);
                // Properties are tried in FollowedProperties order; a missing one or a zero
                // reference moves on to the next name.
                if (property && (next = pkgObjectValue(data, *property)) != 0)
                    break;
            }
        }
        catch (const std::exception& error)
        {
            slot.Message = Describe(*where, item) + " cannot be read: " + error.what();
            return;
        }
        if (next == 0)
        {
            slot.Message = Describe(*where, item) + " has no " + Alternatives(followed);
            return;
        }
        // The next reference belongs to the package holding the current export, so the walk
        // continues from there.
        at = where;
        reference = next;
    }
    // Reached only after pkgMaxMaterialSteps exports were visited without an end.
    slot.Message = "More than " + std::to_string(pkgMaxMaterialSteps) +
                   " materials lead on from '" + slot.MaterialName + "'";
}
} // namespace

std::vector<pkgSlotTexture> pkgFindMeshTextures(pkgPackage& package, const pkgMesh& mesh,
                                                pkgObjectFinder& objects)
{
    std::vector<pkgSlotTexture> textures(mesh.Slots.size());
    for (size_t i = 0; i < textures.size(); ++i)
    {
        const int32_t material = mesh.Slots[i].Material;
        pkgSlotTexture& slot = textures[i];
        // A zero material names no object, so no walk is tried.
        if (material == 0)
        {
            slot.Message = mesh.IsVertexAnimated()
                               ? "No material: the game sets this skin at run time"
                               : "No material";
            continue;
        }
        slot.MaterialName = psAnsiToUtf8(package.GetObjectName(material));
        FindSlotTexture(package, material, objects, slot);
    }
    return textures;
}

std::vector<pkgSlotTexture> pkgFindMeshTextures(pkgPackage& package, const pkgMesh& mesh,
                                                pkgResolver* resolver)
{
    // Builds a fresh finder for this call; the other overload lets a caller reuse one.
    pkgObjectFinder objects(resolver);
    return pkgFindMeshTextures(package, mesh, objects);
}
