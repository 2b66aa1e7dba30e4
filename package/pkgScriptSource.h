#pragma once

// What the Source and Bytecode tabs and pakscope-dump show of a class,
// state or function: its source as the package stores it or as the
// decompiler rebuilds it, and the listing of its code's tokens.

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

class pkgDecompiler;
class pkgPackage;
struct pkgExportItem;
struct pkgScriptCode;

// The first line of a class's source that the package does not store.
extern const char* const pkgDecompiledLine;
// The line above the default properties appended to a stored source that
// has no defaultproperties block.
extern const char* const pkgDecodedDefaultsLine;

// Whether the export is a class, a state or a function: an object with
// source and code to show.
bool pkgHasScriptCode(const pkgPackage& package, const pkgExportItem& item);

// Whether the export is a class (not one of the empty records of class 0
// that packages hold).
bool pkgIsScriptClass(const pkgPackage& package, const pkgExportItem& item);

// A class's stored source, the text of its "ScriptText": false where it has
// none, where it is only blanks (a package emptied of its sources) or
// where it cannot be read.
bool pkgReadStoredSource(pkgPackage& package, const pkgExportItem& item, wxString& text);

// Whether a source has a defaultproperties block: a line that begins with
// the word, in any case.
bool pkgHasDefaultPropertiesBlock(const wxString& text);

struct pkgScriptSource
{
    wxString Text;
    bool Stored = false;    // the stored source (with the defaults appended)
    bool HasStored = false; // the package stores a source for the class
    // What was left out, for a note beside the text: why the defaults are
    // not appended to a stored source. Empty where nothing was.
    std::string Note;
};

// The source of export exportIndex (0-based), a class, state or function:
// for a class its stored source where the package has one, with the
// decoded default properties appended under pkgDecodedDefaultsLine where it
// has no defaultproperties block; else, and for any class when decompile
// is set, its decompiled source, which begins with pkgDecompiledLine where
// the package stores none. A state or function: its own decompiled code.
// Line ends are those of the stored text, '\n' in decompiled text. False,
// with error, where the decompiler gives no source.
bool pkgMakeScriptSource(pkgPackage& package, pkgDecompiler& decompiler, int32_t exportIndex,
                         bool decompile, pkgScriptSource& source, std::string& error);

// One line of a code block's listing.
struct pkgDisassemblyRow
{
    std::string Memory;   // memory offset, 0x%04X
    std::string File;     // file offset, 0x%08X
    std::string Token;    // the token's name, two blanks in front per depth
    std::string Operands; // the operands that are not expressions
    uint64_t Start = 0;   // the file offsets of the token's bytes, operands included
    uint64_t End = 0;
    bool Error = false; // the walk stopped here: Token is "Error", Operands why
};

// A row a token, in the order of the code; where the walk stopped, an error
// row last (its offsets empty, its bytes the one where it stopped).
std::vector<pkgDisassemblyRow> pkgDisassemble(const pkgPackage& package, const pkgScriptCode& code);

// The listing of the code of a class, state or function export. Where the
// object cannot be read past its code, the tokens read and an error row;
// false, with error, where its code cannot be reached at all.
bool pkgDisassembleExport(pkgPackage& package, int32_t exportIndex,
                          std::vector<pkgDisassemblyRow>& rows, std::string& error);
