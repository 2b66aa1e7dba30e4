#pragma once

#include "package/pkgVersions.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A compact index as it was read: the decoded value and the bytes it took.
struct pkgCompactIndex
{
    int32_t Value = 0;
    int32_t Length = 0;
};

// A name as a record holds it: an index into the name table and an
// instance number (0 for "no number", and always 0 in Unreal Engine 1 and 2
// packages).
struct pkgNameRef
{
    int32_t Index = 0;
    int32_t Number = 0;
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

struct pkgTableItem;

// An ordered list of records: a range of the child store of its table.
class pkgChildList
{
public:
    using iterator = pkgTableItem* const*;
    using reverse_iterator = std::reverse_iterator<iterator>;

    pkgChildList() = default;
    pkgChildList(iterator first, uint32_t count) : m_first(first), m_count(count) {}

    iterator begin() const { return m_first; }
    iterator end() const { return m_first + m_count; }
    reverse_iterator rbegin() const { return reverse_iterator(end()); }
    reverse_iterator rend() const { return reverse_iterator(begin()); }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    pkgTableItem* operator[](size_t i) const { return m_first[i]; }
    pkgTableItem* at(size_t i) const;

private:
    iterator m_first = nullptr;
    uint32_t m_count = 0;
};

// Common part of every table record.
struct pkgTableItem
{
    pkgChildList Children;          // records whose Package names this one, in table order
    pkgTableItem* Parent = nullptr; // enclosing record, the table's Root, or none
    int32_t Index = 0;              // 0-based position in the table
    int32_t Offset = 0;             // file offset at which the record begins
};

struct pkgNameItem : pkgTableItem
{
    std::string_view Name; // 8-bit characters, held by the name table
    uint64_t Flags = 0;
};

// Storage for the texts of a table: blocks that never move, so that the
// texts stay where they are while more are added. The first block is small
// and each next one twice the last, up to MaxBlockSize: a package of few
// names holds little, where a folder's set keeps hundreds of packages.
class pkgTextStore
{
public:
    // Copies the bytes and returns where they now are.
    std::string_view Add(const char* bytes, size_t count);
    void Clear();

private:
    static constexpr size_t FirstBlockSize = 4 * 1024;
    static constexpr size_t MaxBlockSize = 2 * 1024 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_size = 0; // of the last block
    size_t m_used = 0; // in the last block
};

// The records hold what every engine generation stores, in the widest
// form any of them uses (64-bit flags, names with a number); numbers are
// kept as read, with the bytes they took where the pages show them. A
// generation's own further fields go in a struct of their own beside these.
struct pkgExportItem : pkgTableItem
{
    pkgCompactIndex Class; // object reference to the class; 0 for none
    int32_t Package = 0;   // object reference to the enclosing export; 0 for top level
    pkgNameRef ObjectName;
    pkgCompactIndex Super; // object reference to the super object; 0 for none
    uint64_t ObjectFlags = 0;
    pkgCompactIndex SerialSize;
    pkgCompactIndex SerialOffset;
};

struct pkgImportItem : pkgTableItem
{
    pkgNameRef ClassName;
    int32_t Package = 0; // object reference to the enclosing import; 0 for top level
    pkgNameRef ObjectName;
    pkgNameRef ClassPackage;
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

    pkgTextStore Texts; // the names' characters
};

struct pkgExportTable : pkgTable<pkgExportItem>
{
    pkgExportTable() : pkgTable("ExportTable", "Exports") {}

    // Links every export under the export that encloses it and logs the
    // step's time (as "pkgExportTable::InitTable", the label the log has
    // always used); fails on a Package that names an import or no record.
    void LinkTree();

    pkgExportItem Root;                    // not in Records; its Children are the top-level exports
    std::vector<pkgTableItem*> ChildStore; // every Children list is a range of it
};

struct pkgImportTable : pkgTable<pkgImportItem>
{
    pkgImportTable() : pkgTable("ImportTable", "Imports") {}

    // Links every import under the import that encloses it and logs the
    // step's time (as "pkgImportTable::InitTable"); fails on a Package that
    // names an export or no record.
    void LinkTree();

    pkgImportItem Root;                    // not in Records; its Children are the top-level imports
    std::vector<pkgTableItem*> ChildStore; // every Children list is a range of it
};

struct pkgHeader
{
    uint32_t Signature = 0;
    uint16_t Version = 0;
    uint16_t SubVersion = 0; // the licensee version
    uint32_t PackageFlags = 0;
    // What the version and licensee version mean for the package's data.
    pkgFeatures Features;
};

// Everything a table reader reads from a package: its header, the table
// directory and the three tables.
struct pkgPackageContents
{
    pkgHeader Header;
    std::vector<pkgTableInfo> Tables;
    pkgNameTable Names;
    pkgExportTable Exports;
    pkgImportTable Imports;
};
