#pragma once

// One export as the file a user gets out of it: a texture's largest level
// as a PNG, a sound or song as the file it was, a class's source as .uc.

#include "package/pkgAssetKind.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

class pkgObjectData;
class pkgPackage;
struct pkgExportItem;

// The kind of file the export gives: Texture, Sound, Music or Class; None
// for an export of any other class, and for a class without a source.
pkgAssetKind psSavableKind(const pkgPackage& package, const pkgExportItem& item);

// The bytes of one export's file, made from its data.
class psAssetFile
{
public:
    // Reads the export and makes its file; threads may make files of one
    // package side by side. Throws a standard exception whose message says
    // why the file cannot be made.
    psAssetFile(pkgPackage& package, const pkgExportItem& item);
    ~psAssetFile();
    psAssetFile(const psAssetFile&) = delete;
    psAssetFile& operator=(const psAssetFile&) = delete;

    pkgAssetKind Kind() const { return m_kind; }
    // The file name extension, without the dot: "png", "wav", "uc".
    const std::string& Extension() const { return m_extension; }
    const uint8_t* Data() const;
    size_t Size() const { return m_size; }

    // Writes the bytes to path (replacing a file there); throws with the
    // reason when it cannot.
    void WriteTo(const wxString& path) const;

private:
    pkgAssetKind m_kind = pkgAssetKind::None;
    std::string m_extension;
    std::unique_ptr<pkgObjectData> m_object; // a sound's bytes are read in place
    std::vector<uint8_t> m_bytes;            // a PNG or a script's bytes
    size_t m_start = 0;
    size_t m_size = 0;
};

// The file name a single export is saved under by default: its object name
// and the extension of its kind ("Rock.png", "Ambience.wav", "Pawn.uc");
// empty where psSavableKind is None. For a sound or a song it reads the
// export's FileType.
wxString psAssetFileName(pkgPackage& package, const pkgExportItem& item);

// A script's text as the bytes of a .uc file: Windows-1252 as source trees
// hold it, or UTF-8 with a byte order mark for a text that does not fit.
std::string psScriptFileBytes(const wxString& text);

// Whether a name can stand as one file name: not empty, no folder
// separator, not "." or "..".
bool psIsSafeFileName(const std::string& name);
