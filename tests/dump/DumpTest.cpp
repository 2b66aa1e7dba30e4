// pakscope-dump as a script sees it: the built program run on fixture
// packages, its standard output, standard error and exit status compared.

#include "base/psProduct.h"
#include "controls/psListModel.h"
#include "package/pkgFlags.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgWaveFormat.h"
#include "support/GameFolders.h"
#include "support/GlbFile.h"
#include "support/GltfValidator.h"
#include "support/MeshWriter.h"
#include "support/PackageBuilder.h"
#include "support/PackageWriter.h"
#include "support/PngDecoder.h"
#include "support/PropertyBytes.h"
#include "support/ScriptPackage.h"
#include "support/TestSupport.h"
#include "support/UE3Fixture.h"
#include "support/UE3PackageWriter.h"
#include "views/psColumnSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The test process's own environment, copied by RunDump for each child with the locale variables
// taken out.
extern char** environ;

namespace
{
// What one run left behind; Status is the exit code, or 128 plus the signal number when a signal
// ended the program.
struct DumpRun
{
    int Status = -1;
    long PeakKiB = 0; // the program's peak resident memory
    std::string Out;
    std::string Err;
};

// Runs the built program with the arguments, in directory (when given) and
// in the C locale: nothing it prints may depend on the locale.
DumpRun RunDump(const std::vector<std::string>& args, const std::string& directory = "")
{
    // Standard output and standard error go to files in a fresh temporary folder rather than to
    // pipes, so the child cannot block on a full pipe while this process waits for it, even for
    // the 80 MB page.
    const std::string program = BuiltProgram("dump/pakscope-dump");
    TempDir streams;
    const std::string outPath = streams.File("out");
    const std::string errPath = streams.File("err");

    // argv points into argStore's strings, which must stay alive and unchanged until posix_spawn
    // returns; data() gives the non-const char* the call takes.
    std::vector<std::string> argStore = {program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argStore)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    // Every variable starting LC_ or LANG, LANGUAGE included, is dropped and LC_ALL=C added alone;
    // rfind(prefix, 0) is a starts-with test that looks at position 0 only.
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string variable = *entry;
        if (variable.rfind("LC_", 0) != 0 && variable.rfind("LANG", 0) != 0)
            envStore.push_back(variable);
    }
    envStore.push_back("LC_ALL=C");
    std::vector<char*> envp;
    for (std::string& variable : envStore)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptors 1 and 2 are opened on the two files, created or emptied, readable
    // by the owner alone.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // File actions run in the order they were added, so the two output files are opened before the
    // directory changes; relative arguments then resolve from directory.
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number rather than setting errno; a child that never started is
    // an error of the test itself, thrown instead of being compared as empty output.
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);

    int status = 0;
    struct rusage usage = {};
    // wait4 returns the child's status and resource use together; a signal arriving during the
    // wait gives EINTR, and the wait is then repeated.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR)
    {
    }
    DumpRun run;
    // On Linux ru_maxrss counts kibibytes, the unit PeakKiB is named for, and since it comes from
    // wait4 on this pid it covers this child alone.
    run.PeakKiB = usage.ru_maxrss;
    // A normal exit gives its code; a child killed by signal 9 gives 128 + 9 = 137.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after the child has ended, so both files are complete.
    run.Out = ReadWholeFile(outPath);
    run.Err = ReadWholeFile(errPath);
    return run;
}

// While it lives, the programs started may write files of at most bytes:
// a longer write fails (with SIGXFSZ ignored) as on a full disk.
class FileSizeLimit
{
public:
    // Saves the current limits and the SIGXFSZ disposition before changing them, so the destructor
    // can restore both; only the soft limit is lowered. Ignored signals stay ignored across exec,
    // so spawned children inherit the limit and SIG_IGN together, and an oversized write fails
    // with an error instead of the signal ending them.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_limit);
        m_signal = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_limit;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the handler, so there is no moment when the lowered limit and
    // the default SIGXFSZ action are both in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_limit);
        signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit m_limit;
    // The disposition that signal returned at construction, put back by the destructor.
    sighandler_t m_signal;
};

// Arguments pakscope-dump refuses, and the reason it gives for them.
struct Misuse
{
    std::vector<std::string> Args;
    std::string Reason;
};

// Each misuse, run in directory (when given), exits with status 2, prints
// nothing on standard output, and on standard error its reason followed by
// the usage.
void ExpectRefused(const std::vector<Misuse>& cases, const std::string& directory = "")
{
    // The usage text comes from a --help run in the same directory, so each refusal must print
    // exactly its reason, a line feed, and that same text on standard error.
    const std::string usage = RunDump({"--help"}, directory).Out;
    for (const Misuse& c : cases)
    {
        SCOPED_TRACE(c.Reason);
        const DumpRun run = RunDump(c.Args, directory);
        // Status 2 marks a misuse, kept apart from 1, which these tests expect for a package that
        // fails to load or an object that cannot be shown.
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, c.Reason + "\n" + usage);
    }
}

// Each separator ends a part, so n separators give n + 1 parts with empty ones kept: "a\t\tb"
// gives a, an empty part and b, and an empty text gives one empty part. The cell counts the tests
// compare rest on this.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, start))
    {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The lines of a text that ends with a line feed.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines = Split(text, '\n');
    // A text ending in a line feed leaves an empty last part, dropped here: "a\nb\n" gives a and
    // b, and an empty text gives no lines at all.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// One column of the rows of a page's text (its first line holds the titles).
std::vector<std::string> Column(const std::string& page, size_t column)
{
    std::vector<std::string> cells;
    const std::vector<std::string> lines = Lines(page);
    for (size_t i = 1; i < lines.size(); ++i)
        cells.push_back(Split(lines[i], '\t').at(column));
    return cells;
}

std::string FirstLine(const std::string& text)
{
    // With no line feed find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find('\n'));
}

// The fixture's names: plain ones, one with a TAB and a backslash, one with a
// carriage return and a line feed, one with the Windows-1252 bytes of é and €.
const char* const TabName = "Tab\tBack\\Slash";
const char* const LineName = "Line\r\nEnd";
// On the pages this name is expected as the UTF-8 bytes C3 A9 and E2 82 AC, and the TAB, CR, LF
// and backslash of the other two names as the escapes \t, \r, \n and \\.
const char* const CafeName = "Caf\xE9\x80";

// The pages of the fixture, as the lists show them.
const std::string TablesPage = "Name\tSize\tItems\tOffset\n"
                               "NameTable\t113\t9\t0x00000024\n"
                               "ExportTable\t41\t3\t0x00000095\n"
                               "ImportTable\t14\t2\t0x000000BE\n";
// The Flags cells come from the second argument SetUp passes to Name; a name without flags still
// has its TAB, leaving the last cell empty.
const std::string NamesPage = "#\tName\tFlags\n"
                              "0\tNone\t\n"
                              "1\tCore\tTagExp\n"
                              "2\tClass\t\n"
                              "3\tPackage\t\n"
                              "4\tEngine\tTagExp, LoadForClient, LoadForServer, LoadForEdit\n"
                              "5\tActor\t\n"
                              "6\tTab\\tBack\\\\Slash\tHighlightedName/EliminateObject\n"
                              "7\tLine\\r\\nEnd\t\n"
                              "8\tCaf\xC3\xA9\xE2\x82\xAC\t\n";
// Reference columns come in pairs, the signed "# of" index and the path it resolves to: -2 is the
// second import, Engine.Actor; 1 is the first export; 0 is none, with an empty path. Row 1 has
// SerialSize 0 and offset 0x00000000, and row 2 has no object flags, leaving its last cell empty.
const std::string ExportsPage =
    "#\t# of\tObjectName\t# of\tPackage\t# of\tClass\t# of\tSuper\tSerialSize\tSerialOffset\t"
    "ObjectFlags\n"
    "0\t6\tTab\\tBack\\\\Slash\t0\t\t0\t\t-2\tEngine.Actor\t100\t0x00000200\tPublic\n"
    "1\t8\tCaf\xC3\xA9\xE2\x82\xAC\t1\tTab\\tBack\\\\Slash\t-2\tEngine.Actor\t0\t\t0\t"
    "0x00000000\tPublic, LoadForClient, LoadForServer, LoadForEdit\n"
    "2\t7\tLine\\r\\nEnd\t0\t\t0\t\t1\tTab\\tBack\\\\Slash\t8\t0x00000300\t\n";
// An import's Package index -1 is the first import, so Actor's path prints as Engine; 0 leaves the
// cell empty at the top level.
const std::string ImportsPage =
    "#\t# of\tObjectName\t# of\tPackage\t# of\tClassPackage\t# of\tClassName\n"
    "0\t4\tEngine\t0\t\t1\tCore\t3\tPackage\n"
    "1\t5\tActor\t-1\tEngine\t1\tCore\t2\tClass\n";

// Each test gets a fresh temporary folder with fixture.u, which SetUp writes from the names,
// imports and exports that the page constants above spell out.
class DumpTest : public ::testing::Test
{
protected:
    TempDir m_dir;
    std::string m_package;

    void SetUp() override
    {
        PackageWriter writer;
        writer.SubVersion = 3;
        writer.PackageFlags = 0x8001;
        // Name returns the index that later calls refer to, and names are numbered in the order
        // written, so None is 0 and CafeName 8, as in the # column of NamesPage; the second
        // argument sets the name's flags.
        writer.Name("None");
        const int32_t core = writer.Name("Core", 0x10);
        const int32_t classWord = writer.Name("Class");
        const int32_t package = writer.Name("Package");
        const int32_t engine = writer.Name("Engine", 0x70010);
        const int32_t actor = writer.Name("Actor");
        const int32_t tab = writer.Name(TabName, 0x400);
        const int32_t line = writer.Name(LineName);
        const int32_t cafe = writer.Name(CafeName);
        // Import and Export return the signed references the pages print: the first import is -1,
        // the second -2 and the first export 1, so In(engineImport) becomes the -1 on Actor's
        // import row and In(first) the 1 in the Package column of the CafeName export.
        const int32_t engineImport =
            writer.Import(TestImport().ClassIn(core).OfClass(package).Named(engine));
        const int32_t actorImport = writer.Import(
            TestImport().ClassIn(core).OfClass(classWord).In(engineImport).Named(actor));
        // Serial(100, 0x200) gives the SerialSize 100 and SerialOffset 0x00000200 of ExportsPage
        // row 0.
        const int32_t first = writer.Export(
            TestExport().Extends(actorImport).Named(tab).Flags(0x4).Serial(100, 0x200));
        // With no Serial call this export's size and offset print as 0 and 0x00000000.
        writer.Export(TestExport().OfClass(actorImport).In(first).Named(cafe).Flags(0x70004));
        writer.Export(TestExport().Extends(first).Named(line).Serial(8, 0x300));
        // Write returns the path the fixture was written to, which Dump appends to every run.
        m_package = writer.Write(m_dir.File("fixture.u"));
    }

    DumpRun Dump(std::vector<std::string> args)
    {
        // args is taken by value, so appending the package leaves the caller's vector as it was.
        args.push_back(m_package);
        return RunDump(args);
    }
};

TEST_F(DumpTest, EveryPagePrintsTitlesAndCellsEscapedAsUtf8)
{
    // Text binds to the namespace constants, which outlive the array.
    const struct
    {
        const char* Page;
        const std::string& Text;
    } pages[] = {
        {"tables", TablesPage},
        {"names", NamesPage},
        {"exports", ExportsPage},
        {"imports", ImportsPage},
    };
    for (const auto& page : pages)
    {
        SCOPED_TRACE(page.Page);
        const DumpRun run = Dump({"--page", page.Page});
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Out, page.Text);
        EXPECT_EQ(run.Err, "");
    }
}

TEST_F(DumpTest, WithoutAPageEveryPagePrintsUnderItsCaption)
{
    const DumpRun run = Dump({});
    EXPECT_EQ(run.Status, 0);
    // Each page is followed by an empty line, the last one included, so the output ends in two
    // line feeds.
    EXPECT_EQ(run.Out, "[Tables]\n" + TablesPage + "\n[Names]\n" + NamesPage + "\n[Exports]\n" +
                           ExportsPage + "\n[Imports]\n" + ImportsPage + "\n");
    EXPECT_EQ(run.Err, "");
}

