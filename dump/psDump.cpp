/*
 * Runs the dump program. psDumpRun sends the log and the parser's own messages to the error stream
 * and reads the arguments into a request. It then hands the request to the find, deps, export or
 * object handlers, or loads one package and writes its header, a tree, one list page or every list
 * page. List pages go through the same column, filter and sort model as the window before they are
 * written as text. An exception thrown while writing is logged and gives psDumpFailed.
 */
#include "dump/psDump.h"

#include "base/psProduct.h"
#include "controls/psListModel.h"
#include "dump/psDumpExport.h"
#include "dump/psDumpObject.h"
#include "dump/psDumpSet.h"
#include "package/pkgFlags.h"
#include "package/pkgPackage.h"
#include "views/psPageSet.h"

#include <cstdio>
#include <exception>

#include <wx/cmdline.h>
#include <wx/msgout.h>

namespace
{
// The name printed by --version, before the product name and version.
const char* const ProgramName = "pakscope-dump";

// The command line parser reports its own mistakes through wxMessageOutput:
// while the program runs they go to its error stream, as UTF-8.
class MessageOutput : public wxMessageOutput
{
public:
    // wxMessageOutput::Set returns the target it replaces; the destructor puts that target back,
    // so the parser's messages reach the stream only while this object lives.
    explicit MessageOutput(FILE* stream) : m_stream(stream), m_previous(wxMessageOutput::Set(this))
    {
    }
    ~MessageOutput() override { wxMessageOutput::Set(m_previous); }
    MessageOutput(const MessageOutput&) = delete;
    MessageOutput& operator=(const MessageOutput&) = delete;

    void Output(const wxString& text) override { psDumpWriteLine(m_stream, text); }

private:
    FILE* m_stream;
    wxMessageOutput* m_previous;
};

// Makes a log target the active one for its own lifetime.
class ActiveLog
{
public:
    // SetActiveTarget returns the previous target, which the destructor restores, so the log is
    // never left pointing at a psDumpLog that has gone out of scope.
    explicit ActiveLog(wxLog* log) : m_previous(wxLog::SetActiveTarget(log)) {}
    ~ActiveLog() { wxLog::SetActiveTarget(m_previous); }
    ActiveLog(const ActiveLog&) = delete;
    ActiveLog& operator=(const ActiveLog&) = delete;

private:
    wxLog* m_previous;
};

// The filters and sorts of the request, as the user would type and click them.
void Arrange(psListModel& model, const psDumpRequest& request)
{
    if (!request.Filters.empty())
    {
        // One text per column, empty where no filter was asked. The index is in range because
        // ReadColumn accepted only columns below the count of a model built by the same page.
        std::vector<wxString> texts(model.GetColumns().size());
        for (const auto& [column, text] : request.Filters)
            texts[static_cast<size_t>(column)] = text;
        // Every filter is applied in one call, as Return applies them all in the window; the
        // regular expression flags come from the options psDumpPackage set just before.
        model.ApplyFilters(texts, GetRegExFlags());
    }
    // Each --sort is one header click, in the order given, so clicking the same column twice
    // repeats the click as the window would.
    for (int column : request.Sorts)
        model.SortBy(column, false);
}

// Writes a page to stream, after what out holds already.
void DumpPage(const psPageInfo& page, const pkgPackage& package, const psDumpRequest& request,
              std::string& out, FILE* stream)
{
    // A fresh model for each page, so the filters and sorts of one page never carry over to the
    // next.
    psListModel model;
    page.DefineColumns(model, package);
    Arrange(model, request);
    psDumpModel(model, out, stream);
}

// The arguments as text: UTF-8 whatever the locale, with the locale's
// encoding and then Latin-1 for bytes that are not UTF-8.
std::vector<std::wstring> WideArguments(int argc, char** argv)
{
    std::vector<std::wstring> wide;
    for (int i = 0; i < argc; ++i)
        wide.push_back(wxString(argv[i], wxConvWhateverWorks).ToStdWstring());
    return wide;
}
} // namespace

// With wx's order of levels, Error and Warning always pass. Message, Status and Info pass only
// when verbose. Debug and Trace never pass, even when verbose.
void psDumpLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&)
{
    // Errors and warnings always; messages, status and verbose lines on request.
    if (level > wxLOG_Warning && (!m_verbose || level > wxLOG_Info))
        return;
    psDumpWriteLine(m_stream, msg);
}

