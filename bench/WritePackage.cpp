// pakscope-bench-package: writes a made-up package, as the benchmarks use
// them, and prints its path; for the scripts that time the real program.
//
//   pakscope-bench-package [--dir DIR] SIZE      (records per table)

#include "BenchSupport.h"
#include "PackageGenerator.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const BenchArguments arguments = ParseBenchArguments(argc, argv, 1);
    if (arguments.Sizes.size() != 1 || arguments.Sizes[0] == 0)
    {
        std::fprintf(stderr, "usage: pakscope-bench-package [--dir DIR] SIZE\n");
        return 2;
    }
    const GeneratedPackage package = GeneratePackage(arguments.Directory, arguments.Sizes[0]);
    std::printf("%s\n", package.Path.c_str());
    return 0;
}
