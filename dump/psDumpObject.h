#pragma once

// pakscope-dump's pages of one object: its properties, its text and its
// bytes, and the script sources of whole packages written out as files.

#include <cstdio>
#include <string>

#include <wx/string.h>

class pkgPackage;
class pkgResolver;
struct pkgExportItem;
struct psDumpRequest;

// What the request asks of objects (--properties, --text, --hex,
// --mesh-info, --decompile, --disassemble, --defaults, --export-scripts):
// loads its files and prints. Returns the exit status.
int psDumpObjectRequest(const psDumpRequest& request, FILE* out);

// The export a REF names: its number (the "#" column of the Exports page),
// or its path as that page shows it (Package, a dot, ObjectName), with or
// without the package's own name in front; names compare without regard to
// case. Null when none does.
const pkgExportItem* psFindExport(const pkgPackage& package, const wxString& ref);

// The property table: a title line, then a line a property, exports in
// table order (only `only` when given), properties in file order; a list
// that stops early ends with an Error line.
void psDumpProperties(pkgPackage& package, const pkgExportItem* only, FILE* out);

// The text of a class or TextBuffer as UTF-8, line ends as stored. False
// with a message when the object has none or it cannot be read.
bool psDumpObjectText(pkgPackage& package, const pkgExportItem& item, FILE* out, wxString& error);

// The object's bytes, 16 a line: "OFFSET: pairs  text", file offsets.
bool psDumpHex(pkgPackage& package, const pkgExportItem& item, FILE* out, wxString& error);

// The source of a class, state or function as the decompiler rebuilds it
// (resolver, which may be null, finds the natives it calls). False with a
// message for any other object, or one the decompiler cannot read.
bool psDumpDecompiled(pkgPackage& package, pkgResolver* resolver, const pkgExportItem& item,
                      FILE* out, wxString& error);

// The tokens of a class's, state's or function's code: a title line
// (Memory, File, Token, Operands), then a line a token; a walk that stops
// ends with a line whose Token is Error. False with a message for any other
// object, or where the code cannot be reached.
bool psDumpDisassembly(pkgPackage& package, const pkgExportItem& item, FILE* out, wxString& error);

// A class's default properties in the property table of psDumpProperties.
bool psDumpDefaults(pkgPackage& package, const pkgExportItem& item, FILE* out, wxString& error);

// Writes the source of every class to DIR/PACKAGE/Classes/CLASS.uc (as
// pkgMakeScriptSource makes it: stored, else decompiled; decompiled for
// every class with decompile) and prints the path of each file written.
// False when a source could not be made or a file could not be written
// (logged as an error); the other classes are still written.
bool psExportScripts(pkgPackage& package, pkgResolver* resolver, const wxString& directory,
                     bool decompile, FILE* out);
