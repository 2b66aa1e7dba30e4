#pragma once

// pakscope-dump --mesh-info: a mesh's counts, sequences, texture slots and
// bounds, a line each.

#include <cstdio>

#include <wx/string.h>

class pkgPackage;
class pkgResolver;
struct pkgExportItem;

// Prints the mesh of an export of class Mesh, LodMesh, VertMesh or
// StaticMesh (resolver, which may be null, finds its textures in other
// packages). False with a message for any other object, or a mesh that
// cannot be read.
bool psDumpMeshInfo(pkgPackage& package, pkgResolver* resolver, const pkgExportItem& item,
                    FILE* out, wxString& error);
