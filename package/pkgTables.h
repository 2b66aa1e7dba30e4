#pragma once

#include "package/pkgVersions.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The texts of the names with an instance number that the records hold
// (Unreal Engine 3: name index 5 with number 3 reads "Name_2"), made once
// when the tables are read, so that cells and paths can view them. A
// package may hold a million of them: the texts lie in one buffer and an
// open-addressing table of entry numbers finds them, with no allocation of
// its own per name.
class pkgNumberedNames
{
public:
    // Makes the text of a name with a number N > 0 (the name, "_", N - 1),
    // once; names outside the table take pkgPackage::OutOfRange's text.
    // Views that Find gave before stay valid only until the next Add: every
    // Add comes while the tables are read.
    void Add(const pkgNameTable& names, pkgNameRef name);
    // The text made for a name with a number, or false.
    bool Find(pkgNameRef name, std::string_view& text) const
    {
        if (m_slots.empty())
            return false;
        const uint64_t key = Key(name);
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask)
        {
            const uint32_t entry = m_slots[slot].Entry;
            if (entry == 0)
                return false;
            if (m_slots[slot].Key == key)
            {
                const uint32_t begin = entry == 1 ? 0 : m_ends[entry - 2];
                text = std::string_view(m_text.data() + begin, m_ends[entry - 1] - begin);
                return true;
            }
        }
    }
    size_t Size() const { return m_ends.size(); }
    // The most bytes of text Add may make: a hostile file whose records
    // repeat a long name under a million numbers must not make texts far
    // beyond its size. A name past the budget keeps no text and shows bare.
    void SetBudget(uint64_t bytes) { m_budget = bytes; }
    // Room for up to entries names of textBytes in all, within the budget,
    // so that the texts are not copied as they grow: pages of the room that
    // no text reaches are never touched.
    void Reserve(size_t entries, size_t textBytes);

private:
    static uint64_t Key(pkgNameRef name)
    {
        return static_cast<uint64_t>(static_cast<uint32_t>(name.Index)) << 32 |
               static_cast<uint32_t>(name.Number);
    }
    static size_t Hash(uint64_t key)
    {
        key ^= key >> 30;
        key *= 0xBF58476D1CE4E5B9ull;
        key ^= key >> 27;
        key *= 0x94D049BB133111EBull;
        key ^= key >> 31;
        return static_cast<size_t>(key);
    }
    void Grow();

    struct Slot
    {
        uint64_t Key = 0;
        uint32_t Entry = 0; // from 1; 0 for a free slot
    };
    std::vector<uint32_t> m_ends; // where entry i + 1's text ends in m_text
    std::vector<char> m_text;
    std::vector<Slot> m_slots;
    uint64_t m_budget = UINT32_MAX;
};

// The fields of an Unreal Engine 3 export beyond pkgExportItem's.
struct pkgExportUE3
{
    int32_t Archetype = 0;      // object reference
    uint32_t ExportFlags = 0;   // 1: forced export
    int32_t ComponentCount = 0; // ComponentMap entries (before version 543)
    int32_t NetObjectCount = 0; // entries of its net object list
    uint8_t PackageGuid[16] = {};
    uint32_t PackageFlags = 0;
};

struct pkgExportTable : pkgTable<pkgExportItem>
{
    pkgExportTable() : pkgTable("ExportTable", "Exports") {}

    // Unreal Engine 3: each record's further fields, by position; empty
    // for the older generations.
    std::vector<pkgExportUE3> UE3;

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
    // names no record. A Package that names an export fails too, but in
    // Unreal Engine 3 (generation Unreal3), whose cooked packages hold
    // imports inside exports, such an import stands at the top of the tree.
    void LinkTree(pkgGeneration generation = pkgGeneration::Unreal12);

    pkgImportItem Root;                    // not in Records; its Children are the top-level imports
    std::vector<pkgTableItem*> ChildStore; // every Children list is a range of it
};

// An entry of Unreal Engine 3's chunk table: where a run of the
// uncompressed package lies compressed in the file.
struct pkgCompressedChunk
{
    int32_t UncompressedOffset = 0;
    int32_t UncompressedSize = 0;
    int32_t CompressedOffset = 0;
    int32_t CompressedSize = 0;
};

// Unreal Engine 3's compression methods (CompressionFlags).
namespace pkgCompression
{
constexpr uint32_t Zlib = 1;
constexpr uint32_t Lzo = 2;
// "zlib", "LZO" or null for another value.
const char* Name(uint32_t flags);
} // namespace pkgCompression

// A generation of an Unreal Engine 3 package.
struct pkgGenerationInfo
{
    int32_t ExportCount = 0;
    int32_t NameCount = 0;
    int32_t NetObjectCount = 0;
};

// The fields of Unreal Engine 3's summary beyond pkgHeader's; a field that
// the package's version lacks keeps its zero value.
struct pkgSummaryUE3
{
    int32_t TotalHeaderSize = 0;
    std::string FolderName;
    int32_t DependsOffset = 0;
    int32_t ImportExportGuidsOffset = 0;
    int32_t ImportGuidsCount = 0;
    int32_t ExportGuidsCount = 0;
    int32_t ThumbnailTableOffset = 0;
    uint8_t Guid[16] = {};
    std::vector<pkgGenerationInfo> Generations;
    int32_t EngineVersion = 0;
    int32_t CookerVersion = 0;
    uint32_t CompressionFlags = 0;
    std::vector<pkgCompressedChunk> Chunks; // empty when stored uncompressed
    uint32_t PackageSource = 0;
    std::vector<std::string> AdditionalPackages;
    int32_t TextureAllocationCount = 0;
    // Where the summary ends in the file.
    uint32_t End = 0;
};

struct pkgHeader
{
    uint32_t Signature = 0;
    uint16_t Version = 0;
    uint16_t SubVersion = 0; // the licensee version
    uint32_t PackageFlags = 0;
    // What the version and licensee version mean for the package's data.
    pkgFeatures Features;
    // Unreal Engine 3's further summary fields (Features.UnrealEngine3).
    pkgSummaryUE3 UE3;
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
    // The texts of the names with a number that the records hold.
    pkgNumberedNames NumberedNames;
};
