#pragma once

// The package that fuzz_object reads: a fixed name and import table and one
// export whose serial data are the input's bytes after the first; the first
// byte chooses the export's shape.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Shape bits of the first byte.
enum ObjectShape : uint8_t
{
    ShapeTextBuffer = 1, // of class TextBuffer (else Actor)
    ShapeClass = 2,      // a class (Class 0), with a ScriptText under it
    ShapeHasStack = 4,   // ObjectFlags hold HasStack
    ShapeUE2 = 8,        // a package of version 127, licensee 29 (else 69)
    // An Unreal Engine 3 package of version 868 (512 with ShapeUE2); with
    // ShapeTextBuffer the export is a component, in a class default object.
    ShapeUE3 = 16,
};

// The package file for an input.
std::vector<uint8_t> ObjectPackage(const uint8_t* input, size_t size);

// Seed inputs: a shape byte and object data of every kind the decoder
// knows, with their file names.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ObjectSeeds();
