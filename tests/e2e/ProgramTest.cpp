// The built program, started as a person starts it and driven from outside:
// keys and window messages go in through the X server, and what comes out is
// what a person sees (window titles, which windows are up) and the log file
// the program leaves behind.

#include "Desktop.h"

#include "support/GameFolders.h"
#include "support/PackageBuilder.h"
#include "support/PackageWriter.h"
#include "support/TestSupport.h"
#include "support/UE3Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <iostream>
#include <memory>
#include <regex>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

const std::string ms = "[0-9]+\\.[0-9]{2}ms";

std::string SmallPackage(const std::string& path)
{
    PackageWriter writer;
    PackageBuilder b(writer, PackageBuilder::Plain);
    const int32_t core = b.ImportPackage("Core");
    const int32_t object = b.ImportClass(core, "Object");
    b.Export("Thing").OfClass(object).Flags(0x4);
    return writer.Write(path);
}

// A class Door with its script source.
std::string ScriptPackage(const std::string& path, const std::string& source)
{
    PackageWriter writer;
    PackageBuilder b(writer);
    b.ClassWithSource(b.ImportClass(b.ImportPackage("Core"), "TextBuffer"), "Door", source);
    return writer.Write(path);
}

// A text as a regular expression that matches just that text.
std::string Quote(const std::string& text)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

