#pragma once

#include "package/pkgAssetKind.h"
#include "package/pkgByteCursor.h"
#include "package/pkgPropertyList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

class pkgPackage;
struct pkgExportItem;

// One export's serial data, read through the package's reader and decoded:
// its bytes, its property list and its text. What the object pane and
// pakscope-dump show of an object comes from here.
class pkgObjectData
{
public:
    // Reads the SerialSize bytes at SerialOffset. Data that do not lie
    // inside the file leave the bytes empty and ReadError saying why; the
    // package stays usable.
    pkgObjectData(pkgPackage& package, const pkgExportItem& item);

    const pkgExportItem& Export() const { return m_item; }
    pkgByteView Bytes() const { return pkgByteView(m_bytes.get(), m_size); }
    // The file offset of the first byte.
    uint64_t Offset() const { return m_offset; }
    const std::string& ReadError() const { return m_readError; }
    const pkgPropertyList& Properties() const { return m_properties; }

private:
    const pkgExportItem& m_item;
    std::unique_ptr<uint8_t[]> m_bytes; // left unfilled until read into
    size_t m_size = 0;
    uint64_t m_offset = 0;
    std::string m_readError;
    pkgPropertyList m_properties;
};

// The name of an export's class: "Class" for a class (Class 0).
std::string pkgClassNameOf(const pkgPackage& package, const pkgExportItem& item);
// The kind of content an export holds (pkgAssetKindOf its class name);
// None for every object of an Unreal Engine 3 package, whose textures,
// sounds and scripts have layouts of their own.
pkgAssetKind pkgExportAssetKind(const pkgPackage& package, const pkgExportItem& item);
// The path of an export's class, as a Find names it: "Core.Class" for a
// class (Class 0), where the Exports page leaves the cell empty.
std::string pkgClassPathOf(const pkgPackage& package, const pkgExportItem& item);

// The "ScriptText" TextBuffer export whose Package is the class, or null.
const pkgExportItem* pkgFindScriptText(const pkgPackage& package, const pkgExportItem& item);

enum class pkgTextResult
{
    None,  // the object holds no text: not a class with a script, nor a TextBuffer
    Text,  // text holds it
    Error, // there is a text, but it cannot be read: error says why
};

// The text of a TextBuffer export, or for a class its script source, as it
// is stored (its line ends too).
pkgTextResult pkgReadObjectText(pkgPackage& package, const pkgExportItem& item, wxString& text,
                                std::string& error);

// The same from a TextBuffer's data already read.
pkgTextResult pkgReadTextBuffer(const pkgObjectData& data, wxString& text, std::string& error);

// The package's own name: the file's name without its extension.
std::string pkgPackageName(const pkgPackage& package);