// Which rows show, and in which order, after the filters and clicks; told by
// one column of the rows.
TEST_F(DumpTest, FiltersAndSortsArrangeRowsAsTheListDoes)
{
    using Cells = std::vector<std::string>;
    // all is the # column of the Names page in file order; reversed, it is what a single click on
    // that page's sort column gives.
    const Cells all = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
    const Cells tables = {"NameTable", "ExportTable", "ImportTable"};
    // The Names page starts sorted by its # column and the Tables page by its Name column, as the
    // cases show: one --sort 0 reverses the names, --sort 1 then --sort 0 restores file order, and
    // on the tables any filter brings the order ExportTable, ImportTable, NameTable while no
    // filter keeps table order.
    const struct
    {
        const char* Note;
        // Every case starts with --page and the page name; the loop reads the page back from
        // Args[1].
        std::vector<std::string> Args;
        // Every case compares column 0: the # cells on Names, Exports and Imports, the Name cells
        // on Tables, which tell the rows apart.
        size_t Column;
        // One click on Name sorts ignoring case: Actor, Café, Class, Core, Engine, Line, None,
        // Package, Tab gives the # order 5 8 2 1 4 7 0 3 6, and a second click gives the same
        // reversed.
        Cells Rows;
    } cases[] = {
        {"no filter: table order", {"--page", "tables"}, 0, tables},
        {"a filter sorts by the sort column",
         {"--page", "tables", "--filter", "0=Table"},
         0,
         {"ExportTable", "ImportTable", "NameTable"}},
        {"hex number on a hex cell", {"--page", "tables", "--filter", "3=0x24"}, 0, {"NameTable"}},
        {"regex ignores case", {"--page", "names", "--filter", "1=^c"}, 0, {"1", "2", "8"}},
        {"regex, case-sensitive",
         {"--page", "names", "--case-sensitive", "--filter", "1=^c"},
         0,
         {}},
        {"regex, case-sensitive, matching case",
         {"--page", "names", "--case-sensitive", "--filter", "1=^C"},
         0,
         {"1", "2", "8"}},
        {"UTF-8 e acute finds a Windows-1252 byte",
         {"--page", "names", "--filter", "1=\xC3\xA9"},
         0,
         {"8"}},
        {"euro sign finds byte 0x80", {"--page", "names", "--filter", "1=\xE2\x82\xAC$"}, 0, {"8"}},
        {"regex on the raw cell, not the escaped one",
         {"--page", "names", "--filter", "1=k\\\\S"},
         0,
         {"6"}},
        {"regex on flag names", {"--page", "names", "--filter", "2=tagexp"}, 0, {"1", "4"}},
        {"number", {"--page", "names", "--filter", "0=5"}, 0, {"5"}},
        {"negated hex number",
         {"--page", "names", "--filter", "0=!0x0"},
         0,
         {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"negative number on a signed cell", {"--page", "exports", "--filter", "5=-2"}, 0, {"1"}},
        {"path cell", {"--page", "imports", "--filter", "4=^engine$"}, 0, {"1"}},
        {"filters combine",
         {"--page", "names", "--filter", "1=^c", "--filter", "0=!1"},
         0,
         {"2", "8"}},
        {"the last text for a column wins",
         {"--page", "names", "--filter", "1=^c", "--filter", "1=^E"},
         0,
         {"4"}},
        {"extended syntax", {"--page", "names", "--filter", "1=^(C|E)"}, 0, {"1", "2", "4", "8"}},
        {"advanced syntax",
         {"--page", "names", "--syntax", "advanced", "--filter", "1=^(C|E)"},
         0,
         {"1", "2", "4", "8"}},
        {"basic syntax: parentheses are plain",
         {"--page", "names", "--syntax", "basic", "--filter", "1=^(C|E)"},
         0,
         {}},
        {"basic syntax: escaped parentheses group",
         {"--page", "names", "--syntax", "basic", "--filter", "1=^\\(C\\)"},
         0,
         {"1", "2", "8"}},
        {"without back references",
         {"--page", "names", "--no-backrefs", "--filter", "1=^(c)"},
         0,
         {"1", "2", "8"}},
        {"one click on a text column: ascending, case ignored",
         {"--page", "names", "--sort", "1"},
         0,
         {"5", "8", "2", "1", "4", "7", "0", "3", "6"}},
        {"two clicks: descending",
         {"--page", "names", "--sort", "1", "--sort", "1"},
         0,
         {"6", "3", "0", "7", "4", "1", "2", "8", "5"}},
        {"a click on the sort column reverses",
         {"--page", "names", "--sort", "0"},
         0,
         Cells(all.rbegin(), all.rend())},
        {"a click on another column sorts it ascending",
         {"--page", "names", "--sort", "1", "--sort", "0"},
         0,
         all},
        {"flags sort by number, stable",
         {"--page", "names", "--sort", "2"},
         0,
         {"0", "2", "3", "5", "7", "8", "1", "6", "4"}},
        {"filter, then sort",
         {"--page", "names", "--filter", "1=^c", "--sort", "1"},
         0,
         {"8", "2", "1"}},
        {"sizes sort as numbers", {"--page", "exports", "--sort", "9"}, 0, {"1", "2", "0"}},
        {"references sort signed", {"--page", "exports", "--sort", "5"}, 0, {"1", "0", "2"}},
    };
    // Regex filters ignore case unless --case-sensitive is given: ^c finds Core, Class and Café,
    // and with the option only ^C does. The UTF-8 é and € in a filter match the single stored
    // bytes of CafeName, and k\\S, a backslash then S, matches the raw name Back\Slash but not its
    // escaped cell, whose backslash is doubled.
    for (const auto& c : cases)
    {
        // In basic syntax ( and | are plain characters, so ^(C|E) finds nothing, while ^\(C\)
        // groups as the extended ^(C) does; --no-backrefs keeps plain grouping working.
        SCOPED_TRACE(c.Note);
        // Numeric filters compare values: 0x24 finds the NameTable offset 0x00000024, 0=!0x0 drops
        // row 0 only, and 5=-2 finds the one export whose Class index is -2.
        const DumpRun run = Dump(c.Args);
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Err, "");
        const std::string page = c.Args[1];
        // Numeric columns sort as signed numbers: the Exports Class index column holds 0, -2 and
        // 0, so ascending gives rows 1, 0, 2; SerialSize 100, 0 and 8 gives 1, 2, 0, where text
        // order would put 100 before 8.
        const std::string& expected = page == "tables"    ? TablesPage
                                      : page == "names"   ? NamesPage
                                      : page == "exports" ? ExportsPage
                                                          : ImportsPage;
        // Filters and sorts leave the title line as it is on the full page.
        EXPECT_EQ(FirstLine(run.Out), FirstLine(expected));
        // Flags sort by value with ties kept in # order: the flagless 0 2 3 5 7 8 first, then
        // Core's 0x10, TabName's 0x400 and Engine's 0x70010. Filters on two columns both apply,
        // while two on one column keep only the last, so ^E alone leaves Engine; filtered with ^c
        // and sorted by Name, the rows are Café, Class, Core.
        EXPECT_EQ(Column(run.Out, c.Column), c.Rows);
    }
}

TEST_F(DumpTest, AFilterThatDoesNotCompileIsReportedAndLeavesItsColumnUnfiltered)
{
    const struct
    {
        std::vector<std::string> Args;
        std::vector<std::string> Rows;
        std::string Error;
    } cases[] = {
        {{"--filter", "1=(", "--filter", "0=!0"},
         {"1", "2", "3", "4", "5", "6", "7", "8"},
         "Invalid regular expression '('"},
        {{"--filter", "0=abc", "--filter", "1=^c"},
         {"1", "2", "8"},
         "Invalid number 'abc', use: '[!][+-]123' or '[!][+-]0xABC'"},
    };
    // In each case one filter cannot compile and the other can: the bad one is reported on one
    // line of standard error and leaves its column unfiltered, the good one still applies, and the
    // status stays 0. In the first, 0=!0 alone drops row 0; in the second, the # column takes
    // numbers, so abc fails as a number and ^c on Name alone keeps 1, 2 and 8.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Error);
        std::vector<std::string> args = {"--page", "names"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const DumpRun run = Dump(args);
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(Column(run.Out, 0), c.Rows);
        ASSERT_EQ(Lines(run.Err).size(), 1u) << run.Err;
        // rfind(error, 0) == 0 only checks that the line starts with the message; the rest of the
        // line is not compared.
        EXPECT_EQ(run.Err.rfind(c.Error, 0), 0u) << run.Err;
    }
}

TEST_F(DumpTest, HeaderPrintsVersionsAndPackageFlagsWithTheirNames)
{
    // Each case writes the header file anew with its signature, version and flags, encrypted when
    // Encryption is set; for an encrypted file the expected text puts an Encryption line right
    // after the Signature.
    const struct
    {
        uint32_t Signature;
        uint16_t Version;
        uint32_t Flags;
        const char* Encryption; // the Lineage II version the file is encrypted with, if any
        // Flag bits without a name print as their bit number counted from 1: 0x100 as #9 and
        // 0x80000000 as #32.
        const char* Text;
    } cases[] = {
        {0x9E2A83C1, 69, 0x8001, nullptr,
         "Signature\t0x9E2A83C1\nVersion\t69\nSubVersion\t3\n"
         "PackageFlags\t0x00008001\tAllowDownload, Need\n"},
        {0x9E2A83C2, 128, 0, nullptr,
         "Signature\t0x9E2A83C2\nVersion\t128\nSubVersion\t3\nPackageFlags\t0x00000000\t\n"},
        {0x9E2A83C1, 68, 0x80000104, nullptr,
         "Signature\t0x9E2A83C1\nVersion\t68\nSubVersion\t3\n"
         "PackageFlags\t0x80000104\tServerSideOnly, #9, #32\n"},
        {0x9E2A83C1, 61, 0x1, "121",
         "Signature\t0x9E2A83C1\nEncryption\tLineage2Ver121\nVersion\t61\nSubVersion\t3\n"
         "PackageFlags\t0x00000001\tAllowDownload\n"},
        {0x9E2A83C2, 128, 0, "111",
         "Signature\t0x9E2A83C2\nEncryption\tLineage2Ver111\nVersion\t128\nSubVersion\t3\n"
         "PackageFlags\t0x00000000\t\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Text);
        PackageWriter writer;
        writer.Signature = c.Signature;
        writer.Version = c.Version;
        writer.SubVersion = 3;
        writer.PackageFlags = c.Flags;
        // All five cases reuse this one path, each write replacing the file before it;
        // Lineage2File takes the plain bytes, the version text and the key that the comment below
        // gives for this file name.
        const std::string path = m_dir.File("header.u");
        // Ver111's key is 0xAC; Ver121's, for "header.u", 0x30C modulo 256.
        if (c.Encryption)
            WriteFile(path, Lineage2File(writer.Bytes(), c.Encryption,
                                         std::string(c.Encryption) == "111" ? 0xAC : 0x0C));
        else
            writer.Write(path);
        const DumpRun run = RunDump({"--header", path});
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Out, c.Text);
        EXPECT_EQ(run.Err, "");
    }
}

// Every page and tree of an encrypted copy of the fixture prints as the
// fixture's; --verbose tells the kind of file after the timing lines.
TEST_F(DumpTest, AnEncryptedPackagePrintsAsThePlainOne)
{
    // "engine.u" in lower case sums to 0x319: its key is 0x19.
    const std::string encrypted = m_dir.File("ENGINE.U");
    // The fixture is read back as bytes and encrypted into an upper-case ENGINE.U, so output
    // matching the plain file shows that the key comes from the name in lower case.
    const std::string package = ReadWholeFile(m_package);
    WriteFile(encrypted, Lineage2File({package.begin(), package.end()}, "121", 0x19));
    const std::vector<std::vector<std::string>> requests = {
        {}, {"--tree", "exports", "--mode", "4"}, {"--tree", "imports"}};
    // args is a copy per request: Dump appends the fixture to its own copy, this one then gets the
    // encrypted file, and both runs must print the same non-empty text.
    for (std::vector<std::string> args : requests)
    {
        const DumpRun plain = Dump(args);
        args.push_back(encrypted);
        const DumpRun run = RunDump(args);
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out, plain.Out);
        EXPECT_FALSE(run.Out.empty());
    }

    // --verbose writes the timing lines to standard error; the second last must be OpenFile's and
    // the last names the format and key.
    const std::vector<std::string> lines = Lines(RunDump({"--verbose", "--header", encrypted}).Err);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].rfind("pkgSerializer::OpenFile ", 0), 0u);
    EXPECT_EQ(lines.back(), "Format: Lineage2Ver121, key 0x19");

    // A Killing Floor package: the signature is told.
    PackageWriter killingFloor;
    // A package differing from the default only in this signature gets a Signature line as the
    // last line of verbose output.
    killingFloor.Signature = 0x9E2A83C2;
    const DumpRun kf = RunDump({"--verbose", killingFloor.Write(m_dir.File("kf.u"))});
    EXPECT_EQ(kf.Status, 0);
    EXPECT_EQ(Lines(kf.Err).back(), "Signature: 0x9E2A83C2");

    // Unreal Engine 3 packages: the format, and how a compressed one is stored.
    UE3PackageWriter ue3;
    // One export of 100 bytes. Compression 1 is expected to print as zlib and 2 as LZO; with
    // 64-byte chunks the LZO file needs 3 chunks, while a chunk size of 0x100000 puts everything
    // in one.
    ue3.Export(UE3Export().Named(ue3.NameOf("Thing")), std::vector<uint8_t>(100, 1));
    const struct
    {
        uint32_t Compression;
        uint32_t ChunkSize; // the tables' chunk, then the data's
        std::vector<std::string> Kind;
    } kinds[] = {
        {0, 64, {"Format: Unreal Engine 3"}},
        {2, 64, {"Format: Unreal Engine 3", "Compression: LZO, 3 chunks"}},
        {1, 0x100000, {"Format: Unreal Engine 3", "Compression: zlib, 1 chunks"}},
    };
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.Compression);
        // One writer serves all three files, only its compression and chunk size changing between
        // them.
        ue3.Compression = k.Compression;
        ue3.ChunkSize = k.ChunkSize;
        const DumpRun run = RunDump({"--verbose", "--header", ue3.Write(m_dir.File("ue3.upk"))});
        EXPECT_EQ(run.Status, 0);
        const std::vector<std::string> lines = Lines(run.Err);
        ASSERT_GE(lines.size(), k.Kind.size());
        // Only the last Kind.size() lines are compared, since the timing lines before them vary.
        EXPECT_EQ(
            std::vector<std::string>(lines.end() - static_cast<long>(k.Kind.size()), lines.end()),
            k.Kind);
    }
}

TEST_F(DumpTest, APackageThatDoesNotLoadGivesTheWindowsErrorLineAndStatus1)
{
    PackageWriter wrongSignature;
    wrongSignature.Signature = 0x12345678;
    PackageWriter oldVersion;
    oldVersion.Version = 60;
    PackageWriter unreal3;
    unreal3.Version = 867;
    // 20 bytes are too few for the header, so reading it runs out.
    std::vector<uint8_t> truncated = PackageWriter().Bytes();
    truncated.resize(20);
    WriteFile(m_dir.File("truncated.u"), truncated);
    wrongSignature.Write(m_dir.File("signature.u"));
    oldVersion.Write(m_dir.File("version.u"));
    unreal3.Write(m_dir.File("udk.upk"));
    // Version text "413" with key 0, a form the program is expected to recognise and refuse as
    // RSA-encrypted.
    WriteFile(m_dir.File("rsa.utx"), Lineage2File(PackageWriter().Bytes(), "413", 0));

    const struct
    {
        std::vector<std::string> Args;
        std::string Error;
    } cases[] = {
        {{"signature.u"}, "signature.u -- Unknown Format\n"},
        {{"--page", "names", "version.u"}, "version.u -- Unsupported Format\n"},
        {{"--header", "truncated.u"}, "truncated.u -- Unexpected EOF\n"},
        {{"udk.upk"},
         "udk.upk -- Unsupported Format: Unreal Engine 3 package, version 867, licensee 0\n"},
        {{"--verbose", "--header", "rsa.utx"},
         "rsa.utx -- Lineage2Ver413: encrypted with RSA, not supported\n"},
        {{m_dir.File("signature.u")}, m_dir.File("signature.u") + " -- Unknown Format\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Error);
        // Runs inside m_dir with bare file names, so each error line shows the file as given; the
        // last case passes the full path and gets that back unchanged.
        const DumpRun run = RunDump(c.Args, m_dir.Path());
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, c.Error);
    }

    // The file layer says why it cannot open a file; the error line follows.
    const DumpRun missing = RunDump({"missing.u"}, m_dir.Path());
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Out, "");
    const std::vector<std::string> lines = Lines(missing.Err);
    // Two lines: the file layer's own, checked only for naming the file since its wording is not
    // fixed here, then the usual error line.
    ASSERT_EQ(lines.size(), 2u) << missing.Err;
    EXPECT_NE(lines[0].find("missing.u"), std::string::npos);
    EXPECT_EQ(lines[1], "missing.u -- Cannot open file");
}

TEST_F(DumpTest, TreesPrintEveryViewFullyExpanded)
{
    // Rows as the list pages spell them; groups show their caption alone.
    const std::vector<std::string> exports = Lines(ExportsPage);
    const std::vector<std::string> imports = Lines(ImportsPage);
    const std::string tab = exports[1] + "\n";  // a class, holding
    const std::string cafe = exports[2] + "\n"; // a data object of the imported Actor
    const std::string line = exports[3] + "\n"; // a class deriving from the first
    // A group row leaves two cells empty, puts its caption in the third and adds 9 TABs: 2 + 9
    // TABs make 12 cells, as many as an export row.
    const std::string actorGroup = "\t\tActor" + std::string(9, '\t') + "\n";
    // A child is indented two spaces more than its parent. Modes 0 and 2 list Line, then the
    // TabName export with the CafeName one under it; modes 1 and 3 show only CafeName under an
    // Actor group; mode 4 nests Line under TabName under that group; modes 5 and 6 print nothing
    // for this fixture. Import group rows add 6 TABs for the 9 cells of an import row.
    const struct
    {
        const char* Tree;
        const char* Mode;
        std::string Out;
    } cases[] = {
        {"exports", "0", line + tab + "  " + cafe},
        {"exports", "1", actorGroup + "  " + cafe},
        {"exports", "2", line + tab + "  " + cafe},
        {"exports", "3", actorGroup + "  " + cafe},
        {"exports", "4", actorGroup + "  " + tab + "    " + line},
        {"exports", "5", ""},
        {"exports", "6", ""},
        {"imports", "0", imports[1] + "\n  " + imports[2] + "\n"},
        {"imports", "1",
         "\t\tClass" + std::string(6, '\t') + "\n  " + imports[2] + "\n" + "\t\tPackage" +
             std::string(6, '\t') + "\n  " + imports[1] + "\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.Tree) + " " + c.Mode);
        const DumpRun run = Dump({"--tree", c.Tree, "--mode", c.Mode});
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out, c.Out);
    }
    // The first view is the default.
    EXPECT_EQ(Dump({"--tree", "exports"}).Out, cases[0].Out);
}