bool Contains(const std::vector<std::string>& items, const std::string& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// The texts of a log file's lines, time stamps cut off. Each line must end
// in CR LF and start with "HH:MM:SS: ".
std::vector<std::string> LogFileTexts(const std::string& path)
{
    static const std::regex stamped("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]: (.*)");
    const std::string text = ReadWholeFile(path);
    std::vector<std::string> texts;
    size_t at = 0;
    while (at < text.size())
    {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
        {
            ADD_FAILURE() << "line without CR LF at its end: " << text.substr(at);
            break;
        }
        const std::string line = text.substr(at, end - at);
        std::smatch match;
        if (line.find_first_of("\r\n") != std::string::npos)
            ADD_FAILURE() << "bare CR or LF in: " << line;
        else if (!std::regex_match(line, match, stamped))
            ADD_FAILURE() << "line without time stamp: " << line;
        else
            texts.push_back(match[1]);
        at = end + 2;
    }
    return texts;
}

// Whether the texts match the patterns, one to one and in order.
AssertionResult LinesMatch(const std::vector<std::string>& texts,
                           const std::vector<std::string>& patterns)
{
    bool match = texts.size() == patterns.size();
    for (size_t i = 0; match && i < texts.size(); ++i)
        match = std::regex_match(texts[i], std::regex(patterns[i]));
    if (match)
        return AssertionSuccess();
    AssertionResult failure = AssertionFailure();
    failure << "log file:\n";
    for (const std::string& text : texts)
        failure << "  [" << text << "]\n";
    failure << "expected:\n";
    for (const std::string& pattern : patterns)
        failure << "  [" << pattern << "]\n";
    return failure;
}

class Pakscope : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string why = WhyNoDesktop();
        if (!why.empty())
            GTEST_SKIP() << why;
        m_display = std::make_unique<DisplayHold>();
        ASSERT_TRUE(m_display->Held()) << "cannot connect to the X display";
        // Out of the way of every window: no tool tip or hovered item comes
        // up where a menu is awaited.
        ASSERT_TRUE(MovePointer(0, 0));
        m_started = Today();
    }

    void TearDown() override
    {
        if (HasFailure() && m_run)
            std::cout << "windows up: " << Windows() << "\nstdout:\n"
                      << m_run->Stdout() << "\nstderr:\n"
                      << m_run->Stderr() << "\n";
        m_run.reset();
        m_display.reset();
    }

    // Starts the program and waits for its main window, titled title, and
    // its log window.
    AssertionResult Start(const std::vector<std::string>& args = {},
                          const std::string& title = "Pakscope")
    {
        m_run = std::make_unique<ProgramRun>(BuiltProgram("pakscope"), m_dir.Path(), args);
        if (!m_run->StartError().empty())
            return AssertionFailure() << m_run->StartError();
        const bool up = WaitUntil(
            [&]
            {
                m_main = m_run->VisibleWindow(title);
                m_log = m_run->VisibleWindow("Pakscope Log");
                return (!m_main.empty() && !m_log.empty()) || !m_run->Running();
            });
        if (!up || m_main.empty() || m_log.empty())
            return AssertionFailure() << "the main window and the log window did not come up; "
                                      << "windows up: " << Windows();
        return AssertionSuccess();
    }

    // Opens a menu of the main window with Alt and its mnemonic, picks the
    // item with its mnemonic, and waits until the menu is gone.
    AssertionResult Choose(const std::string& menuKey, const std::string& itemKey)
    {
        if (!Focus(m_main))
            return AssertionFailure() << "the main window did not take the focus";
        const std::vector<std::string> before = m_run->VisibleWindows();
        std::string popup;
        const auto opened = [&]
        {
            for (const std::string& window : m_run->VisibleWindows())
                if (!Contains(before, window))
                    popup = window;
            return !popup.empty();
        };
        if (!Keys({"alt+" + menuKey}) || !WaitUntil(opened))
            return AssertionFailure()
                   << "alt+" << menuKey << " opened no menu; windows up: " << Windows();
        if (!Keys({itemKey}) ||
            !WaitUntil([&] { return !Contains(m_run->VisibleWindows(), popup); }))
            return AssertionFailure() << "the menu stayed after " << itemKey;
        return AssertionSuccess();
    }

    // Opens the Help menu and closes it again: once the menu has come up, the
    // program has done what came before, and nothing modal is in its way.
    AssertionResult Settle() { return Choose("h", "Escape"); }

    // File > Open; the path goes into the file dialog's location field.
    AssertionResult OpenThroughDialog(const std::string& path)
    {
        if (AssertionResult chosen = Choose("f", "o"); !chosen)
            return chosen;
        std::string dialog;
        if (!WaitUntil([&] { return !(dialog = m_run->VisibleWindow("Open file")).empty(); }))
            return AssertionFailure() << "no \"Open file\" dialog; windows up: " << Windows();
        if (!Focus(dialog) || !Keys({"ctrl+l"}) || !Type(path) || !Keys({"Return"}))
            return AssertionFailure() << "could not type into the file dialog";
        if (!WaitUntil([&] { return !Contains(m_run->VisibleWindows(), dialog); }))
            return AssertionFailure() << "the file dialog stayed; windows up: " << Windows();
        return AssertionSuccess();
    }

    // File > Exit, from a screen with no window up but the program's two.
    AssertionResult Exit()
    {
        for (const std::string& window : m_run->VisibleWindows())
            if (window != m_main && window != m_log)
                return AssertionFailure() << "a window more is up: " << Windows();
        if (AssertionResult chosen = Choose("f", "x"); !chosen)
            return chosen;
        return Ended();
    }

    // Waits for the program to end, and that with status 0.
    AssertionResult Ended()
    {
        const std::optional<int> status = m_run->WaitForExit();
        if (!status)
            return AssertionFailure() << "the program did not end";
        if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
            return AssertionFailure() << "the program ended with wait status " << *status;
        return AssertionSuccess();
    }

    bool LogShown() const { return Contains(m_run->VisibleWindows(), m_log); }

    std::vector<std::string> LogFile() const { return LogFileTexts(m_dir.File("Pakscope.log")); }

    // The first lines of every run.
    std::vector<std::string> StartLines() const
    {
        // The run may have begun on the day before.
        const std::string today = Today();
        const std::string date = today == m_started ? today : "(" + m_started + "|" + today + ")";
        return {"Log file open: " + date, "Init: " + ms};
    }

    // The lines of a run that opened one package, up to its "Open:" line:
    // the start, then the timings of the load.
    std::vector<std::string> OpenLines(const std::string& package) const
    {
        std::vector<std::string> lines = StartLines();
        for (const char* label :
             {"operator`>>'", "operator`>>'", "pkgExportTable::InitTable", "operator`>>'",
              "pkgImportTable::InitTable", "pkgSerializer::OpenFile"})
            lines.push_back(Quote(label) + " " + ms);
        lines.push_back("Open: " + ms + " " + Quote(package));
        return lines;
    }

    // The program's windows that are up, with their titles, for messages.
    std::string Windows() const
    {
        std::string text;
        for (const std::string& window : m_run->VisibleWindows())
            text += window + " \"" + WindowName(window) + "\" ";
        return text.empty() ? "none" : text;
    }

    std::unique_ptr<DisplayHold> m_display;
    TempDir m_dir;
    std::unique_ptr<ProgramRun> m_run;
    std::string m_main, m_log;
    std::string m_started;
};

