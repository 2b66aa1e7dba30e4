/*
 * Names mesh classes and measures frame 0's extent.
 */
#include "package/pkgMesh.h"

#include <algorithm>

const char* pkgMeshClassName(pkgMeshClass meshClass)
{
    switch (meshClass)
    {
    case pkgMeshClass::Mesh:
        return "Mesh";
    case pkgMeshClass::LodMesh:
        return "LodMesh";
    case pkgMeshClass::VertMesh:
        return "VertMesh";
    case pkgMeshClass::StaticMesh:
        return "StaticMesh";
    }
    // A value outside the enum gets an empty name.
    return "";
}

pkgMeshBox pkgMeshBounds(const pkgMesh& mesh)
{
    pkgMeshBox box;
    // No frame, no vertices, or fewer points than one frame holds give the all-zero box.
    if (mesh.FrameCount == 0 || mesh.FrameVerts == 0 || mesh.Positions.size() < mesh.FrameVerts)
        return box;
    const pkgMeshPoint* points = mesh.Frame(0);
    // Starting from the first point keeps the box on real points, not on a starting infinity.
    box.Min = box.Max = points[0];
    for (uint32_t i = 1; i < mesh.FrameVerts; ++i)
    {
        const pkgMeshPoint& p = points[i];
        box.Min.X = std::min(box.Min.X, p.X);
        box.Min.Y = std::min(box.Min.Y, p.Y);
        box.Min.Z = std::min(box.Min.Z, p.Z);
        box.Max.X = std::max(box.Max.X, p.X);
        box.Max.Y = std::max(box.Max.Y, p.Y);
        box.Max.Z = std::max(box.Max.Z, p.Z);
    }
    return box;
}
