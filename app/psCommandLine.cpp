/*
 * Parses the program's arguments into a psCommandLine and, for any outcome but Run, prints the
 * answer and gives the exit status. psReadCommandLine returns at the first help, version or error
 * argument, so later arguments are never read. main calls psAnswerCommandLine only when What is
 * not Run.
 */
#include "app/psCommandLine.h"

#include "base/psProduct.h"

#include <cstdio>
#include <cstring>

psCommandLine psReadCommandLine(int argc, const char* const* argv)
{
    psCommandLine line;
    // Cleared by "--": after it every argument, even "-h" or a second "--", is taken as a file
    // name.
    bool options = true;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (options && arg == "--")
        {
            options = false;
            continue;
        }
        if (options && (arg == "--help" || arg == "-h"))
        {
            line.What = psCommandLine::Action::Help;
            return line;
        }
        if (options && arg == "--version")
        {
            line.What = psCommandLine::Action::Version;
            return line;
        }
        // A lone "-" has size 1, so it falls through and is taken as a file; "-x" gives "unknown
        // option '-x'".
        if (options && arg.size() > 1 && arg[0] == '-')
        {
            line.What = psCommandLine::Action::Error;
            line.Error = "unknown option '" + arg + "'";
            return line;
        }
        // A second file is an error even after "--"; for example "a.u b.u" gives "one file at a
        // time: 'b.u' is one too many".
        if (!line.File.empty())
        {
            line.What = psCommandLine::Action::Error;
            line.Error = "one file at a time: '" + arg + "' is one too many";
            return line;
        }
        // An empty argument reaches this test only as the first file, since after a file the check
        // above already fails.
        if (arg.empty())
        {
            line.What = psCommandLine::Action::Error;
            line.Error = "the file name is empty";
            return line;
        }
        line.File = arg;
    }
    return line;
}

const char* psCommandLineUsage()
{
    return "Usage: pakscope [FILE]\n"
           "       pakscope --help | --version\n"
           "\n"
           "Shows what an Unreal Engine package file holds: its names, exports and\n"
           "imports, how they nest, and each object's properties, source and data.\n"
           "With FILE, the window opens it at start as File > Open does.\n"
           "\n"
           "  -h, --help     print this text and exit\n"
           "      --version  print the version and exit\n"
           "\n"
           "Exit status: 0, or 2 for bad arguments.\n";
}

int psAnswerCommandLine(const psCommandLine& line)
{
    switch (line.What)
    {
    case psCommandLine::Action::Help:
        std::fputs(psCommandLineUsage(), stdout);
        return 0;
    case psCommandLine::Action::Version:
        std::printf("pakscope (%s %s)\n", g_productName.utf8_str().data(),
                    g_productVersion.utf8_str().data());
        return 0;
    case psCommandLine::Action::Error:
        std::fprintf(stderr, "pakscope: %s\nTry 'pakscope --help' for more information.\n",
                     line.Error.c_str());
        return 2;
    case psCommandLine::Action::Run:
        break;
    }
    // Run has nothing to print and is no error, so its status is 0.
    return 0;
}
