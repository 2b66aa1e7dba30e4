/*
 * Builds a synthetic package of a given number of names, imports and exports with the test
 * PackageWriter, drawing every choice from one mt19937 with a fixed seed. Names come first, so
 * that imports and exports can refer to them by index. Imports build packages, classes, groups and
 * objects in groups. Exports build classes, their members and data objects, each kept in a holders
 * list with its depth so that later exports can sit inside it. The file name holds only the count
 * and seed, and an existing file is reused, so a change in the drawing order needs a new seed or
 * the old file removed.
 */
#include "PackageGenerator.h"

#include "support/PackageWriter.h"

#include <filesystem>
#include <random>
#include <vector>

namespace
{
// Part of the file name; changing it makes new files instead of reusing old ones.
constexpr uint32_t Seed = 20261217;
const char* const Syllables[] = {"ac",    "tor", "pawn", "ex",    "light", "mesh",  "tex",  "ture",
                                 "sound", "em",  "it",   "ter",   "brush", "mover", "zone", "info",
                                 "weap",  "on",  "pick", "up",    "bot",   "team",  "game", "hud",
                                 "Fire",  "Ice", "Rock", "Metal", "Wood",  "Glass", "_",    "2"};

std::string Word(std::mt19937& random, size_t index)
{
    // 1 to 8 syllables and the index: varied lengths, every name unique.
    std::uniform_int_distribution<int> count(1, 8), pick(0, 31);
    std::string word;
    for (int i = count(random); i > 0; --i)
        word += Syllables[pick(random)];
    // Capitalises the first syllable; _ and 2 stay as they are.
    word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    // The appended index makes each word unique: tex and ture with index 20, for example, give
    // Texture20.
    return word + std::to_string(index);
}
} // namespace

