#pragma once

// A mesh as one binary glTF 2.0 file (.glb): one scene, one node, one mesh;
// glTF axes (x, y, z) = (-Y, Z, X) of the Unreal point; vertex meshes get
// frame 0 as positions, a morph target per further frame and an animation
// per sequence; materials embed their slot's texture as PNG.

#include "package/pkgMesh.h"
#include "package/pkgMeshTextures.h"

#include <cstdint>
#include <vector>

// The file's bytes. textures holds one entry per slot of mesh (or is
// empty: materials then carry no pictures). Throws a standard exception
// where the mesh has no triangle (no file is made for it).
std::vector<uint8_t> psMeshToGlb(const pkgMesh& mesh, const std::vector<pkgSlotTexture>& textures);