TEST_F(DumpTest, ALargePageIsWrittenAsItIsMade)
{
#if defined(__SANITIZE_ADDRESS__)
    // Skipped under AddressSanitizer, whose own memory would count in the peak.
    GTEST_SKIP() << "the sanitizer's own memory hides the program's";
#endif
    // Chained exports named with the longest names: every Package, Class and
    // Super cell is a path of 1,777 characters, some 80 MB of text from a
    // file of 240 KB, which the program must not hold all at once.
    PackageWriter writer;
    std::vector<int32_t> names;
    // Seven names, each a letter from A to G repeated 253 times.
    for (char c = 'A'; c < 'A' + 7; ++c)
        names.push_back(writer.Name(std::string(253, c)));
    // Reference i is export i - 1, and 0 means none for the first, so each export's class, super
    // and package is the one before it and every chain leads back to the first; i % 7 cycles the
    // names.
    for (int32_t i = 0; i < 15000; ++i)
        writer.Export(
            TestExport().OfClass(i).Extends(i).In(i).Named(names[static_cast<size_t>(i % 7)]));
    const DumpRun run = RunDump({"--page", "exports", writer.Write(m_dir.File("chain.u"))});
    ASSERT_EQ(run.Status, 0);
    // The output must exceed 80,000,000 bytes while the child's peak stays under 61,440 KiB, so
    // the page cannot have been held whole before being written.
    ASSERT_GT(run.Out.size(), 80u * 1000 * 1000);
    EXPECT_LT(run.PeakKiB, 60 * 1024) << "peak " << run.PeakKiB << " KiB";
}

TEST_F(DumpTest, BadArgumentsGiveTheirReasonAndTheUsageAndStatus2)
{
    // Every refusal's expected text ends with the --help output, so --help has to work first.
    ASSERT_EQ(RunDump({"--help"}).Status, 0);

    // The file does not exist: arguments are checked before anything loads.
    const std::string file = m_dir.File("missing.u");
    // The messages give each page's column range, 0 to 3, 0 to 2, 0 to 11 and 0 to 8, and each
    // tree's mode range; a column that is no number, like x, or an empty one before =, is refused
    // the same way as one out of range.
    const std::vector<Misuse> cases = {
        {{"--bogus", file}, "Unknown long option 'bogus'"},
        {{}, "Missing FILE"},
        {{"--page", "names"}, "Missing FILE"},
        {{file, file}, "Unexpected parameter '" + file + "'"},
        {{"--page", "trees", file}, "Unknown page 'trees': use tables, names, exports or imports"},
        {{"--syntax", "perl", file}, "Unknown syntax 'perl': use extended, advanced or basic"},
        {{"--page", "tables", "--sort", "4", file},
         "No column '4' on the Tables page: its columns are 0 to 3"},
        {{"--page", "names", "--filter", "3=x", file},
         "No column '3' on the Names page: its columns are 0 to 2"},
        {{"--page", "exports", "--sort", "-1", file},
         "No column '-1' on the Exports page: its columns are 0 to 11"},
        {{"--page", "imports", "--sort", "x", file},
         "No column 'x' on the Imports page: its columns are 0 to 8"},
        {{"--page", "names", "--filter", "=x", file},
         "No column '' on the Names page: its columns are 0 to 2"},
        {{"--page", "names", "--filter", "1", file}, "Filter '1' is not COLUMN=TEXT"},
        {{"--filter", "1=x", file}, "--filter and --sort work on one page: give it with --page"},
        {{"--sort", "1", file}, "--filter and --sort work on one page: give it with --page"},
        {{"--header", "--page", "names", file},
         "--header prints no page: it takes no --page, --filter or --sort"},
        {{"--tree", "names", file}, "Unknown tree 'names': use exports or imports"},
        {{"--tree", "imports", "--mode", "2", file},
         "No mode '2' in the Import Tree: its modes are 0 to 1"},
        {{"--tree", "exports", "--mode", "-1", file},
         "No mode '-1' in the Export Tree: its modes are 0 to 6"},
        {{"--mode", "1", file}, "--mode chooses a view of a tree: give it with --tree"},
        {{"--tree", "exports", "--page", "names", file},
         "--tree prints a tree: it takes no --header, --page, --filter or --sort"},
    };
    ExpectRefused(cases);
}

TEST_F(DumpTest, HelpAndVersionPrintOnStandardOutput)
{
    const DumpRun help = RunDump({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("Usage: pakscope-dump ", 0), 0u) << help.Out;
    EXPECT_EQ(help.Err, "");
    // -h is the short form and must print the same usage.
    EXPECT_EQ(RunDump({"-h"}).Out, help.Out);

    const DumpRun version = RunDump({"--version"});
    EXPECT_EQ(version.Status, 0);
    // The concatenation's type offers utf8_string(), which gives the bytes compared with standard
    // output.
    EXPECT_EQ(version.Out,
              ("pakscope-dump (" + g_productName + " " + g_productVersion + ")\n").utf8_string());
    EXPECT_EQ(version.Err, "");
}

TEST_F(DumpTest, TimingLinesShowOnlyWhenVerbose)
{
    const DumpRun quiet = Dump({"--page", "tables"});
    const DumpRun verbose = Dump({"--verbose", "--page", "tables"});
    EXPECT_EQ(quiet.Err, "");
    EXPECT_EQ(verbose.Status, 0);
    EXPECT_EQ(verbose.Out, quiet.Out);
    // The fixture has the usual signature, so no format line follows the timing lines: the last
    // line of standard error is itself an OpenFile timing line.
    const std::vector<std::string> lines = Lines(verbose.Err);
    // A plain package with the usual signature: the timing lines alone.
    EXPECT_EQ(lines.back().rfind("pkgSerializer::OpenFile ", 0), 0u) << verbose.Err;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return line.rfind("pkgSerializer::OpenFile ", 0) == 0; }))
        << verbose.Err;
}

// Every sample loads; every page has a line per record and a field per column
// on each line, whatever the names hold.
// An Unreal Engine 3 package prints on the pages of the older ones: names
// with their instance number, 64-bit flags as numbers, and offsets of the
// uncompressed package, whether it is stored plain or compressed.
class UE3DumpTest : public ::testing::Test
{
protected:
    // Each test writes its packages into its own temporary folder.
    TempDir m_dir;

    std::string Write(const UE3PackageWriter& writer, const std::string& name)
    {
        return writer.Write(m_dir.File(name));
    }
};

// Eight upper-case hex digits after 0x, the form of the offset cells; 16 bytes hold the 10
// characters and the terminator.
std::string Hex32(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

TEST_F(UE3DumpTest, PagesShowNumberedNamesAndWideFlagsAlikeStoredPlainOrCompressed)
{
    // Name flags print as 16 hex digits, 64 bits where the older packages' pages show names only.
    const UE3PackageWriter plain = UE3FixtureWriter();
    const std::string namesPage = "#\tName\tFlags\n"
                                  "0\tNone\t0x0007001000000000\n"
                                  "1\tCore\t0x0007001000000000\n"
                                  "2\tEngine\t0x0007000000000000\n"
                                  "3\tPackage\t0x0004001000000000\n"
                                  "4\tClass\t0x0007001000000000\n"
                                  "5\tStaticMeshActor\t0x0007001000000000\n"
                                  "6\tMesh\t0x8000000000000001\n"
                                  "7\tMesh_1Actor\t0x0007001000000000\n"
                                  "8\tObject\t0x0007001000000000\n";
    // Offsets come from DataOffset of the plain writer: the pages show offsets in the uncompressed
    // layout, and the compressed files must print the same ones.
    const std::string exportsPage =
        "#\t# of\tObjectName\t# of\tPackage\t# of\tClass\t# of\tSuper\tSerialSize\tSerialOffset\t"
        "ObjectFlags\n"
        "0\t7\tMesh_1Actor\t0\t\t0\t\t-4\tEngine.StaticMeshActor\t24\t" +
        Hex32(plain.DataOffset(1)) + "\t0x0007000400000000\n" +
        "1\t6\tMesh\t0\t\t1\tMesh_1Actor\t0\t\t12\t" + Hex32(plain.DataOffset(2)) +
        "\t0x0000000400000200\n" + "2\t6\tMesh_2\t2\tMesh\t1\tMesh_1Actor\t0\t\t12\t" +
        Hex32(plain.DataOffset(3)) + "\t0x8000000000000001\n";
    const std::string importsPage =
        "#\t# of\tObjectName\t# of\tPackage\t# of\tClassPackage\t# of\tClassName\n"
        "0\t1\tCore\t0\t\t1\tCore\t3\tPackage\n"
        "1\t2\tEngine\t0\t\t1\tCore\t3\tPackage\n"
        "2\t8\tObject\t-1\tCore\t1\tCore\t4\tClass\n"
        "3\t5\tStaticMeshActor\t-2\tEngine\t1\tCore\t4\tClass\n"
        "4\t6\tMesh_4\t-2\tEngine\t2\tEngine\t5\tStaticMeshActor_1\n";

    const std::string plainPath = Write(plain, "Plain.upk");
    const DumpRun tables = RunDump({"--page", "tables", plainPath});
    ASSERT_EQ(tables.Status, 0) << tables.Err;
    // Only the Items column is checked here, 9 names, 3 exports and 5 imports; this run's whole
    // Tables text is then expected again from every storage below.
    EXPECT_EQ(Column(tables.Out, 2), (std::vector<std::string>{"9", "3", "5"}));
    // Blocks of 64 bytes: the tables and objects span several.
    const struct
    {
        const char* Note;
        std::string Path;
    } files[] = {
        {"plain", plainPath},
        {"zlib", Write(UE3FixtureWriter(1, 64), "Zlib.upk")},
        {"LZO", Write(UE3FixtureWriter(2, 64), "Lzo.upk")},
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.Note);
        // Without --page every page prints, compared whole for the plain, zlib and LZO files
        // alike.
        const DumpRun run = RunDump({file.Path});
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out, "[Tables]\n" + tables.Out + "\n[Names]\n" + namesPage + "\n[Exports]\n" +
                               exportsPage + "\n[Imports]\n" + importsPage + "\n");
    }
}

