#pragma once

// One export as the file a user gets out of it: a texture's largest level
// as a PNG, a sound or song as the file it was, a class's source as .uc, a
// mesh as a binary glTF file (.glb).

#include "export/psAssetFormat.h"
#include "package/pkgAssetKind.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

class pkgDecompiler;
class pkgObjectData;
class pkgPackage;
struct pkgExportItem;

// The kind of file the export gives: Texture, Sound, Music, Class (every
// class: its stored source, or the decompiled one) or Mesh; None for an
// export of any other class.
pkgAssetKind psSavableKind(const pkgPackage& package, const pkgExportItem& item);

// Whether Save As can make the export's file: its kind is not None and,
// for a texture, its format decodes and its largest level holds pixels.
// Reads a texture's data, or takes them where given.
bool psCanMakeFile(pkgPackage& package, const pkgExportItem& item,
                   const pkgObjectData* data = nullptr);

// The bytes of one export's file, made from its data.
class psAssetFile
{
public:
    // Reads the export and makes its file with its kind's writer; threads
    // may make files of one package side by side, each with its own
    // decompiler. A class's source is made by decompiler (over package, its
    // resolver finding the natives the code calls); where it is null, by
    // one that looks in no other package. Throws a standard exception whose
    // message says why the file cannot be made.
    psAssetFile(pkgPackage& package, const pkgExportItem& item,
                pkgDecompiler* decompiler = nullptr);
    ~psAssetFile();
    psAssetFile(const psAssetFile&) = delete;
    psAssetFile& operator=(const psAssetFile&) = delete;

    pkgAssetKind Kind() const { return m_kind; }
    // The file name extension, without the dot: "png", "wav", "uc", "glb".
    const std::string& Extension() const { return m_file.Extension; }
    const uint8_t* Data() const;
    size_t Size() const { return m_file.Size; }

    // Writes the bytes to path (replacing a file there); throws with the
    // reason when it cannot.
    void WriteTo(const wxString& path) const;

private:
    pkgAssetKind m_kind = pkgAssetKind::None;
    psFileBytes m_file;
};

// The file name a single export is saved under by default: its object name
// and the extension of its kind ("Rock.png", "Ambience.wav", "Pawn.uc");
// empty where psSavableKind is None. For a sound or a song it reads the
// export's FileType.
wxString psAssetFileName(pkgPackage& package, const pkgExportItem& item);

// A script's text as the bytes of a .uc file: Windows-1252 as source trees
// hold it, or UTF-8 with a byte order mark for a text that does not fit.
std::string psScriptFileBytes(const wxString& text);

// Writes size bytes to path, replacing a file there; throws with the reason
// when it cannot, leaving no part of the file behind.
void psWriteFile(const wxString& path, const uint8_t* data, size_t size);

// Whether a name can stand as one file name: not empty, no folder
// separator, not "." or "..".
bool psIsSafeFileName(const std::string& name);

// A name made into one file name: each folder separator ('/', '\\'), drive
// colon and control character, and a leading '.', becomes '_'; an empty
// name becomes "_". The result passes psIsSafeFileName.
std::string psSafeFileName(const std::string& name);
