// What making a glTF file costs in memory: at most about the file itself
// (its buffer is reserved once, with room for the JSON in front) plus the
// document's tree and one frame of the mesh at a time.

#include "AllocationCounter.h"

#include "export/psGltfFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// A vertex mesh of 3,000 vertices over 60 frames, 6,000 faces in two slots
// over their own corners, and a few sequences.
pkgMesh AnimatedMesh()
{
    pkgMesh mesh;
    mesh.Class = pkgMeshClass::LodMesh;
    mesh.FrameVerts = 3000;
    mesh.FrameCount = 60;
    for (uint32_t f = 0; f < mesh.FrameCount; ++f)
        for (uint32_t k = 0; k < mesh.FrameVerts; ++k)
            mesh.Positions.push_back({float(k % 61) + f, float(k % 37), float(k / 61)});
    for (uint32_t t = 0; t < 6000; ++t)
    {
        const uint32_t first = uint32_t(mesh.Wedges.size());
        for (uint32_t c = 0; c < 3; ++c)
            mesh.Wedges.push_back({(t + c * 7) % mesh.FrameVerts, 0.25f * c, 0.5f});
        mesh.Triangles.push_back({{first, first + 1, first + 2}, t % 2});
    }
    mesh.Slots.resize(2);
    mesh.Sequences = {{"A", 0, 20, 10}, {"B", 20, 20, 15}, {"C", 40, 30, 30}};
    return mesh;
}

TEST(GltfMemory, MakingAFileTakesLittleMoreThanTheFile)
{
    const pkgMesh mesh = AnimatedMesh();
    AllocationCounter::ResetPeak();
    const size_t before = AllocationCounter::Current();
    const std::vector<uint8_t> file = psMeshToGlb(mesh, {});
    const size_t peak = AllocationCounter::Peak() - before;
    EXPECT_GT(file.size(), 12000u * 60 * 12); // the targets of every corner
    EXPECT_LE(peak, file.size() + file.size() / 4 + (256u << 10))
        << "file " << file.size() << " bytes";
}
} // namespace