// Sorting on a name keeps each number's name apart, in the order of the
// texts; flags sort as unsigned 64-bit numbers; trees group and caption by
// the numbered names.
TEST_F(UE3DumpTest, SortsAndTreesFollowTheNumberedNamesAndWideFlags)
{
    const std::string path = Write(UE3FixtureWriter(), "Fixture.upk");
    // Object flags sort as unsigned 64-bit numbers: 0x0000000400000200, 0x0007000400000000,
    // 0x8000000000000001 gives rows 1, 0, 2, where signed order would put 0x8000000000000001
    // first. Name flags likewise give Package, Engine, Mesh, and import class names sort as Class,
    // Class, Package, Package, StaticMeshActor_1.
    const struct
    {
        const char* Note;
        std::vector<std::string> Args;
        size_t Column;
        std::vector<std::string> Cells;
    } cases[] = {
        {"export names",
         {"--page", "exports", "--sort", "2"},
         2,
         {"Mesh", "Mesh_1Actor", "Mesh_2"}},
        {"export names, descending",
         {"--page", "exports", "--sort", "2", "--sort", "2"},
         2,
         {"Mesh_2", "Mesh_1Actor", "Mesh"}},
        {"object flags", {"--page", "exports", "--sort", "11"}, 0, {"1", "0", "2"}},
        {"name flags",
         {"--page", "names", "--sort", "2", "--filter", "1=^(Mesh|Engine|Package)$"},
         1,
         {"Package", "Engine", "Mesh"}},
        {"import class names",
         {"--page", "imports", "--sort", "8"},
         8,
         {"Class", "Class", "Package", "Package", "StaticMeshActor_1"}},
        {"a filter on a numbered name", {"--page", "imports", "--filter", "2=_4$"}, 2, {"Mesh_4"}},
        {"a filter on a wide flag", {"--page", "exports", "--filter", "11=^0x80"}, 2, {"Mesh_2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Note);
        std::vector<std::string> args = c.Args;
        args.push_back(path);
        const DumpRun run = RunDump(args);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(Column(run.Out, c.Column), c.Cells);
    }

    // The tree rows are compared with these page lines; index 0 is the title, so exports[1] is
    // export 0.
    const std::vector<std::string> exports = Lines(RunDump({"--page", "exports", path}).Out);
    const std::vector<std::string> imports = Lines(RunDump({"--page", "imports", path}).Out);
    // A group row: two empty cells, the caption, then tabs TABs to fill the row, 9 for the export
    // tree and 6 for the import tree.
    const auto group = [](const std::string& caption, int tabs)
    { return "\t\t" + caption + std::string(static_cast<size_t>(tabs), '\t') + "\n"; };
    const struct
    {
        const char* Tree;
        const char* Mode;
        // Mode 0 lists Mesh with Mesh_2 under it before Mesh_1Actor, as Mesh sorts before
        // Mesh_1Actor; in the import groups Class comes before Package and StaticMeshActor_1.
        std::string Out;
    } trees[] = {
        // Each level in the order of the names.
        {"exports", "0", exports[2] + "\n  " + exports[3] + "\n" + exports[1] + "\n"},
        {"exports", "1", group("Mesh_1Actor", 9) + "  " + exports[2] + "\n  " + exports[3] + "\n"},
        {"exports", "4", group("StaticMeshActor", 9) + "  " + exports[1] + "\n"},
        {"imports", "1",
         group("Class", 6) + "  " + imports[3] + "\n  " + imports[4] + "\n" + group("Package", 6) +
             "  " + imports[1] + "\n  " + imports[2] + "\n" + group("StaticMeshActor_1", 6) + "  " +
             imports[5] + "\n"},
    };
    for (const auto& c : trees)
    {
        SCOPED_TRACE(std::string(c.Tree) + " " + c.Mode);
        const DumpRun run = RunDump({"--tree", c.Tree, "--mode", c.Mode, path});
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out, c.Out);
    }
}

TEST_F(UE3DumpTest, HeaderAddsTheSummaryFieldsAfterTheUsualLines)
{
    UE3PackageWriter lzo = UE3FixtureWriter(2, 64);
    lzo.PackageFlags = 0x8;
    lzo.CookerVersion = 136;
    lzo.EngineVersion = 8073;
    lzo.FolderName = "Gameplay";
    UE3PackageWriter ut3 = UE3FixtureWriter();
    ut3.Version = 512;
    ut3.EngineVersion = 3809;
    ut3.GenerationCount = 2;
    ut3.CompressionFlags = 2; // without chunks: stored plain all the same
    // Each case holds a copy of its writer, and all three are written to Header.upk in turn; the
    // header grows from the usual 4 lines to 10, the summary fields following PackageFlags.
    const struct
    {
        const char* Note;
        UE3PackageWriter Writer;
        std::string Text;
    } cases[] = {
        {"plain", UE3FixtureWriter(),
         "Signature\t0x9E2A83C1\nVersion\t868\nSubVersion\t0\nPackageFlags\t0x00000000\t\n"
         "FolderName\tNone\nEngineVersion\t12791\nCookerVersion\t0\n"
         "CompressionFlags\t0x00000000\nCompressedChunks\t0\nGenerations\t1\n"},
        {"LZO, cooked", lzo,
         "Signature\t0x9E2A83C1\nVersion\t868\nSubVersion\t0\nPackageFlags\t0x02000008\t\n"
         "FolderName\tGameplay\nEngineVersion\t8073\nCookerVersion\t136\n"
         "CompressionFlags\t0x00000002\nCompressedChunks\t1\nGenerations\t1\n"},
        {"version 512", ut3,
         "Signature\t0x9E2A83C1\nVersion\t512\nSubVersion\t0\nPackageFlags\t0x00000000\t\n"
         "FolderName\tNone\nEngineVersion\t3809\nCookerVersion\t0\n"
         "CompressionFlags\t0x00000002\nCompressedChunks\t0\nGenerations\t2\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Note);
        const DumpRun run = RunDump({"--header", Write(c.Writer, "Header.upk")});
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out, c.Text);
    }
}

// The objects of Unreal Engine 3 are shown by their properties and bytes
// only: none is a texture, sound or script to decode.
TEST_F(UE3DumpTest, ObjectsGiveTheirBytesButNoTextSourceOrFile)
{
    UE3PackageWriter writer = UE3FixtureWriter(2, 64);
    const std::string path = Write(writer, "Objects.upk");
    // The reference is the export's path, Mesh.Mesh_2, as the Exports page shows it.
    const DumpRun hex = RunDump({"--hex", "Mesh.Mesh_2", path});
    EXPECT_EQ(hex.Status, 0) << hex.Err;
    // The first line starts with the data offset as 8 hex digits, a colon and a space: the 10
    // characters of Hex32 without its 0x.
    EXPECT_EQ(FirstLine(hex.Out).substr(0, 10), Hex32(writer.DataOffset(3)).substr(2) + ": ");

    TempDir out;
    const DumpRun exported = RunDump({"--export", out.Path(), path});
    EXPECT_EQ(exported.Status, 0) << exported.Err;
    // Nothing is listed as written, none of these objects being of a kind --export writes.
    EXPECT_EQ(exported.Out, "");
    const DumpRun source = RunDump({"--decompile", "Mesh_1Actor", path});
    EXPECT_NE(source.Status, 0);
    // Only a nonzero status and the reason are checked, not the rest of the message.
    EXPECT_NE(source.Err.find("not a class, state or function"), std::string::npos) << source.Err;
}

// Every view of the export tree prints, each line of 12 cells, and the
// import tree holds every import of the package at path (every record is
// reachable from the top in the sample packages).
void ExpectEveryTreePrints(const std::string& path, const pkgPackage& package)
{
    // Every line of every export view, group rows included, has the 12 cells of an export row.
    for (const char* mode : {"0", "1", "2", "3", "4", "5", "6"})
    {
        const DumpRun tree = RunDump({"--tree", "exports", "--mode", mode, path});
        EXPECT_EQ(tree.Status, 0) << mode;
        EXPECT_EQ(tree.Err, "") << mode;
        for (const std::string& line : Lines(tree.Out))
            ASSERT_EQ(Split(line, '\t').size(), 12u) << line;
    }
    // One line per import record, so every import must be reachable from the top of the import
    // tree.
    EXPECT_EQ(Lines(RunDump({"--tree", "imports", path}).Out).size(),
              package.Imports.Records.size());
    EXPECT_EQ(RunDump({"--tree", "imports", "--mode", "1", path}).Status, 0);
}

// Every real Unreal Engine 3 package prints its header, every page, every
// view of both trees and its property lists.
TEST(DumpSamples, EveryUE3SampleDumpsEveryPageTreeAndPropertyList)
{
    const std::vector<std::string> samples = UE3SampleFiles();
    if (samples.empty())
        GTEST_SKIP() << "no Unreal Engine 3 sample packages in ../shared/ue3-samples beside the "
                        "project";
    LogCapture quiet; // the reader's timing lines
    for (const std::string& path : samples)
    {
        SCOPED_TRACE(path);
        // The package is opened in this process too, to give the counts and header values that the
        // program's output must match.
        pkgPackage package;
        package.OpenFile(path);

        const DumpRun header = RunDump({"--header", path});
        EXPECT_EQ(header.Status, 0) << header.Err;
        const std::vector<std::string> lines = Lines(header.Out);
        // A header of 10 lines: lines[1] is Version, lines[2] SubVersion and lines[8]
        // CompressedChunks, as in the header test's expected text.
        ASSERT_EQ(lines.size(), 10u) << header.Out;
        EXPECT_EQ(lines[1], "Version\t" + std::to_string(package.Header.Version));
        EXPECT_EQ(lines[2], "SubVersion\t" + std::to_string(package.Header.SubVersion));
        EXPECT_EQ(lines[8],
                  "CompressedChunks\t" + std::to_string(package.Header.UE3.Chunks.size()));

        for (const char* page : {"tables", "names", "exports", "imports"})
        {
            const DumpRun run = RunDump({"--page", page, path});
            ASSERT_EQ(run.Status, 0) << run.Err;
            const std::vector<std::string> rows = Lines(run.Out);
            // Every row of a page must have as many cells as its title line, whatever bytes the
            // names hold.
            const size_t columns = Split(rows.at(0), '\t').size();
            for (const std::string& row : rows)
                ASSERT_EQ(Split(row, '\t').size(), columns) << row;
        }
        const DumpRun exports = RunDump({"--page", "exports", path});
        // One line per export plus the title line.
        EXPECT_EQ(Lines(exports.Out).size(), package.Exports.Records.size() + 1);
        ExpectEveryTreePrints(path, package);

        const DumpRun properties = RunDump({"--properties", path});
        EXPECT_EQ(properties.Status, 0) << properties.Err;
        // Eight cells, as in the title Export, Offset, Name, Index, Type, Struct, Size, Value.
        for (const std::string& line : Lines(properties.Out))
            ASSERT_EQ(Split(line, '\t').size(), 8u) << line;
    }
}

TEST(DumpSamples, EverySampleDumpsEveryPageLineForLine)
{
    const std::vector<std::string> samples = SampleFiles();
    if (samples.empty())
        GTEST_SKIP() << "no sample packages in ../shared/samples beside the project";
    LogCapture quiet; // the reader's timing lines
    for (const std::string& path : samples)
    {
        SCOPED_TRACE(path);
        pkgPackage package;
        package.OpenFile(path);

        const DumpRun header = RunDump({"--header", path});
        EXPECT_EQ(header.Status, 0);
        // 32 bytes hold "Signature", a TAB, 0x and eight hex digits: 20 characters, 21 with the
        // terminator.
        char signature[32];
        std::snprintf(signature, sizeof signature, "Signature\t0x%08X", package.Header.Signature);
        EXPECT_EQ(Lines(header.Out).at(0), signature);
        EXPECT_EQ(Lines(header.Out).at(1), "Version\t" + std::to_string(package.Header.Version));

        const DumpRun run = RunDump({path});
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        const struct
        {
            const char* Caption;
            // Define fills a psListModel with the page's columns and rows for the package, giving
            // the counts each section of the output is checked against.
            void (*Define)(psListModel&, const pkgPackage&);
        } pages[] = {
            {"[Tables]", DefineTablesColumns},
            {"[Names]", DefineNamesColumns},
            {"[Exports]", DefineExportColumns},
            {"[Imports]", DefineImportColumns},
        };
        // Each page takes rows + 3 lines: its caption, the title, RowCount rows and an empty line.
        // The inner loop checks the title and the rows against the model's column count, and at
        // then moves to the next caption.
        const std::vector<std::string> lines = Lines(run.Out);
        size_t at = 0;
        for (const auto& page : pages)
        {
            SCOPED_TRACE(page.Caption);
            psListModel model;
            page.Define(model, package);
            const auto rows = static_cast<size_t>(model.RowCount());
            const size_t columns = model.GetColumns().size();
            // The empty line after the page must exist before it is read.
            ASSERT_LT(at + rows + 2, lines.size());
            EXPECT_EQ(lines[at], page.Caption);
            for (size_t i = at + 1; i <= at + 1 + rows; ++i)
                ASSERT_EQ(Split(lines[i], '\t').size(), columns) << lines[i];
            EXPECT_EQ(lines[at + rows + 2], "");
            at += rows + 3;
        }
        // at must land exactly on the end: nothing may follow the Imports page.
        EXPECT_EQ(at, lines.size());

        // Every view of both trees: the package trees hold every record
        // reachable from the top (all of them, in these packages).
        ExpectEveryTreePrints(path, package);
    }
}
// --find and --deps on a small game installation in the test's folder, run
// from there so that the paths print as given.
class DumpSetTest : public ::testing::Test
{
protected:
    TempDir m_dir;

    void SetUp() override
    {
        // The folder is created before WriteGameFolders fills it with the packages these tests
        // search.
        const std::string root = m_dir.File("Game");
        mkdir(root.c_str(), 0700);
        WriteGameFolders(root);
    }

    DumpRun Run(const std::vector<std::string>& args, const std::string& below = "")
    {
        // An empty below runs in m_dir itself, otherwise in that folder under it, so relative
        // paths print as typed.
        return RunDump(args, below.empty() ? m_dir.Path() : m_dir.File(below));
    }
};

TEST_F(DumpSetTest, FindListsMatchingExportsOfEveryFolderInByteOrder)
{
    const struct
    {
        // Args[1] is the --find pattern, which also labels the case in failures.
        std::vector<std::string> Args;
        // Rows are sorted by file path in byte order whatever order the folders are given in: Maps
        // comes before System, and Zed.u before zed.u since Z is below z. An empty pattern finds
        // every export, --class filters on the Class cell, and matching ignores case unless
        // --case-sensitive, so DEFAULT finds Actor.Default.
        std::string Out;
        // Broken.ut2 fails to load; the search goes on past it and the status becomes 1.
        std::string Err;
    } cases[] = {
        {{"--find", "^(Actor|Deep|PlayerStart|ZedThing|OtherThing)$", "Game/System", "Game/Maps"},
         "File\tExport\tPath\tClass\n"
         "Game/Maps/DM-Test.ut2\t1\tPlayerStart\tEngine.Actor\n"
         "Game/Maps/Sub/Deep.unr\t0\tDeep\tEngine.Actor\n"
         "Game/System/Engine.u\t0\tActor\tCore.Class\n"
         "Game/System/Zed.u\t0\tZedThing\tCore.Class\n"
         "Game/System/zed.u\t0\tOtherThing\tCore.Class\n",
         "Game/Maps/Broken.ut2 -- Unknown Format\n"},
        {{"--find", "[ae]", "--class", "^Engine\\.(Texture|Sound)$", "Game/Textures/",
          "Game/Sounds"},
         "File\tExport\tPath\tClass\n"
         "Game/Sounds/Boom.UAX\t0\tBang\tEngine.Sound\n"
         "Game/Textures/Skins.utx\t0\tRed\tEngine.Texture\n"
         "Game/Textures/Skins.utx\t1\tBlue\tEngine.Texture\n",
         ""},
        // A class's class is Core.Class, whether it is a class (Class 0:
        // Actor and Pawn) or names an import of Core.Class (the others).
        {{"--find", "", "--class", "^Core\\.Class$", "Game/System"},
         "File\tExport\tPath\tClass\n"
         "Game/System/Core.u\t0\tObject\tCore.Class\n"
         "Game/System/Engine.u\t0\tActor\tCore.Class\n"
         "Game/System/Engine.u\t1\tPawn\tCore.Class\n"
         "Game/System/Zed.u\t0\tZedThing\tCore.Class\n"
         "Game/System/zed.u\t0\tOtherThing\tCore.Class\n",
         ""},
        {{"--find", "DEFAULT|^red", "Game/System", "Game/Textures"},
         "File\tExport\tPath\tClass\n"
         "Game/System/Engine.u\t2\tActor.Default\tActor\n"
         "Game/Textures/Skins.utx\t0\tRed\tEngine.Texture\n",
         ""},
        {{"--find", "^red", "--case-sensitive", "Game/Textures"},
         "File\tExport\tPath\tClass\n",
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Args[1]);
        const DumpRun run = Run(c.Args);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, c.Err);
        // Status 1 exactly when something went to standard error.
        EXPECT_EQ(run.Status, c.Err.empty() ? 0 : 1);
    }
}

TEST_F(DumpSetTest, FindGoesOnPastAFolderItCannotRead)
{
    // The error line for Game/Nowhere is checked only by its prefix; Boom.UAX is still found in
    // the next folder.
    const DumpRun run = Run({"--find", "Bang", "Game/Nowhere", "Game/Sounds"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "File\tExport\tPath\tClass\nGame/Sounds/Boom.UAX\t0\tBang\tEngine.Sound\n");
    EXPECT_EQ(run.Err.rfind("Game/Nowhere -- ", 0), 0u) << run.Err;

    // A pattern that does not compile stops --find with status 2 and its reason alone, without the
    // usage text, unlike a page filter, which is reported and left out.
    const DumpRun bad = Run({"--find", "(", "Game"});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_EQ(bad.Out, "");
    EXPECT_EQ(bad.Err, "Invalid regular expression '('\n");
}

TEST_F(DumpSetTest, DepsNamesTheProvidingFileOfEachPackageOrMissing)
{
    // %S and %T stand for the System and Textures folders, spelled as they must print from the
    // folder each case runs in. Rows keep this order rather than being sorted, and a package with
    // no file found prints missing.
    const std::string map = "Package\tFile\n"
                            "Engine\t%S/Engine.u\n"
                            "Skins\t%T/Skins.utx\n"
                            "Missing\tmissing\n"
                            "Core\t%S/Core.u\n"
                            "ZED\t%S/Zed.u\n";
    // text is taken by value, and every %S and %T in it is replaced wherever it occurs.
    const auto paths = [&](std::string text, const std::string& system, const std::string& textures)
    {
        for (size_t at; (at = text.find("%S")) != std::string::npos;)
            text.replace(at, 2, system);
        for (size_t at; (at = text.find("%T")) != std::string::npos;)
            text.replace(at, 2, textures);
        return text;
    };
    const struct
    {
        std::vector<std::string> Args;
        std::string Below; // the folder it runs in
        std::string Out;
    } cases[] = {
        {{"--deps", "Game/Maps/DM-Test.ut2"}, "", paths(map, "Game/System", "Game/Textures")},
        {{"--deps", "DM-Test.ut2"}, "Game/Maps", paths(map, "../System", "../Textures")},
        {{"--deps", "../Maps/DM-Test.ut2"}, "Game/Sounds", paths(map, "../System", "../Textures")},
        // A folder no game searches brings no sibling along; --search does.
        {{"--deps", "Game/Other/Loose.u"}, "", "Package\tFile\nEngine\tmissing\n"},
        {{"--deps", "--search", "Game", "Game/Other/Loose.u"},
         "",
         "Package\tFile\nEngine\tGame/System/Engine.u\n"},
        {{"--deps", "--search", "Game/Nowhere", "--search", "Game/Textures", "Game/Other/Loose.u"},
         "",
         "Package\tFile\nEngine\tGame/System/Engine.u\n"},
    };
    for (const auto& c : cases)
    {
        // The last argument, the package, labels each case.
        SCOPED_TRACE(c.Args.back());
        const DumpRun run = Run(c.Args, c.Below);
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out, c.Out);
    }
    const DumpRun broken = Run({"--deps", "Game/Maps/Broken.ut2"});
    EXPECT_EQ(broken.Status, 1);
    // A package that does not load gives status 1 and its error line.
    EXPECT_EQ(broken.Err, "Game/Maps/Broken.ut2 -- Unknown Format\n");
}

