/*
 * Keeps one static table of asset kinds, each with its name, how its content is read and the
 * export class names that map to it. Lookups by kind or by class name are linear searches over
 * that table. Pointers they return stay valid for the whole run, since the table is built once and
 * never changes.
 */
#include "package/pkgAssetKind.h"

#include <algorithm>

const std::vector<pkgAssetKindInfo>& pkgAssetKinds()
{
    // Entries follow the enum's order. The Class entry lists the empty class name, so an export
    // whose class name is empty maps to Class.
    static const std::vector<pkgAssetKindInfo> kinds = {
        {pkgAssetKind::Texture,
         "Texture",
         pkgAssetContent::Pixels,
         {"Texture", "FireTexture", "FractalTexture", "IceTexture", "WaterTexture", "WaveTexture",
          "WetTexture", "Cubemap", "ScriptedTexture"}},
        {pkgAssetKind::Sound, "Sound", pkgAssetContent::Sound, {"Sound"}},
        {pkgAssetKind::Music, "Music", pkgAssetContent::Song, {"Music"}},
        {pkgAssetKind::Class, "Class", pkgAssetContent::Source, {"", "Class"}},
        {pkgAssetKind::Mesh,
         "Mesh",
         pkgAssetContent::Mesh,
         {"Mesh", "LodMesh", "VertMesh", "StaticMesh"}},
    };
    return kinds;
}

const pkgAssetKindInfo* pkgAssetKindInfoOf(pkgAssetKind kind)
{
    for (const pkgAssetKindInfo& info : pkgAssetKinds())
        if (info.Kind == kind)
            return &info;
    return nullptr;
}

bool pkgAssetKindLooksElsewhere(pkgAssetKind kind)
{
    return kind == pkgAssetKind::Class || kind == pkgAssetKind::Mesh;
}

const char* pkgAssetKindName(pkgAssetKind kind)
{
    const pkgAssetKindInfo* info = pkgAssetKindInfoOf(kind);
    return info ? info->Name : "";
}

pkgAssetKind pkgAssetKindOf(const std::string& className)
{
    for (const pkgAssetKindInfo& info : pkgAssetKinds())
        if (std::find(info.Classes.begin(), info.Classes.end(), className) != info.Classes.end())
            return info.Kind;
    return pkgAssetKind::None;
}
