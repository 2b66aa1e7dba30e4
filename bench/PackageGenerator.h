#pragma once

// Writes made-up packages of a chosen size for the benchmarks, with the
// fixture writer of the tests: names of varied lengths, imports in a few
// packages, exports as classes with members and data objects nested a few
// levels, references spread over both tables.

#include <cstdint>
#include <string>

struct GeneratedPackage
{
    std::string Path;
    uint64_t Bytes = 0;
    uint32_t Records = 0; // per table
};

// Writes (or reuses, when one of the same size and seed is there) a package
// of `records` names, exports and imports under directory.
GeneratedPackage GeneratePackage(const std::string& directory, uint32_t records);
