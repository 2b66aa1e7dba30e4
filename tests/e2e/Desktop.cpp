/*
 * Runs outside tools and the program under test as child processes, each bounded by a deadline.
 * RunTool captures a tool's standard output through a pipe, reads until end of file or the
 * deadline, then reaps the tool within that same deadline and kills it if late. ProgramRun starts
 * the program in its own directory and environment and keeps its pid and its cached wait status.
 * WaitForExit, Running and the destructor share that status, so the child is reaped once and
 * killed only while unreaped. The window helpers wrap single xdotool commands and succeed only
 * when the tool exits with code 0.
 */
#include "Desktop.h"

#include "support/TestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

// The pointers point into each string's own buffer, so texts must outlive them and must not
// change. The trailing null ends the list, as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Waits for a child until the deadline; its wait status, or nothing.
std::optional<int> Reap(pid_t pid, Clock::time_point deadline)
{
    for (;;)
    {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

void Kill(pid_t pid)
{
    kill(pid, SIGKILL);
    int status = 0;
    // The blocking wait reaps the killed child, so it does not linger as a zombie; EINTR retries
    // it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Empty lines are dropped, so an output of "1\n\n2\n" gives two items.
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

bool Succeeded(const ToolRun& run)
{
    // A tool that timed out or died of a signal keeps ExitCode -1 and so counts as failed.
    return run.Finished && run.ExitCode == 0;
}

const std::string xdotool = "xdotool";
} // namespace

ToolRun RunTool(const std::vector<std::string>& argv, std::chrono::milliseconds timeout)
{
    ToolRun run;
    const Clock::time_point deadline = Clock::now() + timeout;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = argv;
    std::vector<char*> pointers = Pointers(args);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that read returns 0 once the child closes its output;
    // otherwise the loop would run until the deadline.
    close(out[1]);
    if (error != 0)
    {
        close(out[0]);
        return run;
    }

    // Read to the end of its output, then wait for it to go.
    bool open = true;
    while (open)
    {
        // The time left is worked out again on each pass, so interrupted polls and many reads
        // still stop at the single deadline. Example: with 10 s and 3 s used, poll waits at most
        // 7000 ms.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready{out[0], POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        // A timeout leaves the output partial. The later Reap then finds the deadline past and
        // checks once before the kill.
        if (polled <= 0)
            break;
        char buffer[4096];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got > 0)
            run.Output.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            open = false;
    }
    close(out[0]);

    // Reading and reaping share one deadline, so the whole run stays within timeout.
    const std::optional<int> status = Reap(pid, deadline);
    if (!status)
    {
        Kill(pid);
        return run;
    }
    run.Finished = true;
    // A child ended by a signal is Finished but keeps ExitCode -1.
    if (WIFEXITED(*status))
        run.ExitCode = WEXITSTATUS(*status);
    return run;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // zero timeout.
    while (!condition())
    {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::string WhyNoDesktop()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "DISPLAY is not set: these tests drive windows on an X display "
               "(./test.sh gives them one with xvfb-run)";
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    // Empty PATH entries are skipped rather than taken as the current directory.
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + xdotool).c_str(), X_OK) == 0)
            return std::string();
    return "xdotool is not on PATH (Debian package xdotool)";
}

std::string WindowName(const std::string& window)
{
    const ToolRun run = RunTool({xdotool, "getwindowname", window});
    if (!Succeeded(run))
        return std::string();
    std::string name = run.Output;
    // Only the one newline that ends xdotool's output is cut.
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

bool Focus(const std::string& window)
{
    return Succeeded(RunTool({xdotool, "windowfocus", "--sync", window}));
}

bool Keys(const std::vector<std::string>& keys)
{
    std::vector<std::string> argv = {xdotool, "key", "--delay", "50"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return Succeeded(RunTool(argv));
}

bool Type(const std::string& text)
{
    // Typing waits 20 ms per character, so long texts get 30 s instead of the default 10 s.
    return Succeeded(RunTool({xdotool, "type", "--delay", "20", text}, 30s));
}

bool MovePointer(int x, int y)
{
    return Succeeded(RunTool({xdotool, "mousemove", std::to_string(x), std::to_string(y)}));
}

ProgramRun::ProgramRun(const std::string& program, const std::string& dir,
                       const std::vector<std::string>& args)
    : m_dir(dir)
{
    // A home of its own: nothing the toolkit remembers (recent files, caches)
    // reaches the user's, or carries over from one run to the next.
    const std::string home = dir + "/home";
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);

    std::vector<std::string> env = {
        "HOME=" + home,
        "LANG=C.UTF-8",
        // Quiet GTK: no settings daemon or accessibility bus on a virtual display.
        "GSETTINGS_BACKEND=memory",
        "NO_AT_BRIDGE=1",
    };
    // Only these variables are copied from the test's environment, and only when set; every other
    // variable is left out.
    for (const char* name : {"DISPLAY", "XAUTHORITY", "PATH", "TZ", "XDG_RUNTIME_DIR"})
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);

    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argPointers = Pointers(argv);
    std::vector<char*> envPointers = Pointers(env);

    const std::string out = dir + "/stdout.txt";
    const std::string err = dir + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn does not search PATH, so program must be a path to the file.
    const int error = posix_spawn(&m_pid, argPointers[0], &actions, nullptr, argPointers.data(),
                                  envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
    {
        // A pid of -1 makes the other members act as if there were no child.
        m_pid = -1;
        m_startError = "cannot start " + program + ": error " + std::to_string(error);
    }
}

ProgramRun::~ProgramRun()
{
    if (m_pid > 0 && !m_status)
        Kill(m_pid);
}

std::optional<int> ProgramRun::WaitForExit(std::chrono::milliseconds timeout)
{
    // The status is stored after the first successful reap; a second waitpid on a reaped pid would
    // fail. Later calls return the stored status.
    if (m_pid > 0 && !m_status)
        m_status = Reap(m_pid, Clock::now() + timeout);
    return m_status;
}

bool ProgramRun::Running()
{
    // A zero timeout makes one WNOHANG check, and an exit it finds is cached for WaitForExit.
    return m_pid > 0 && !WaitForExit(0ms);
}

std::string ProgramRun::Stdout() const
{
    return ReadWholeFile(m_dir + "/stdout.txt");
}

std::string ProgramRun::Stderr() const
{
    return ReadWholeFile(m_dir + "/stderr.txt");
}

std::vector<std::string> ProgramRun::VisibleWindows() const
{
    if (m_pid <= 0)
        return {};
    // Exit code 1 only says that nothing matched.
    return Lines(
        RunTool({xdotool, "search", "--onlyvisible", "--pid", std::to_string(m_pid)}).Output);
}

std::string ProgramRun::VisibleWindow(const std::string& name) const
{
    // Windows are tried in the order xdotool lists them, and the first exact title match wins.
    for (const std::string& window : VisibleWindows())
        if (WindowName(window) == name)
            return window;
    return std::string();
}
