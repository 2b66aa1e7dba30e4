// Loads each input as a package file. Whatever the bytes, the load must end
// with the package or with one standard exception: no crash, no hang, no
// sanitizer report, no memory beyond what the file's size justifies.

#include "FuzzPackage.h"

#include "package/pkgResolver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
// A loaded table holds the records its header announced, each linked under
// a parent.
template <class Table> void CheckTable(const Table& table)
{
    FuzzCheck(table.Records.size() == table.Info.Items, "a table lost records");
    for (const auto& record : table.Records)
        FuzzCheck(record.Parent != nullptr, "a record has no parent");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzMemoryBudget budget(size);
    std::unique_ptr<pkgPackage> package = FuzzLoad(data, size);
    if (!package)
        return 0;
    budget.Check("after the load");
    FuzzCheck(package->Tables.size() == 3, "the table directory is not three tables");
    CheckTable(package->Exports);
    CheckTable(package->Imports);
    FuzzCheck(package->Names.Records.size() == package->Names.Info.Items,
              "the name table lost records");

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