GeneratedPackage GeneratePackage(const std::string& directory, uint32_t records)
{
    GeneratedPackage result;
    result.Records = records;
    result.Path =
        directory + "/bench-" + std::to_string(records) + "-" + std::to_string(Seed) + ".u";
    std::error_code error;
    // The error_code overload reports a failed check as absent, and the file is then rebuilt.
    if (std::filesystem::exists(result.Path, error))
    {
        result.Bytes = std::filesystem::file_size(result.Path);
        return result;
    }

    std::mt19937 random(Seed);
    PackageWriter w;
    w.Version = 69;
    w.Names.reserve(records);
    w.Exports.reserve(records);
    w.Imports.reserve(records);

    // Names: a few well-known ones, then made-up words.
    const char* known[] = {"None",        "Core",           "Engine",        "Package",
                           "Class",       "Object",         "Actor",         "Texture",
                           "Sound",       "IntProperty",    "FloatProperty", "Function",
                           "StrProperty", "ObjectProperty", "Mesh",          "Level"};
    // The sixteen known names take indices 0 to 15, which the import code uses directly: 1 and 2
    // name the first two packages, 3 and 4 the Package and Class kinds, and 5 to 15 the first
    // classes.
    for (const char* name : known)
        w.Name(name, 0x70010);
    std::uniform_int_distribution<uint32_t> flagBits(0, 31);
    while (w.Names.size() < records)
        w.Name(Word(random, w.Names.size()), 1u << flagBits(random));
    auto name = [&](uint32_t i) { return static_cast<int32_t>(i % records); };
    // Draws only made-up names, indices 16 and up; name() wraps any index into the table.
    std::uniform_int_distribution<uint32_t> anyName(16, records - 1);

    // Imports: ten packages; in them classes and groups; in the groups objects.
    std::vector<int32_t> packages, classes, groups;
    const int32_t classWord = 4, packageWord = 3;
    for (int i = 0; i < 10; ++i)
        packages.push_back(w.Import(TestImport()
                                        .ClassIn(1)
                                        .OfClass(packageWord)
                                        .Named(i < 2 ? 1 + i : name(anyName(random)))));
    const int32_t objectClass =
        w.Import(TestImport().ClassIn(1).OfClass(classWord).In(packages[0]).Named(5));
    classes.push_back(objectClass);
    const int32_t actorClass =
        w.Import(TestImport().ClassIn(1).OfClass(classWord).In(packages[1]).Named(6));
    classes.push_back(actorClass);
    // Names 7 to 15 become classes, the odd ones in the package named Engine and the even ones in
    // Core's. With Object and Actor, this makes eleven classes.
    for (int32_t word : {7, 8, 9, 10, 11, 12, 13, 14, 15})
        classes.push_back(w.Import(
            TestImport().ClassIn(1).OfClass(classWord).In(packages[word % 2]).Named(word)));
    std::uniform_int_distribution<size_t> anyPackage(0, packages.size() - 1);
    while (w.Imports.size() < records)
    {
        const uint32_t roll = random() % 100;
        // About one pass in ten adds a class, and one in thirty-three also adds a group. The first
        // pass does both, since objects need a group. A pass can add two imports, so the table may
        // end one past records.
        if (roll < 10 || groups.empty())
        {
            classes.push_back(w.Import(TestImport()
                                           .ClassIn(1)
                                           .OfClass(classWord)
                                           .In(packages[anyPackage(random)])
                                           .Named(name(anyName(random)))));
            if (roll < 3 || groups.empty())
                groups.push_back(w.Import(TestImport()
                                              .ClassIn(1)
                                              .OfClass(packageWord)
                                              .In(packages[anyPackage(random)])
                                              .Named(name(anyName(random)))));
        }
        else
        {
            // An object in a group, of a class of its package.
            const int32_t group = groups[random() % groups.size()];
            // Objects of the classes named 7 to 9, with class package name 2 (Engine) where the
            // others use 1 (Core).
            w.Import(TestImport()
                         .ClassIn(2)
                         .OfClass(7 + static_cast<int32_t>(random() % 3))
                         .In(group)
                         .Named(name(anyName(random))));
        }
    }

    // Exports: classes (deriving from imported or earlier exported classes)
    // with members, and data objects with sub-objects a few levels deep.
    std::vector<int32_t> exportedClasses;
    std::vector<std::pair<int32_t, int>> holders; // an export and its depth
    // Each export's serial offset follows the previous one by its size, which runs from 16 to
    // 4015, starting from 1000, so the recorded ranges never overlap.
    uint32_t offset = 1000;
    while (w.Exports.size() < records)
    {
        const uint32_t roll = random() % 100;
        const int32_t size = static_cast<int32_t>(16 + random() % 4000);
        offset += static_cast<uint32_t>(size);
        // About 8% of exports, and the first one, are classes; each starts a depth-0 holder.
        if (roll < 8 || holders.empty())
        {
            const int32_t super = !exportedClasses.empty() && random() % 2
                                      ? exportedClasses[random() % exportedClasses.size()]
                                      : classes[random() % classes.size()];
            const int32_t cls = w.Export(TestExport()
                                             .Extends(super)
                                             .Named(name(anyName(random)))
                                             .Flags(0x70004u | 0x4000000u)
                                             .Serial(size, static_cast<int32_t>(offset)));
            exportedClasses.push_back(cls);
            holders.emplace_back(cls, 0);
        }
        else if (roll < 50)
        {
            // A member of a class, or of a member (a function's locals).
            const auto [holder, depth] = holders[random() % holders.size()];
            // Indices 2 to 10 are the nine classes made from names 7 to 15.
            const int32_t cls = classes[2 + random() % 9]; // a property or function import
            const int32_t member = w.Export(TestExport()
                                                .OfClass(cls)
                                                .In(holder)
                                                .Named(name(anyName(random)))
                                                .Flags(0x70004u)
                                                .Serial(size, static_cast<int32_t>(offset)));
            // Holders stop at depth 3, so members nest at most four levels under a class.
            if (depth < 3)
                holders.emplace_back(member, depth + 1);
        }
        else
        {
            // A data object of an imported or exported class, at the top or
            // inside another data object.
            const int32_t cls = !exportedClasses.empty() && random() % 4 == 0
                                    ? exportedClasses[random() % exportedClasses.size()]
                                    : classes[random() % classes.size()];
            const bool nested = random() % 3 == 0;
            // The holder is drawn even for a top-level object, so each pass consumes the same
            // random draws either way.
            const auto [holder, depth] = holders[random() % holders.size()];
            const int32_t object = w.Export(TestExport()
                                                .OfClass(cls)
                                                .In(nested ? holder : 0)
                                                .Named(name(anyName(random)))
                                                .Flags(0x70004u)
                                                .Serial(size, static_cast<int32_t>(offset)));
            // Top-level objects become new depth-0 holders; nested ones do so only while under
            // depth 3.
            if (!nested || depth < 3)
                holders.emplace_back(object, nested ? depth + 1 : 0);
        }
    }

    std::filesystem::create_directories(directory, error);
    w.Write(result.Path);
    // The size is read back from the written file, as it is for a reused one.
    result.Bytes = std::filesystem::file_size(result.Path);
    return result;
}
