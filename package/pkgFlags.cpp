/*
 * Holds the flag names of each engine generation's groups and turns a flags value into text.
 * TablesOf builds the tables once; FindFlagTable picks one by group name and falls back to the
 * generation's "Default" table. FlagsToText walks a table in ascending bit order, joining names
 * that share a bit with "/" and different bits with ", ".
 */
#include "package/pkgFlags.h"

namespace
{
using GroupTables = std::map<std::string, pkgFlagTable, std::less<>>;

pkgFlagTable PackageFlagsUnreal12()
{
    pkgFlagTable table;
    AddFlagName(table, 0x1, "AllowDownload");
    AddFlagName(table, 0x2, "ClientOptional");
    AddFlagName(table, 0x4, "ServerSideOnly");
    AddFlagName(table, 0x8, "BrokenLinks");
    AddFlagName(table, 0x10, "Unsecure");
    AddFlagName(table, 0x8000, "Need");
    // Bits left without a name above show as "#N": 0x20 here becomes "#6".
    NameUnnamedBits(table, 32);
    return table;
}

pkgFlagTable ObjectFlagsUnreal12()
{
    pkgFlagTable table;
    AddFlagName(table, 0x1, "Transactional");
    AddFlagName(table, 0x2, "Unreachable");
    AddFlagName(table, 0x4, "Public");
    AddFlagName(table, 0x8, "TagImp");
    AddFlagName(table, 0x10, "TagExp");
    AddFlagName(table, 0x20, "SourceModified");
    AddFlagName(table, 0x40, "TagGarbage");
    AddFlagName(table, 0x200, "NeedLoad");
    AddFlagName(table, 0x400, "HighlightedName");
    // Both names for one bit are kept and printed together, "HighlightedName/EliminateObject".
    AddFlagName(table, 0x400, "EliminateObject");
    AddFlagName(table, 0x800, "InSingularFunc");
    AddFlagName(table, 0x800, "RemappedName");
    AddFlagName(table, 0x1000, "Suppress");
    AddFlagName(table, 0x1000, "StateChanged");
    AddFlagName(table, 0x2000, "InEndState");
    AddFlagName(table, 0x4000, "Transient");
    AddFlagName(table, 0x8000, "Preloading");
    AddFlagName(table, 0x10000, "LoadForClient");
    AddFlagName(table, 0x20000, "LoadForServer");
    AddFlagName(table, 0x40000, "LoadForEdit");
    AddFlagName(table, 0x80000, "Standalone");
    AddFlagName(table, 0x100000, "NotForClient");
    AddFlagName(table, 0x200000, "NotForServer");
    AddFlagName(table, 0x400000, "NotForEdit");
    AddFlagName(table, 0x800000, "Destroyed");
    AddFlagName(table, 0x1000000, "NeedPostLoad");
    AddFlagName(table, 0x2000000, "HasStack");
    AddFlagName(table, 0x4000000, "Native");
    AddFlagName(table, 0x8000000, "Marked");
    AddFlagName(table, 0x10000000, "ErrorShutdown");
    AddFlagName(table, 0x20000000, "DebugPostLoad");
    AddFlagName(table, 0x40000000, "DebugSerialize");
    AddFlagName(table, 0x80000000, "DebugDestroy");
    NameUnnamedBits(table, 32);
    return table;
}

// Unreal Engine 1 and 2 share their flags: 32 bits of each kind.
GroupTables Unreal12Tables()
{
    GroupTables tables;
    // Every set has a "Default" table, so FindFlagTable's fallback always finds one.
    NameUnnamedBits(tables["Default"], 32);
    tables["PackageFlags"] = PackageFlagsUnreal12();
    tables["ObjectFlags"] = ObjectFlagsUnreal12();
    return tables;
}

const GroupTables& TablesOf(pkgGeneration generation)
{
    // Made once, by the first thread that asks, and never changed after.
    static const GroupTables unreal12 = Unreal12Tables();
    // Unreal Engine 3's flags are shown as numbers: no bit has a name yet.
    static const GroupTables unreal3 = {{"Default", pkgFlagTable()}};
    // Unreal12, and any value outside the listed ones, gets the Unreal Engine 1 and 2 tables.
    switch (generation)
    {
    case pkgGeneration::Unreal12:
        break;
    case pkgGeneration::Unreal3:
        return unreal3;
    }
    return unreal12;
}
} // namespace

void AddFlagName(pkgFlagTable& table, uint64_t bit, const std::string& name)
{
    // A multimap inserts after the entries with an equal key.
    table.emplace(bit, name);
}

void NameUnnamedBits(pkgFlagTable& table, unsigned count)
{
    // Stops at 64 so that the shift below never reaches the width of a uint64_t.
    for (unsigned i = 1; i <= count && i <= 64; ++i)
    {
        const uint64_t bit = uint64_t{1} << (i - 1);
        if (table.find(bit) == table.end())
            AddFlagName(table, bit, "#" + std::to_string(i));
    }
}

const pkgFlagTable& FindFlagTable(const std::string& group, pkgGeneration generation)
{
    const GroupTables& tables = TablesOf(generation);
    auto found = tables.find(group);
    // An unknown group, or any group in the Unreal3 set, gets the Default table; for Unreal3 that
    // table is empty, so FlagsToText appends nothing.
    if (found == tables.end())
        found = tables.find("Default");
    return found->second;
}

void FlagsToText(const pkgFlagTable& table, uint64_t flags, std::string& text)
{
    if (flags == 0)
        return;
    bool appended = false;
    uint64_t previousBit = 0;
    // Example with the object flags and 0x405: "Transactional, Public,
    // HighlightedName/EliminateObject". Bits that the table does not name are left out.
    for (const auto& [bit, name] : table)
    {
        if ((bit & flags) == 0)
            continue;
        // The separator comes only after a first name, so text that already holds words gets the
        // first name with no separator before it.
        if (appended)
            text += bit == previousBit ? "/" : ", ";
        text += name;
        appended = true;
        previousBit = bit;
    }
}