TEST_F(DumpSetTest, MisusedSetOptionsGiveTheirReasonAndStatus2)
{
    const std::vector<Misuse> cases = {
        {{"--find", "x"}, "Missing DIR"},
        {{"--deps"}, "Missing FILE"},
        {{"--deps", "a.u", "b.u"}, "Unexpected parameter 'b.u'"},
        {{"--class", "x", "a.u"}, "--class narrows --find: give it with --find"},
        {{"--search", "Game", "a.u"}, "--search tells --deps where to look: give it with --deps"},
        {{"--find", "x", "--page", "names", "Game"},
         "--find searches folders: it takes no --header, --page, --tree, --mode, --filter, "
         "--sort or --deps"},
        {{"--find", "x", "--deps", "Game"},
         "--find searches folders: it takes no --header, --page, --tree, --mode, --filter, "
         "--sort or --deps"},
        {{"--deps", "--header", "a.u"},
         "--deps lists what a package needs: it takes no --header, --page, --tree, --mode, "
         "--filter or --sort"},
    };
    // Run in m_dir like the other set tests, where the Game folder exists.
    ExpectRefused(cases, m_dir.Path());
}

// A package with a class and its source, an object of that class, and an
// object whose list breaks: what --properties, --text, --hex and
// --export-scripts print of it.
class ObjectDumpTest : public ::testing::Test
{
protected:
    // CR LF line ends and the single byte 0xE9 of é: --export-scripts writes these bytes
    // unchanged, while --text prints the é as UTF-8.
    static constexpr const char* Source = "class Door extends Actor;\r\n// caf\xE9\r\n";

    // Writes dir/name.u; a class named className with source as its script.
    std::string WritePackage(const std::string& name, const std::string& className = "Door",
                             const std::string& source = Source)
    {
        PackageWriter w;
        PackageBuilder b(w);
        const int32_t core = b.ImportPackage("Core");
        const int32_t actor = b.ImportClass(core, "Actor");
        const int32_t textBuffer = b.ImportClass(core, "TextBuffer");
        const int32_t door =
            b.ClassWithSource(textBuffer, className, source, actor, PackageBuilder::Standalone);
        PropertyBytes inner(w);
        inner.Int("Count", 3).End();
        PropertyBytes p(w);
        // The next export's reference, one past the current count, so Door0, written next, gets Me
        // pointing at itself and Broken is placed inside Door0.
        const int32_t self = static_cast<int32_t>(w.Exports.size() + 1);
        // The expected list: Health at index 2, a Vector of three floats, a DoorInfo struct with
        // its own nested list, a string holding a TAB, and an object reference.
        p.Int("Health", 5, 2)
            .Struct("Where", "Vector", PropertyBytes::Floats(1, 2, 3))
            .Struct("Info", "DoorInfo", inner.Bytes)
            .Str("Label", "a\tb")
            .Object("Me", self)
            .End();
        w.Export(TestExport().OfClass(door).Named(b.Name("Door0")).Flags(PackageBuilder::Member),
                 p.Bytes);
        PropertyBytes broken(w);
        // After the bool tag comes the compact number 900 where a tag's name index belongs, an
        // index the name table does not have, so the list breaks there.
        broken.Bool("bOpen", true).Raw(PropertyBytes::Compact(900));
        w.Export(TestExport()
                     .OfClass(door)
                     .In(self)
                     .Named(b.Name("Broken"))
                     .Flags(PackageBuilder::Member),
                 broken.Bytes);
        // m_offsets[i] holds the data offset of export i as the pages number them from 0: 0 the
        // class Door, 2 Door0, 3 Broken.
        m_offsets = {w.DataOffset(1), w.DataOffset(2), w.DataOffset(3), w.DataOffset(4)};
        return w.Write(m_dir.File(name + ".u"));
    }

    static std::string Hex(uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", value);
        return text;
    }

    std::vector<uint32_t> m_offsets; // of each export's data
    TempDir m_dir;
};

TEST_F(ObjectDumpTest, PropertiesPrintOneTableEscapedWithNestedMembersAndErrorLines)
{
    const std::string file = WritePackage("Level");
    // Each line's offset is where its tag starts, counted from Door0's data offset. Info's 7-byte
    // value runs from at + 26 up to the Label tag at at + 33, and its member Info.Count is read
    // from the start of it, on its own line after Info's.
    const uint32_t at = m_offsets[2];
    const std::string door0 = "2\t" + Hex(at) +
                              "\tHealth\t2\tIntProperty\t\t4\t5\n"
                              "2\t" +
                              Hex(at + 7) +
                              "\tWhere\t0\tStructProperty\tVector\t12\t"
                              "(X=1.000000,Y=2.000000,Z=3.000000)\n"
                              "2\t" +
                              Hex(at + 22) +
                              "\tInfo\t0\tStructProperty\tDoorInfo\t7\t"
                              "(Count=3)\n"
                              "2\t" +
                              Hex(at + 26) +
                              "\tInfo.Count\t0\tIntProperty\t\t4\t3\n"
                              "2\t" +
                              Hex(at + 33) +
                              "\tLabel\t0\tStrProperty\t\t5\t\"a\\tb\"\n"
                              "2\t" +
                              Hex(at + 41) + "\tMe\t0\tObjectProperty\t\t1\tDoor'Level.Door0'\n";
    // The Error line leaves the Name, Index, Struct and Size cells empty and gives the offset of
    // the tag where reading stopped.
    const std::string broken = "3\t" + Hex(m_offsets[3]) +
                               "\tbOpen\t0\tBoolProperty\t\t0\tTrue\n"
                               "3\t" +
                               Hex(m_offsets[3] + 2) +
                               "\t\t\tError\t\t\tName index 900 of the tag at " +
                               Hex(m_offsets[3] + 2) + " is out of range\n";
    const std::string title = "Export\tOffset\tName\tIndex\tType\tStruct\tSize\tValue\n";

    const DumpRun all = RunDump({"--properties", file});
    EXPECT_EQ(all.Status, 0);
    EXPECT_EQ(all.Err, "");
    EXPECT_EQ(all.Out, title + door0 + broken);
    // The export can be given by number, name, path, or path in another case.
    for (const char* ref : {"2", "Door0", "Level.Door0", "level.DOOR0"})
    {
        SCOPED_TRACE(ref);
        const DumpRun one = RunDump({"--properties", "--object", ref, file});
        EXPECT_EQ(one.Status, 0);
        EXPECT_EQ(one.Out, title + door0);
    }
    // Broken is found by its path inside Door0.
    EXPECT_EQ(RunDump({"--properties", "--object", "Door0.Broken", file}).Out, title + broken);
    // A class and a TextBuffer with an empty list print no lines.
    EXPECT_EQ(RunDump({"--properties", "--object", "Door.ScriptText", file}).Out, title);
}

// Every object of the Unreal Engine 3 samples that holds data, but a class,
// has its tag list read to its "None": at least 99 in 100 of them (the
// exceptions known are objects whose own data come before their tags).
TEST(UE3SamplesDumpTest, PropertiesOfEveryObjectThatHoldsData)
{
    const std::vector<std::string> files = UE3SampleFiles();
    if (files.empty())
        GTEST_SKIP() << "The Unreal Engine 3 samples (../shared/ue3-samples) are absent";
    size_t withData = 0;
    std::vector<std::string> stopped;
    for (const std::string& file : files)
    {
        const DumpRun run = RunDump({"--properties", file});
        ASSERT_EQ(run.Status, 0) << file << ": " << run.Err;
        pkgPackage package;
        {
            LogCapture quiet;
            package.OpenFile(file);
        }
        // Exports with data whose Class is not 0 are counted; Class 0 marks a class, which the
        // test leaves out.
        for (const pkgExportItem& item : package.Exports.Records)
            withData += item.SerialSize.Value > 0 && item.Class.Value != 0;
        // An Error line: "EXPORT<TAB>OFFSET<TAB><TAB><TAB>Error<TAB>...".
        std::istringstream lines(run.Out);
        std::string line;
        while (std::getline(lines, line))
        {
            const size_t error = line.find("\t\t\tError\t");
            if (error == std::string::npos)
                continue;
            // The first cell is the export's index from 0; GetObjectPath takes the reference from
            // 1, hence index + 1.
            const auto index = std::stoul(line.substr(0, line.find('\t')));
            const pkgExportItem& item = package.Exports.Records.at(index);
            stopped.push_back(file.substr(file.rfind('/') + 1) + ": " +
                              package.GetObjectPath(static_cast<int32_t>(index + 1)) + " (" +
                              pkgClassNameOf(package, item) +
                              "): " + line.substr(line.rfind('\t') + 1));
        }
    }
    std::string list;
    for (const std::string& s : stopped)
        list += "\n  " + s;
    EXPECT_GT(withData, 0u);
    // At most one early stop per hundred objects with data: with 300 of them, 3 stops pass and 4
    // fail.
    EXPECT_LE(stopped.size() * 100, withData) << stopped.size() << " of " << withData << list;
    // The list is printed even when the test passes, to show which objects stopped.
    std::printf("%zu of %zu objects with data stop before their \"None\":%s\n", stopped.size(),
                withData, list.c_str());
}

TEST_F(ObjectDumpTest, PropertiesOfAnUnrealEngine2ObjectInventNoValue)
{
    // A delegate, a colour whose bytes would read as a tag list, and a
    // struct that states 3 bytes more than its tag list takes.
    PackageWriter w;
    w.Version = 127;
    w.SubVersion = 29;
    PackageBuilder b(w);
    const int32_t actor = b.ImportClass(b.ImportPackage("Core"), "Actor");
    PropertyBytes range(w);
    range.Float("Min", 1).Float("Max", 2).End();
    PropertyBytes members(w);
    members.Struct("X", "Range", range.Bytes).End();
    // The struct states 3 bytes more than its list takes; the expected After line sits right after
    // the list, not where the stated size would put it, while Spread's Size cell shows the stated
    // value.
    const auto stated = static_cast<uint16_t>(members.Bytes.size() + 3);
    // The colour's bytes include the name indices of VBits and None, so they could pass for a tag
    // list; the expected line reads them as the four colour bytes B, G, R and A.
    const auto vbits = static_cast<uint8_t>(w.NameOf("VBits"));
    const auto none = static_cast<uint8_t>(w.NameOf("None"));
    PropertyBytes p(w);
    // A raw delegate tag whose value the expected line resolves to Button.InternalOnClick, with a
    // Size of 2.
    p.Tag("__OnClick__Delegate", 7, {1, static_cast<uint8_t>(w.NameOf("InternalOnClick"))})
        .Struct("MipZero", "Color", {vbits, 0x01, 12, none})
        .StructStating("Spread", "RangeVector", members.Bytes, stated)
        .Int("After", 9)
        .End();
    const int32_t button = w.Export(
        TestExport().OfClass(actor).Named(b.Name("Button")).Flags(PackageBuilder::Member), p.Bytes);
    const std::string file = w.Write(m_dir.File("GUI.u"));
    // Data offset of the Button export, from which every expected offset is counted.
    const uint32_t at = w.DataOffset(button);
    const std::string lines[] = {
        "0\t" + Hex(at) + "\t__OnClick__Delegate\t0\tDelegateProperty\t\t2\tButton.InternalOnClick",
        "0\t" + Hex(at + 4) + "\tMipZero\t0\tStructProperty\tColor\t4\t(B=" +
            std::to_string(vbits) + ",G=1,R=12,A=" + std::to_string(none) + ")",
        "0\t" + Hex(at + 11) + "\tSpread\t0\tStructProperty\tRangeVector\t" +
            std::to_string(stated) + "\t(X=(Min=1.000000,Max=2.000000))",
        "0\t" + Hex(at + 15) +
            "\tSpread.X\t0\tStructProperty\tRange\t13\t(Min=1.000000,Max=2.000000)",
        "0\t" + Hex(at + 19) + "\tSpread.X.Min\t0\tFloatProperty\t\t4\t1.000000",
        "0\t" + Hex(at + 25) + "\tSpread.X.Max\t0\tFloatProperty\t\t4\t2.000000",
        "0\t" + Hex(at + 15 + static_cast<uint32_t>(members.Bytes.size())) +
            "\tAfter\t0\tIntProperty\t\t4\t9",
    };
    std::string expected = "Export\tOffset\tName\tIndex\tType\tStruct\tSize\tValue\n";
    for (const std::string& line : lines)
        expected += line + "\n";
    const DumpRun run = RunDump({"--properties", file});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, expected);
}

TEST_F(ObjectDumpTest, TextAndHexOfOneObjectAndUnknownReferences)
{
    const std::string file = WritePackage("Level");
    // The class is reached by name or by 0, its source by Door.ScriptText with or without the
    // package, and each prints the same text, é turned to UTF-8, CR LF kept.
    for (const char* ref : {"Door", "0", "Door.ScriptText", "Level.Door.ScriptText"})
    {
        SCOPED_TRACE(ref);
        const DumpRun text = RunDump({"--text", ref, file});
        EXPECT_EQ(text.Status, 0);
        EXPECT_EQ(text.Out, "class Door extends Actor;\r\n// caf\u00E9\r\n");
    }
    const DumpRun none = RunDump({"--text", "Door0", file});
    EXPECT_EQ(none.Status, 1);
    EXPECT_EQ(none.Out, "");
    EXPECT_EQ(none.Err, file + " -- The object holds no text: it is neither a class with a script "
                               "nor a TextBuffer\n");

    char line[40];
    std::snprintf(line, sizeof line, "%08X: 01", m_offsets[0]);
    // The class's data is the single byte 01; spaces follow up to index 59, where the text column
    // starts, and the byte shows there as a dot.
    EXPECT_EQ(RunDump({"--hex", "Door", file}).Out, line + std::string(47, ' ') + ".\n");
    // A short last line keeps the text column in place; 0x83 shows as the
    // Windows-1252 character it is, a control byte as a dot.
    const DumpRun broken = RunDump({"--hex", "Door0.Broken", file});
    EXPECT_EQ(broken.Status, 0);
    ASSERT_EQ(Lines(broken.Out).size(), 1u);
    // Byte cells start at index 10, three characters each, so index 13 is the second byte; after
    // the fourth the cells are blank.
    EXPECT_EQ(Lines(broken.Out)[0].substr(13, 11), "83 44 0E   ");
    // The text column starts at index 59, so index 60 shows the second byte on.
    EXPECT_EQ(Lines(broken.Out)[0].substr(60), "\xC6\x92"
                                               "D.");
    const DumpRun hex = RunDump({"--hex", "2", file});
    const std::vector<std::string> lines = Lines(hex.Out);
    // Door0's data runs up to Broken's, so its size is the distance between their offsets.
    const uint32_t size = m_offsets[3] - m_offsets[2];
    // One line per 16 bytes, rounded up: 33 bytes make 3 lines.
    ASSERT_EQ(lines.size(), (size + 15) / 16);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // Each line's address is the data offset plus 16 per line.
        std::snprintf(line, sizeof line, "%08X: ", m_offsets[2] + static_cast<uint32_t>(16 * i));
        EXPECT_EQ(lines[i].substr(0, 10), line);
        // Indexes 57 and 58 are the spaces between the last byte cell and the text column on every
        // line.
        EXPECT_EQ(lines[i].substr(57, 2), "  ");
    }

    // None of these references names an export: Nowhere is no path, 4 is past the last export
    // number 3, and Level. is a package path with nothing after the dot; each gives status 2.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--text", "Nowhere"}, {"--hex", "4"}, {"--properties", "--object", "Level."}})
    {
        std::vector<std::string> withFile = args;
        withFile.push_back(file);
        const DumpRun unknown = RunDump(withFile);
        EXPECT_EQ(unknown.Status, 2);
        EXPECT_EQ(unknown.Out, "");
        EXPECT_EQ(unknown.Err, "No export '" + args.back() + "' in " + file +
                                   ": give its number or its path as the Exports page shows it\n");
    }
}

