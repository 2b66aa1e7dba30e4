#include "psDump.h"

#include "app/psProduct.h"
#include "controls/psListModel.h"
#include "controls/psStrings.h"
#include "package/pkgFlags.h"
#include "package/pkgSerializer.h"
#include "views/psColumnSets.h"
#include "views/psTreeBuilders.h"

#include <cstdio>
#include <exception>

#include <wx/cmdline.h>
#include <wx/msgout.h>

namespace
{
const char* const ProgramName = "pakscope-dump";

struct SyntaxName
{
    const char* Name;
    int Syntax;
};
const SyntaxName Syntaxes[] = {{"extended", 0}, {"advanced", 1}, {"basic", 2}};

void Write(FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

void WriteLine(FILE* stream, const wxString& text)
{
    std::string line = text.utf8_string();
    if (line.empty() || line.back() != '\n')
        line += '\n';
    Write(stream, line);
    std::fflush(stream);
}

// The command line parser reports its own mistakes through wxMessageOutput:
// while the program runs they go to its error stream, as UTF-8.
class MessageOutput : public wxMessageOutput
{
public:
    explicit MessageOutput(FILE* stream) : m_stream(stream), m_previous(wxMessageOutput::Set(this))
    {
    }
    ~MessageOutput() override { wxMessageOutput::Set(m_previous); }
    MessageOutput(const MessageOutput&) = delete;
    MessageOutput& operator=(const MessageOutput&) = delete;

    void Output(const wxString& text) override { WriteLine(m_stream, text); }

private:
    FILE* m_stream;
    wxMessageOutput* m_previous;
};

// Makes a log target the active one for its own lifetime.
class ActiveLog
{
public:
    explicit ActiveLog(wxLog* log) : m_previous(wxLog::SetActiveTarget(log)) {}
    ~ActiveLog() { wxLog::SetActiveTarget(m_previous); }
    ActiveLog(const ActiveLog&) = delete;
    ActiveLog& operator=(const ActiveLog&) = delete;

private:
    wxLog* m_previous;
};

// The number of columns of a page: its columns declared on a package that
// holds nothing.
int ColumnCount(const psDumpPage& page)
{
    const pkgSerializer empty;
    psListModel model;
    page.Define(model, empty);
    return static_cast<int>(model.GetColumns().size());
}

// A column number of the page: decimal digits only, below the column count.
bool ReadColumn(const wxString& text, const psDumpPage& page, int& column, wxString& error)
{
    const int count = ColumnCount(page);
    unsigned long value = 0;
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == wxString::npos &&
                        text.length() < 10;
    if (!digits || !text.ToULong(&value) || value >= static_cast<unsigned long>(count))
    {
        error.Printf("No column '%s' on the %s page: its columns are 0 to %d", text, page.Caption,
                     count - 1);
        return false;
    }
    column = static_cast<int>(value);
    return true;
}

// The filters and sorts of the request, as the user would type and click them.
void Arrange(psListModel& model, const psDumpRequest& request)
{
    if (!request.Filters.empty())
    {
        std::vector<wxString> texts(model.GetColumns().size());
        for (const auto& [column, text] : request.Filters)
            texts[static_cast<size_t>(column)] = text;
        model.ApplyFilters(texts, GetRegExFlags());
    }
    for (int column : request.Sorts)
        model.SortBy(column, false);
}

// Writes a page to stream, after what out holds already.
void DumpPage(const psDumpPage& page, const pkgSerializer& package, const psDumpRequest& request,
              std::string& out, FILE* stream)
{
    psListModel model;
    page.Define(model, package);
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

const std::vector<psDumpPage>& psDumpPages()
{
    static const std::vector<psDumpPage> pages = {
        {"tables", "Tables", DefineTablesColumns},
        {"names", "Names", DefineNamesColumns},
        {"exports", "Exports", DefineExportColumns},
        {"imports", "Imports", DefineImportColumns},
    };
    return pages;
}

std::string psDumpEscape(const wxString& text)
{
    // UTF-8 never uses ASCII bytes inside a multi-byte character, so the
    // bytes can be escaped one by one.
    const std::string utf8 = text.utf8_string();
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8)
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

const std::vector<psDumpTreePage>& psDumpTreePages()
{
    static const std::vector<psDumpTreePage> pages = {
        {"exports", "Export Tree", ExportTreeModes, DefineExportColumns, BuildExportTree},
        {"imports", "Import Tree", ImportTreeModes, DefineImportColumns, BuildImportTree},
    };
    return pages;
}

void psDumpTree(const pkgSerializer& package, const psDumpTreePage& page, int mode, FILE* out)
{
    // The tree lines are in the "ObjectName" column, as on the page.
    constexpr int MainColumn = 2;
    psListModel model;
    page.Define(model, package);
    const int columns = static_cast<int>(model.GetColumns().size());
    std::unique_ptr<psTreeNode> root = page.Build(package, mode);

    // Depth first with a stack of our own: trees can be as deep as the file.
    std::vector<std::pair<psTreeNode*, int>> pending;
    auto pushChildren = [&](psTreeNode& node, int depth)
    {
        if (node.SortChildren)
            psSortChildren(model, node, MainColumn);
        for (auto child = node.Children.rbegin(); child != node.Children.rend(); ++child)
            pending.emplace_back(child->get(), depth);
    };
    pushChildren(*root, 0);
    std::string text;
    while (!pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        text.append(static_cast<size_t>(depth) * 2, ' ');
        for (int column = 0; column < columns; ++column)
        {
            if (column > 0)
                text += '\t';
            text += psDumpEscape(psAnsiToWx(psNodeText(model, *node, column, MainColumn)));
        }
        text += '\n';
        pushChildren(*node, depth + 1);
        if (text.size() > 1 << 16)
        {
            Write(out, text);
            text.clear();
        }
    }
    Write(out, text);
}

void psDumpModel(psListModel& model, std::string& out, FILE* stream)
{
    const auto& columns = model.GetColumns();
    const int count = static_cast<int>(columns.size());
    for (int column = 0; column < count; ++column)
    {
        if (column > 0)
            out += '\t';
        out += psDumpEscape(columns[static_cast<size_t>(column)].Title);
    }
    out += '\n';
    const int rows = model.VisibleCount();
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < count; ++column)
        {
            if (column > 0)
                out += '\t';
            out += psDumpEscape(psAnsiToWx(model.GetCellText(row, column)));
        }
        out += '\n';
        if (stream && out.size() > 64 * 1024)
        {
            Write(stream, out);
            out.clear();
        }
    }
}

void psDumpHeader(const pkgSerializer& package, std::string& out)
{
    const pkgHeader& header = package.Header;
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%.8X", header.PackageFlags);
    std::string names;
    FlagsToText(FindFlagTable("PackageFlags"), header.PackageFlags, names);
    out += "Version\t" + std::to_string(header.Version) + '\n';
    out += "SubVersion\t" + std::to_string(header.SubVersion) + '\n';
    out += std::string("PackageFlags\t") + flags + '\t' + psDumpEscape(psAnsiToWx(names)) + '\n';
}

void psDumpLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&)
{
    // Errors and warnings always; messages, status and verbose lines on request.
    if (level > wxLOG_Warning && (!m_verbose || level > wxLOG_Info))
        return;
    WriteLine(m_stream, msg);
}