void psDumpPackage(const pkgPackage& package, const psDumpRequest& request, FILE* out)
{
    // The filters compile with the request's options, set program-wide as
    // the "RegExp Options" menu sets them.
    g_regExOptions = request.RegEx;
    // One buffer is reused for each piece of output and written out with psDumpWrite.
    std::string text;
    if (request.Header)
    {
        psDumpHeader(package, text);
        psDumpWrite(out, text);
    }
    else if (request.TreePage)
    {
        psDumpTree(package, *request.TreePage, request.View, out);
    }
    else if (request.ListPage)
    {
        DumpPage(*request.ListPage, package, request, text, out);
        psDumpWrite(out, text);
    }
    else
    {
        for (const psPageInfo* page : psPagesOfKind(psPageKind::List))
        {
            // Resetting the text to the caption line discards the previous page, whose text was
            // already written; DumpPage then appends the page after the caption.
            text = std::string("[") + page->Caption + "]\n";
            DumpPage(*page, package, request, text, out);
            text += '\n';
            psDumpWrite(out, text);
        }
    }
}

int psDumpRun(int argc, char** argv, FILE* out, FILE* err)
{
    // Verbose stays off until the request is read (SetVerbose below), so only errors and warnings
    // appear while the arguments are parsed.
    psDumpLog log(err, false);
    ActiveLog activeLog(&log);
    // Created after the log and so destroyed before it, which undoes both redirections in the
    // reverse order they were made.
    MessageOutput messages(err);

    // The wide strings must outlive the parser, because it is given pointers into their buffers
    // rather than copies.
    std::vector<std::wstring> wide = WideArguments(argc, argv);
    std::vector<wxChar*> pointers;
    for (std::wstring& argument : wide)
        pointers.push_back(argument.data());
    // The terminating null gives the pointer array the same shape as argv.
    pointers.push_back(nullptr);

    wxCmdLineParser parser(argc, pointers.data());
    psDumpDescribe(parser);
    // Passing false keeps the parser from printing usage on its own. It returns -1 for --help, 0
    // on success and a positive value after reporting an error through MessageOutput.
    const int parsed = parser.Parse(false);
    if (parsed == -1)
    {
        psDumpWrite(out, psDumpUsage());
        return psDumpOk;
    }
    psDumpRequest request;
    wxString error;
    // After a parser error, the error text is empty because the parser already reported it, so
    // only the usage follows on err.
    if (parsed != 0 || !psDumpReadArguments(parser, request, error))
    {
        if (!error.empty())
            psDumpWriteLine(err, error);
        psDumpWrite(err, psDumpUsage());
        return psDumpBadArguments;
    }
    if (request.Version)
    {
        psDumpWriteLine(
            out, wxString::Format("%s (%s %s)", ProgramName, g_productName, g_productVersion));
        return psDumpOk;
    }
    // From here on, messages such as the lines on the file kind reach err when --verbose was
    // given.
    log.SetVerbose(request.Verbose);
    // psDumpReadArguments refuses --find together with --deps, so at most one of the two runs
    // here. Its status still passes through psDumpFinish, so a failed flush of out turns success
    // into psDumpFailed.
    if (request.Find || request.Deps)
    {
        return psDumpFinish(out,
                            request.Find ? psDumpFind(request, out) : psDumpDeps(request, out));
    }
    // Export and the object pages report their own statuses; this branch and the next return
    // without psDumpFinish.
    if (!request.ExportDirectory.empty())
        return psDumpExport(request, out, err);
    if (request.ForObjects())
        return psDumpObjectRequest(request, out);

    pkgPackage package;
    if (!psDumpLoad(package, request.File))
        return psDumpFailed;
    // Exceptions from the models or the readers while writing become a logged error and
    // psDumpFailed rather than ending the program.
    try
    {
        psDumpPackage(package, request, out);
    }
    catch (const std::exception& e)
    {
        wxLogError("%s", wxString::FromUTF8(e.what()));
        return psDumpFailed;
    }
    return psDumpFinish(out, psDumpOk);
}

bool psDumpLoad(pkgPackage& package, const wxString& path)
{
    try
    {
        package.OpenFile(path);
    }
    catch (const std::exception& e)
    {
        wxLogError("%s -- %s", path, wxString::FromUTF8(e.what()));
        return false;
    }
    // DescribeKind's lines are logged as messages, which psDumpLog shows only when verbose.
    for (const std::string& line : package.DescribeKind())
        wxLogMessage("%s", line);
    return true;
}

int psDumpFinish(FILE* out, int status)
{
    // fflush pushes out what is still buffered, and ferror also catches a write that failed
    // earlier, for example a closed pipe.
    if (std::fflush(out) != 0 || std::ferror(out))
    {
        wxLogError("Cannot write the output");
        return psDumpFailed;
    }
    return status;
}
