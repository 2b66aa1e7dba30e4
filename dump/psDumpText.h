#pragma once

// The text that pakscope-dump prints: lines of TAB-separated cells, UTF-8,
// made through the very models and builders the window shows.

#include <cstdio>
#include <string>

#include <wx/string.h>

class pkgPackage;
class psListModel;
struct psPageInfo;

// Writes bytes to a stream as they are.
void psDumpWrite(FILE* stream, const std::string& text);
// Writes a text as UTF-8 with a line end (unless it has one) and flushes.
void psDumpWriteLine(FILE* stream, const wxString& text);

// A cell or title as it goes into a line: UTF-8, with backslash, TAB, line
// feed and carriage return written as \\, \t, \n and \r, so that every row is
// one line and every cell one field.
std::string psDumpEscape(const wxString& text);

// Appends to out a line of the column titles, then one line per visible row
// in list order: the cells as the list shows them, separated by one TAB.
// When stream is given, out is written to it whenever it grows past 64 KiB,
// so that a large page is never all text at once.
void psDumpModel(psListModel& model, std::string& out, FILE* stream = nullptr);

// Appends the header lines: Version, SubVersion and PackageFlags (with the
// names of its bits), each the name, a TAB and the value; for an Unreal
// Engine 3 package then FolderName, EngineVersion, CookerVersion,
// CompressionFlags, CompressedChunks and Generations (the two counts).
void psDumpHeader(const pkgPackage& package, std::string& out);

// Writes a view of a tree page to out as the page shows it with every node
// expanded: one line a node, two blanks per level below the top level, the
// node's cells separated by a TAB, each level in the order the control
// shows it.
void psDumpTree(const pkgPackage& package, const psPageInfo& page, int view, FILE* out);
