// pakscope-bench-header: what opening a package costs as a whole process.
// Times `pakscope-dump --header PACKAGE` (start, read every table with its
// checks, link the trees, print the header, exit) against the floor as a
// process of its own: this program started again with --floor, mapping the
// file and decoding its tables into flat arrays without checks (Floor.cpp).
// Both are started the same way and their standard output goes nowhere.
//
//   pakscope-bench-header [--runs N] [--dir DIR] [SIZE]   (records per table,
//                                                         default 1,000,000)

#include "BenchSupport.h"
#include "Floor.h"
#include "PackageGenerator.h"
#include "support/TestSupport.h"

#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// The floor's process: maps the file and decodes it.
int Floor(const char* path)
{
    const int file = open(path, O_RDONLY);
    struct stat info
    {
    };
    if (file < 0 || fstat(file, &info) != 0)
        return 1;
    const size_t size = static_cast<size_t>(info.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0);
    if (map == MAP_FAILED)
        return 1;
    FloorTables tables;
    DecodeFloor(static_cast<const uint8_t*>(map), tables);
    std::printf("%zu %zu %zu\n", tables.NameFlags.size(), tables.ExportFields.size(),
                tables.ImportFields.size());
    return 0;
}

struct ProcessTime
{
    double Wall = 0; // ms
    double Cpu = 0;  // ms, user and system
};

// Starts a program with its output sent to /dev/null and waits for it.
ProcessTime Run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ProcessTime time;
    const double start = NowMs();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    time.Wall = NowMs() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "%s failed\n", argv[0]);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    time.Cpu = ms(usage.ru_utime) + ms(usage.ru_stime);
    return time;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--floor") == 0)
        return Floor(argv[2]);

    const BenchArguments arguments = ParseBenchArguments(argc, argv, 7);
    const unsigned records = arguments.Sizes.empty() ? 1000000 : arguments.Sizes.back();
    const GeneratedPackage package = GeneratePackage(arguments.Directory, records);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::vector<std::string> dump{BuiltProgram("dump/pakscope-dump"), "--header",
                                        package.Path};
    const std::vector<std::string> floor{self, "--floor", package.Path};

    // Taken in turn, so that whatever else the machine does falls on both.
    std::vector<double> dumpWall, dumpCpu, floorWall, floorCpu;
    Run(dump);
    Run(floor);
    for (int i = 0; i < arguments.Runs; ++i)
    {
        const ProcessTime d = Run(dump);
        const ProcessTime f = Run(floor);
        dumpWall.push_back(d.Wall);
        dumpCpu.push_back(d.Cpu);
        floorWall.push_back(f.Wall);
        floorCpu.push_back(f.Cpu);
    }
    auto median = [](std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const unsigned total = records * 3;
    std::vector<Figure> figures{
        {"floor process: map and decode the tables", total, median(floorWall), "ms"},
        {"floor process, processor time", total, median(floorCpu), "ms"},
        {"pakscope-dump --header", total, median(dumpWall), "ms"},
        {"pakscope-dump --header, processor time", total, median(dumpCpu), "ms"},
        {"pakscope-dump --header / floor", total, median(dumpWall) / median(floorWall), "x"},
    };
    PrintFigures(figures);
    return 0;
}
