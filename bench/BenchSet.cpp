// pakscope-bench-set: loading a game-sized package set on every core
// against reading the same tables one file after another, and the memory
// the loaded set keeps against the size of its tables and of its files.
//
//   pakscope-bench-set [--runs N] [--dir DIR] [PACKAGES]   (default 700 packages)
//
// The packages are made up: 500 to 4,000 names and exports and a quarter as
// many imports each, followed by 50 to 350 KiB of object data that the set
// never reads, spread over seven folders.

#include "BenchSupport.h"

#include "package/pkgPackageSet.h"
#include "package/pkgPackage.h"
#include "support/PackageWriter.h"

#include <filesystem>
#include <random>
#include <thread>

#include <wx/init.h>
#include <wx/log.h>

namespace
{
const char* const Folders[] = {"System",     "Textures", "Sounds", "StaticMeshes",
                               "Animations", "Maps",     "Music"};

// Writes the set under root unless a finished one is there; returns its bytes.
uint64_t WriteSet(const std::string& root, int packages)
{
    namespace fs = std::filesystem;
    const std::string done = root + "/.complete";
    uint64_t bytes = 0;
    if (!fs::exists(done))
    {
        fs::remove_all(root);
        for (const char* folder : Folders)
            fs::create_directories(root + "/" + folder);
        std::mt19937 random(20261217);
        std::uniform_int_distribution<int> records(500, 4000), padding(50 << 10, 350 << 10);
        for (int p = 0; p < packages; ++p)
        {
            PackageWriter writer;
            const int count = records(random);
            writer.Name("None");
            for (int i = 1; i < count; ++i)
                writer.Name("Object" + std::to_string(i) + "_" + std::to_string(p), 0x70010);
            for (int i = 0; i < count / 4; ++i)
                writer.Import({1, 2, i > 0 ? -1 : 0, 3 + i % (count - 3)});
            for (int i = 0; i < count; ++i)
                writer.Export({-1 - i % (count / 4), 0, i > 8 ? 1 + i % 8 : 0, 1 + i % (count - 1),
                               0x70004, 64, 0x40 + 64 * i});
            std::vector<uint8_t> file = writer.Bytes();
            file.resize(file.size() + static_cast<size_t>(padding(random)), 0);
            WriteFile(root + "/" + Folders[p % 7] + "/Package" + std::to_string(p) + ".u", file);
        }
        WriteFile(done, {});
    }
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            bytes += entry.file_size();
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer library;
    BenchArguments arguments = ParseBenchArguments(argc, argv, 5);
    const int packages = arguments.Sizes.empty() ? 700 : static_cast<int>(arguments.Sizes[0]);
    const std::string root = arguments.Directory + "/set-" + std::to_string(packages);
    const uint64_t fileBytes = WriteSet(root, packages);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    wxLog::EnableLogging(false); // the reader's timing lines

    // One file after another, each read whole (header and tables) and let go.
    uint64_t tableBytes = 0;
    const double sequential =
        Median(arguments.Runs,
               [&]
               {
                   return Timed(
                       [&]
                       {
                           std::vector<wxString> files;
                           std::string error;
                           pkgPackageSet::ListPackageFiles(root, true, files, error);
                           tableBytes = 0;
                           for (const wxString& file : files)
                           {
                               pkgPackage package;
                               package.OpenFile(pkgPackageSet::Join(root, file));
                               for (const pkgTableInfo& table : package.Tables)
                                   tableBytes += table.Size;
                           }
                       });
               });

    // The same set on one thread: what keeping every package costs, apart
    // from the threads.
    const double oneThread = Median(arguments.Runs,
                                    [&]
                                    {
                                        pkgPackageSet set;
                                        return Timed([&] { set.Load({root}, nullptr, 1); });
                                    });

    double setMiB = 0;
    const double parallel =
        Median(arguments.Runs,
               [&]
               {
                   const double before = StatusMiB("VmRSS");
                   pkgPackageSet set;
                   const double ms = Timed([&] { set.Load({root}); });
                   setMiB = StatusMiB("VmRSS") - before;
                   if (set.GetEntries().size() != static_cast<size_t>(packages))
                       std::fprintf(stderr, "only %zu packages loaded\n", set.GetEntries().size());
                   return ms;
               });

    const double floor = sequential / cores;
    std::printf("| %d packages, %.1f MiB of files, %.1f MiB of tables, %u cores |\n", packages,
                static_cast<double>(fileBytes) / (1 << 20),
                static_cast<double>(tableBytes) / (1 << 20), cores);
    PrintFigures({
        {"set: tables read one file after another", static_cast<unsigned>(packages), sequential,
         "ms"},
        {"set: loaded on one thread", static_cast<unsigned>(packages), oneThread, "ms"},
        {"set: loaded on every core", static_cast<unsigned>(packages), parallel, "ms"},
        {"set: loaded / (one after another / cores)", static_cast<unsigned>(packages),
         parallel / floor, "x"},
        {"set: memory the loaded set keeps", static_cast<unsigned>(packages), setMiB, "MiB"},
    });
    return 0;
}
