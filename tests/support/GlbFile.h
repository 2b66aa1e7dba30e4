#pragma once

// A binary glTF file read back, to check what the mesh export wrote.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

struct GlbFile
{
    nlohmann::json Json;
    std::vector<uint8_t> Bin;

    // The accessor's values, component after component, as floats (any
    // component type), whatever its view's stride.
    std::vector<float> Floats(size_t accessor) const;
    // An integer accessor's values (indices).
    std::vector<uint32_t> Integers(size_t accessor) const;
    // A buffer view's bytes.
    std::vector<uint8_t> ViewBytes(size_t view) const;
};

// Reads the file's framing strictly (magic, version, length, a JSON chunk
// padded with spaces and a BIN chunk padded with zeros, each 4-byte
// aligned); throws std::runtime_error with the reason where it is wrong.
GlbFile ReadGlb(const std::vector<uint8_t>& bytes);
