// Loads each input as a package file. Whatever the bytes, the load must end
// with the package or with one standard exception: no crash, no hang, no
// sanitizer report, no memory beyond what the file's size justifies.

#include "FuzzPackage.h"

#include "package/pkgResolver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzMemoryBudget budget(size);
    std::unique_ptr<pkgPackage> package = FuzzLoadChecked(data, size, budget);
    if (!package)
        return 0;

    // What a package set does with the tables: the packages imported from,
    // and each import's path looked up among the exports (of this package,
    // standing in for the defining one), however the records nest or loop.
    const pkgResolver resolver(nullptr);
    resolver.Dependencies(*package);
    const size_t imports = std::min<size_t>(package->Imports.Records.size(), 256);
    for (size_t i = 0; i < imports; ++i)
    {
        const std::vector<std::string> path =
            pkgResolver::ImportPath(*package, static_cast<int32_t>(i));
        if (path.size() > 1)
            pkgResolver::FindExportByPath(*package,
                                          std::vector<std::string>(path.begin() + 1, path.end()));
    }
    return 0;
}