// How a person leaves the program.
enum class Leave
{
    FileExit,
    CloseBox,
};

void PrintTo(Leave leave, std::ostream* out)
{
    *out << (leave == Leave::FileExit ? "File > Exit" : "close box");
}

class OpenAndLeave : public Pakscope, public ::testing::WithParamInterface<Leave>
{
};

TEST_P(OpenAndLeave, PackageFromTheFileDialog)
{
    const std::string package = SmallPackage(m_dir.File("Small.u"));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenThroughDialog(package));
    EXPECT_TRUE(WaitUntil([&] { return WindowName(m_main) == "Small.u"; }))
        << "title: " << WindowName(m_main);

    if (GetParam() == Leave::FileExit)
        ASSERT_TRUE(Exit());
    else
    {
        ASSERT_TRUE(ClickCloseBox(m_main));
        ASSERT_TRUE(Ended());
    }

    std::vector<std::string> expected = OpenLines(package);
    expected.push_back("Close: " + ms);
    expected.push_back("");
    EXPECT_TRUE(LinesMatch(LogFile(), expected));
}

INSTANTIATE_TEST_SUITE_P(Ways, OpenAndLeave, ::testing::Values(Leave::FileExit, Leave::CloseBox),
                         [](const ::testing::TestParamInfo<Leave>& info)
                         { return info.param == Leave::FileExit ? "FileExit" : "CloseBox"; });

TEST_F(Pakscope, AnEncryptedPackageTellsItsKindAfterTheOpenLine)
{
    // Lineage II's Ver121: XORed with the sum of the lower-cased name's
    // characters, 0x2BC for "small.u".
    const std::string plain = ReadWholeFile(SmallPackage(m_dir.File("plain.u")));
    const std::string package = m_dir.File("SMALL.U");
    WriteFile(package, Lineage2File({plain.begin(), plain.end()}, "121", 0xBC));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenThroughDialog(package));
    EXPECT_TRUE(WaitUntil([&] { return WindowName(m_main) == "SMALL.U"; }))
        << "title: " << WindowName(m_main);
    ASSERT_TRUE(Exit());

    std::vector<std::string> expected = OpenLines(package);
    expected.push_back("Format: Lineage2Ver121, key 0xBC");
    expected.push_back("Close: " + ms);
    expected.push_back("");
    EXPECT_TRUE(LinesMatch(LogFile(), expected));
}

// An Unreal Engine 3 package stored in LZO chunks opens from the file
// dialog; its kind lines follow the "Open:" line.
TEST_F(Pakscope, ACompressedUnrealEngine3PackageOpensAndTellsItsKind)
{
    const std::string package = UE3FixtureWriter(2).Write(m_dir.File("Cooked.upk"));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenThroughDialog(package));
    EXPECT_TRUE(WaitUntil([&] { return WindowName(m_main) == "Cooked.upk"; }))
        << "title: " << WindowName(m_main);
    ASSERT_TRUE(Exit());

    std::vector<std::string> expected = OpenLines(package);
    expected.push_back("Format: Unreal Engine 3");
    expected.push_back("Compression: LZO, 1 chunks");
    expected.push_back("Close: " + ms);
    expected.push_back("");
    EXPECT_TRUE(LinesMatch(LogFile(), expected));
}

TEST_F(Pakscope, CtrlOOpensAndCtrlQQuits)
{
    const std::string package = SmallPackage(m_dir.File("Small.u"));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Focus(m_main));
    ASSERT_TRUE(Keys({"ctrl+o"}));
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] { return !(dialog = m_run->VisibleWindow("Open file")).empty(); }))
        << "Ctrl+O brought no \"Open file\" dialog; windows up: " << Windows();
    ASSERT_TRUE(Focus(dialog) && Keys({"ctrl+l"}) && Type(package) && Keys({"Return"}));
    ASSERT_TRUE(WaitUntil([&] { return WindowName(m_main) == "Small.u"; }))
        << "title: " << WindowName(m_main);

    ASSERT_TRUE(Focus(m_main));
    ASSERT_TRUE(Keys({"ctrl+q"}));
    ASSERT_TRUE(Ended()) << "Ctrl+Q did not end the program";
    const std::vector<std::string> log = LogFile();
    ASSERT_GE(log.size(), 3u);
    EXPECT_TRUE(
        std::regex_match(log[log.size() - 3], std::regex("Open: " + ms + " " + Quote(package))));
    EXPECT_TRUE(std::regex_match(log[log.size() - 2], std::regex("Close: " + ms)));
}

