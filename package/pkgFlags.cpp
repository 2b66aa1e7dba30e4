#include "package/pkgFlags.h"

pkgFlagTables g_flagTables;

void pkgFlagTables::Store(const std::string& group, const pkgFlagTable& table)
{
    m_tables[group] = table;
    m_lastTable = nullptr;
}

const pkgFlagTable& pkgFlagTables::Find(const std::string& group)
{
    if (m_lastTable && group == m_lastGroup)
        return *m_lastTable;
    auto found = m_tables.find(group);
    if (found == m_tables.end())
        found = m_tables.find("Default");
    static const pkgFlagTable empty;
    m_lastGroup = group;
    m_lastTable = found != m_tables.end() ? &found->second : &empty;
    return *m_lastTable;
}

void AddFlagName(pkgFlagTable& table, uint32_t bit, const std::string& name)
{
    // A multimap inserts after the entries with an equal key.
    table.emplace(bit, name);
}

void NameUnnamedBits(pkgFlagTable& table, unsigned count)
{
    for (unsigned i = 1; i <= count && i <= 32; ++i)
    {
        const uint32_t bit = 1u << (i - 1);
        if (table.find(bit) == table.end())
            AddFlagName(table, bit, "#" + std::to_string(i));
    }
}

void BuildFlagTables()
{
    pkgFlagTable table;
    NameUnnamedBits(table, 32);
    g_flagTables.Store("Default", table);

    table.clear();
    AddFlagName(table, 0x1, "AllowDownload");
    AddFlagName(table, 0x2, "ClientOptional");
    AddFlagName(table, 0x4, "ServerSideOnly");
    AddFlagName(table, 0x8, "BrokenLinks");
    AddFlagName(table, 0x10, "Unsecure");
    AddFlagName(table, 0x8000, "Need");
    NameUnnamedBits(table, 32);
    g_flagTables.Store("PackageFlags", table);

    table.clear();
    AddFlagName(table, 0x1, "Transactional");
    AddFlagName(table, 0x2, "Unreachable");
    AddFlagName(table, 0x4, "Public");
    AddFlagName(table, 0x8, "TagImp");
    AddFlagName(table, 0x10, "TagExp");
    AddFlagName(table, 0x20, "SourceModified");
    AddFlagName(table, 0x40, "TagGarbage");
    AddFlagName(table, 0x200, "NeedLoad");
    AddFlagName(table, 0x400, "HighlightedName");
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
    g_flagTables.Store("ObjectFlags", table);
}

const pkgFlagTable& FindFlagTable(const std::string& group)
{
    return g_flagTables.Find(group);
}

void FlagsToText(const pkgFlagTable& table, uint32_t flags, std::string& text)
{
    if (flags == 0)
        return;
    bool appended = false;
    uint32_t previousBit = 0;
    for (const auto& [bit, name] : table)
    {
        if ((bit & flags) == 0)
            continue;
        if (appended)
            text += bit == previousBit ? "/" : ", ";
        text += name;
        appended = true;
        previousBit = bit;
    }
}
