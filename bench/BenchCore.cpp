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
#include "package/pkgSerializer.h"
#include "views/psColumnSets.h"
#include "views/psTreeBuilders.h"

#include <fstream>
#include <iterator>
#include <memory>

#include <wx/init.h>
#include <wx/log.h>

namespace
{
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::unique_ptr<pkgSerializer> Load(const std::string& path)
{
    auto package = std::make_unique<pkgSerializer>();
    package->OpenFile(pkgFileChoice::FromPath(path));
    return package;
}

// One export list model, defined and sized as the page does.
std::unique_ptr<psListModel> ExportModel(const pkgSerializer& package)
{
    auto model = std::make_unique<psListModel>();
    DefineExportColumns(*model, package);
    return model;
}

void Bench(const GeneratedPackage& generated, int runs, std::vector<Figure>& figures)
{
    const unsigned n = generated.Records;
    auto add = [&](const std::string& name, double value, const char* unit = "ms")
    {
        figures.push_back(Figure{name, n, value, unit});
        std::fprintf(stderr, "  %-44s %10.2f %s\n", name.c_str(), value, unit);
    };
    add("file size", static_cast<double>(generated.Bytes) / (1024.0 * 1024.0), "MiB");

    const std::vector<uint8_t> bytes = ReadFile(generated.Path);
    const double floor = Median(runs,
                                [&]
                                {
                                    FloorTables tables;
                                    return Timed([&] { DecodeFloor(bytes, tables); });
                                });
    add("floor: decode into flat arrays", floor);
    const double open = Median(runs, [&] { return Timed([&] { Load(generated.Path); }); });
    add("OpenFile", open);
    add("OpenFile / floor", open / floor, "x");

    const auto package = Load(generated.Path);
    const struct
    {
        const char* Name;
        void (*Define)(psListModel&, const pkgSerializer&);
    } pages[] = {{"Tables", DefineTablesColumns},
                 {"Names", DefineNamesColumns},
                 {"Exports", DefineExportColumns},
                 {"Imports", DefineImportColumns}};
    for (const auto& page : pages)
    {
        add(std::string("build list page ") + page.Name,
            Median(runs,
                   [&]
                   {
                       psListModel model;
                       return Timed([&] { page.Define(model, *package); });
                   }));
    }

    // Filters: a regular expression on "ObjectName", a number on the "# of"
    // of "Class"; the first run computes the column's texts, the second
    // finds them cached.
    const std::vector<wxString> regex = {"", "", "^[A-M].*[0-9]7$"};
    const std::vector<wxString> number = {"", "", "", "", "", "-12"};
    double again = 0;
    const double first = Median(runs,
                                [&]
                                {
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

    const std::pair<const char*, int> sorts[] = {{"ObjectName", 2}, {"Package", 4}, {"#", 0}};
    for (const auto& [name, column] : sorts)
    {
        add(std::string("SortBy ") + name,
            Median(runs,
                   [&]
                   {
                       auto model = ExportModel(*package);
                       if (column == 0)
                           model->SortBy(2, false); // away from "#", so that it sorts
                       return Timed([&] { model->SortBy(column, false); });
                   }));
    }

    for (int mode = 0; mode < 7; ++mode)
        add("BuildTree exports " + ExportTreeModes()[static_cast<size_t>(mode)],
            Median(runs, [&] { return Timed([&] { BuildExportTree(*package, mode); }); }));
    for (int mode = 0; mode < 2; ++mode)
        add("BuildTree imports " + ImportTreeModes()[static_cast<size_t>(mode)],
            Median(runs, [&] { return Timed([&] { BuildImportTree(*package, mode); }); }));
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer library;
    wxLog::EnableLogging(false); // the reader's timing lines
    BuildFlagTables();

    BenchArguments arguments = ParseBenchArguments(argc, argv, 5);
    if (arguments.Sizes.empty())
        arguments.Sizes = {10000, 100000, 1000000};

    std::vector<Figure> figures;
    for (unsigned size : arguments.Sizes)
    {
        std::fprintf(stderr, "%u records per table\n", size);
        Bench(GeneratePackage(arguments.Directory, size), arguments.Runs, figures);
    }
    PrintFigures(figures);
    return 0;
}
