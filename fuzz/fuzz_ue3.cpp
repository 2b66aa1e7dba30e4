// Loads each input as an Unreal Engine 3 package file, plain or stored in
// compressed chunks. Whatever the bytes, the load must end with the package
// or with one standard exception; a package that loads gives its names,
// paths and kind lines, and the bytes of its objects read through the
// chunked source or fail with a message: no crash, no hang, no sanitizer
// report, no memory beyond what the input justifies.

#include "FuzzPackage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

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
    package->DescribeKind();

    // Names and paths of every record (the number rule on each name).
    const auto exports =
        static_cast<int32_t>(std::min<size_t>(package->Exports.Records.size(), 512));
    const auto imports =
        static_cast<int32_t>(std::min<size_t>(package->Imports.Records.size(), 512));
    for (int32_t i = 1; i <= exports; ++i)
        package->GetObjectPath(i);
    for (int32_t i = 1; i <= imports; ++i)
        package->GetObjectPath(-i);

    // The objects' bytes, as the Hex tab and the decoders read them: from
    // the uncompressed package, a block at a time.
    std::vector<uint8_t> buffer(64 * 1024);
    for (int32_t i = 0; i < std::min<int32_t>(exports, 64); ++i)
    {
        const pkgExportItem& item = package->Exports.Records[static_cast<size_t>(i)];
        if (item.SerialSize.Value <= 0 || item.SerialOffset.Value < 0)
            continue;
        const size_t count =
            std::min<size_t>(static_cast<size_t>(item.SerialSize.Value), buffer.size());
        try
        {
            package->ReadRange(static_cast<uint64_t>(item.SerialOffset.Value), buffer.data(),
                               count);
        }
        catch (const std::exception& e)
        {
            FuzzCheck(e.what()[0] != '\0', "a read failed without a message");
        }
    }
    budget.Check("after reading the objects");
    return 0;
}
