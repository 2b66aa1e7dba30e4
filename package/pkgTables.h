#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A compact index as it was read: the decoded value and the bytes it took.
struct pkgCompactIndex
{
    int32_t Value = 0;
    int32_t Length = 0;
};

// What the program knows about one table of the package.
struct pkgTableInfo
{
    uint32_t Size = 0;   // bytes the table took, measured while reading it
    uint32_t Items = 0;  // number of records, from the header
    uint32_t Offset = 0; // file offset of the first record, from the header
    std::string Name;    // "NameTable", "ExportTable" or "ImportTable"
    std::string Label;   // "Names", "Exports" or "Imports"
};

// Common part of every table record.
struct pkgTableItem
{
    std::vector<pkgTableItem*> Children; // records whose Package names this one, in table order
    pkgTableItem* Parent = nullptr;      // enclosing record, the table's Root, or none
    int32_t Index = 0;                   // 0-based position in the table
    int32_t Offset = 0;                  // file offset at which the record begins
};

struct pkgNameItem : pkgTableItem
{
    std::string Name; // 8-bit characters
    uint32_t Flags = 0;
};

struct pkgExportItem : pkgTableItem
{
    pkgCompactIndex Class; // object reference to the class; 0 for none
    int32_t Package = 0;   // object reference to the enclosing export; 0 for top level
    pkgCompactIndex ObjectName;
    pkgCompactIndex Super; // object reference to the super object; 0 for none
    uint32_t ObjectFlags = 0;
    pkgCompactIndex SerialSize;
    pkgCompactIndex SerialOffset;
};

struct pkgImportItem : pkgTableItem
{
    pkgCompactIndex ClassName; // name index
    int32_t Package = 0;       // object reference to the enclosing import; 0 for top level
    pkgCompactIndex ObjectName;
    pkgCompactIndex ClassPackage; // name index
};

// A table of the package: its records in file order and its directory entry.
template <class R> struct pkgTable
{
    using Record = R;

    pkgTable(const char* name, const char* label)
    {
        Info.Name = name;
        Info.Label = label;
    }

    std::vector<R> Records;
    pkgTableInfo Info;

    // The record at a 0-based position, or null outside the table.
    const R* Find(int64_t position) const
    {
        if (position < 0 || position >= static_cast<int64_t>(Records.size()))
            return nullptr;
        return &Records[static_cast<size_t>(position)];
    }
};

struct pkgNameTable : pkgTable<pkgNameItem>
{
    pkgNameTable() : pkgTable("NameTable", "Names") {}

    // Smallest record in the file: a 1-byte length, 1 byte of text, 4 bytes of flags.
    static constexpr uint32_t MinRecordSize = 6;
};

struct pkgExportTable : pkgTable<pkgExportItem>
{
    pkgExportTable() : pkgTable("ExportTable", "Exports") {}

    // Links every export under the export that encloses it; fails on a Package
    // that names an import or no record at all.
    void InitTable();

    pkgExportItem Root; // not in Records; its Children are the top-level exports

    static constexpr uint32_t MinRecordSize = 12;
};

struct pkgImportTable : pkgTable<pkgImportItem>
{
    pkgImportTable() : pkgTable("ImportTable", "Imports") {}

    // Links every import under the import that encloses it; fails on a Package
    // that names an export or no record at all.
    void InitTable();

    pkgImportItem Root; // not in Records; its Children are the top-level imports

    static constexpr uint32_t MinRecordSize = 7;
};
