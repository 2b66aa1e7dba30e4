#pragma once

// A small Unreal Engine 3 package (version 868) for the pages, trees and
// windows: names with instance numbers in every kind of name cell, 64-bit
// flags with the top bit set, a class defined in the package with a
// numbered object of it inside another, stored plain or compressed.
//
// Names:   0 None, 1 Core, 2 Engine, 3 Package, 4 Class, 5 StaticMeshActor,
//          6 Mesh, 7 Mesh_1Actor (a bare name that sorts between "Mesh" and
//          "Mesh_2"), 8 Object; name 6 has flags 0x8000000000000001.
// Imports: 0 Core, 1 Engine (Core.Package); 2 Object in Core, 3
//          StaticMeshActor in Engine (Core.Class); 4 Mesh number 5
//          ("Mesh_4") in Engine, of class StaticMeshActor number 2
//          ("StaticMeshActor_1").
// Exports: 0 Mesh_1Actor, a class extending Engine.StaticMeshActor; 1 Mesh, 2
//          Mesh number 3 ("Mesh_2") inside it, both of class Mesh_1Actor, each
//          with data (a NetIndex and an empty tag list).

#include "support/UE3PackageWriter.h"

#include <cstdint>
#include <string>

// The fixture's writer, stored with compression (0 plain, 1 zlib, 2 LZO)
// in blocks of blockSize bytes.
UE3PackageWriter UE3FixtureWriter(uint32_t compression = 0, uint32_t blockSize = 0x20000);