TEST_F(ObjectDumpTest, ExportScriptsWritesEachPackagesClassesAndGoesOnPastFailures)
{
    const std::string first = WritePackage("First");
    const std::string second = WritePackage("Second", "Gate");
    // A class named .. would make a file name outside its Classes folder, so the program refuses
    // it and goes on with the next package.
    const std::string hostile = WritePackage("Hostile", "..");
    const std::string missing = m_dir.File("Missing.u");
    const std::string out = m_dir.File("src");
    // Files go to out/<package>/Classes/<class>.uc, one path per line on standard output; the
    // missing package and the refused class add error lines and make the status 1.
    const DumpRun run = RunDump({"--export-scripts", out, first, missing, hostile, second});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, out + "/First/Classes/Door.uc\n" + out + "/Second/Classes/Gate.uc\n");
    EXPECT_NE(run.Err.find(missing + " -- Cannot open file\n"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(hostile + " -- class name '..' cannot be a file name\n"),
              std::string::npos)
        << run.Err;
    // The source as it is stored: Windows-1252, CR LF.
    EXPECT_EQ(ReadWholeFile(out + "/First/Classes/Door.uc"), Source);
    EXPECT_EQ(ReadWholeFile(out + "/Second/Classes/Gate.uc"), Source);

    // Writing the same files again into the existing folders gives status 0 and no errors.
    const DumpRun good = RunDump({"--export-scripts", out, first});
    EXPECT_EQ(good.Status, 0);
    EXPECT_EQ(good.Err, "");

    // A source larger than the program may write: the write that fails
    // leaves no half file behind.
    const std::string large = WritePackage("Large", "Door", std::string(16384, 'x'));
    DumpRun limited;
    {
        // The limit holds only for this RunDump: the child inherits it, and the destructor
        // restores the test's own limit before the checks.
        const FileSizeLimit limit(4096);
        limited = RunDump({"--export-scripts", out, large});
    }
    EXPECT_EQ(limited.Status, 1);
    EXPECT_EQ(limited.Out, "");
    EXPECT_EQ(limited.Err, "Cannot write " + out + "/Large/Classes/Door.uc\n");
    struct stat left;
    // stat must fail, as no partly written file may remain; st_size is printed only when one does.
    EXPECT_NE(stat((out + "/Large/Classes/Door.uc").c_str(), &left), 0) << left.st_size;
}

TEST_F(ObjectDumpTest, ObjectOptionsRefuseWhatDoesNotGoWithThem)
{
    // The file does not exist; each misuse is refused before anything loads.
    const std::string file = m_dir.File("missing.u");
    const std::vector<Misuse> cases = {
        {{"--object", "1", file},
         "--object chooses the export of --properties: give it with --properties"},
        {{"--text", "1", "--hex", "1", file},
         "--properties, --text, --hex, --mesh-info and --export-scripts go one at a time"},
        {{"--properties", "--page", "names", file},
         "--properties, --text, --hex, --mesh-info and --export-scripts print no page: they take "
         "no --header, --page, --filter, --sort, --syntax, --tree or --mode"},
        {{"--properties"}, "Missing FILE"},
        {{"--export-scripts", "dir"}, "Missing FILE..."},
        {{"--hex", "1", file, file}, "Unexpected parameter '" + file + "'"},
    };
    ExpectRefused(cases);
}

TEST_F(ObjectDumpTest, ScriptOptionsTakeOnlyTheirObjectsAndRefuseWhatDoesNotGoWithThem)
{
    const std::string file = WritePackage("Level");
    // Door0 is an object of the class, not a script object; the class is no
    // function.
    const struct
    {
        std::vector<std::string> Args;
        std::string Error;
    } wrong[] = {
        {{"--decompile", "Door0"}, "The object is not a class, state or function"},
        {{"--disassemble", "Door0"}, "The object is not a class, state or function"},
        {{"--defaults", "Door0"}, "The object is not a class"},
        {{"--defaults", "Door.ScriptText"}, "The object is not a class"},
    };
    // Each case runs twice: on an object of the wrong kind it gives status 1 with the file and
    // reason, then with its reference replaced by Nowhere status 2 for an unknown export.
    for (const auto& c : wrong)
    {
        std::vector<std::string> args = c.Args;
        args.push_back(file);
        SCOPED_TRACE(args[0]);
        const DumpRun run = RunDump(args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, file + " -- " + c.Error + "\n");
        args[1] = "Nowhere";
        const DumpRun unknown = RunDump(args);
        EXPECT_EQ(unknown.Status, 2);
        EXPECT_EQ(unknown.Err, "No export 'Nowhere' in " + file +
                                   ": give its number or its path as the Exports page shows it\n");
    }

    const std::vector<Misuse> cases = {
        {{"--decompile"}, "Missing REF and FILE"},
        {{"--decompile", file}, "Missing FILE"},
        {{"--disassemble", "1"}, "Missing FILE"},
        {{"--defaults", "1", file, file}, "Unexpected parameter '" + file + "'"},
        {{"--decompile", "1", "--text", "1", file},
         "--decompile, --disassemble and --defaults go one at a time, without --properties, "
         "--text, --hex, --mesh-info or --export-scripts"},
        {{"--disassemble", "1", "--defaults", "1", file},
         "--decompile, --disassemble and --defaults go one at a time, without --properties, "
         "--text, --hex, --mesh-info or --export-scripts"},
        {{"--defaults", "1", "--page", "names", file},
         "--decompile, --disassemble and --defaults print no page: they take no --header, "
         "--page, --filter, --sort, --syntax, --tree, --mode, --find or --deps"},
        {{"--disassemble", "1", "--deps", file},
         "--decompile, --disassemble and --defaults print no page: they take no --header, "
         "--page, --filter, --sort, --syntax, --tree, --mode, --find or --deps"},
        {{"--export", "out", "--decompile", file},
         "--export writes files: it takes no other option than --class and --verbose"},
    };
    ExpectRefused(cases);
}

// The script options on the sample packages: ut99-Core.u and ut99-UWindow.u
// have their sources, swat4-SwatAmmo2.u is stripped of them.
class ScriptDumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipped when the samples folder is missing or the Core sample reads back empty.
        if (SamplesDir().empty() || ReadWholeFile(Sample("ut99-Core.u")).empty())
            GTEST_SKIP() << "no sample packages in ../shared/samples beside the project";
    }

    static std::string Sample(const std::string& name) { return SamplesDir() + "/" + name; }

    // Copies a sample into the temporary folder under another name.
    std::string Copy(const std::string& sample, const std::string& name)
    {
        return CopySample(m_dir, sample, name);
    }

    TempDir m_dir;
};

TEST_F(ScriptDumpTest, DecompileAndDisassembleAFunctionAClassAndAState)
{
    const std::string core = Sample("ut99-Core.u");
    const DumpRun function = RunDump({"--decompile", "SimpleCommandlet.TestFunction", core});
    EXPECT_EQ(function.Status, 0) << function.Err;
    EXPECT_EQ(function.Out, "function int TestFunction()\n{\n    return 666;\n}\n");

    // Memory is the offset within the loaded code, File the offset in the package; the two-space
    // indent nests IntConst under the first Return and Nothing under the second.
    const std::string tokens = "Memory\tFile\tToken\tOperands\n"
                               "0x0000\t0x0000C3A1\tReturn\t\n"
                               "0x0001\t0x0000C3A2\t  IntConst\t666\n"
                               "0x0006\t0x0000C3A7\tReturn\t\n"
                               "0x0007\t0x0000C3A8\t  Nothing\t\n";
    const DumpRun listed = RunDump({"--disassemble", "SimpleCommandlet.TestFunction", core});
    EXPECT_EQ(listed.Status, 0) << listed.Err;
    EXPECT_EQ(listed.Out, tokens);

    // The class whole, from its declaration to its defaults.
    const DumpRun object = RunDump({"--decompile", "Object", core});
    EXPECT_EQ(object.Status, 0) << object.Err;
    EXPECT_EQ(object.Out.rfind("class Object\n", 0), 0u) << FirstLine(object.Out);
    EXPECT_NE(object.Out.find("\ndefaultproperties\n{\n"), std::string::npos);

    // A state, with the natives it calls named after the package beside it
    // that defines them: Core under its own name, or native(N) where it is
    // not found.
    const std::string uwindow = Copy("ut99-UWindow.u", "UWindow.u");
    // First without Core.u beside UWindow.u, then with a copy put there: the native call prints as
    // native(119) until Core is present to name it, after which the condition reads if (Root !=
    // None).
    for (const bool withCore : {false, true})
    {
        SCOPED_TRACE(withCore);
        if (withCore)
            Copy("ut99-Core.u", "Core.u");
        const DumpRun state = RunDump({"--decompile", "WindowConsole.UWindow", uwindow});
        EXPECT_EQ(state.Status, 0) << state.Err;
        EXPECT_EQ(state.Out.rfind("state UWindow\n{\n", 0), 0u) << FirstLine(state.Out);
        // The stop that ends state code is implied, as a function's last
        // return is.
        EXPECT_NE(state.Out.find("\nBegin:\n}\n"), std::string::npos) << state.Out;
        EXPECT_EQ(state.Out.find("if (Root != None)") != std::string::npos, withCore);
        EXPECT_EQ(state.Out.find("native(119)(Root, None)") != std::string::npos, !withCore);
    }

    // Code that cannot be walked: its token byte made one that is never
    // written. The listing ends with the error, the exit status stays 0;
    // the function decompiled keeps its declaration, its body saying why
    // and where its code cannot be shown.
    const std::string broken = Copy("ut99-Core.u", "Broken.u");
    {
        // Overwrites the first token of TestFunction in the copy, at the file offset 0x0000C3A1
        // the listing above gives for memory 0x0000, with the byte 0x35.
        FILE* file = std::fopen(broken.c_str(), "r+b");
        ASSERT_TRUE(file);
        std::fseek(file, 0xC3A1, SEEK_SET);
        std::fputc(0x35, file);
        std::fclose(file);
    }
    const DumpRun stopped = RunDump({"--disassemble", "SimpleCommandlet.TestFunction", broken});
    EXPECT_EQ(stopped.Status, 0) << stopped.Err;
    const std::vector<std::string> lines = Lines(stopped.Out);
    // The title and one error line, whose third cell, under Token, says Error and whose last names
    // 0x35.
    ASSERT_EQ(lines.size(), 2u) << stopped.Out;
    const std::vector<std::string> error = Split(lines[1], '\t');
    ASSERT_EQ(error.size(), 4u);
    EXPECT_EQ(error[2], "Error");
    EXPECT_NE(error[3].find("0x35"), std::string::npos) << error[3];
    const DumpRun kept = RunDump({"--decompile", "SimpleCommandlet.TestFunction", broken});
    EXPECT_EQ(kept.Status, 0) << kept.Err;
    EXPECT_EQ(kept.Out, "function int TestFunction()\n{\n    // Cannot decompile: Token 0x35 at "
                        "memory 0x0000 (file 0x0000C3A1) is not a known token\n}\n");
    // In its class, the rest goes on.
    const DumpRun cls = RunDump({"--decompile", "SimpleCommandlet", broken});
    EXPECT_EQ(cls.Status, 0) << cls.Err;
    EXPECT_NE(cls.Out.find("function int TestFunction()\n{\n    // Cannot decompile: Token 0x35"),
              std::string::npos)
        << cls.Out;
    EXPECT_NE(cls.Out.find("\ndefaultproperties\n{\n"), std::string::npos) << cls.Out;
}

TEST_F(ScriptDumpTest, DefaultsPrintInThePropertyTable)
{
    const std::string swat = Sample("swat4-SwatAmmo2.u");
    const DumpRun run = RunDump({"--defaults", "HK69GL_Ammo", swat});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "Export\tOffset\tName\tIndex\tType\tStruct\tSize\tValue\n"
                       "0\t0x00000732\tDefaultEnemyRounds\t0\tIntProperty\t\t4\t8\n"
                       "0\t0x00000738\tDefaultOfficerRounds\t0\tIntProperty\t\t4\t8\n"
                       "0\t0x0000073E\tWeightPerReloadLoaded\t0\tFloatProperty\t\t4\t0.240000\n"
                       "0\t0x00000744\tBulkPerReload\t0\tFloatProperty\t\t4\t0.184000\n"
                       "0\t0x0000074A\tMinReloadsToCarry\t0\tIntProperty\t\t4\t1\n"
                       "0\t0x00000750\tMaxReloadsToCarry\t0\tIntProperty\t\t4\t25\n"
                       "0\t0x00000756\tReloadsString\t0\tStrProperty\t\t11\t\"Grenades:\"\n"
                       "0\t0x00000764\tGUIImage\t0\tObjectProperty\t\t1\t"
                       "Texture'Engine_res.DefaultTexture'\n"
                       "0\t0x00000767\tRoundsNeverPenetrate\t0\tBoolProperty\t\t0\tTrue\n");
    // --defaults prints under the title line of --properties.
    EXPECT_EQ(FirstLine(run.Out), FirstLine(RunDump({"--properties", swat}).Out));
}

