#pragma once

// How the file of each kind of asset is made: its extension, what Save As
// and Export All call it, where Export All puts it, and the writer making
// its bytes. One entry a kind of package/pkgAssetKind's table.

#include "package/pkgAssetKind.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class pkgDecompiler;
class pkgObjectData;
class pkgPackage;
struct pkgExportItem;

// One file's bytes as a writer makes them.
struct psFileBytes
{
    psFileBytes();
    ~psFileBytes();
    psFileBytes(psFileBytes&&) noexcept;
    psFileBytes& operator=(psFileBytes&&) noexcept;

    std::string Extension;                 // without the dot: "png"
    std::unique_ptr<pkgObjectData> Object; // where the bytes are read in place (a sound's)
    std::vector<uint8_t> Bytes;            // or the bytes made (a PNG's, a script's)
    size_t Start = 0;                      // of the file in Object's bytes
    size_t Size = 0;
};

struct psAssetFormat
{
    pkgAssetKind Kind;
    // The file name extension, without the dot; null where the object names
    // its own (a sound's FileType).
    const char* Extension;
    // What Save As calls files of the kind ("PNG images"); null to call them
    // by their extension.
    const char* FileType;
    // Export All's check box for the kind.
    const char* Choice;
    // The folder, under the package's, that Export All writes the kind to;
    // null for the export's class name.
    const char* Folder;
    // Whether Export All names the file by the export's path (its groups,
    // dotted) rather than by its name alone.
    bool ByPath;
    // Where Extension is null: the extension the object gives its file, or
    // empty where it gives none that can be one. Throws where the object
    // cannot be read.
    std::string (*OwnExtension)(pkgPackage& package, const pkgExportItem& item,
                                const pkgAssetKindInfo& kind);
    // Whether the file can be made, without making it (from the object's
    // data where given); null where every export of the kind is worth
    // trying.
    bool (*Ready)(pkgPackage& package, const pkgExportItem& item, const pkgObjectData* data);
    // Makes the file; throws a standard exception saying why it cannot.
    // decompiler (over package) makes a class's source; where it is null,
    // the writer makes one that looks in no other package.
    psFileBytes (*Make)(pkgPackage& package, const pkgExportItem& item,
                        const pkgAssetKindInfo& kind, pkgDecompiler* decompiler);
};

// Every kind's format, in the order of pkgAssetKind.
const std::vector<psAssetFormat>& psAssetFormats();

// The kind's format; null for None.
const psAssetFormat* psAssetFormatOf(pkgAssetKind kind);
