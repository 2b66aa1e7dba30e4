#pragma once

// pakscope-dump: the pages of a package as text, for scripts, diffs and
// tests. It reads, filters and sorts through the very models the window
// shows; all that is its own is the command line (psDumpCommandLine) and
// the text output (psDumpText).

#include "dump/psDumpCommandLine.h"
#include "dump/psDumpText.h"

#include <cstdio>

#include <wx/log.h>

class pkgPackage;

// Exit statuses of the program.
enum psDumpStatus
{
    psDumpOk = 0,
    psDumpFailed = 1,       // the package did not load, or writing failed
    psDumpBadArguments = 2, // the command line is wrong
};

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

// Loads a package as every option of the program does: a failure is logged
// as "PATH -- MESSAGE" and returns false; on success the line on the kind of
// file, where it is not an ordinary package, goes to the log (shown with
// --verbose).
bool psDumpLoad(pkgPackage& package, const wxString& path);

// The exit status after writing everything to out: status, unless out could
// not be written, which is logged and gives psDumpFailed.
int psDumpFinish(FILE* out, int status);

// Writes what the request asks of a loaded package to out: its header, one
// page, a tree, or every list page under its caption.
void psDumpPackage(const pkgPackage& package, const psDumpRequest& request, FILE* out);

// The whole program on its arguments: output goes to out, diagnostics and
// usage to err. Returns the exit status. wxBase must be initialised.
int psDumpRun(int argc, char** argv, FILE* out, FILE* err);
