#include "package/pkgMeshReader.h"

#include "base/psException.h"

bool pkgIsMeshClass(const std::string& className)
{
    return className == "Mesh" || className == "LodMesh" || className == "VertMesh" ||
           className == "StaticMesh";
}

pkgMesh pkgReadMesh(pkgPackage&, const pkgObjectData&)
{
    throw exFail("Meshes are not read yet");
}
