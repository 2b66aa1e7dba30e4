/*
 * Loads a package file through a table reader chosen for its format, then answers questions about
 * its tables: the texts of name indexes, with Unreal Engine 3 instance numbers, the names and
 * dotted paths of object references, and a summary of how the file is stored. Positive references
 * index the export table and negative ones the import table, both counted from 1, while zero names
 * nothing. Lookups that fall outside a table give OutOfRange instead of failing.
 */
#include "package/pkgPackage.h"

#include "base/psException.h"
#include "base/psStopwatch.h"
#include "base/psStrings.h"
#include "package/pkgTableReaderUE12.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <wx/filename.h>
#include <wx/log.h>

namespace
{
constexpr int PathDepth = 7;

} // namespace

const char* const pkgPackage::OutOfRange = "<out of range>";

pkgPackage::pkgPackage() = default;

pkgPackage::~pkgPackage() = default;

// ---------------------------------------------------------------------------
// Loading

void pkgPackage::OpenFile(const wxString& path)
{
    psStopwatch watch;

    const wxFileName name(path);
    // The names are kept before the file is opened, so they are set even when opening then throws.
    m_fullPath = path;
    m_fileName = name.GetFullName();
    m_directory = name.GetPath();

    m_reader.Open(m_fullPath);
    // The chosen reader fills m_contents, which the public table references read.
    pkgChooseTableReader(m_reader, m_contents)->Read();

    watch.Stop();
    // The label the log has always used.
    wxLogMessage("%s %s", "pkgSerializer::OpenFile", watch.Text());
}

std::vector<std::string> pkgPackage::DescribeKind() const
{
    std::vector<std::string> lines;
    const pkgEncryption& encryption = GetEncryption();
    if (encryption.IsOn())
        lines.push_back(psFormat("Format: %s, key 0x%02X", encryption.Name.c_str(),
                                 static_cast<unsigned>(encryption.Key)));
    // A signature line appears only when it differs from the one pkgTableReaderUE12 expects.
    if (Header.Signature != pkgTableReaderUE12::Signature)
        lines.push_back(psFormat("Signature: 0x%08X", static_cast<unsigned>(Header.Signature)));
    if (Header.Features.UnrealEngine3)
    {
        lines.push_back("Format: Unreal Engine 3");
        const size_t chunks = Header.UE3.Chunks.size();
        if (chunks > 0)
        {
            const char* method = pkgCompression::Name(Header.UE3.CompressionFlags);
            lines.push_back(psFormat("Compression: %s, %zu chunks", method ? method : "?", chunks));
        }
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Names and references

const pkgExportItem* pkgPackage::FindExport(int32_t reference) const
{
    // Done in 64 bits so the arithmetic cannot overflow at the ends of int32_t; reference 1 gives
    // export 0.
    return reference > 0 ? Exports.Find(static_cast<int64_t>(reference) - 1) : nullptr;
}

const pkgImportItem* pkgPackage::FindImport(int32_t reference) const
{
    // Reference -1 gives import 0; negating in 64 bits keeps INT32_MIN from overflowing.
    return reference < 0 ? Imports.Find(-static_cast<int64_t>(reference) - 1) : nullptr;
}

std::string_view pkgPackage::GetNameView(int32_t nameIndex) const
{
    const pkgNameItem* name = Names.Find(nameIndex);
    return name ? name->Name : std::string_view(OutOfRange);
}

std::string_view pkgPackage::GetNameView(pkgNameRef name) const
{
    std::string_view text;
    // Only a nonzero number is looked up among the numbered names; otherwise, or where none is
    // held, the bare name is returned without a suffix.
    if (name.Number != 0 && NumberedNames.Find(name, text))
        return text;
    return GetNameView(name.Index);
}

std::string pkgPackage::GetName(int32_t nameIndex) const
{
    return std::string(GetNameView(nameIndex));
}

std::string pkgPackage::GetName(pkgNameRef name) const
{
    std::string_view text;
    // A name with number 0, or whose numbered form is held, comes from the view; otherwise the
    // suffix is built, so name Door with number 3 gives Door_2.
    if (name.Number == 0 || NumberedNames.Find(name, text))
        return std::string(GetNameView(name));
    return std::string(GetNameView(name.Index)) + "_" +
           std::to_string(static_cast<int64_t>(name.Number) - 1);
}

std::string pkgPackage::GetObjectName(int32_t reference) const
{
    // Zero gives INVALID rather than OutOfRange.
    if (reference == 0)
        return "INVALID";
    if (const pkgExportItem* item = FindExport(reference))
        return GetName(item->ObjectName);
    if (const pkgImportItem* item = FindImport(reference))
        return GetName(item->ObjectName);
    return OutOfRange;
}

pkgPathPieces pkgPackage::GetObjectPathPieces(int32_t reference) const
{
    // From the object outwards, at most seven names; collected innermost
    // first and turned round at the end.
    pkgPathPieces pieces;
    if (reference == 0)
        return pieces;
    // Each step moves out through the item's Package; a reference in neither table adds OutOfRange
    // and ends the walk, as an outer of 0 does.
    for (int depth = 0; depth < PathDepth; ++depth)
    {
        int32_t package = 0;
        if (const pkgExportItem* item = FindExport(reference))
        {
            pieces.Names[pieces.Count++] = GetNameView(item->ObjectName);
            package = item->Package;
        }
        else if (const pkgImportItem* item = FindImport(reference))
        {
            pieces.Names[pieces.Count++] = GetNameView(item->ObjectName);
            package = item->Package;
        }
        else
        {
            pieces.Names[pieces.Count++] = OutOfRange;
        }
        if (package == 0)
            break;
        // True only when the seventh name still has an outer object, so the path lost its
        // outermost names.
        pieces.Cut = depth == PathDepth - 1;
        reference = package;
    }
    // Collected as Spawn, Actor, Engine and turned into Engine, Actor, Spawn.
    std::reverse(pieces.Names, pieces.Names + pieces.Count);
    return pieces;
}

std::string pkgPackage::GetObjectPath(int32_t reference) const
{
    const pkgPathPieces pieces = GetObjectPathPieces(reference);
    // A cut path starts with a dot, as in ".Actor.Spawn" after the outer names were dropped.
    std::string path = pieces.Cut ? "." : "";
    for (int i = 0; i < pieces.Count; ++i)
    {
        if (i > 0)
            path += '.';
        path += pieces.Names[i];
    }
    return path;
}
