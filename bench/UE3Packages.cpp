/*
 * Builds made-up UE3 package files for the benchmarks from a fixed seed, so the same arguments
 * always give the same bytes, and reuses a file already at the computed path instead of building
 * it again. Each generator follows the same path: PathOf names the file, Reuse returns early when
 * it exists, a UE3PackageWriter is filled, and Finish writes it and records its size.
 * GenerateUE3Package fills the name table first, then imports, then exports, because imports name
 * their classes and packages by name index and exports refer back to imports and to earlier
 * exports. GenerateUE3DataPackage makes one class import and many large exports of it.
 */
#include "UE3Packages.h"

#include "support/UE3PackageWriter.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

namespace
{
// The seed is part of every file name, so files built with another seed are never reused; both
// generators restart the Mersenne Twister from it.
constexpr uint32_t Seed = 20261217;
// Word draws indices 0 to 31 from this table, so it must keep exactly 32 entries.
const char* const Syllables[] = {"Static", "Mesh",   "Actor",  "Light", "Point", "Spot",  "Sound",
                                 "Cue",    "Node",   "Player", "Start", "Decal", "Emit",  "ter",
                                 "Brush",  "Volume", "Kismet", "Seq",   "Var",   "Event", "Action",
                                 "Mat",    "Inst",   "Const",  "Tex",   "2D",    "Comp",  "Path",
                                 "Nav",    "Cover",  "Link",   "Fog"};

// For example, index 9 with the draws "Light" and "Mesh" gives "LightMesh9", while index 16 gives
// the bare syllables, which may repeat an earlier name.
std::string Word(std::mt19937& random, size_t index)
{
    // 1 to 5 syllables and, for most, the index: varied lengths, nearly
    // every name unique, some with a digit inside as real names have.
    std::uniform_int_distribution<int> count(1, 5), pick(0, 31);
    std::string word;
    for (int i = count(random); i > 0; --i)
        word += Syllables[pick(random)];
    return index % 8 == 0 ? word : word + std::to_string(index);
}

// For example, directory "out", stem "bench-ue3-1000" and compression 2 give
// "out/bench-ue3-1000-<seed>-lzo.upk"; any nonzero compression gets "-lzo".
std::string PathOf(const std::string& directory, const std::string& stem, uint32_t compression)
{
    return directory + "/" + stem + "-" + std::to_string(Seed) + (compression ? "-lzo" : "-plain") +
           ".upk";
}

// A file that exists at the path counts as built. The error_code overload keeps exists from
// throwing, and an error there reads as absent, so the package is built again.
bool Reuse(GeneratedPackage& result)
{
    std::error_code error;
    if (!std::filesystem::exists(result.Path, error))
        return false;
    result.Bytes = std::filesystem::file_size(result.Path);
    return true;
}

// Directory creation errors are kept in error rather than thrown; the size recorded is the one on
// disk after writing.
void Finish(GeneratedPackage& result, const std::string& directory, const UE3PackageWriter& w)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    w.Write(result.Path);
    result.Bytes = std::filesystem::file_size(result.Path);
}
} // namespace

