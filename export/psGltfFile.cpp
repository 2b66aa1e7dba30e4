#include "export/psGltfFile.h"

#include <stdexcept>

std::vector<uint8_t> psMeshToGlb(const pkgMesh&, const std::vector<pkgSlotTexture>&)
{
    throw std::runtime_error("glTF files are not made yet");
}
