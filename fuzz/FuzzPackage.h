#pragma once

// What the fuzz targets share: the library set up once per process, and a
// load of the input bytes as the program loads a package file.

#include "package/pkgPackage.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Initialises wxBase, silences the log and fills the flag tables. Call once,
// from LLVMFuzzerInitialize.
void FuzzInitialize();

// Writes the bytes to this process's package file and opens it. Returns the
// package, or null when the load failed with a standard exception that has
// a message; any other failure ends the run as a finding.
std::unique_ptr<pkgPackage> FuzzLoad(const uint8_t* data, size_t size);

// Ends the run as a finding when the condition does not hold.
void FuzzCheck(bool condition, const char* what);

// The heap an input may hold at once, counted from when the budget is made:
// MemoryMultiple bytes for each byte of the input plus MemoryConstant. Made
// before the load; Check ends the run as a finding when more is live.
// PAKSCOPE_FUZZ_MEMORY_MULTIPLE in the environment sets the multiple; 0
// turns the check off.
class FuzzMemoryBudget
{
public:
    static constexpr size_t MemoryMultiple = 100;
    static constexpr size_t MemoryConstant = 32 * 1024 * 1024;

    explicit FuzzMemoryBudget(size_t inputSize);
    void Check(const char* where) const;

private:
    size_t m_start;
    size_t m_limit;
};

// What every loaded package must show: its table directory of three tables,
// each table holding the records its header announced, each linked under a
// parent, and for Unreal Engine 3 the further fields of every export.
void FuzzCheckTables(const pkgPackage& package);

// FuzzLoad, then the budget checked after the load and FuzzCheckTables.
// Returns the package, or null where the load failed.
std::unique_ptr<pkgPackage> FuzzLoadChecked(const uint8_t* data, size_t size,
                                            const FuzzMemoryBudget& budget);