GeneratedPackage GenerateUE3Package(const std::string& directory, uint32_t records,
                                    uint32_t compression)
{
    GeneratedPackage result;
    result.Records = records;
    // The record count is in the stem, so each size has its own file.
    result.Path = PathOf(directory, "bench-ue3-" + std::to_string(records), compression);
    if (Reuse(result))
        return result;

    std::mt19937 random(Seed);
    UE3PackageWriter w;
    w.Compression = compression;
    w.Names.reserve(records);
    w.Exports.reserve(records);
    w.Imports.reserve(records);

    // These sixteen names take indices 0 to 15, and the code below uses those indices directly: 1
    // Core, 2 Engine, 3 Package, 4 Class, 5 to 15 the class names. anyName and classLikeName start
    // at 16 to leave them out.
    const char* known[] = {"None",        "Core",           "Engine",     "Package",
                           "Class",       "Object",         "Actor",      "Texture2D",
                           "SoundCue",    "IntProperty",    "StaticMesh", "Function",
                           "StrProperty", "ObjectProperty", "Material",   "Level"};
    for (const char* name : known)
        w.Name(name, 0x0007001000000000);
    while (w.Names.size() < records)
        w.Name(Word(random, w.Names.size()), 0x0007001000000000);
    std::uniform_int_distribution<int32_t> anyName(16, static_cast<int32_t>(records) - 1);
    // The engine names what it places after its class (StaticMeshActor_12):
    // numbered objects take one of a few thousand class-like names.
    std::uniform_int_distribution<int32_t> classLikeName(
        16, std::max<int32_t>(16, std::min<int32_t>(2015, static_cast<int32_t>(records) - 1)));
    // Numbered objects draw from the first few thousand generated names: with 1000 records from 16
    // to 999, with 100000 from 16 to 2015. Unnumbered ones may take any generated name.
    auto objectName = [&](int32_t number)
    { return number > 0 ? classLikeName(random) : anyName(random); };
    // Most placed objects carry a number; a few numbers run high.
    auto number = [&random]
    {
        // About 30 in 100 objects get no number, 65 a number from 1 to 40 and 5 a number from 1 to
        // 5000.
        const uint32_t roll = random() % 100;
        return roll < 30   ? 0
               : roll < 95 ? static_cast<int32_t>(1 + random() % 40)
                           : static_cast<int32_t>(1 + random() % 5000);
    };

    // Imports: ten packages; in them classes and groups; in the groups objects.
    std::vector<int32_t> packages, classes, groups;
    const int32_t classWord = 4, packageWord = 3;
    // The first two packages are named Core and Engine, indices 1 and 2; the other eight take
    // random names.
    for (int i = 0; i < 10; ++i)
        packages.push_back(w.Import(
            UE3Import().ClassIn(1).OfClass(packageWord).Named(i < 2 ? 1 + i : anyName(random))));
    // Odd name indices go into packages[1], Engine, and even ones into packages[0], Core: 5,
    // Class, lands in Engine.
    for (int32_t word : {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        classes.push_back(
            w.Import(UE3Import().ClassIn(1).OfClass(classWord).In(packages[word % 2]).Named(word)));
    std::uniform_int_distribution<size_t> anyPackage(0, packages.size() - 1);
    // Each pass adds a class import when roll is under 10, plus a group (a Package-class import)
    // when it is under 3; the first pass has no groups, so it adds both. Otherwise it adds an
    // object of class 7, 8 or 9 (Texture2D, SoundCue, IntProperty) inside a random group. The loop
    // may end one import past records.
    while (w.Imports.size() < records)
    {
        const uint32_t roll = random() % 100;
        if (roll < 10 || groups.empty())
        {
            classes.push_back(w.Import(UE3Import()
                                           .ClassIn(1)
                                           .OfClass(classWord)
                                           .In(packages[anyPackage(random)])
                                           .Named(anyName(random))));
            if (roll < 3 || groups.empty())
                groups.push_back(w.Import(UE3Import()
                                              .ClassIn(1)
                                              .OfClass(packageWord)
                                              .In(packages[anyPackage(random)])
                                              .Named(anyName(random))));
        }
        else
            w.Import(UE3Import()
                         .ClassIn(2)
                         .OfClass(7 + static_cast<int32_t>(random() % 3))
                         .In(groups[random() % groups.size()])
                         .Named(0, 0));
        // Only the last import of the pass is renamed: the group when a class and a group were
        // both added, so the new class keeps its anyName name.
        UE3Import& placed = w.Imports.back();
        const int32_t n = number();
        placed.Named(objectName(n), n);
    }

    // Exports: classes with members, and data objects with sub-objects a
    // few levels deep; each with 16 to 96 bytes of data, a tag list's worth.
    std::vector<int32_t> exportedClasses;
    // Depth counts nesting below a top-level holder; nothing deeper than 3 is added here, which
    // keeps chains at most four levels.
    std::vector<std::pair<int32_t, int>> holders; // an export and its depth
    std::vector<uint8_t> data;
    while (w.Exports.size() < records)
    {
        const uint32_t roll = random() % 100;
        // Data is 16 to 96 bytes; in each group of eight, the first four bytes are 0 to 15 and the
        // last four zero.
        data.resize(16 + random() % 81);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i % 8 < 4 ? random() % 16 : 0);
        UE3Export item;
        const int32_t n = number();
        item.Named(objectName(n), n);
        // About 8 in 100 exports are classes, and the first one always is, so holders is never
        // empty for the branches below. A class extends an exported class half the time once there
        // is one, else an imported class.
        if (roll < 8 || holders.empty())
        {
            item.Extends(!exportedClasses.empty() && random() % 2
                             ? exportedClasses[random() % exportedClasses.size()]
                             : classes[random() % classes.size()])
                .Flags(0x0007000400000000 | 0x4000000);
            const int32_t cls = w.Export(item, data);
            exportedClasses.push_back(cls);
            holders.emplace_back(cls, 0);
        }
        else if (roll < 50)
        {
            // Members take one of classes[2] to classes[10], the imports of names 7 to 15, and
            // become holders while under depth 3.
            const auto [holder, depth] = holders[random() % holders.size()];
            item.OfClass(classes[2 + random() % 9]).In(holder).Flags(0x0007000400000000);
            const int32_t member = w.Export(item, data);
            if (depth < 3)
                holders.emplace_back(member, depth + 1);
        }
        else
        {
            // A data object is nested under a holder one time in three, otherwise it is top level,
            // outer 0, and becomes a new depth-0 holder.
            const bool nested = random() % 3 == 0;
            const auto [holder, depth] = holders[random() % holders.size()];
            item.OfClass(!exportedClasses.empty() && random() % 4 == 0
                             ? exportedClasses[random() % exportedClasses.size()]
                             : classes[random() % classes.size()])
                .In(nested ? holder : 0)
                .Flags(0x0007000400000000);
            const int32_t object = w.Export(item, data);
            if (!nested || depth < 3)
                holders.emplace_back(object, nested ? depth + 1 : 0);
        }
    }
    Finish(result, directory, w);
    return result;
}

// A reused file reports 0 records, since the export count is not read back from it.
GeneratedPackage GenerateUE3DataPackage(const std::string& directory, unsigned megabytes,
                                        uint32_t compression)
{
    GeneratedPackage result;
    result.Path = PathOf(directory, "bench-ue3-data-" + std::to_string(megabytes), compression);
    if (Reuse(result))
    {
        result.Records = 0;
        return result;
    }

    std::mt19937 random(Seed);
    UE3PackageWriter w;
    w.Compression = compression;
    const int32_t texture = w.Import(UE3Import()
                                         .ClassIn(w.NameOf("Core"))
                                         .OfClass(w.NameOf("Class"))
                                         .Named(w.NameOf("Texture2D")));
    const int32_t name = w.NameOf("Data");
    // Decimal megabytes: 10 gives 10,000,000 bytes. The loop stops once written reaches the total,
    // so it may pass it by up to one export.
    const uint64_t total = uint64_t{megabytes} * 1000 * 1000;
    uint64_t written = 0;
    std::vector<uint8_t> data;
    while (written < total)
    {
        // Each export holds 16384 to 262143 bytes.
        data.resize(16384 + random() % (256 * 1024 - 16384));
        // Stretches of noise, runs and copies of what came before.
        for (size_t i = 0; i < data.size();)
        {
            // Stretches are 16 to 255 bytes, cut at the end of the buffer. Kind 0 is noise, 1 a
            // run of the stretch length, 2 a copy from 512 bytes back and 3 from 256 back: kind 3
            // at i = 600 copies data[344]. Below offset 512 the copies write the low byte of i
            // instead.
            const size_t length = std::min<size_t>(data.size() - i, 16 + random() % 240);
            const uint32_t kind = random() % 4;
            for (size_t k = 0; k < length; ++k, ++i)
                data[i] = kind == 0   ? static_cast<uint8_t>(random())
                          : kind == 1 ? static_cast<uint8_t>(length)
                          : i >= 512  ? data[i - 512 + (kind == 2 ? 0 : 256)]
                                      : static_cast<uint8_t>(i);
        }
        w.Export(UE3Export()
                     .OfClass(texture)
                     .Named(name, static_cast<int32_t>(w.Exports.size() + 1))
                     .Flags(0x0007000400000000),
                 data);
        written += data.size();
    }
    result.Records = static_cast<uint32_t>(w.Exports.size());
    Finish(result, directory, w);
    return result;
}
