#pragma once

#include <string>

// What the pakscope command line asks for. It is read before the toolkit
// starts, so that --help and --version need no display.
struct psCommandLine
{
    enum class Action
    {
        Run,     // start the window, opening File when it is not empty
        Help,    // print the usage and exit 0
        Version, // print the version and exit 0
        Error,   // print Error and a hint and exit 2
    };
    Action What = Action::Run;
    std::string File;
    std::string Error;
};

// Reads the arguments after the program's name: --help (-h), --version, at
// most one file, and "--" before a file whose name starts with "-".
psCommandLine psReadCommandLine(int argc, const char* const* argv);

// The text --help prints.
const char* psCommandLineUsage();

// Does what a Help, Version or Error command line asks: prints to standard
// output or error and gives the exit status.
int psAnswerCommandLine(const psCommandLine& line);
