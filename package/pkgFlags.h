#pragma once

#include <cstdint>
#include <map>
#include <string>

// One group's flag names: bit value to name, ascending by bit; names that
// share a bit keep the order in which they were added.
using pkgFlagTable = std::multimap<uint32_t, std::string>;

// The program-wide registry of flag tables by group name, with a memory of
// the last lookup.
class pkgFlagTables
{
public:
    // Creates the group or replaces its table in place, so that tables handed
    // out earlier stay valid.
    void Store(const std::string& group, const pkgFlagTable& table);
    const pkgFlagTable& Find(const std::string& group);

private:
    std::map<std::string, pkgFlagTable> m_tables;
    std::string m_lastGroup;
    const pkgFlagTable* m_lastTable = nullptr;
};

extern pkgFlagTables g_flagTables;

// Fills the registry with the "Default", "PackageFlags" and "ObjectFlags" tables.
void BuildFlagTables();

void AddFlagName(pkgFlagTable& table, uint32_t bit, const std::string& name);
void NameUnnamedBits(pkgFlagTable& table, unsigned count);

// The table of a group, or the "Default" table for a group the registry lacks.
const pkgFlagTable& FindFlagTable(const std::string& group);

// Appends the names of the bits set in flags; does not clear text first.
void FlagsToText(const pkgFlagTable& table, uint32_t flags, std::string& text);
