#pragma once

// Helpers of the tests that drive the built program from outside: they start
// it as a child process and reach its windows through xdotool, as a person at
// the keyboard would. Every wait has a deadline, so a program that hangs or a
// window that never comes fails the test instead of stopping the suite.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

using namespace std::chrono_literals;

// What a helper program printed and how it ended.
struct ToolRun
{
    bool Finished = false; // it ended before its deadline
    int ExitCode = -1;     // its exit code, when it ended normally
    std::string Output;    // its standard output
};

// Runs a program found on PATH with its standard output captured; one that
// outlives the timeout is killed.
ToolRun RunTool(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = 10s);

// Polls the condition until it holds or the timeout passes; returns whether it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s);

// Why windows cannot be driven here (no display, no xdotool), or an empty text.
std::string WhyNoDesktop();

// Title of a window, or an empty text when it is gone.
std::string WindowName(const std::string& window);
// Gives the keyboard focus to a window and waits until it has it.
bool Focus(const std::string& window);
// Presses keys in turn ("alt+f", "Return"), sent to the window with the focus.
bool Keys(const std::vector<std::string>& keys);
// Types a text into the window with the focus.
bool Type(const std::string& text);
// Moves the mouse pointer to a point of the screen.
bool MovePointer(int x, int y);

// Asks a window to close as a window manager does when its close box is
// clicked: a WM_DELETE_WINDOW message.
bool ClickCloseBox(const std::string& window);

// A connection to the X server held for as long as the object lives. The
// server resets whenever its last client leaves, and a client that connects
// just then can be turned away; while this connection stands, it does not
// reset.
class DisplayHold
{
public:
    DisplayHold();
    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

    bool Held() const { return m_display != nullptr; }

private:
    void* m_display = nullptr;
};

// One run of a program as a child process, in a working directory of its own
// and a fixed environment, its standard output and error written to files
// there. It is killed when the object goes, if it still runs.
class ProgramRun
{
public:
    ProgramRun(const std::string& program, const std::string& dir,
               const std::vector<std::string>& args = {});
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Empty when the child is under way, else why it could not be started.
    const std::string& StartError() const { return m_startError; }
    pid_t Pid() const { return m_pid; }

    // Waits until the child ends; its wait status, or nothing when the time
    // runs out or there is no child.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 20s);
    bool Running();

    std::string Stdout() const;
    std::string Stderr() const;

    // Its windows that are mapped, by id.
    std::vector<std::string> VisibleWindows() const;
    // Its first mapped window titled exactly name, or an empty text.
    std::string VisibleWindow(const std::string& name) const;

private:
    std::string m_dir;
    std::string m_startError;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};