TEST_F(ScriptDumpTest, ExportScriptsWritesEveryClassStoredOrDecompiled)
{
    const std::string core = Sample("ut99-Core.u");
    const std::string swat = Sample("swat4-SwatAmmo2.u");
    const std::string out = m_dir.File("src");
    const DumpRun run = RunDump({"--export-scripts", out, core, swat});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const std::vector<std::string> paths = Lines(run.Out);

    // Stripped: each class decompiled, under a first line that says so.
    size_t stripped = 0;
    for (const std::string& path : paths)
    {
        if (path.find("/swat4-SwatAmmo2/Classes/") == std::string::npos)
            continue;
        ++stripped;
        // The file name without .uc: its length is size - (rfind + 1) - 3, written as size - rfind
        // - 4.
        const std::string name =
            path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 4);
        const std::string text = ReadWholeFile(path);
        EXPECT_EQ(text.rfind("// Decompiled: the package stores no source for this class\nclass " +
                                 name + " extends ",
                             0),
                  0u)
            << path;
        EXPECT_EQ(text.find("Cannot decompile"), std::string::npos) << path;
        EXPECT_NE(text.find("\ndefaultproperties\n{\n"), std::string::npos) << path;
    }
    // The 25 classes of the stripped sample.
    EXPECT_EQ(stripped, 25u);

    // Stored: the text as --text prints it (the Windows-1252 of ASCII), and
    // the decoded defaults after it, with its line ends.
    const std::string stored = RunDump({"--text", "Object", core}).Out;
    ASSERT_FALSE(stored.empty());
    const std::string object = ReadWholeFile(out + "/ut99-Core/Classes/Object.uc");
    // A stored source gets the decoded defaults appended after an empty line, with CR LF ends;
    // Object's block is empty.
    EXPECT_EQ(object, stored + "\r\n// defaultproperties (decoded from the class's defaults)\r\n"
                               "defaultproperties\r\n{\r\n}\r\n");

    // --decompile: every class decompiled, stored source or not.
    const std::string all = m_dir.File("all");
    const DumpRun decompiled = RunDump({"--export-scripts", all, "--decompile", core});
    EXPECT_EQ(decompiled.Status, 0) << decompiled.Err;
    EXPECT_EQ(Lines(decompiled.Out).size() + stripped, paths.size());
    EXPECT_EQ(ReadWholeFile(all + "/ut99-Core/Classes/Object.uc"),
              RunDump({"--decompile", "Object", core}).Out);
}

TEST_F(ScriptDumpTest, ExportWritesEveryClassAsExportScriptsDoes)
{
    // UWindow with its sources out of reach (the name of its ScriptText
    // buffers changed), Core beside it; Core itself; SWAT's stripped ammo.
    const std::string uwindow = m_dir.File("UWindow.u");
    // CopyWithoutSources must succeed, or the test stops here.
    ASSERT_TRUE(CopyWithoutSources(Sample("ut99-UWindow.u"), uwindow));
    const std::vector<std::string> files = {uwindow, Copy("ut99-Core.u", "Core.u"),
                                            Sample("swat4-SwatAmmo2.u")};
    const std::string out = m_dir.File("out");
    // --class Class narrows --export to the class sources, the files --export-scripts writes.
    std::vector<std::string> args = {"--export", out, "--class", "Class"};
    args.insert(args.end(), files.begin(), files.end());
    const DumpRun run = RunDump(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const std::string scripts = m_dir.File("scripts");
    args = {"--export-scripts", scripts};
    args.insert(args.end(), files.begin(), files.end());
    const DumpRun written = RunDump(args);
    ASSERT_EQ(written.Status, 0) << written.Err;

    // The same files, byte for byte, in table order.
    const std::vector<std::string> paths = Lines(run.Out);
    ASSERT_EQ(paths.size(), Lines(written.Out).size());
    for (size_t i = 0; i < paths.size(); ++i)
    {
        const std::string& path = paths[i];
        ASSERT_EQ(path.rfind(out + "/", 0), 0u) << path;
        // The same path with the scripts folder in place of out; the two runs must list their
        // files in one order.
        const std::string same = scripts + path.substr(out.size());
        ASSERT_EQ(same, Lines(written.Out)[i]);
        EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(same)) << path;
    }
    // Decompiled, the natives named after the Core beside it.
    const std::string console = ReadWholeFile(out + "/UWindow/Classes/WindowConsole.uc");
    EXPECT_EQ(console.rfind("// Decompiled: the package stores no source for this class\n"
                            "class WindowConsole extends ",
                            0),
              0u)
        << FirstLine(console);
    EXPECT_NE(console.find("if (Root != None)"), std::string::npos);
    // Core.u lies beside UWindow.u, so no native is left unnamed.
    EXPECT_EQ(console.find("native(119)"), std::string::npos);
    // The stripped package's class is written too.
    EXPECT_NE(run.Out.find(out + "/swat4-SwatAmmo2/Classes/HK69GL_Ammo.uc\n"), std::string::npos);
}

TEST(DumpSamples, EverySamplesPropertiesAndScriptsPrint)
{
    const std::vector<std::string> samples = SampleFiles();
    if (samples.empty())
        GTEST_SKIP() << "no sample packages in ../shared/samples beside the project";
    TempDir dir;
    // The arguments are built by a lambda called on the spot: --export-scripts, the folder, then
    // every sample.
    const DumpRun scripts = RunDump(
        [&]
        {
            std::vector<std::string> args = {"--export-scripts", dir.Path()};
            args.insert(args.end(), samples.begin(), samples.end());
            return args;
        }());
    EXPECT_EQ(scripts.Status, 0) << scripts.Err;
    // More than 80 files in all.
    EXPECT_GT(Lines(scripts.Out).size(), 80u);
    // Each source declares its class, the file's name.
    auto lower = [](std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    // Each file's name without .uc, lowered, must follow "class " somewhere in its lowered text.
    for (const std::string& path : Lines(scripts.Out))
    {
        const std::string name = path.substr(path.rfind('/') + 1);
        EXPECT_NE(
            lower(ReadWholeFile(path)).find("class " + lower(name.substr(0, name.size() - 3))),
            std::string::npos)
            << path;
    }
    for (const std::string& path : samples)
    {
        SCOPED_TRACE(path);
        const DumpRun run = RunDump({"--properties", path});
        EXPECT_EQ(run.Status, 0);
        for (const std::string& line : Lines(run.Out))
        {
            const std::vector<std::string> cells = Split(line, '\t');
            ASSERT_EQ(cells.size(), 8u) << line;
            // No property list of any sample may stop with an Error line.
            EXPECT_NE(cells[4], "Error") << line;
        }
    }
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    const std::string text = ReadWholeFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// --export: every texture, sound, song and class source of the packages as
// a file, what could not be written on standard error with its reason.
class ExportDumpTest : public ::testing::Test
{
protected:
    using Bytes = std::vector<uint8_t>;

    // One level as the texture data holds it: a 32-bit zero, the compact pixel count, the pixels,
    // width and height as 32-bit numbers, then two zero bytes.
    static Bytes Level(const Bytes& pixels, uint32_t width, uint32_t height)
    {
        Bytes out = PropertyBytes::Le32(0);
        const Bytes count = PropertyBytes::Compact(static_cast<int32_t>(pixels.size()));
        out.insert(out.end(), count.begin(), count.end());
        out.insert(out.end(), pixels.begin(), pixels.end());
        for (const uint32_t side : {width, height})
        {
            const Bytes le = PropertyBytes::Le32(side);
            out.insert(out.end(), le.begin(), le.end());
        }
        out.push_back(0);
        out.push_back(0);
        return out;
    }

    // Writes dir/name.utx: a masked P8 texture in a group with its palette,
    // an RGBA8 texture of two levels, a sound, a song, a sound named ".." (written as "_..wav"), a
    // class with its script; and what cannot be written: a texture without levels, one of a format
    // nobody decodes, a second texture whose file would be that of the first but for case.
    std::string WritePackage(const std::string& name)
    {
        PackageWriter w;
        PackageBuilder b(w);
        const int32_t engine = b.ImportPackage("Engine");
        const int32_t core = b.ImportPackage("Core");
        const int32_t texture = b.ImportClass(engine, "Texture");
        const int32_t sound = b.ImportClass(engine, "Sound");
        const int32_t music = b.ImportClass(engine, "Music");
        const int32_t textBuffer = b.ImportClass(core, "TextBuffer");
        // An export of class Package named Icons serves as the group holding Pal and Masked, which
        // then prints as Icons.Masked.
        const int32_t group =
            w.Export(TestExport().OfClass(b.ImportClass(core, "Package")).Named(b.Name("Icons")));
        // The palette's data: an empty property list, the compact colour count 2, then two colours
        // of four bytes.
        const int32_t palette = w.Export(
            TestExport().OfClass(b.ImportClass(engine, "Palette")).In(group).Named(b.Name("Pal")),
            PropertyBytes::Join({PropertyBytes(w).End().Bytes,
                                 PropertyBytes::Compact(2),
                                 {0, 0, 0, 255, 9, 8, 7, 255}}));
        // Two palette indices, 1 and 0, on a 2 by 1 level; with bMasked set, index 0 is expected
        // to come out transparent.
        w.Export(TestExport().OfClass(texture).In(group).Named(b.Name("Masked")),
                 PropertyBytes::Join(
                     {PropertyBytes(w).Object("Palette", palette).Bool("bMasked", true).End().Bytes,
                      PropertyBytes::Compact(1), Level({1, 0}, 2, 1)}));
        // Format 5 with two levels, the first 2 by 1 in 8 bytes and a smaller second; only the
        // largest is expected in the PNG.
        w.Export(TestExport().OfClass(texture).Named(b.Name("Solid")),
                 PropertyBytes::Join(
                     {PropertyBytes(w).Byte("Format", 5).End().Bytes, PropertyBytes::Compact(2),
                      Level({1, 2, 3, 4, 5, 6, 7, 8}, 2, 1), Level({9, 9, 9, 9}, 1, 1)}));
        // No levels at all, expected to be skipped as holding no mip levels.
        w.Export(TestExport().OfClass(texture).Named(b.Name("Server")),
                 PropertyBytes::Join({PropertyBytes(w).End().Bytes, PropertyBytes::Compact(0)}));
        // The expected message names this format RGBA7 and says it cannot be decoded.
        w.Export(TestExport().OfClass(texture).Named(b.Name("Odd")),
                 PropertyBytes::Join({PropertyBytes(w).Byte("Format", 1).End().Bytes,
                                      PropertyBytes::Compact(1), Level({1, 2, 3, 4}, 1, 1)}));
        // The file of Solid again, on a file system that ignores case.
        w.Export(TestExport().OfClass(texture).Named(b.Name("solid")),
                 PropertyBytes::Join({PropertyBytes(w).Byte("Format", 5).End().Bytes,
                                      PropertyBytes::Compact(1), Level({1, 2, 3, 4}, 1, 1)}));
        // Each sound or song: an empty property list, the compact name index of its file type, a
        // 32-bit zero, the compact size, then the file's bytes unchanged.
        for (const auto& [soundName, cls, fileType, file] :
             {std::make_tuple(std::string("Boom"), sound, std::string("WAV"), m_wave),
              std::make_tuple(std::string("Song"), music, std::string("it"), m_module),
              std::make_tuple(std::string(".."), sound, std::string("WAV"), m_wave)})
            w.Export(TestExport().OfClass(cls).Named(b.Name(soundName)),
                     PropertyBytes::Join(
                         {PropertyBytes(w).End().Bytes, PropertyBytes::Compact(b.Name(fileType)),
                          PropertyBytes::Le32(0),
                          PropertyBytes::Compact(static_cast<int32_t>(file.size())), file}));
        // The class Door with m_source as its script.
        b.ClassWithSource(textBuffer, "Door", m_source);
        return w.Write(m_dir.File(name + ".utx"));
    }

    // A whole WAVE file, expected back byte for byte from the Boom export.
    const Bytes m_wave = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W', 'A', 'V', 'E',
                          'f',  'm',  't', ' ', 16,   0,    0, 0, 1,   0,   1,   0,
                          0x22, 0x56, 0,   0,   0x44, 0xAC, 0, 0, 2,   0,   16,  0,
                          'd',  'a',  't', 'a', 4,    0,    0, 0, 1,   2,   3,   4};
    // The song's bytes, expected back unchanged as Song.it.
    const Bytes m_module = {'I', 'M', 'P', 'M', 'S', 'o', 'n', 'g'};
    const std::string m_source = "class Door extends Actor;\r\n";
    TempDir m_dir;
};

TEST_F(ExportDumpTest, WritesEachKindAsItsFileAndReportsWhatItSkips)
{
    const std::string first = WritePackage("First");
    const std::string second = WritePackage("Second");
    const std::string missing = m_dir.File("Missing.utx");
    const std::string out = m_dir.File("out");
    // The missing package lies between the two, so its error line must fall between theirs.
    const DumpRun run = RunDump({"--export", out, first, missing, second});
    EXPECT_EQ(run.Status, 1);
    std::string expected;
    // Per package, written files are listed in export order; Server, Odd and the second solid are
    // left out.
    for (const std::string package : {"First", "Second"})
        expected += out + "/" + package + "/Texture/Icons.Masked.png\n" + out + "/" + package +
                    "/Texture/Solid.png\n" + out + "/" + package + "/Sound/Boom.wav\n" + out + "/" +
                    package + "/Music/Song.it\n" + out + "/" + package + "/Sound/_..wav\n" + out +
                    "/" + package + "/Classes/Door.uc\n";
    EXPECT_EQ(run.Out, expected);
    std::string skipped;
    for (const std::string& file : {first, missing, second})
    {
        if (file == missing)
        {
            skipped += missing + " -- Cannot open file\n";
            continue;
        }
        skipped += file + " -- Server: The texture holds no mip levels\n" + file +
                   " -- Odd: Cannot decode textures of format RGBA7\n" + file +
                   " -- solid: Export 3 is written to the same file\n";
    }
    // The lines in the order of the files and exports, whatever the
    // threads did (the system's own line on the missing file aside).
    std::string err;
    // Lines starting "can't open file" come from the system and are dropped before comparing.
    for (const std::string& line : Lines(run.Err))
        if (line.rfind("can't open file", 0) != 0)
            err += line + "\n";
    EXPECT_EQ(err, skipped);

    // The largest level, exactly its pixels; the masked index 0 transparent.
    EXPECT_EQ(psDecodePng(ReadBytes(out + "/First/Texture/Solid.png")).Pixels,
              (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));
    // Solid's largest level comes back with each pixel's first and third bytes exchanged, 1 2 3 4
    // as 3 2 1 4; in Masked, index 1 becomes the palette colour 9 8 7 255 and index 0 all zero,
    // transparent.
    const pkgRgbaImage masked = psDecodePng(ReadBytes(out + "/First/Texture/Icons.Masked.png"));
    EXPECT_EQ(masked.Width, 2u);
    EXPECT_EQ(masked.Pixels, (Bytes{9, 8, 7, 255, 0, 0, 0, 0}));
    EXPECT_EQ(ReadBytes(out + "/First/Sound/Boom.wav"), m_wave);
    EXPECT_EQ(ReadBytes(out + "/Second/Music/Song.it"), m_module);
    EXPECT_EQ(ReadWholeFile(out + "/First/Classes/Door.uc"), m_source);

    // --class narrows it; only what was asked counts for the status.
    const std::string narrow = m_dir.File("narrow");
    // --class matches regardless of case, as music shows, and may repeat; the textures that fail
    // lie outside the classes asked for, so the status is 0.
    const DumpRun sounds =
        RunDump({"--export", narrow, "--class", "music", "--class", "Class", first});
    EXPECT_EQ(sounds.Status, 0) << sounds.Err;
    EXPECT_EQ(sounds.Out, narrow + "/First/Music/Song.it\n" + narrow + "/First/Classes/Door.uc\n");
    EXPECT_EQ(sounds.Err, "");
}

TEST_F(ExportDumpTest, ClassesAreWrittenAsExportScriptsWritesThem)
{
    // Thing, whose default Count is 5: stripped, and with a stored source
    // that has no defaultproperties block.
    const std::string source = "class Thing extends Object;\r\n";
    ScriptPackage stored;
    stored.Source = source;
    const std::string files[] = {ScriptPackage().Write().Write(m_dir.File("Stripped.u")),
                                 stored.Write().Write(m_dir.File("Stored.u"))};
    const std::string out = m_dir.File("out");
    const DumpRun run = RunDump({"--export", out, "--class", "Class", files[0], files[1]});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, out + "/Stripped/Classes/Thing.uc\n" + out + "/Stored/Classes/Thing.uc\n");
    const std::string decompiled = ReadWholeFile(out + "/Stripped/Classes/Thing.uc");
    EXPECT_EQ(decompiled.rfind("// Decompiled: the package stores no source for this class\n"
                               "class Thing extends Object",
                               0),
              0u)
        << decompiled;
    // Count=5 comes from the class's defaults, decoded and appended after the stored text.
    EXPECT_EQ(ReadWholeFile(out + "/Stored/Classes/Thing.uc"),
              source + "\r\n// defaultproperties (decoded from the class's defaults)\r\n"
                       "defaultproperties\r\n{\r\n    Count=5\r\n}\r\n");

    // Byte for byte the files of --export-scripts.
    const std::string scripts = m_dir.File("scripts");
    EXPECT_EQ(RunDump({"--export-scripts", scripts, files[0], files[1]}).Status, 0);
    for (const char* package : {"Stripped", "Stored"})
        EXPECT_EQ(ReadWholeFile(out + "/" + package + "/Classes/Thing.uc"),
                  ReadWholeFile(scripts + "/" + package + "/Classes/Thing.uc"))
            << package;
}

