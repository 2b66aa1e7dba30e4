#pragma once

// Reads the data of a mesh export (Mesh, LodMesh, VertMesh, StaticMesh)
// into the neutral form of pkgMesh.h, on the one byte cursor, after the
// object's tagged properties. Every count is checked against the bytes left
// in the object before anything is reserved.

#include "package/pkgMesh.h"

#include <string>

class pkgObjectData;
class pkgPackage;

// Whether exports of the class hold a mesh this reader reads.
bool pkgIsMeshClass(const std::string& className);

// The mesh of an export of one of those classes (its class is the
// export's). Throws exFail naming what could not be read and its offset;
// the message is fit to show a user.
pkgMesh pkgReadMesh(pkgPackage& package, const pkgObjectData& data);