TEST_F(Pakscope, OpeningWarnsOfNothing)
{
    // GTK says on standard error when the program draws a window it has not
    // sized; neither the first open nor a later one may give it reason to.
    const std::string first = SmallPackage(m_dir.File("First.u"));
    const std::string second = SmallPackage(m_dir.File("Second.u"));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenThroughDialog(first));
    ASSERT_TRUE(WaitUntil([&] { return WindowName(m_main) == "First.u"; }));
    ASSERT_TRUE(OpenThroughDialog(second));
    ASSERT_TRUE(WaitUntil([&] { return WindowName(m_main) == "Second.u"; }));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Exit());
    const std::string errors = m_run->Stderr();
    EXPECT_EQ(errors.find("Gtk-"), std::string::npos) << errors;
}

TEST_F(Pakscope, FileThatIsNoPackageGivesOneErrorLine)
{
    // The extension of a package, the bytes of a text.
    const std::string path = m_dir.File("Notes.u");
    WriteFile(path, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'c', 'k', 'a', 'g', 'e', '\n'});
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenThroughDialog(path));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(WindowName(m_main), "Pakscope");
    // Exit checks first that no message box came up.
    ASSERT_TRUE(Exit());
    std::vector<std::string> expected = StartLines();
    expected.push_back("Error: " + Quote(path) + " -- Unknown Format");
    expected.push_back("Close: " + ms);
    expected.push_back("");
    EXPECT_TRUE(LinesMatch(LogFile(), expected));
}

TEST_F(Pakscope, AFileArgumentOpensAtStartAsFileOpenDoes)
{
    // Named relative to the working directory, logged with its whole path
    // as the file dialog gives it.
    const std::string package = SmallPackage(m_dir.File("Small.u"));
    ASSERT_TRUE(Start({"Small.u"}, "Small.u"));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Exit());

    std::vector<std::string> expected = OpenLines(package);
    expected.push_back("Close: " + ms);
    expected.push_back("");
    EXPECT_TRUE(LinesMatch(LogFile(), expected));
}

TEST_F(Pakscope, AFileArgumentThatCannotBeReadIsLoggedAsFileOpenLogsIt)
{
    const std::string path = m_dir.File("Missing.u");
    ASSERT_TRUE(Start({path}));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(WindowName(m_main), "Pakscope");
    ASSERT_TRUE(Exit());
    // The toolkit's own line on the missing file, then the program's.
    std::vector<std::string> expected = StartLines();
    expected.push_back("Error: can't open file '" + Quote(path) + "'.*");
    expected.push_back("Error: " + Quote(path) + " -- Cannot open file");
    expected.push_back("Close: " + ms);
    expected.push_back("");
    EXPECT_TRUE(LinesMatch(LogFile(), expected));
}

