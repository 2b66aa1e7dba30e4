// pakscope-bench: what the reader, the list models and the tree builders
// cost on made-up packages of 10,000 to 1,000,000 records per table, with
// the floor every load figure is measured against.
//
//   pakscope-bench [--runs N] [--dir DIR] [SIZE...]   (sizes default to 10000 100000 1000000)

#include "BenchSupport.h"
#include "Floor.h"
#include "PackageGenerator.h"

#include "controls/psListModel.h"
#include "package/pkgFlags.h"
#include "package/pkgPackage.h"
#include "views/psColumnSets.h"
#include "views/psPageSet.h"

#include <fstream>
#include <iterator>
#include <memory>

#include <wx/init.h>
#include <wx/log.h>

namespace
{
// Reads the whole file as bytes for the floor; a file that cannot be opened yields an empty
// vector.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::unique_ptr<pkgPackage> Load(const std::string& path)
{
    // The package is returned open, so its destruction counts wherever the caller lets it go. In
    // the OpenFile figure it is a temporary, dropped inside the timed lambda.
    auto package = std::make_unique<pkgPackage>();
    package->OpenFile(wxString::FromUTF8(path));
    return package;
}

// One export list model, defined and sized as the page does.
std::unique_ptr<psListModel> ExportModel(const pkgPackage& package)
{
    auto model = std::make_unique<psListModel>();
    DefineExportColumns(*model, package);
    return model;
}

void Bench(const GeneratedPackage& generated, int runs, std::vector<Figure>& figures)
{
    const unsigned n = generated.Records;
    // Each figure is recorded with the table size and echoed to stderr as soon as it is measured,
    // its name padded to 44 columns.
    auto add = [&](const std::string& name, double value, const char* unit = "ms")
    {
        figures.push_back(Figure{name, n, value, unit});
        std::fprintf(stderr, "  %-44s %10.2f %s\n", name.c_str(), value, unit);
    };
    // The byte count is divided by 1024 * 1024, so a file of 52,428,800 bytes shows as 50.00 MiB.
    add("file size", static_cast<double>(generated.Bytes) / (1024.0 * 1024.0), "MiB");

    const std::vector<uint8_t> bytes = ReadFile(generated.Path);
    const double floor = Median(runs,
                                [&]
                                {
                                    // New tables are made in each run but outside Timed, so only
                                    // the decoding itself is measured.
                                    FloorTables tables;
                                    return Timed([&] { DecodeFloor(bytes, tables); });
                                });
    add("floor: decode into flat arrays", floor);
    const double open = Median(runs, [&] { return Timed([&] { Load(generated.Path); }); });
    add("OpenFile", open);
    // The ratio of the two figures: for example, 120 ms against 40 ms gives 3.00 x.
    add("OpenFile / floor", open / floor, "x");

    // One package, loaded outside any timing, serves all the page, filter, sort and tree figures
    // below.
    const auto package = Load(generated.Path);
    for (const psPageInfo* page : psPagesOfKind(psPageKind::List))
    {
        add(std::string("build list page ") + page->Caption,
            Median(runs,
                   [&]
                   {
                       // Each run gets a fresh model, so it defines the page's columns from
                       // nothing.
                       psListModel model;
                       return Timed([&] { page->DefineColumns(model, *package); });
                   }));
    }

    // Filters: a regular expression on "ObjectName", a number on the "# of"
    // of "Class"; the first run computes the column's texts, the second
    // finds them cached.
    using C = psExportColumns;
    // One entry for each export column up to C::ObjectFlags; only the filtered column's entry is
    // filled in.
    std::vector<wxString> regex(C::ObjectFlags + 1);
    regex[C::ObjectName] = "^[A-M].*[0-9]7$";
    std::vector<wxString> number(C::ObjectFlags + 1);
    number[C::ClassIndex] = "-12";
    double again = 0;
    // again is overwritten in every run, so the figure reported for the second pass comes from the
    // last run and is not a median.
    const double first = Median(runs,
                                [&]
                                {
                                    // Creating the model and defining its columns stay outside
                                    // Timed; only ApplyFilters is measured.
                                    auto model = ExportModel(*package);
                                    const double t = Timed([&] { model->ApplyFilters(regex, 4); });
                                    again = Timed([&] { model->ApplyFilters(regex, 4); });
                                    return t;
                                });
    add("ApplyFilters regex ObjectName, first", first);
    add("ApplyFilters regex ObjectName, again", again);
    add("ApplyFilters number # of Class",
        Median(runs,
               [&]
               {
                   auto model = ExportModel(*package);
                   return Timed([&] { model->ApplyFilters(number, 4); });
               }));

    const std::pair<const char*, int> sorts[] = {
        {"ObjectName", C::ObjectName}, {"Package", C::Package}, {"#", C::Index}};
    // Each sort starts from a freshly defined model that is built outside Timed.
    for (const auto& [name, column] : sorts)
    {
        add(std::string("SortBy ") + name,
            Median(runs,
                   [&]
                   {
                       auto model = ExportModel(*package);
                       if (column == C::Index)
                           model->SortBy(C::ObjectName, false); // away from "#", so that it sorts
                       return Timed([&] { model->SortBy(column, false); });
                   }));
    }

    for (const psPageInfo* page : psPagesOfKind(psPageKind::Tree))
    {
        // Each view a tree page names is built once per run, addressed by its position in
        // ViewNames.
        const std::vector<std::string>& views = page->ViewNames();
        for (size_t view = 0; view < views.size(); ++view)
            add(std::string("BuildTree ") + page->Name + " " + views[view],
                Median(runs,
                       [&] {
                           return Timed([&] { page->BuildTree(*package, static_cast<int>(view)); });
                       }));
    }
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer library;
    wxLog::EnableLogging(false); // the reader's timing lines

    // Sizes given on the command line replace the three default table sizes.
    BenchArguments arguments = ParseBenchArguments(argc, argv, 5);
    if (arguments.Sizes.empty())
        arguments.Sizes = {10000, 100000, 1000000};

    std::vector<Figure> figures;
    // Each size gets its own generated package. The figures of all sizes are collected and printed
    // together at the end.
    for (unsigned size : arguments.Sizes)
    {
        std::fprintf(stderr, "%u records per table\n", size);
        Bench(GeneratePackage(arguments.Directory, size), arguments.Runs, figures);
    }
    PrintFigures(figures);
    return 0;
}