const char* psDumpUsage()
{
    return "Usage: pakscope-dump [--page tables|names|exports|imports] [--filter COLUMN=TEXT]...\n"
           "                     [--sort COLUMN]... [--syntax extended|advanced|basic]\n"
           "                     [--case-sensitive] [--no-backrefs] [--verbose] FILE\n"
           "       pakscope-dump --tree exports|imports [--mode N] [--verbose] FILE\n"
           "       pakscope-dump --header [--verbose] FILE\n"
           "       pakscope-dump --help | --version\n"
           "\n"
           "Prints the pages of an Unreal package as text. Without --page it prints the\n"
           "Tables, Names, Exports and Imports pages, each under a line [Caption] and\n"
           "followed by an empty line.\n"
           "\n"
           "  --page PAGE           only this page, with no caption line\n"
           "  --filter COLUMN=TEXT  type TEXT into the filter box of column COLUMN (from 0)\n"
           "                        of the page; all filters apply together, as Return does\n"
           "  --sort COLUMN         click the header of column COLUMN; repeat it for more\n"
           "                        clicks, done in order after the filters\n"
           "  --syntax SYNTAX       regular expressions: extended (default), advanced, basic\n"
           "  --case-sensitive      regular expressions tell upper from lower case\n"
           "  --no-backrefs         regular expressions without back references\n"
           "  --tree TREE           print a view of the Export Tree or Import Tree page with\n"
           "                        every node expanded: a line per node, indented by two\n"
           "                        blanks per level, its cells as on the page\n"
           "  --mode N              the view: its place in the page's drop-down list, from 0\n"
           "                        (default 0; Export Tree 0 to 6, Import Tree 0 to 1)\n"
           "  --header              print Version, SubVersion and PackageFlags instead\n"
           "  --verbose             also print the reader's timing lines on standard error\n"
           "  -h, --help            print this help and exit\n"
           "  --version             print the version and exit\n"
           "\n"
           "Each page prints a line of column titles, then one line per row as the list\n"
           "shows it; cells are separated by a TAB, and a backslash, TAB, line feed or\n"
           "carriage return in a cell prints as \\\\, \\t, \\n or \\r. Output is UTF-8.\n"
           "Exit status: 0 done, 1 the package did not load, 2 bad arguments.\n";
}