TEST_F(Pakscope, ViewLogHidesAndShowsTheLogWindow)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(LogShown());

    ASSERT_TRUE(Choose("v", "l"));
    EXPECT_TRUE(WaitUntil([&] { return !LogShown(); })) << "View > Log left the log window up";
    EXPECT_EQ(m_run->VisibleWindow("Pakscope"), m_main);

    ASSERT_TRUE(Choose("v", "l"));
    EXPECT_TRUE(WaitUntil([&] { return LogShown(); })) << "View > Log did not bring it back";

    // Its close box hides it too, and what it holds is saved all the same.
    ASSERT_TRUE(ClickCloseBox(m_log));
    EXPECT_TRUE(WaitUntil([&] { return !LogShown(); })) << "the close box left it up";
    ASSERT_TRUE(Exit());
    EXPECT_TRUE(LinesMatch(LogFile(), StartLines()));
}
TEST_F(Pakscope, OpenFolderAndFindInPackages)
{
    const std::string game = m_dir.File("Game");
    mkdir(game.c_str(), 0700);
    WriteGameFolders(game);
    ASSERT_TRUE(Start());

    ASSERT_TRUE(Choose("f", "f"));
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] { return !(dialog = m_run->VisibleWindow("Open Folder")).empty(); }))
        << "no \"Open Folder\" dialog; windows up: " << Windows();
    // The game's path into the dialog's Folder box, and Return.
    ASSERT_TRUE(Focus(dialog) && Keys({"ctrl+l"}) && Type(game) && Keys({"Return"}));
    std::string packages;
    ASSERT_TRUE(
        WaitUntil([&] { return !(packages = m_run->VisibleWindow("Packages - " + game)).empty(); }))
        << "no Packages window; windows up: " << Windows();

    // Ctrl+Shift+F in the main window: the Find page, its box focused.
    ASSERT_TRUE(Focus(m_main));
    ASSERT_TRUE(Keys({"ctrl+shift+f"}));
    ASSERT_TRUE(Focus(packages));
    ASSERT_TRUE(Type("^default$") && Keys({"Return"}));
    ASSERT_TRUE(Settle());

    ASSERT_TRUE(ClickCloseBox(packages));
    ASSERT_TRUE(WaitUntil([&] { return !Contains(m_run->VisibleWindows(), packages); }));
    ASSERT_TRUE(Exit());
    std::vector<std::string> expected = StartLines();
    expected.push_back("Open Folder: " + ms + " 10 packages, 1 not loaded, " + Quote(game));
    expected.push_back("Find in Packages: " + ms + " 1 found for '\\^default\\$'");
    EXPECT_TRUE(LinesMatch(LogFile(), expected));
}
// Paths typed into the folder dialog that do not exist, as typed and as
// GTK's completion leaves them: nothing is made on disk, whatever the
// dialog does with them.
TEST_F(Pakscope, OpenFolderMakesNoFolderOfATypedPath)
{
    ASSERT_TRUE(Start());
    for (const std::string typed : {"zz_nonexistent", "bad/out"})
    {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Choose("f", "f"));
        std::string dialog;
        ASSERT_TRUE(
            WaitUntil([&] { return !(dialog = m_run->VisibleWindow("Open Folder")).empty(); }))
            << "no \"Open Folder\" dialog; windows up: " << Windows();
        ASSERT_TRUE(Focus(dialog) && Keys({"ctrl+l"}) && Type(m_dir.File(typed)) &&
                    Keys({"Return"}));
        // The dialog refuses it and stays, or gives it to the program,
        // which refuses it: either way Escape leaves no dialog up.
        std::this_thread::sleep_for(1500ms);
        for (int i = 0; i < 3 && !m_run->VisibleWindow("Open Folder").empty(); ++i)
        {
            ASSERT_TRUE(Focus(m_run->VisibleWindow("Open Folder")) && Keys({"Escape"}));
            std::this_thread::sleep_for(500ms);
        }
        ASSERT_TRUE(WaitUntil([&] { return m_run->VisibleWindow("Open Folder").empty(); }));
        const std::string first = m_dir.File(typed.substr(0, typed.find('/')));
        struct stat info;
        EXPECT_NE(stat(first.c_str(), &info), 0) << first << " was made";
        EXPECT_TRUE(m_run->VisibleWindow("Packages - " + m_dir.File(typed)).empty());
    }
    // A message box of the toolkit, if any, goes first.
    for (const std::string& window : m_run->VisibleWindows())
    {
        if (window != m_main && window != m_log)
        {
            ASSERT_TRUE(Focus(window) && Keys({"Escape"}));
        }
    }
    ASSERT_TRUE(Exit());
    for (const std::string& line : LogFile())
        EXPECT_EQ(line.find("Open Folder: "), std::string::npos) << line;
}

