// pakscope-bench-scripts: what reading and decompiling scripts costs.
// Walking the code of every function, state and class of a script package
// (each read whole: its fields, its tokens), then decompiling every class
// on one core and on all cores, with the peak memory.
//
//   pakscope-bench-scripts [--runs N] [--dir DIR] [MEGABYTES | FILE]...
//
// A number is the size of a generated script package (ScriptPackage);
// anything else is a package file (the largest sample script package).

#include "BenchSupport.h"
#include "ScriptPackages.h"

#include "package/pkgDecompiler.h"
#include "package/pkgPackage.h"
#include "package/pkgScriptObject.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>

#include <wx/init.h>
#include <wx/log.h>

namespace
{
// Tallies one WalkEverything pass: Objects counts every function, state or class read; Complete
// counts only reads that succeeded with complete code; Tokens and CodeBytes add up over every read
// object, failed ones included.
struct Walked
{
    unsigned Objects = 0;
    unsigned Complete = 0;
    size_t Tokens = 0;
    uint64_t CodeBytes = 0;
};

// Reads every class, state and function of the package (and so walks
// their code).
Walked WalkEverything(pkgPackage& package)
{
    Walked walked;
    // Narrowed to int32_t because pkgReadScriptObject takes the export index in that type.
    const auto count = static_cast<int32_t>(package.Exports.Records.size());
    pkgScriptObject object;
    std::string error;
    for (int32_t i = 0; i < count; ++i)
    {
        pkgScriptKind kind;
        pkgScriptType type;
        // Exports whose kind cannot be found, and properties, enums, consts and structs, are
        // skipped; every other kind is read.
        if (!pkgScriptKindOf(package, package.Exports.Records[static_cast<size_t>(i)], kind,
                             type) ||
            kind == pkgScriptKind::Property || kind == pkgScriptKind::Enum ||
            kind == pkgScriptKind::Const || kind == pkgScriptKind::Struct)
            continue;
        // A fresh object each time, so the tokens and code span counted below belong to this
        // export alone.
        object = pkgScriptObject();
        ++walked.Objects;
        if (pkgReadScriptObject(package, i, object, error) && object.Code.Complete)
            ++walked.Complete;
        // Counted whether or not the read succeeded.
        walked.Tokens += object.Code.Tokens.size();
        // The length of the object's code in the file, from its start offset to its end offset.
        walked.CodeBytes += object.Code.FileEnd - object.Code.File;
    }
    return walked;
}

std::vector<int32_t> Classes(const pkgPackage& package)
{
    std::vector<int32_t> classes;
    for (size_t i = 0; i < package.Exports.Records.size(); ++i)
    {
        pkgScriptKind kind;
        pkgScriptType type;
        if (pkgScriptKindOf(package, package.Exports.Records[i], kind, type) &&
            kind == pkgScriptKind::Class)
            classes.push_back(static_cast<int32_t>(i));
    }
    return classes;
}

// Decompiles the classes on `threads` threads, each with its own
// decompiler over the one package; returns the bytes of source made.
size_t DecompileAll(pkgPackage& package, const std::vector<int32_t>& classes, unsigned threads,
                    unsigned& failed)
{
    std::atomic<size_t> next{0};
    std::atomic<size_t> bytes{0};
    std::atomic<unsigned> failures{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(
            [&]
            {
                pkgDecompiler decompiler(package, nullptr);
                std::string source;
                std::string error;
                // Summed per thread and added to the shared total once at the end, not once per
                // class.
                size_t made = 0;
                for (size_t at = next++; at < classes.size(); at = next++)
                {
                    if (decompiler.Decompile(classes[at], source, error))
                        made += source.size();
                    else
                        ++failures;
                }
                bytes += made;
            });
    for (std::thread& worker : workers)
        worker.join();
    // Overwritten on each call, so after Median the caller holds the last run's count.
    failed = failures;
    return bytes;
}

bool IsNumber(const std::string& text)
{
    // An empty argument is not a number; "100" makes a generated package, while "pkg.u" or "-5" is
    // opened as a file.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}
} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    std::string directory = "/tmp/pakscope-bench";
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // A trailing --runs or --dir with no value after it falls through and is treated as an
        // input.
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--dir" && i + 1 < argc)
            directory = argv[++i];
        else
            inputs.push_back(arg);
    }
    // With no inputs, a generated package of 100 MB is used.
    if (inputs.empty())
        inputs.push_back("100");
    wxInitializer initializer;
    wxLog::EnableLogging(false);
    // hardware_concurrency may return 0, so at least one thread is kept.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Figure> figures;
    for (const std::string& input : inputs)
    {
        const std::string path =
            IsNumber(input) ? ScriptPackage(directory, static_cast<unsigned>(std::stoul(input)))
                            : input;
        const std::string label = IsNumber(input) ? input + " MB generated" : input;
        pkgPackage package;
        package.OpenFile(path);
        // Found once, outside the timed runs.
        const std::vector<int32_t> classes = Classes(package);

        Walked walked;
        // Each run overwrites walked, so the counts printed are the last run's.
        const double walk =
            Median(runs, [&] { return Timed([&] { walked = WalkEverything(package); }); });
        // The process's high-water mark so far, so it includes the open and any earlier input.
        const double walkPeak = PeakMiB();
        unsigned failed = 0;
        size_t sourceBytes = 0;
        const double one = Median(
            runs, [&]
            { return Timed([&] { sourceBytes = DecompileAll(package, classes, 1, failed); }); });
        // sourceBytes and failed printed below come from this pass's last run.
        const double all = Median(
            runs,
            [&] {
                return Timed([&] { sourceBytes = DecompileAll(package, classes, cores, failed); });
            });
        std::fprintf(stderr,
                     "%s: %u classes, %u functions/states/classes walked (%u whole), %zu tokens, "
                     "%.1f MB of code; %.1f MB of source, %u classes not decompiled\n",
                     label.c_str(), static_cast<unsigned>(classes.size()), walked.Objects,
                     walked.Complete, walked.Tokens, static_cast<double>(walked.CodeBytes) / 1e6,
                     static_cast<double>(sourceBytes) / 1e6, failed);
        // The export count fills the records column of every figure for this input.
        const auto records = static_cast<unsigned>(package.Exports.Records.size());
        figures.push_back({"walk every function, state and class: " + label, records, walk, "ms"});
        figures.push_back({"peak memory after the walk: " + label, records, walkPeak, "MiB"});
        figures.push_back({"decompile every class, 1 thread: " + label, records, one, "ms"});
        figures.push_back({"decompile every class, " + std::to_string(cores) + " threads: " + label,
                           records, all, "ms"});
        // Still the process-wide peak, so it also covers earlier inputs and the walk.
        figures.push_back({"peak memory after decompiling: " + label, records, PeakMiB(), "MiB"});
    }
    PrintFigures(figures);
    return 0;
}
