#include "package/pkgAssetKind.h"

#include <strings.h>

namespace
{
const char* const KindNames[pkgAssetKindCount] = {"Texture", "Sound", "Music", "Class"};

const char* const TextureClasses[] = {"Texture",    "FireTexture",  "FractalTexture",
                                      "IceTexture", "WaterTexture", "WaveTexture",
                                      "WetTexture", "Cubemap",      "ScriptedTexture"};
} // namespace

const char* pkgAssetKindName(pkgAssetKind kind)
{
    const int k = static_cast<int>(kind);
    return k >= 0 && k < pkgAssetKindCount ? KindNames[k] : "";
}

pkgAssetKind pkgAssetKindFromName(const std::string& name)
{
    for (int k = 0; k < pkgAssetKindCount; ++k)
        if (strcasecmp(name.c_str(), KindNames[k]) == 0)
            return static_cast<pkgAssetKind>(k);
    return pkgAssetKind::None;
}

pkgAssetKind pkgAssetKindOf(const std::string& className)
{
    if (className.empty() || className == "Class")
        return pkgAssetKind::Class;
    for (const char* texture : TextureClasses)
        if (className == texture)
            return pkgAssetKind::Texture;
    if (className == "Sound")
        return pkgAssetKind::Sound;
    if (className == "Music")
        return pkgAssetKind::Music;
    return pkgAssetKind::None;
}
