#include "package/pkgMeshTextures.h"

std::vector<pkgSlotTexture> pkgFindMeshTextures(pkgPackage&, const pkgMesh& mesh, pkgResolver*)
{
    std::vector<pkgSlotTexture> textures(mesh.Slots.size());
    for (pkgSlotTexture& texture : textures)
        texture.Message = "Textures of meshes are not looked for yet";
    return textures;
}