// A folder without packages opens, and the log and the status bar say so.
TEST_F(Pakscope, OpenFolderSaysWhenAFolderHoldsNoPackages)
{
    const std::string empty = m_dir.File("Empty");
    mkdir(empty.c_str(), 0700);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Choose("f", "f"));
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] { return !(dialog = m_run->VisibleWindow("Open Folder")).empty(); }));
    ASSERT_TRUE(Focus(dialog) && Keys({"ctrl+l"}) && Type(empty) && Keys({"Return"}));
    std::string packages;
    ASSERT_TRUE(WaitUntil(
        [&] { return !(packages = m_run->VisibleWindow("Packages - " + empty)).empty(); }))
        << "no Packages window; windows up: " << Windows();
    ASSERT_TRUE(ClickCloseBox(packages));
    ASSERT_TRUE(WaitUntil([&] { return !Contains(m_run->VisibleWindows(), packages); }));
    ASSERT_TRUE(Exit());
    std::vector<std::string> expected = StartLines();
    expected.push_back("Open Folder: " + ms + " 0 packages, 0 not loaded, " + Quote(empty));
    expected.push_back("Open Folder: no packages in " + Quote(empty) + " or its subfolders");
    EXPECT_TRUE(LinesMatch(LogFile(), expected));
}

TEST_F(Pakscope, ExportAllWritesTheFilesAndLogsASummary)
{
    const std::string source = "class Door extends Actor;\r\n";
    const std::string package = ScriptPackage(m_dir.File("Doors.u"), source);
    const std::string out = m_dir.File("out");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenThroughDialog(package));
    ASSERT_TRUE(WaitUntil([&] { return WindowName(m_main) == "Doors.u"; }));

    // File > Export All...: the folder typed over the one offered, Enter
    // for OK.
    ASSERT_TRUE(Choose("f", "e"));
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] { return !(dialog = m_run->VisibleWindow("Export All")).empty(); }))
        << "no \"Export All\" dialog; windows up: " << Windows();
    ASSERT_TRUE(Focus(dialog) && Keys({"ctrl+a"}) && Type(out) && Keys({"Return"}));
    const std::string written = out + "/Doors/Classes/Door.uc";
    ASSERT_TRUE(WaitUntil([&] { return access(written.c_str(), F_OK) == 0; }))
        << "windows up: " << Windows();
    ASSERT_TRUE(WaitUntil([&] { return !Contains(m_run->VisibleWindows(), dialog); }));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Exit());
    EXPECT_EQ(ReadWholeFile(written), source);

    const std::vector<std::string> log = LogFile();
    ASSERT_GE(log.size(), 4u);
    EXPECT_TRUE(
        std::regex_match(log[log.size() - 4], std::regex("Open: " + ms + " " + Quote(package))))
        << log[log.size() - 4];
    EXPECT_TRUE(std::regex_match(log[log.size() - 3],
                                 std::regex("Export: 1 files, 0 skipped, [0-9]+\\.[0-9]{2} s")))
        << log[log.size() - 3];
}
} // namespace

namespace
{
// The command line is read before any window: these run with no display.
struct CommandLineCase
{
    std::vector<std::string> Args;
    int ExitCode;
    std::string Output; // a text that standard output and error hold
};

TEST(CommandLine, AnswersWithoutADisplay)
{
    const std::vector<CommandLineCase> cases = {
        {{"--help"}, 0, "Usage: pakscope [FILE]\n"},
        {{"-h"}, 0, "Usage: pakscope [FILE]\n"},
        {{"--version"}, 0, "pakscope (Pakscope v"},
        {{"Some.u", "--version"}, 0, "pakscope (Pakscope v"},
        {{"--verbose"}, 2, "pakscope: unknown option '--verbose'\nTry 'pakscope --help'"},
        {{"-x", "Some.u"}, 2, "unknown option '-x'"},
        {{"One.u", "Two.u"}, 2, "'Two.u' is one too many"},
        {{"--", "-dash.u", "--help"}, 2, "'--help' is one too many"},
    };
    for (const CommandLineCase& c : cases)
    {
        std::vector<std::string> argv = {"env",
                                         "-u",
                                         "DISPLAY",
                                         "-u",
                                         "WAYLAND_DISPLAY",
                                         "sh",
                                         "-c",
                                         "exec \"$0\" \"$@\" 2>&1",
                                         BuiltProgram("pakscope")};
        argv.insert(argv.end(), c.Args.begin(), c.Args.end());
        const ToolRun run = RunTool(argv);
        SCOPED_TRACE(c.Args.front());
        ASSERT_TRUE(run.Finished) << "it did not end: a window waits?";
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Output;
        EXPECT_NE(run.Output.find(c.Output), std::string::npos) << run.Output;
    }
}
} // namespace
