#pragma once

// pakscope-dump: the pages of a package as text, for scripts, diffs and
// tests. It reads, filters and sorts through the very models the window
// shows; all that is its own is the command line and the text output.

#include "controls/psRegExOptions.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <wx/log.h>
#include <wx/string.h>

#include <memory>

class pkgSerializer;
struct psTreeNode;
class psListModel;
class wxCmdLineParser;

// Exit statuses of the program.
enum psDumpStatus
{
    psDumpOk = 0,
    psDumpFailed = 1,       // the package did not load, or writing failed
    psDumpBadArguments = 2, // the command line is wrong
};

// One list page: its name on the command line, its notebook caption and the
// columns it shows.
struct psDumpPage
{
    const char* Name;
    const char* Caption;
    void (*Define)(psListModel& model, const pkgSerializer& package);
};

// The list pages in notebook order.
const std::vector<psDumpPage>& psDumpPages();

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
// names of its bits), each the name, a TAB and the value.
void psDumpHeader(const pkgSerializer& package, std::string& out);

// The log target of the program: errors and warnings go to the stream as
// their plain text; messages (the reader's timing lines) only when verbose.
class psDumpLog : public wxLog
{
public:
    psDumpLog(FILE* stream, bool verbose) : m_stream(stream), m_verbose(verbose) {}

    void SetVerbose(bool verbose) { m_verbose = verbose; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    FILE* m_stream;
    bool m_verbose;
};

// What the command line asks for.
struct psDumpRequest
{
    bool Help = false;
    bool Version = false;
    bool Header = false;
    bool Verbose = false;
    wxString File;
    int Page = -1;                                 // index in psDumpPages(); -1 for all
    std::vector<std::pair<int, wxString>> Filters; // column and text, in the order given
    std::vector<int> Sorts;                        // header clicks, in the order given
    int Tree = -1;                                 // 0 exports, 1 imports; -1 for none
    int Mode = 0;                                  // the view of the tree
    psRegExOptions RegEx;                          // the options the filters compile with
};

// One tree page: its name on the command line, its caption, its views and
// how it builds them.
struct psDumpTreePage
{
    const char* Name;
    const char* Caption;
    const std::vector<std::string>& (*Modes)();
    void (*Define)(psListModel& model, const pkgSerializer& package);
    std::unique_ptr<psTreeNode> (*Build)(const pkgSerializer& package, int mode);
};

// The tree pages in notebook order.
const std::vector<psDumpTreePage>& psDumpTreePages();

// Writes a view of a tree page to out as the page shows it with every node
// expanded: one line a node, two blanks per level below the top level, the
// node's cells separated by a TAB, each level in the order the control
// shows it.
void psDumpTree(const pkgSerializer& package, const psDumpTreePage& page, int mode, FILE* out);

// The usage text, as --help prints it.
const char* psDumpUsage();

// Declares the options and the FILE parameter.
void psDumpDescribe(wxCmdLineParser& parser);

// Reads what a successful Parse found into request and checks it; on a
// mistake returns false with one line saying what is wrong.
bool psDumpReadArguments(const wxCmdLineParser& parser, psDumpRequest& request, wxString& error);

// Writes what the request asks of a loaded package to out: its header, one
// page, or every page under its caption.
void psDumpPackage(const pkgSerializer& package, const psDumpRequest& request, FILE* out);

// The whole program on its arguments: output goes to out, diagnostics and
// usage to err. Returns the exit status. wxBase must be initialised.
int psDumpRun(int argc, char** argv, FILE* out, FILE* err);
