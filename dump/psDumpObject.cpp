#include "dump/psDumpObject.h"

#include "dump/psDump.h"

#include "base/psHexText.h"
#include "base/psStrings.h"
#include "dump/psDumpMesh.h"
#include "dump/psDumpSet.h"
#include "dump/psDumpText.h"
#include "export/psAssetFile.h"
#include "package/pkgDecompiler.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgPropertyText.h"
#include "package/pkgResolver.h"
#include "package/pkgScriptObject.h"
#include "package/pkgScriptSource.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>

namespace
{
std::string Hex8(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(value));
    return text;
}

// The property's name with the names of the structs around it: Outer.Member.
wxString NestedName(const pkgPackage& package, const pkgPropertyList& list, size_t index)
{
    // Properties point to their containing struct by Parent index; the walk prefixes each parent's
    // name until a negative index, e.g. Location inside Pos gives "Pos.Location".
    wxString name = psAnsiToWx(package.GetName(list.Properties[index].Name));
    for (int32_t parent = list.Properties[index].Parent; parent >= 0;
         parent = list.Properties[static_cast<size_t>(parent)].Parent)
        name = psAnsiToWx(package.GetName(list.Properties[static_cast<size_t>(parent)].Name)) +
               "." + name;
    return name;
}

void ErrorLine(int32_t exportIndex, uint64_t offset, const std::string& message, std::string& out)
{
    // The empty fields keep the eight columns of PropertyTitles, so an error shows as a row with
    // type Error and the message in the Value column.
    out += std::to_string(exportIndex) + '\t' + Hex8(offset) + "\t\t\tError\t\t\t" +
           psDumpEscape(wxString::FromUTF8(message)) + '\n';
}

// The lines of a property list decoded from the object data at data, which
// lie at file offset base.
void ListLines(pkgPackage& package, int32_t exportIndex, const pkgPropertyList& list,
               const uint8_t* data, uint64_t base, std::string& out)
{
    const std::string number = std::to_string(exportIndex) + '\t';
    for (size_t i = 0; i < list.Properties.size(); ++i)
    {
        const pkgProperty& property = list.Properties[i];
        out += number;
        out += Hex8(property.Offset) + '\t';
        out += psDumpEscape(NestedName(package, list, i)) + '\t';
        out += std::to_string(property.ArrayIndex) + '\t';
        out += pkgPropertyTypeName(property.Type);
        out += '\t';
        // Only struct properties fill the Struct column; other types leave it empty but keep its
        // tab.
        if (property.Type == pkgPropertyType::Struct)
            out += psDumpEscape(psAnsiToWx(package.GetName(property.StructName)));
        out += '\t' + std::to_string(property.Size) + '\t';
        // The value is decoded from the raw bytes; base turns offsets within those bytes into the
        // file offsets that are shown.
        out += psDumpEscape(pkgPropertyValueText(package, list, i, data, base));
        out += '\n';
    }
    // Properties decoded before a failure are still listed, followed by one error row at the
    // offset where decoding stopped.
    if (list.Failed)
        ErrorLine(exportIndex, list.ErrorOffset, list.Error, out);
}

void PropertyLines(pkgPackage& package, const pkgExportItem& item, std::string& out)
{
    const pkgObjectData data(package, item);
    if (!data.ReadError().empty())
    {
        ErrorLine(item.Index, data.Offset(), data.ReadError(), out);
        return;
    }
    ListLines(package, item.Index, data.Properties(), data.Bytes().data(), data.Offset(), out);
}

const char* const PropertyTitles = "Export\tOffset\tName\tIndex\tType\tStruct\tSize\tValue\n";

} // namespace

const pkgExportItem* psFindExport(const pkgPackage& package, const wxString& ref)
{
    const auto& records = package.Exports.Records;
    // A ref made only of digits is an export index, e.g. "12" or "012" gives record 12. Under ten
    // digits always fits in an unsigned long. A number past the last record finds nothing; it is
    // not then tried as a name.
    if (!ref.empty() && ref.find_first_not_of("0123456789") == wxString::npos)
    {
        unsigned long number = 0;
        if (ref.length() < 10 && ref.ToULong(&number) && number < records.size())
            return &records[number];
        return nullptr;
    }
    std::string path = psWxToAnsi(ref);
    const std::string own = pkgPackageName(package) + ".";
    // Two passes: first the ref as given, then with a leading "PACKAGE." removed, so
    // "Engine.Actor" in package Engine also finds Actor. Names are compared without case.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const pkgExportItem& item : records)
        {
            std::string itemPath;
            if (item.Package != 0)
                itemPath = package.GetObjectPath(item.Package) + ".";
            itemPath += package.GetName(item.ObjectName);
            if (psStricmp(itemPath, path) == 0)
                return &item;
        }
        // Then the same without the package's own name in front.
        if (path.size() <= own.size() || psStricmp(path.substr(0, own.size()), own) != 0)
            break;
        path = path.substr(own.size());
    }
    return nullptr;
}