// Where standard error is a terminal (here script's), a bar counts the
// objects on one line, cleared before the skip lines.
TEST_F(ExportDumpTest, AProgressBarShowsOnlyOnATerminal)
{
    if (std::system("command -v script > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    const std::string package = WritePackage("First");
    const std::string typescript = m_dir.File("typescript");
    // script gives the program a terminal; inside it standard output goes to /dev/null, so the
    // typescript holds what the terminal showed of standard error. std::system returns a wait
    // status, hence WEXITSTATUS, and -e makes script exit with the child's status.
    const std::string command = "script -qec '" + BuiltProgram("dump/pakscope-dump") +
                                " --export " + m_dir.File("out") + " " + package +
                                " > /dev/null' /dev/null > " + typescript;
    // The fixture's skipped objects give status 1, which script passes on.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    const std::string shown = ReadWholeFile(typescript);
    // A full bar of 30 # signs after a carriage return.
    EXPECT_NE(shown.find("\r[" + std::string(30, '#') + "] "), std::string::npos) << shown;
    // A carriage return and the erase-line escape clear the bar; this must come before the first
    // skip line.
    const size_t cleared = shown.find("\r\033[K");
    ASSERT_NE(cleared, std::string::npos) << shown;
    EXPECT_LT(cleared, shown.find("Server: The texture holds no mip levels"));
}

TEST_F(ExportDumpTest, MisusedExportOptionsGiveTheirReasonAndStatus2)
{
    // The usage must list the export form with its classes.
    EXPECT_NE(
        RunDump({"--help"}).Out.find("--export DIR [--class Texture|Sound|Music|Class|Mesh]..."),
        std::string::npos);
    const std::vector<Misuse> cases = {
        {{"--export", "dir"}, "Missing FILE..."},
        {{"--export", "dir", "--class", "Model", "x.u"},
         "Unknown class 'Model' for --export: use Texture, Sound, Music, Class or Mesh"},
        {{"--export", "dir", "--hex", "1", "x.u"},
         "--export writes files: it takes no other option than --class and --verbose"},
        {{"--export", "dir", "--page", "names", "x.u"},
         "--export writes files: it takes no other option than --class and --verbose"},
    };
    ExpectRefused(cases);
}

TEST(DumpSamples, EverySamplesTexturesAndSoundsExport)
{
    const std::vector<std::string> samples = SampleFiles();
    if (samples.empty())
        GTEST_SKIP() << "no sample packages in ../shared/samples beside the project";
    TempDir dir;
    std::vector<std::string> args = {"--export", dir.Path(), "--class", "Texture",
                                     "--class",  "Sound",    "--class", "Music"};
    args.insert(args.end(), samples.begin(), samples.end());
    const DumpRun run = RunDump(args);
    int textures = 0;
    int sounds = 0;
    for (const std::string& path : Lines(run.Out))
    {
        SCOPED_TRACE(path);
        const std::vector<uint8_t> bytes = ReadBytes(path);
        // PNG files are decoded whole and must hold 4 bytes per pixel; every other path must be a
        // WAV file that pkgReadWaveFormat reads without throwing.
        if (path.size() > 4 && path.substr(path.size() - 4) == ".png")
        {
            const pkgRgbaImage image = psDecodePng(bytes);
            EXPECT_GT(image.Width, 0u);
            EXPECT_EQ(image.Pixels.size(), size_t{image.Width} * image.Height * 4);
            ++textures;
        }
        else
        {
            ASSERT_EQ(path.substr(path.size() - 4), ".wav");
            ASSERT_GT(bytes.size(), 12u);
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
            EXPECT_NO_THROW(pkgReadWaveFormat(bytes.data(), bytes.size()));
            ++sounds;
        }
    }
    // KWMenu's and ChatIcons' textures (and the map's); DistantBooms', Potions' and
    // GeneralAmbience's sounds (the last, a server copy, keeps bare WAV
    // headers). Liquids' water is drawn at run time: its levels hold no
    // pixels, and that alone is skipped.
    EXPECT_GE(textures, 6 + 18);
    EXPECT_GT(sounds, 4);
    // Status 1 comes from skipped textures, and every error line must be about the liquid textures
    // without pixels.
    EXPECT_EQ(run.Status, 1);
    for (const std::string& line : Lines(run.Err))
        EXPECT_TRUE(line.find("ut99-Liquids.utx -- liquid") != std::string::npos &&
                    line.find("holds no pixels") != std::string::npos)
            << line;
}
// Meshes: --mesh-info and --export --class Mesh on a UE1 package of a
// textured, animated LodMesh in a group, and meshes that give no file.
class MeshDumpTest : public ::testing::Test
{
protected:
    // Models.u: 1 the group Things, 2 the texture Skin (one RGBA8 pixel),
    // 3 the LodMesh Things.Box (two faces, slot 0 Skin, slot 1 set at run
    // time; two frames; two sequences), 4 a Mesh without triangles, 5 a
    // LodMesh whose face count runs past its data.
    std::string WriteModels()
    {
        PackageWriter w;
        w.Version = 69;
        PackageBuilder b(w);
        const int32_t engine = b.ImportPackage("Engine");
        const int32_t group =
            w.Export(TestExport()
                         .OfClass(b.ImportClass(b.ImportPackage("Core"), "Package"))
                         .Named(b.Name("Things")));
        const int32_t skin =
            w.Export(TestExport().OfClass(b.ImportClass(engine, "Texture")).Named(b.Name("Skin")),
                     PropertyBytes::Join({PropertyBytes(w).Byte("Format", 5).End().Bytes,
                                          PropertyBytes::Compact(1),
                                          PropertyBytes::MipLevel({10, 20, 30, 255}, 1, 1)}));
        MeshWriter box(MeshWriter::LodMesh);
        // Two frames of four vertices; the first spans 0 to 10, 0 to 20 and 0 to 5, as the
        // expected bounds show.
        box.Frames = {{{0, 0, 0}, {10, 0, 0}, {0, 20, 5}, {10, 20, 5}},
                      {{0, 0, 0}, {12, 0, 0}, {0, 20, 7}, {10, 22, 5}}};
        box.Wedges = {{0, 0, 0}, {1, 255, 0}, {2, 0, 255}, {3, 255, 255}};
        box.Faces = {{{0, 1, 2}, 0}, {{1, 3, 2}, 1}};
        box.Materials = {{0, 0}, {0, 1}};
        // Slot 0 takes the texture Skin, slot 1 the reference 0, no texture, which --mesh-info
        // reports as set at run time.
        box.Textures = {skin, 0};
        box.Sequences = {{"Still", 0, 1, 1, {}}, {"Wave", 0, 2, 7.5f, {}}};
        const int32_t ref = box.AddTo(w, "Box");
        // AddTo returns the export reference, counted from 1, so ref - 1 indexes Exports; setting
        // Package puts Box inside Things.
        w.Exports[static_cast<size_t>(ref - 1)].Package = group;
        MeshWriter empty(MeshWriter::Mesh);
        empty.Frames = {{{0, 0, 0}}};
        empty.AddTo(w, "Empty");
        // A copy of box whose face count is then set to 100000, far more faces than its data
        // holds.
        MeshWriter broken = box;
        broken.Lie("Faces", 100000);
        broken.AddTo(w, "Broken");
        return w.Write(m_dir.File("Models.u"));
    }

    TempDir m_dir;
};

TEST_F(MeshDumpTest, MeshInfoPrintsCountsSequencesSlotsAndBounds)
{
    const std::string file = WriteModels();
    const DumpRun run = RunDump({"--mesh-info", "Things.Box", file});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The bounds are the first frame's. In glTF axes X is -y, Y is z and Z is x: y from 0 to 20
    // gives X from -20 to 0, z from 0 to 5 gives Y, and x from 0 to 10 gives Z.
    EXPECT_EQ(run.Out, "Class: LodMesh\n"
                       "Vertices: 4\n"
                       "Triangles: 2\n"
                       "Frames: 2\n"
                       "Sections: 0\n"
                       "Sequences: 2\n"
                       "  Still\t0\t1\t1\n"
                       "  Wave\t0\t2\t7.5\n"
                       "Texture slots: 2\n"
                       "  0\tSkin\tSkin 1x1\n"
                       "  1\tNone\tNo material: the game sets this skin at run time\n"
                       "Bounds: (0, 0, 0) to (10, 20, 5)\n"
                       "Bounds in glTF axes: (-20, 0, 0) to (0, 5, 10)\n");

    // Not a mesh, a mesh that cannot be read: status 1 and why; no such
    // export: status 2.
    const struct
    {
        const char* Ref;
        int Status;
        const char* Error;
    } wrong[] = {
        {"Skin", 1,
         " -- The object is a Texture, not a mesh (Mesh, LodMesh, VertMesh or StaticMesh)"},
        {"Broken", 1, " -- The mesh cannot be read: "},
        {"Nowhere", 2, "No export 'Nowhere' in "},
    };
    // A texture and an unreadable mesh give status 1 with the reason; an unknown export gives 2.
    for (const auto& c : wrong)
    {
        SCOPED_TRACE(c.Ref);
        const DumpRun bad = RunDump({"--mesh-info", c.Ref, file});
        EXPECT_EQ(bad.Status, c.Status);
        EXPECT_EQ(bad.Out, "");
        EXPECT_NE(bad.Err.find(c.Error), std::string::npos) << bad.Err;
    }
    const std::vector<Misuse> misuses = {
        {{"--mesh-info", "1"}, "Missing FILE"},
        {{"--mesh-info", "1", "--hex", "1", file},
         "--properties, --text, --hex, --mesh-info and --export-scripts go one at a time"},
    };
    ExpectRefused(misuses);
}

TEST_F(MeshDumpTest, ExportWritesMeshesAsGlbFilesByClassAndPath)
{
    const std::string file = WriteModels();
    const std::string out = m_dir.File("out");
    // Files are placed by package, then class, then object path.
    const std::string glb = out + "/Models/LodMesh/Things.Box.glb";
    const DumpRun run = RunDump({"--export", out, "--class", "mesh", file});
    EXPECT_EQ(run.Out, glb + "\n");
    // Status 1 from Empty and Broken, which are skipped.
    EXPECT_EQ(run.Status, 1);
    const std::vector<std::string> errors = Lines(run.Err);
    ASSERT_EQ(errors.size(), 2u) << run.Err;
    EXPECT_EQ(errors[0], file + " -- Empty: The mesh has no triangles");
    EXPECT_EQ(errors[1].find(file + " -- Broken: "), 0u) << errors[1];

    // The file: the mesh with its found texture embedded, the run-time
    // skin a material without one, a morph target and two animations.
    const GlbFile read = ReadGlb(ReadBytes(glb));
    const nlohmann::json& json = read.Json;
    // Two materials, one per slot; a single image, the Skin texture, as PNG.
    ASSERT_EQ(json["materials"].size(), 2u);
    ASSERT_EQ(json["images"].size(), 1u);
    EXPECT_EQ(json["images"][0]["mimeType"], "image/png");
    EXPECT_EQ(json["animations"].size(), 2u);
    EXPECT_EQ(json["meshes"][0]["primitives"][0]["targets"].size(), 1u);

    // Without --class meshes come with the rest.
    const std::string all = m_dir.File("all");
    const DumpRun every = RunDump({"--export", all, file});
    // Without --class the texture Skin is exported too, before the mesh, in export order.
    EXPECT_EQ(every.Out,
              all + "/Models/Texture/Skin.png\n" + all + "/Models/LodMesh/Things.Box.glb\n");

    // The validator run is skipped with the reason GltfValidatorMissing gives when it is not
    // available.
    const std::string missing = GltfValidatorMissing();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    const std::vector<GltfReport> reports = ValidateGltfFiles({glb});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Errors, 0) << testing::PrintToString(reports[0].Messages);
}

// Every mesh of the samples: its .glb passes the validator, and
// --mesh-info reads it.
TEST(DumpSamples, EverySamplesMeshesExportAndPassTheValidator)
{
    std::vector<std::string> files;
    for (const std::string& sample : SampleFiles())
        if (sample.find("ut2004-ProcMeshes") != std::string::npos ||
            sample.find("ut2004-AW-Bridge") != std::string::npos)
            files.push_back(sample);
    for (const std::string& sample : MeshSampleFiles())
        files.push_back(sample);
    // At least 3 files are needed; fewer means the samples are absent.
    if (files.size() < 3)
        GTEST_SKIP() << "the mesh samples (../shared/samples, ../shared/mesh-samples) are absent";
    LogCapture quiet;
    size_t meshes = 0;
    for (const std::string& file : files)
    {
        pkgPackage package;
        package.OpenFile(file);
        for (const pkgExportItem& item : package.Exports.Records)
        {
            if (pkgExportAssetKind(package, item) != pkgAssetKind::Mesh)
                continue;
            ++meshes;
            // The export number is passed as text; the first line must name the mesh's class.
            const DumpRun info = RunDump({"--mesh-info", std::to_string(item.Index), file});
            EXPECT_EQ(info.Status, 0) << info.Err;
            EXPECT_EQ(FirstLine(info.Out), "Class: " + pkgClassNameOf(package, item));
        }
    }
    TempDir dir;
    std::vector<std::string> args = {"--export", dir.Path(), "--class", "Mesh"};
    args.insert(args.end(), files.begin(), files.end());
    const DumpRun run = RunDump(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> written = Lines(run.Out);
    // One .glb per mesh counted above, none skipped.
    EXPECT_EQ(written.size(), meshes);
    for (const std::string& path : written)
        EXPECT_EQ(path.substr(path.size() - 4), ".glb") << path;

    const std::string missing = GltfValidatorMissing();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    for (const GltfReport& report : ValidateGltfFiles(written))
        EXPECT_EQ(report.Errors, 0) << report.File << testing::PrintToString(report.Messages);
}

} // namespace
