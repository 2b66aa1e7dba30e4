#pragma once

// The picture a mesh's texture slot shows: the slot's material followed to
// a texture (Shader to Diffuse, FinalBlend to Material, ...), in the mesh's
// package or, through the resolver, in the package that defines it, and
// that texture's largest level decoded.

#include "package/pkgMesh.h"
#include "package/pkgTexturePixels.h"

#include <string>
#include <vector>

class pkgObjectFinder;
class pkgPackage;
class pkgResolver;

struct pkgSlotTexture
{
    // The slot's material object's name ("Skin1"); empty for a slot with none.
    std::string MaterialName;
    // Whether a texture was found and decoded; Image holds its largest
    // level as 8-bit RGBA.
    bool Found = false;
    std::string TextureName;
    pkgRgbaImage Image;
    // Where none was found: why, for a log or a tooltip.
    std::string Message;
};

// One entry per slot of mesh (an export of package). resolver may be null:
// then only textures of the package itself are found. Never throws for a
// texture that cannot be found or read: its entry says why.
std::vector<pkgSlotTexture> pkgFindMeshTextures(pkgPackage& package, const pkgMesh& mesh,
                                                pkgResolver* resolver);
// The same through a finder that keeps the packages it opens (a
// decompiler's, over a whole export), so that meshes after the first open
// nothing again.
std::vector<pkgSlotTexture> pkgFindMeshTextures(pkgPackage& package, const pkgMesh& mesh,
                                                pkgObjectFinder& objects);

// The most objects a slot's material is followed through (materials can
// name each other in a circle).
constexpr int pkgMaxMaterialSteps = 8;
