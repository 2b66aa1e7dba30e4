#include "package/pkgScriptSource.h"

#include "package/pkgBytecode.h"
#include "package/pkgDecompiler.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgScriptObject.h"

#include <cstdio>

const char* const pkgDecompiledLine = "// Decompiled: the package stores no source for this class";
const char* const pkgDecodedDefaultsLine =
    "// defaultproperties (decoded from the class's defaults)";

namespace
{
bool IsBlank(wxUniChar c)
{
    // ASCII whitespace only.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool IsWordCharacter(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// UTF-8 text with '\n' line ends, as a wxString with eol line ends.
wxString WithLineEnds(const std::string& text, const wxString& eol)
{
    wxString out = wxString::FromUTF8(text);
    // "a\nb" with eol "\r\n" becomes "a\r\nb".
    if (eol != "\n")
        out.Replace("\n", eol);
    return out;
}

std::string Hex(uint64_t value, int digits)
{
    char text[24];
    // The width comes from digits; Hex(0x1A, 4) gives "0x001A".
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}
} // namespace

bool pkgHasScriptCode(const pkgPackage& package, const pkgExportItem& item)
{
    pkgScriptKind kind = pkgScriptKind::Class;
    pkgScriptType type = pkgScriptType::Unknown;
    if (!pkgScriptKindOf(package, item, kind, type))
        return false;
    // True only for classes, states and functions.
    return kind == pkgScriptKind::Class || kind == pkgScriptKind::State ||
           kind == pkgScriptKind::Function;
}

bool pkgIsScriptClass(const pkgPackage& package, const pkgExportItem& item)
{
    pkgScriptKind kind = pkgScriptKind::Class;
    pkgScriptType type = pkgScriptType::Unknown;
    return pkgScriptKindOf(package, item, kind, type) && kind == pkgScriptKind::Class;
}

bool pkgReadStoredSource(pkgPackage& package, const pkgExportItem& item, wxString& text)
{
    std::string error;
    // Only class-0 exports are asked for text, and only a Text result counts.
    if (item.Class.Value != 0 ||
        pkgReadObjectText(package, item, text, error) != pkgTextResult::Text)
        return false;
    // Text that is all whitespace counts as no stored source.
    for (const wxUniChar c : text)
        if (!IsBlank(c))
            return true;
    return false;
}

bool pkgHasDefaultPropertiesBlock(const wxString& text)
{
    static const wxString word = "defaultproperties";
    size_t at = 0;
    while (at < text.length())
    {
        // Skips leading blanks on this line without crossing its newline.
        while (at < text.length() && text[at] != '\n' && IsBlank(text[at]))
            ++at;
        const size_t end = at + word.length();
        // Case-insensitive match at the start of a line, and it must be a whole word: "
        // DefaultProperties" matches, "defaultpropertiesX" and "// defaultproperties" do not.
        if (end <= text.length() && text.substr(at, word.length()).Lower() == word &&
            (end == text.length() || !IsWordCharacter(text[end])))
            return true;
        const size_t next = text.find('\n', at);
        if (next == wxString::npos)
            break;
        at = next + 1;
    }
    return false;
}

bool pkgMakeScriptSource(pkgPackage& package, pkgDecompiler& decompiler, int32_t exportIndex,
                         bool decompile, pkgScriptSource& source, std::string& error)
{
    source = pkgScriptSource();
    const pkgExportItem* item = package.Exports.Find(exportIndex);
    if (!item)
    {
        error = "no export " + std::to_string(exportIndex);
        return false;
    }
    wxString stored;
    source.HasStored = pkgReadStoredSource(package, *item, stored);
    if (source.HasStored && !decompile)
    {
        source.Stored = true;
        source.Text = stored;
        if (pkgHasDefaultPropertiesBlock(stored))
            return true;
        std::string defaults;
        std::string why;
        // A failure here still returns the stored text, with a Note explaining it.
        if (!decompiler.DefaultProperties(exportIndex, defaults, why))
        {
            source.Note = "The class's default properties cannot be decoded: " + why;
            return true;
        }
        // The appended text follows the stored line ends. CRLF text without a final newline gets
        // CRLF, a blank line, the marker line, then the defaults.
        const wxString eol = stored.Contains("\r\n") ? "\r\n" : "\n";
        if (!stored.EndsWith("\n"))
            source.Text += eol;
        source.Text += eol + pkgDecodedDefaultsLine + eol + WithLineEnds(defaults, eol);
        return true;
    }
    std::string text;
    if (!decompiler.Decompile(exportIndex, text, error))
        return false;
    source.Text = WithLineEnds(text, "\n");
    if (!source.HasStored && pkgIsScriptClass(package, *item))
        source.Text = wxString(pkgDecompiledLine) + "\n" + source.Text;
    return true;
}

std::vector<pkgDisassemblyRow> pkgDisassemble(const pkgPackage& package, const pkgScriptCode& code)
{
    std::vector<pkgDisassemblyRow> rows;
    // One spare slot for a possible Error row.
    rows.reserve(code.Tokens.size() + 1);
    for (const pkgToken& token : code.Tokens)
    {
        pkgDisassemblyRow row;
        row.Memory = Hex(token.Memory, 4);
        row.File = Hex(token.File, 8);
        // Indented by two spaces for each level of Depth.
        row.Token = std::string(2u * token.Depth, ' ') + pkgTokenName(token.Kind);
        row.Operands = pkgTokenOperandText(package, code, token);
        row.Start = token.File;
        row.End = token.FileEnd;
        rows.push_back(std::move(row));
    }
    if (!code.Error.empty())
    {
        pkgDisassemblyRow row;
        row.Token = "Error";
        row.Operands = code.Error;
        // The Error row covers the one byte where the walk stopped.
        row.Start = code.FileEnd;
        row.End = code.FileEnd + 1;
        row.Error = true;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool pkgDisassembleExport(pkgPackage& package, int32_t exportIndex,
                          std::vector<pkgDisassemblyRow>& rows, std::string& error)
{
    rows.clear();
    pkgScriptObject object;
    std::string why;
    const bool read = pkgReadScriptObject(package, exportIndex, object, why);
    // A failure with no code error and code that is not Complete happened before the code, so
    // there is nothing to list.
    if (!read && object.Code.Error.empty() && !object.Code.Complete)
    {
        error = why;
        return false;
    }
    rows = pkgDisassemble(package, object.Code);
    // The walk finished, so pkgDisassemble added no Error row, but the fields after the code
    // failed; this row reports why.
    if (!read && object.Code.Error.empty())
    {
        // The code is whole; what follows it is not.
        pkgDisassemblyRow row;
        row.Token = "Error";
        row.Operands = why;
        row.Start = object.Code.FileEnd;
        row.End = object.Code.FileEnd + 1;
        row.Error = true;
        rows.push_back(std::move(row));
    }
    return true;
}
