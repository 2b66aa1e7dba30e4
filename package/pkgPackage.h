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

// The package object: one per opened file, the model that pages, cells,
// trees, the resolver and the decoders read, whatever the engine generation
// that wrote it. OpenFile has the table reader of the file's generation
// (pkgChooseTableReader) fill the header and the tables, through the
// package's stream reader; from then on they are read-only and any thread
// may read them.
class pkgPackage
{
public:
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

    // The file's name without its folder, its whole path and its folder.
    const wxString& GetFileName() const { return m_fileName; }
    const wxString& GetFullPath() const { return m_fullPath; }
    const wxString& GetDirectory() const { return m_directory; }

    // Texts of name indexes and object references. Values that name no
    // record give OutOfRange (or take it as the name in a path).
    std::string GetName(int32_t nameIndex) const;
    // The same text where the name table holds it (or OutOfRange).
    std::string_view GetNameView(int32_t nameIndex) const;
    // A record's name with its instance number: the bare name for number 0,
    // else the name, "_" and the number - 1 (Unreal Engine 3's rule).
    std::string_view GetNameView(pkgNameRef name) const;
    // The same as text, also for a name with a number that no record holds
    // (a property's name or value).
    std::string GetName(pkgNameRef name) const;
    std::string GetObjectName(int32_t reference) const;
    std::string GetObjectPath(int32_t reference) const;
    // The same path as its pieces, where the name table holds them.
    pkgPathPieces GetObjectPathPieces(int32_t reference) const;

    // The record an object reference names (export v - 1 for v > 0, import
    // -v - 1 for v < 0), or null for 0 and for numbers outside the tables.
    const pkgExportItem* FindExport(int32_t reference) const;
    const pkgImportItem* FindImport(int32_t reference) const;

    static const char* const OutOfRange;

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

private:
    pkgPackageContents m_contents;
    wxString m_directory;
    wxString m_fileName;
    wxString m_fullPath;
    pkgStreamReader m_reader;
    std::mutex m_rangeLock; // ReadRange's

public:
    // The header (with what its version means, Header.Features), the table
    // directory and the tables, as read; read-only.
    const pkgHeader& Header = m_contents.Header;
    const std::vector<pkgTableInfo>& Tables = m_contents.Tables;
    const pkgNameTable& Names = m_contents.Names;
    const pkgExportTable& Exports = m_contents.Exports;
    const pkgImportTable& Imports = m_contents.Imports;
    const pkgNumberedNames& NumberedNames = m_contents.NumberedNames;
};
