#pragma once

#include "package/pkgStreamReader.h"
#include "package/pkgTables.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

// The names of an object's dotted path, outermost first; Cut when the path
// went deeper than it shows (it then begins with a dot).
struct pkgPathPieces
{
    std::string_view Names[7];
    int Count = 0;
    bool Cut = false;
};

struct pkgHeader
{
    uint32_t Signature = 0;
    uint16_t Version = 0;
    uint16_t SubVersion = 0;
    uint32_t PackageFlags = 0;
};

// The package object: one per opened file. Owns the reader of the open file,
// the header, the table directory and the three tables, and decodes them
// from the reader's bytes; its tables are read-only once OpenFile has
// returned.
class pkgPackage
{
public:
    static constexpr uint32_t Signature = 0x9E2A83C1;
    // Killing Floor's packages: the same layout under another signature.
    static constexpr uint32_t SignatureKillingFloor = 0x9E2A83C2;
    static constexpr uint16_t MinVersion = 61;
    // Names have a length in front from this version on; before it they end
    // at a zero byte.
    static constexpr uint16_t LengthPrefixedNames = 64;
    // Unreal Engine 3 packages, whose header is another one.
    static constexpr uint16_t UnrealEngine3Version = 200;

    pkgPackage();
    ~pkgPackage();
    pkgPackage(const pkgPackage&) = delete;
    pkgPackage& operator=(const pkgPackage&) = delete;

    // The whole load of the file at path. Every failure is a standard
    // exception; the object is then fit only for destruction.
    void OpenFile(const wxString& path);
    // Closes the file after OpenFile, keeping the header and the tables: for
    // packages kept by the hundred, which must not hold a file and a buffer
    // each.
    void CloseFile() { m_reader.Close(); }

    // How the package is stored in its file.
    const pkgEncryption& GetEncryption() const { return m_reader.Encryption(); }
    // The lines that tell what kind of file was opened where it is not a
    // plain package with the usual signature: "Format: Lineage2Ver121, key
    // 0xE3" for an encrypted one, "Signature: 0x9E2A83C2" for another
    // signature; none for the usual kind.
    std::vector<std::string> DescribeKind() const;

    const wxString& GetFileName() const { return FileName; }
    const wxString& GetFullPath() const { return FullPath; }

    // Texts of name indexes and object references. Values that name no
    // record give OutOfRange (or take it as the name in a path).
    std::string GetName(int32_t nameIndex) const;
    // The same text where the name table holds it (or OutOfRange).
    std::string_view GetNameView(int32_t nameIndex) const;
    std::string GetObjectName(int32_t reference) const;
    std::string GetObjectPath(int32_t reference) const;
    // The same path as its pieces, where the name table holds them.
    pkgPathPieces GetObjectPathPieces(int32_t reference) const;

    // The record an object reference names (export v - 1 for v > 0, import
    // -v - 1 for v < 0), or null for 0 and for numbers outside the tables.
    const pkgExportItem* FindExport(int32_t reference) const;
    const pkgImportItem* FindImport(int32_t reference) const;

    static const char* const OutOfRange;

    // Primitive reads at the reader's position: each consumes exactly its
    // bytes or throws.
    pkgPackage& operator>>(uint8_t& value);
    pkgPackage& operator>>(uint16_t& value);
    pkgPackage& operator>>(uint32_t& value);
    pkgPackage& operator>>(int32_t& value);
    pkgPackage& operator>>(pkgCompactIndex& index);
    pkgPackage& operator>>(pkgNameItem& item);
    pkgPackage& operator>>(pkgExportItem& item);
    pkgPackage& operator>>(pkgImportItem& item);
    pkgPackage& operator>>(pkgNameTable& table);
    pkgPackage& operator>>(pkgExportTable& table);
    pkgPackage& operator>>(pkgImportTable& table);

    uint64_t Tell() const { return m_reader.Tell(); }

    // The count bytes at a file offset, read through the package's reader
    // (see pkgStreamReader::ReadRange): an object's data once the tables are
    // read. Threads may call it side by side (an export's workers, the hex
    // view's painting): it reads for one at a time.
    uint64_t FileLength() const { return m_reader.Length(); }
    void ReadRange(uint64_t offset, void* destination, size_t count)
    {
        std::lock_guard<std::mutex> lock(m_rangeLock);
        m_reader.ReadRange(offset, destination, count);
    }

    wxString Directory;
    wxString FileName;
    wxString FullPath;
    pkgHeader Header;
    std::vector<pkgTableInfo> Tables;
    pkgNameTable Names;
    pkgExportTable Exports;
    pkgImportTable Imports;

private:
    // The length field of a name string, checked: 1 to 254.
    size_t ReadNameLength();
    // A name of the first versions: its bytes up to a zero byte, 254 at most.
    void ReadTerminatedName(pkgNameItem& item);
    [[gnu::noinline]] void ReadCompactSlow(pkgCompactIndex& index);
    template <class T> void ReadTable(T& table);

    pkgStreamReader m_reader;
    std::mutex m_rangeLock; // ReadRange's
};