void psDumpDescribe(wxCmdLineParser& parser)
{
    // The texts of the options are in psDumpUsage.
    parser.SetSwitchChars("-");
    parser.AddSwitch("h", "help", "", wxCMD_LINE_OPTION_HELP);
    parser.AddSwitch("", "version");
    parser.AddSwitch("", "header");
    parser.AddOption("", "page");
    parser.AddOption("", "filter");
    parser.AddOption("", "sort");
    parser.AddOption("", "syntax");
    parser.AddOption("", "tree");
    parser.AddOption("", "mode");
    parser.AddSwitch("", "case-sensitive");
    parser.AddSwitch("", "no-backrefs");
    parser.AddSwitch("", "verbose");
    parser.AddParam("FILE", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool psDumpReadArguments(const wxCmdLineParser& parser, psDumpRequest& request, wxString& error)
{
    const std::vector<psDumpPage>& pages = psDumpPages();
    std::vector<wxString> filters;
    std::vector<wxString> sorts;
    wxString page;
    wxString syntax;
    wxString tree;
    wxString mode;
    for (const wxCmdLineArg& arg : parser.GetArguments())
    {
        if (arg.GetKind() == wxCMD_LINE_PARAM)
            continue;
        const wxString name = arg.GetLongName();
        if (name == "version")
            request.Version = true;
        else if (name == "header")
            request.Header = true;
        else if (name == "verbose")
            request.Verbose = true;
        else if (name == "case-sensitive")
            request.RegEx.CaseSensitive = true;
        else if (name == "no-backrefs")
            request.RegEx.BackReferences = false;
        else if (name == "page")
            page = arg.GetStrVal();
        else if (name == "syntax")
            syntax = arg.GetStrVal();
        else if (name == "tree")
            tree = arg.GetStrVal();
        else if (name == "mode")
            mode = arg.GetStrVal();
        else if (name == "filter")
            filters.push_back(arg.GetStrVal());
        else if (name == "sort")
            sorts.push_back(arg.GetStrVal());
    }
    if (parser.GetParamCount() > 0)
        request.File = parser.GetParam(0);
    if (request.Version)
        return true;

    if (!page.empty())
    {
        for (size_t i = 0; i < pages.size() && request.Page < 0; ++i)
            if (page.CmpNoCase(pages[i].Name) == 0)
                request.Page = static_cast<int>(i);
        if (request.Page < 0)
        {
            error.Printf("Unknown page '%s': use tables, names, exports or imports", page);
            return false;
        }
    }
    if (!syntax.empty())
    {
        bool known = false;
        for (const SyntaxName& entry : Syntaxes)
        {
            if (syntax.CmpNoCase(entry.Name) == 0)
            {
                request.RegEx.Syntax = entry.Syntax;
                known = true;
            }
        }
        if (!known)
        {
            error.Printf("Unknown syntax '%s': use extended, advanced or basic", syntax);
            return false;
        }
    }
    if (!tree.empty())
    {
        const std::vector<psDumpTreePage>& trees = psDumpTreePages();
        for (size_t i = 0; i < trees.size() && request.Tree < 0; ++i)
            if (tree.CmpNoCase(trees[i].Name) == 0)
                request.Tree = static_cast<int>(i);
        if (request.Tree < 0)
        {
            error.Printf("Unknown tree '%s': use exports or imports", tree);
            return false;
        }
        if (request.Header || !page.empty() || !filters.empty() || !sorts.empty())
        {
            error = "--tree prints a tree: it takes no --header, --page, --filter or --sort";
            return false;
        }
        const psDumpTreePage& treePage = trees[static_cast<size_t>(request.Tree)];
        const int modes = static_cast<int>(treePage.Modes().size());
        unsigned long value = 0;
        if (!mode.empty())
        {
            const bool digits =
                mode.find_first_not_of("0123456789") == wxString::npos && mode.length() < 10;
            if (!digits || !mode.ToULong(&value) || value >= static_cast<unsigned long>(modes))
            {
                error.Printf("No mode '%s' in the %s: its modes are 0 to %d", mode,
                             treePage.Caption, modes - 1);
                return false;
            }
        }
        request.Mode = static_cast<int>(value);
    }
    else if (!mode.empty())
    {
        error = "--mode chooses a view of a tree: give it with --tree";
        return false;
    }
    if (request.Header && (request.Page >= 0 || !filters.empty() || !sorts.empty()))
    {
        error = "--header prints no page: it takes no --page, --filter or --sort";
        return false;
    }
    if (request.Page < 0 && (!filters.empty() || !sorts.empty()))
    {
        error = "--filter and --sort work on one page: give it with --page";
        return false;
    }
    for (const wxString& filter : filters)
    {
        const size_t equals = filter.find('=');
        if (equals == wxString::npos)
        {
            error.Printf("Filter '%s' is not COLUMN=TEXT", filter);
            return false;
        }
        int column = 0;
        if (!ReadColumn(filter.substr(0, equals), pages[static_cast<size_t>(request.Page)], column,
                        error))
            return false;
        request.Filters.emplace_back(column, filter.substr(equals + 1));
    }
    for (const wxString& sort : sorts)
    {
        int column = 0;
        if (!ReadColumn(sort, pages[static_cast<size_t>(request.Page)], column, error))
            return false;
        request.Sorts.push_back(column);
    }
    if (request.File.empty())
    {
        error = "Missing FILE";
        return false;
    }
    return true;
}

void psDumpPackage(const pkgSerializer& package, const psDumpRequest& request, FILE* out)
{
    // The filters compile with the request's options, set program-wide as
    // the "RegExp Options" menu sets them.
    g_regExOptions = request.RegEx;
    const std::vector<psDumpPage>& pages = psDumpPages();
    std::string text;
    if (request.Header)
    {
        psDumpHeader(package, text);
        Write(out, text);
    }
    else if (request.Tree >= 0)
    {
        psDumpTree(package, psDumpTreePages()[static_cast<size_t>(request.Tree)], request.Mode,
                   out);
    }
    else if (request.Page >= 0)
    {
        DumpPage(pages[static_cast<size_t>(request.Page)], package, request, text, out);
        Write(out, text);
    }
    else
    {
        for (const psDumpPage& page : pages)
        {
            text = std::string("[") + page.Caption + "]\n";
            DumpPage(page, package, request, text, out);
            text += '\n';
            Write(out, text);
        }
    }
}

int psDumpRun(int argc, char** argv, FILE* out, FILE* err)
{
    psDumpLog log(err, false);
    ActiveLog activeLog(&log);
    MessageOutput messages(err);
    BuildFlagTables();

    std::vector<std::wstring> wide = WideArguments(argc, argv);
    std::vector<wxChar*> pointers;
    for (std::wstring& argument : wide)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    wxCmdLineParser parser(argc, pointers.data());
    psDumpDescribe(parser);
    const int parsed = parser.Parse(false);
    if (parsed == -1)
    {
        Write(out, psDumpUsage());
        return psDumpOk;
    }
    psDumpRequest request;
    wxString error;
    if (parsed != 0 || !psDumpReadArguments(parser, request, error))
    {
        if (!error.empty())
            WriteLine(err, error);
        Write(err, psDumpUsage());
        return psDumpBadArguments;
    }
    if (request.Version)
    {
        WriteLine(out,
                  wxString::Format("%s (%s %s)", ProgramName, g_productName, g_productVersion));
        return psDumpOk;
    }
    log.SetVerbose(request.Verbose);

    pkgSerializer package;
    const pkgFileChoice choice = pkgFileChoice::FromPath(request.File);
    try
    {
        package.OpenFile(choice);
    }
    catch (const std::exception& e)
    {
        wxLogError("%s -- %s", choice.FullPath, wxString::FromUTF8(e.what()));
        return psDumpFailed;
    }

    try
    {
        psDumpPackage(package, request, out);
    }
    catch (const std::exception& e)
    {
        wxLogError("%s", wxString::FromUTF8(e.what()));
        return psDumpFailed;
    }
    if (std::fflush(out) != 0 || std::ferror(out))
    {
        wxLogError("Cannot write the output");
        return psDumpFailed;
    }
    return psDumpOk;
}
