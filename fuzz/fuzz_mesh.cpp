// Reads each input as a mesh: the input (after its first byte, which
// chooses the class and the package's version) becomes the serial data of
// a mesh export in a fixed package, read by pkgReadMesh; a mesh read is
// measured (pkgMeshBounds) and written as a glTF file. Whatever the bytes:
// a mesh whose every index lies inside its arrays, or one exFail with a
// message; memory in proportion to the input.

#include "FuzzPackage.h"
#include "MeshPackage.h"

#include "base/psException.h"
#include "export/psGltfFile.h"
#include "package/pkgMeshReader.h"
#include "package/pkgObjectData.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> file = MeshPackage(data, size);
    const FuzzMemoryBudget budget(file.size());
    std::unique_ptr<pkgPackage> package = FuzzLoad(file.data(), file.size());
    FuzzCheck(package != nullptr, "the fixed package did not load");
    const pkgObjectData object(*package, package->Exports.Records.back());
    pkgMesh mesh;
    try
    {
        mesh = pkgReadMesh(*package, object);
    }
    catch (const exFail& error)
    {
        FuzzCheck(*error.what() != 0, "a failure without a message");
        return 0;
    }
    budget.Check("after reading a mesh");
    FuzzCheck(mesh.Positions.size() == static_cast<size_t>(mesh.FrameVerts) * mesh.FrameCount,
              "positions that do not fill the frames");
    FuzzCheck(mesh.Normals.empty() || mesh.Normals.size() == mesh.FrameVerts,
              "normals that are not frame 0's");
    for (const pkgMeshWedge& wedge : mesh.Wedges)
        FuzzCheck(wedge.Vertex < mesh.FrameVerts, "a wedge past the vertices");
    for (const pkgMeshTriangle& triangle : mesh.Triangles)
    {
        FuzzCheck(triangle.Slot < mesh.Slots.size(), "a triangle past the slots");
        for (const uint32_t wedge : triangle.Wedges)
            FuzzCheck(wedge < mesh.Wedges.size(), "a triangle past the wedges");
    }
    FuzzCheck(!mesh.Triangles.empty() ? mesh.FrameCount > 0 : true, "faces without frames");
    pkgMeshBounds(mesh);
    try
    {
        psMeshToGlb(mesh, {});
    }
    catch (const std::exception&)
    {
    }
    budget.Check("after writing a glTF file");
    return 0;
}
