// pakscope-bench-ue3: what Unreal Engine 3 packages cost. Opening a package
// of N records per table stored plain and in LZO-compressed chunks, beside a
// UE2 package of the same counts (time and the peak memory the open adds);
// and reading every export's bytes of a package of about 100 MB of object
// data, stored plain and compressed, beside liblzo2 alone decompressing the
// same blocks.
//
//   pakscope-bench-ue3 [--runs N] [--dir DIR] [--data MB] [SIZE...]
//   (sizes default to 1000000; --data 0 leaves the reading out)
//   pakscope-bench-ue3 --open PATH   (one open; prints the peak memory it added, MiB)

#include "BenchSupport.h"
#include "PackageGenerator.h"
#include "UE3Packages.h"

#include "package/pkgPackage.h"
#include "package/pkgTables.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include <unistd.h>

#include <lzo/lzo1x.h>
#include <wx/init.h>
#include <wx/log.h>

namespace
{
std::unique_ptr<pkgPackage> Load(const std::string& path)
{
    auto package = std::make_unique<pkgPackage>();
    package->OpenFile(wxString::FromUTF8(path));
    return package;
}

struct OpenFigures
{
    double Ms = 0;
    double PeakMiB = 0; // added by the open, above what the process held before
};

// The peak memory of one open, in a process of its own (this program with
// --open PATH), so that no earlier open's heap hides it.
double OpenPeakMiB(const std::string& self, const std::string& path)
{
    const std::string command = "'" + self + "' --open '" + path + "'";
    FILE* child = popen(command.c_str(), "r");
    double peak = 0;
    if (child)
    {
        if (std::fscanf(child, "%lf", &peak) != 1)
            peak = 0;
        pclose(child);
    }
    return peak;
}

OpenFigures Open(const std::string& self, const std::string& path, int runs)
{
    OpenFigures figures;
    figures.PeakMiB = OpenPeakMiB(self, path);
    figures.Ms = Median(runs, [&] { return Timed([&] { Load(path); }); });
    return figures;
}

uint32_t Get32(const uint8_t* bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

// Milliseconds to read every export's bytes through the package, as the
// object pane and the hex view read them; and how many bytes that is.
double ReadExports(pkgPackage& package, uint64_t& bytes)
{
    std::vector<uint8_t> buffer;
    bytes = 0;
    return Timed(
        [&]
        {
            for (const pkgExportItem& item : package.Exports.Records)
            {
                const auto size = static_cast<size_t>(item.SerialSize.Value);
                buffer.resize(size);
                package.ReadRange(static_cast<uint64_t>(item.SerialOffset.Value), buffer.data(),
                                  size);
                bytes += size;
            }
        });
}

// Milliseconds for liblzo2 alone to decompress every block of the file's
// chunks (the file already in memory), and the bytes it gives.
double DecompressBlocks(const std::vector<uint8_t>& file,
                        const std::vector<pkgCompressedChunk>& chunks, uint64_t& bytes)
{
    std::vector<uint8_t> out(0x20000);
    bytes = 0;
    return Timed(
        [&]
        {
            for (const pkgCompressedChunk& chunk : chunks)
            {
                const uint8_t* header = file.data() + chunk.CompressedOffset;
                const uint32_t blockSize = Get32(header + 4);
                const uint32_t size = Get32(header + 12);
                const uint32_t blocks = (size + blockSize - 1) / blockSize;
                const uint8_t* data = header + 16 + 8 * blocks;
                for (uint32_t b = 0; b < blocks; ++b)
                {
                    const uint32_t compressed = Get32(header + 16 + 8 * b);
                    const uint32_t uncompressed = Get32(header + 20 + 8 * b);
                    out.resize(uncompressed);
                    lzo_uint length = uncompressed;
                    lzo1x_decompress_safe(data, compressed, out.data(), &length, nullptr);
                    bytes += length;
                    data += compressed;
                }
            }
        });
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer library;
    wxLog::EnableLogging(false); // the reader's timing lines
    if (lzo_init() != LZO_E_OK)
        return 1;
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0)
    {
        const double before = StatusMiB("VmRSS");
        const auto package = Load(argv[2]);
        std::printf("%.2f\n", PeakMiB() - before);
        return 0;
    }
    const std::string self = "/proc/" + std::to_string(getpid()) + "/exe";

    unsigned dataMegabytes = 100;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            dataMegabytes = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else
            rest.push_back(argv[i]);
    BenchArguments arguments = ParseBenchArguments(static_cast<int>(rest.size()), rest.data(), 5);
    if (arguments.Sizes.empty())
        arguments.Sizes = {1000000};

    std::vector<Figure> figures;
    for (unsigned size : arguments.Sizes)
    {
        std::fprintf(stderr, "%u records per table\n", size);
        auto add = [&](const std::string& name, double value, const char* unit)
        {
            figures.push_back(Figure{name, size, value, unit});
            std::fprintf(stderr, "  %-44s %10.2f %s\n", name.c_str(), value, unit);
        };
        const GeneratedPackage ue2 = GeneratePackage(arguments.Directory, size);
        const GeneratedPackage plain = GenerateUE3Package(arguments.Directory, size, 0);
        const GeneratedPackage lzo = GenerateUE3Package(arguments.Directory, size, 2);
        add("file size UE2", static_cast<double>(ue2.Bytes) / (1024.0 * 1024.0), "MiB");
        add("file size UE3 plain", static_cast<double>(plain.Bytes) / (1024.0 * 1024.0), "MiB");
        add("file size UE3 LZO", static_cast<double>(lzo.Bytes) / (1024.0 * 1024.0), "MiB");

        const OpenFigures openUe2 = Open(self, ue2.Path, arguments.Runs);
        const OpenFigures openPlain = Open(self, plain.Path, arguments.Runs);
        const OpenFigures openLzo = Open(self, lzo.Path, arguments.Runs);
        add("OpenFile UE2", openUe2.Ms, "ms");
        add("OpenFile UE3 plain", openPlain.Ms, "ms");
        add("OpenFile UE3 LZO", openLzo.Ms, "ms");
        add("OpenFile UE3 plain / UE2", openPlain.Ms / openUe2.Ms, "x");
        add("OpenFile UE3 LZO / UE3 plain", openLzo.Ms / openPlain.Ms, "x");
        add("peak memory of the open, UE2", openUe2.PeakMiB, "MiB");
        add("peak memory of the open, UE3 plain", openPlain.PeakMiB, "MiB");
        add("peak memory of the open, UE3 LZO", openLzo.PeakMiB, "MiB");
    }

    if (dataMegabytes > 0)
    {
        std::fprintf(stderr, "%u MB of object data\n", dataMegabytes);
        const GeneratedPackage plain =
            GenerateUE3DataPackage(arguments.Directory, dataMegabytes, 0);
        const GeneratedPackage lzo = GenerateUE3DataPackage(arguments.Directory, dataMegabytes, 2);
        auto add = [&](const std::string& name, double value, const char* unit)
        {
            figures.push_back(Figure{name, plain.Records, value, unit});
            std::fprintf(stderr, "  %-44s %10.2f %s\n", name.c_str(), value, unit);
        };
        add("file size data, plain", static_cast<double>(plain.Bytes) / 1e6, "MB");
        add("file size data, LZO", static_cast<double>(lzo.Bytes) / 1e6, "MB");

        uint64_t bytes = 0;
        const auto plainPackage = Load(plain.Path);
        const double plainMs =
            Median(arguments.Runs, [&] { return ReadExports(*plainPackage, bytes); });
        add("read every export, plain", static_cast<double>(bytes) / 1e3 / plainMs, "MB/s");

        const auto lzoPackage = Load(lzo.Path);
        const double lzoMs =
            Median(arguments.Runs, [&] { return ReadExports(*lzoPackage, bytes); });
        add("read every export, LZO", static_cast<double>(bytes) / 1e3 / lzoMs, "MB/s");

        std::ifstream in(lzo.Path, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        const std::vector<pkgCompressedChunk>& chunks = lzoPackage->Header.UE3.Chunks;
        uint64_t decompressed = 0;
        const double libraryMs =
            Median(arguments.Runs, [&] { return DecompressBlocks(file, chunks, decompressed); });
        add("lzo1x_decompress_safe alone, every block",
            static_cast<double>(decompressed) / 1e3 / libraryMs, "MB/s");
        add("read every export, LZO / library alone", libraryMs / lzoMs, "x");
    }
    PrintFigures(figures);
    return 0;
}
