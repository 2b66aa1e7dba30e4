#pragma once

// Timing and reporting for the benchmark programs: every figure is the
// median of several runs, in milliseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

inline double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Runs `run` (which returns the milliseconds of the part it times) `runs`
// times and returns the median.
inline double Median(int runs, const std::function<double()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(run());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Times a whole call.
inline double Timed(const std::function<void()>& work)
{
    const double start = NowMs();
    work();
    return NowMs() - start;
}

// A memory figure of /proc/self/status ("VmHWM", "VmRSS"), in MiB.
inline double StatusMiB(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    const std::string format = std::string(field) + ": %lf kB";
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, format.c_str(), &kib) == 1)
            break;
    std::fclose(status);
    return kib / 1024.0;
}

// Peak resident memory of the process so far, in MiB.
inline double PeakMiB()
{
    return StatusMiB("VmHWM");
}

// A result line: name, size and figure.
struct Figure
{
    std::string Name;
    unsigned Records;
    double Value;
    std::string Unit;
};

inline void PrintFigures(const std::vector<Figure>& figures)
{
    std::printf("| benchmark | records | median | unit |\n|---|---:|---:|---|\n");
    for (const Figure& f : figures)
        std::printf("| %s | %u | %.2f | %s |\n", f.Name.c_str(), f.Records, f.Value,
                    f.Unit.c_str());
    std::fflush(stdout);
}

// The options of the benchmark programs: [--runs N] [--dir DIR] [SIZE...].
struct BenchArguments
{
    int Runs = 0;
    std::string Directory = "/tmp/pakscope-bench";
    std::vector<unsigned> Sizes; // records per table; none given, none here
};

inline BenchArguments ParseBenchArguments(int argc, char** argv, int runs)
{
    BenchArguments arguments;
    arguments.Runs = runs;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            arguments.Runs = std::atoi(argv[++i]);
        else if (arg == "--dir" && i + 1 < argc)
            arguments.Directory = argv[++i];
        else
            arguments.Sizes.push_back(
                static_cast<unsigned>(std::strtoul(arg.c_str(), nullptr, 10)));
    }
    return arguments;
}