void psDumpProperties(pkgPackage& package, const pkgExportItem* only, FILE* out)
{
    std::string text = PropertyTitles;
    if (only)
    {
        PropertyLines(package, *only, text);
        psDumpWrite(out, text);
        return;
    }
    for (const pkgExportItem& item : package.Exports.Records)
    {
        PropertyLines(package, item, text);
        // Once the buffer passes 65536 bytes it is flushed, so dumping every export never holds
        // the whole table in memory.
        if (text.size() > 1 << 16)
        {
            psDumpWrite(out, text);
            text.clear();
        }
    }
    psDumpWrite(out, text);
}

bool psDumpObjectText(pkgPackage& package, const pkgExportItem& item, FILE* out, wxString& error)
{
    wxString text;
    std::string message;
    switch (pkgReadObjectText(package, item, text, message))
    {
    case pkgTextResult::None:
        error = "The object holds no text: it is neither a class with a script nor a TextBuffer";
        return false;
    case pkgTextResult::Error:
        error = wxString::FromUTF8(message);
        return false;
    case pkgTextResult::Text:
        break;
    }
    psDumpWrite(out, text.utf8_string());
    return true;
}

bool psDumpHex(pkgPackage& package, const pkgExportItem& item, FILE* out, wxString& error)
{
    const pkgObjectData data(package, item);
    if (!data.ReadError().empty())
    {
        error = wxString::FromUTF8(data.ReadError());
        return false;
    }
    const pkgByteView bytes = data.Bytes();
    std::string text;
    wxString line;
    for (size_t at = 0; at < bytes.size(); at += psHexBytesPerLine)
    {
        const size_t count = std::min(psHexBytesPerLine, bytes.size() - at);
        psFormatHexLine(data.Offset() + at, bytes.data() + at, count, line);
        text += line.utf8_string();
        text += '\n';
        if (text.size() > 1 << 16)
        {
            psDumpWrite(out, text);
            text.clear();
        }
    }
    psDumpWrite(out, text);
    return true;
}

bool psDumpDecompiled(pkgPackage& package, pkgResolver* resolver, const pkgExportItem& item,
                      FILE* out, wxString& error)
{
    if (!pkgHasScriptCode(package, item))
    {
        error = "The object is not a class, state or function";
        return false;
    }
    pkgDecompiler decompiler(package, resolver);
    std::string source;
    std::string message;
    if (!decompiler.Decompile(item.Index, source, message))
    {
        error = wxString::FromUTF8(message);
        return false;
    }
    psDumpWrite(out, source);
    return true;
}

bool psDumpDisassembly(pkgPackage& package, const pkgExportItem& item, FILE* out, wxString& error)
{
    if (!pkgHasScriptCode(package, item))
    {
        error = "The object is not a class, state or function";
        return false;
    }
    std::vector<pkgDisassemblyRow> rows;
    std::string message;
    if (!pkgDisassembleExport(package, item.Index, rows, message))
    {
        error = wxString::FromUTF8(message);
        return false;
    }
    std::string text = "Memory\tFile\tToken\tOperands\n";
    for (const pkgDisassemblyRow& row : rows)
    {
        // Memory, File and Token are appended as they come; only the operands are escaped, since
        // they are free text.
        text += row.Memory + '\t' + row.File + '\t' + row.Token + '\t' +
                psDumpEscape(wxString::FromUTF8(row.Operands)) + '\n';
        if (text.size() > 1 << 16)
        {
            psDumpWrite(out, text);
            text.clear();
        }
    }
    psDumpWrite(out, text);
    return true;
}

bool psDumpDefaults(pkgPackage& package, const pkgExportItem& item, FILE* out, wxString& error)
{
    if (!pkgIsScriptClass(package, item))
    {
        error = "The object is not a class";
        return false;
    }
    pkgScriptObject object;
    std::string message;
    // A failed read is not always fatal: the defaults still print when some properties were
    // decoded or when decoding stopped partway, and the failure then shows as an error row.
    if (!pkgReadScriptObject(package, item.Index, object, message, pkgCodeTokens::Dropped) &&
        object.Defaults.Properties.empty() && !object.Defaults.Failed)
    {
        error = wxString::FromUTF8(message);
        return false;
    }
    // The object's bytes are read again because ListLines decodes property values from the raw
    // data and its file offset.
    const pkgObjectData data(package, item);
    if (!data.ReadError().empty())
    {
        error = wxString::FromUTF8(data.ReadError());
        return false;
    }
    std::string text = PropertyTitles;
    ListLines(package, item.Index, object.Defaults, data.Bytes().data(), data.Offset(), text);
    psDumpWrite(out, text);
    return true;
}

