#pragma once

// The package that fuzz_mesh reads: a fixed name and import table and one
// mesh export whose serial data are the input's bytes after the first; the
// first byte chooses the export's class and the package's version.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The first byte: bits 0-1 the class (Mesh, LodMesh, VertMesh,
// StaticMesh), bits 2-4 the version (MeshVersions; UE2 ones with licensee
// 29).
constexpr uint16_t MeshVersions[8] = {61, 64, 65, 68, 69, 111, 121, 128};

// The package file for an input.
std::vector<uint8_t> MeshPackage(const uint8_t* input, size_t size);

// Seed inputs: a first byte and the data of a mesh of every class and
// layout, written by the tests' MeshWriter, with their file names.
std::vector<std::pair<std::string, std::vector<uint8_t>>> MeshSeeds();
