/*
 * Prints a plain-text report of one mesh export: its class, vertex, triangle, frame and section
 * counts, its animation sequences, its texture slots and its bounding box. The export is checked
 * to be a mesh first, then decoded with pkgReadMesh. Each slot's texture is looked up with
 * pkgFindMeshTextures, through the resolver when one is given. The bounds are printed twice, in
 * Unreal's axes and converted to glTF's. Nothing is written unless the whole mesh decodes.
 */
#include "dump/psDumpMesh.h"

#include "base/psStrings.h"
#include "dump/psDumpText.h"
#include "package/pkgMeshReader.h"
#include "package/pkgMeshTextures.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"

#include <cstdio>
#include <exception>
#include <string>

namespace
{
// A number as short as it reads back the same to six digits: "15", "0.5".
std::string Number(double value)
{
    // Negative zero compares equal to zero, so this assignment turns -0 into +0.
    if (value == 0)
        value = 0; // never "-0"
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 15.0 gives "15", 0.5 gives "0.5",
    // 1234567 gives "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Point(double x, double y, double z)
{
    return "(" + Number(x) + ", " + Number(y) + ", " + Number(z) + ")";
}

// A cell of a line: UTF-8 from the package's 8-bit text, escaped.
std::string Cell(const std::string& utf8)
{
    return psDumpEscape(wxString::FromUTF8(utf8));
}
} // namespace

bool psDumpMeshInfo(pkgPackage& package, pkgResolver* resolver, const pkgExportItem& item,
                    FILE* out, wxString& error)
{
    const std::string className = pkgClassNameOf(package, item);
    // The class name is taken first so the error can tell a mesh class that is not read as a mesh
    // apart from an object of another class.
    if (pkgExportAssetKind(package, item) != pkgAssetKind::Mesh)
    {
        error = pkgIsMeshClass(className)
                    ? wxString("Meshes of Unreal Engine 3 packages are not read")
                    : wxString::Format("The object is a %s, not a mesh (Mesh, LodMesh, VertMesh "
                                       "or StaticMesh)",
                                       psDumpEscape(wxString(className.c_str(), wxConvISO8859_1)));
        return false;
    }
    pkgMesh mesh;
    try
    {
        const pkgObjectData data(package, item);
        mesh = pkgReadMesh(package, data);
    }
    catch (const std::exception& e)
    {
        error = "The mesh cannot be read: " + wxString::FromUTF8(e.what());
        return false;
    }
    // A slot whose texture is not found still gets an entry, with a message, so slot numbers stay
    // in step with the mesh's material slots.
    const std::vector<pkgSlotTexture> textures = pkgFindMeshTextures(package, mesh, resolver);

    std::string text;
    text += std::string("Class: ") + pkgMeshClassName(mesh.Class) + "\n";
    text += "Vertices: " + std::to_string(mesh.FrameVerts) + "\n";
    text += "Triangles: " + std::to_string(mesh.Triangles.size()) + "\n";
    text += "Frames: " + std::to_string(mesh.FrameCount) + "\n";
    text += "Sections: " + std::to_string(mesh.SectionCount) + "\n";
    text += "Sequences: " + std::to_string(mesh.Sequences.size()) + "\n";
    // Each sequence is one indented, tab-separated line: name, first frame, frame count, rate.
    for (const pkgMeshSequence& sequence : mesh.Sequences)
        text += "  " + Cell(sequence.Name) + "\t" +
                std::to_string(sequence.StartFrame) + "\t" + std::to_string(sequence.FrameCount) +
                "\t" + Number(sequence.Rate) + "\n";
    text += "Texture slots: " + std::to_string(textures.size()) + "\n";
    for (size_t i = 0; i < textures.size(); ++i)
    {
        const pkgSlotTexture& slot = textures[i];
        // Each slot line holds the slot number and the material name, or None when empty, then
        // either the texture's name and size or the reason it was not found.
        text += "  " + std::to_string(i) + "\t" +
                (slot.MaterialName.empty() ? std::string("None") : Cell(slot.MaterialName)) + "\t";
        if (slot.Found)
            text += Cell(slot.TextureName) + " " + std::to_string(slot.Image.Width) + "x" +
                    std::to_string(slot.Image.Height) + "\n";
        else
            text += Cell(slot.Message) + "\n";
    }
    const pkgMeshBox box = pkgMeshBounds(mesh);
    text += "Bounds: " + Point(box.Min.X, box.Min.Y, box.Min.Z) + " to " +
            Point(box.Max.X, box.Max.Y, box.Max.Z) + "\n";
    // glTF (x, y, z) = (-Y, Z, X): Unreal's largest Y is glTF's smallest x.
    text += "Bounds in glTF axes: " + Point(-box.Max.Y, box.Min.Z, box.Min.X) + " to " +
            Point(-box.Min.Y, box.Max.Z, box.Max.X) + "\n";
    // Everything is built into one string first, so a failed mesh read above prints nothing at
    // all.
    psDumpWrite(out, text);
    return true;
}
