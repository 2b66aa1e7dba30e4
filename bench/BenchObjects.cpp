// pakscope-bench-objects: what reading objects costs. Decoding every
// property of every export of a map-like package (its bytes read, its tag
// list decoded) against reading the same bytes once; then the same with
// every value's text made, as pakscope-dump --properties makes them.
//
//   pakscope-bench-objects [--runs N] [--dir DIR] [MEGABYTES]
//
// The map-like package holds bulk objects beside its actors; the dense one
// (the same measures, second) is nothing but property lists.

#include "BenchSupport.h"
#include "ObjectPackages.h"

#include "package/pkgObjectData.h"
#include "package/pkgPropertyText.h"
#include "package/pkgPackage.h"

#include <wx/init.h>
#include <wx/log.h>

// Measures the map-like package, then the dense one. Each gets a plain read pass, a decode pass
// and a text pass, and each pass is the median of Runs timings over every export.
int main(int argc, char** argv)
{
    const BenchArguments arguments = ParseBenchArguments(argc, argv, 5);
    // Only the last size given is used, in megabytes; the default is 100.
    const unsigned megabytes = arguments.Sizes.empty() ? 100 : arguments.Sizes.back();
    // The initializer keeps wxWidgets set up until main returns, and logging is switched off so
    // that no messages interrupt the timings.
    wxInitializer initializer;
    wxLog::EnableLogging(false);
    for (bool dense : {false, true})
    {
        const std::string path = MapPackage(arguments.Directory, megabytes, dense);
        pkgPackage package;
        package.OpenFile(path);
        const auto exports = static_cast<unsigned>(package.Exports.Records.size());

        // One buffer is reused for every export. After the first run it is already as large as the
        // largest object, so later runs seldom allocate.
        std::vector<uint8_t> buffer;
        size_t properties = 0;
        const double read =
            Median(arguments.Runs,
                   [&]
                   {
                       return Timed(
                           [&]
                           {
                               for (const pkgExportItem& item : package.Exports.Records)
                               {
                                   // The buffer is resized to each export's serial size before its
                                   // bytes are read, so ReadRange always has room for them.
                                   buffer.resize(static_cast<size_t>(item.SerialSize.Value));
                                   package.ReadRange(static_cast<uint64_t>(item.SerialOffset.Value),
                                                     buffer.data(), buffer.size());
                               }
                           });
                   });
        const double decode =
            Median(arguments.Runs,
                   [&]
                   {
                       return Timed(
                           [&]
                           {
                               // The count is reset at the start of each run, so the number
                               // printed afterwards is one pass's total rather than a sum over
                               // runs.
                               properties = 0;
                               for (const pkgExportItem& item : package.Exports.Records)
                               {
                                   // Each export builds its own pkgObjectData, so this pass
                                   // includes reading the bytes as well as decoding the tag list.
                                   const pkgObjectData data(package, item);
                                   properties += data.Properties().Properties.size();
                               }
                           });
                   });
        const double texts =
            Median(arguments.Runs,
                   [&]
                   {
                       return Timed(
                           [&]
                           {
                               for (const pkgExportItem& item : package.Exports.Records)
                               {
                                   const pkgObjectData data(package, item);
                                   const pkgPropertyList& list = data.Properties();
                                   // The text for each property is made by its index and then
                                   // thrown away; only the time taken is kept.
                                   for (size_t i = 0; i < list.Properties.size(); ++i)
                                       pkgPropertyValueText(package, list, i, data.Bytes().data(),
                                                            data.Offset());
                               }
                           });
                   });
        // The megabytes shown are the size requested, not the size of the file.
        std::fprintf(stderr, "%u MB, %u exports, %zu properties\n", megabytes, exports, properties);
        const std::string kind = dense ? " (dense)" : " (map-like)";
        // The ratio is decode time over read time: for example, 200 ms of reading and 500 ms of
        // decoding shows as 2.5x.
        PrintFigures({
            {"read every export's bytes once" + kind, exports, read, "ms"},
            {"read and decode every property list" + kind, exports, decode, "ms"},
            {"decode / read" + kind, exports, decode / read, "x"},
            {"read, decode and make every value's text" + kind, exports, texts, "ms"},
        });
    }
    return 0;
}