bool psExportScripts(pkgPackage& package, pkgResolver* resolver, const wxString& directory,
                     bool decompile, FILE* out)
{
    bool ok = true;
    const std::string packageName = pkgPackageName(package);
    // Sources go to DIR/PACKAGE/FOLDER, where FOLDER is the class kind's folder name, the same
    // layout --export uses.
    const wxString folder = directory + wxFILE_SEP_PATH + psAnsiToWx(packageName) +
                            wxFILE_SEP_PATH + psAssetFormatOf(pkgAssetKind::Class)->Folder;
    // One decompiler for the package: the natives are looked up once.
    pkgDecompiler decompiler(package, resolver);
    for (const pkgExportItem& item : package.Exports.Records)
    {
        if (!pkgIsScriptClass(package, item))
            continue;
        const std::string name = package.GetName(item.ObjectName);
        // A class whose name cannot be a file name is skipped with an error, and the remaining
        // classes are still written.
        if (!psIsSafeFileName(name))
        {
            wxLogError("%s -- class name '%s' cannot be a file name", package.GetFullPath(),
                       psAnsiToWx(name));
            ok = false;
            continue;
        }
        pkgScriptSource source;
        std::string message;
        if (!pkgMakeScriptSource(package, decompiler, item.Index, decompile, source, message))
        {
            wxLogError("%s -- %s: %s", package.GetFullPath(), psAnsiToWx(name),
                       wxString::FromUTF8(message));
            ok = false;
            continue;
        }
        // The folder is only created once a source is ready, so a package with no classes leaves
        // no empty folder. If it cannot be created, the rest of this package is abandoned.
        if (!wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        {
            wxLogError("Cannot create the folder %s", folder);
            return false;
        }
        const wxString path = folder + wxFILE_SEP_PATH + psAnsiToWx(name) + "." +
                              psAssetFormatOf(pkgAssetKind::Class)->Extension;
        const std::string bytes = psScriptFileBytes(source.Text);
        try
        {
            // The file written whole, or none.
            psWriteFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        }
        catch (const std::exception&)
        {
            wxLogError("Cannot write %s", path);
            ok = false;
            continue;
        }
        // Each written path is printed only after its file is fully written.
        psDumpWriteLine(out, path);
    }
    return ok;
}

namespace
{
int DumpOneObjectPage(const psDumpRequest& request, FILE* out)
{
    pkgPackage package;
    if (!psDumpLoad(package, request.File))
        return psDumpFailed;
    // The ref is chosen with the same priority as the dispatch below, so it always belongs to the
    // page that runs. Properties with no --object gives an empty ref and a table of every export.
    const wxString ref = request.Properties             ? request.Object
                         : !request.Text.empty()        ? request.Text
                         : !request.Hex.empty()         ? request.Hex
                         : !request.MeshInfo.empty()    ? request.MeshInfo
                         : !request.Disassemble.empty() ? request.Disassemble
                         : !request.Defaults.empty()    ? request.Defaults
                                                        : request.Script;
    const pkgExportItem* item = nullptr;
    if (!ref.empty())
    {
        item = psFindExport(package, ref);
        if (!item)
        {
            wxLogError("No export '%s' in %s: give its number or its path as the Exports page "
                       "shows it",
                       ref, request.File);
            // A ref that does not match is reported as a bad-argument status, not as a failure to
            // read the package.
            return psDumpBadArguments;
        }
    }
    wxString error;
    bool done = true;
    if (request.Properties)
        psDumpProperties(package, item, out);
    else if (!request.Text.empty())
        done = psDumpObjectText(package, *item, out, error);
    else if (!request.Hex.empty())
        done = psDumpHex(package, *item, out, error);
    else if (!request.MeshInfo.empty())
    {
        const std::unique_ptr<pkgResolver> resolver = psDumpResolver(request, request.File);
        done = psDumpMeshInfo(package, resolver.get(), *item, out, error);
    }
    else if (!request.Disassemble.empty())
        done = psDumpDisassembly(package, *item, out, error);
    else if (!request.Defaults.empty())
        done = psDumpDefaults(package, *item, out, error);
    else
    {
        const std::unique_ptr<pkgResolver> resolver = psDumpResolver(request, request.File);
        done = psDumpDecompiled(package, resolver.get(), *item, out, error);
    }
    if (!done)
    {
        wxLogError("%s -- %s", request.File, error);
        return psDumpFailed;
    }
    return psDumpOk;
}
} // namespace

int psDumpObjectRequest(const psDumpRequest& request, FILE* out)
{
    int status = psDumpOk;
    try
    {
        // --export-scripts handles every FILE given; every other object page reads only
        // request.File.
        if (request.ScriptDirectory.empty())
        {
            status = DumpOneObjectPage(request, out);
        }
        else
        {
            for (const wxString& file : request.Files)
            {
                pkgPackage package;
                if (!psDumpLoad(package, file))
                {
                    status = psDumpFailed;
                    continue;
                }
                const std::unique_ptr<pkgResolver> resolver = psDumpResolver(request, file);
                // A package that fails to load or write is noted in the status, and the remaining
                // files are still handled.
                if (!psExportScripts(package, resolver.get(), request.ScriptDirectory,
                                     request.Decompile, out))
                    status = psDumpFailed;
            }
        }
    }
    catch (const std::exception& e)
    {
        // An exception from any page ends the request with a failed status and skips psDumpFinish.
        wxLogError("%s", wxString::FromUTF8(e.what()));
        return psDumpFailed;
    }
    return psDumpFinish(out, status);
}
