// The decompiler against real packages: the declarations of every class
// that keeps its source must match those of the decompiled class, and every
// class of a package stripped of its sources must decompile whole, with its
// default properties.

#include "package/pkgDecompiler.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgResolver.h"
#include "package/pkgScriptObject.h"
#include "support/PackageWriter.h"
#include "support/ScriptDeclarations.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace
{
// Both spellings must yield the same declaration list, so the test requires ScriptDeclarations to
// drop comments, #exec lines, locals, state labels and defaultproperties, and to treat
// expands/Extends, Engine.Actor/Actor, native/intrinsic, reordered class modifiers, inline enums
// and split variable lists alike.
TEST(ScriptDeclarations, NormaliseWhatTheSourceMaySpellInSeveralWays)
{
    // Two spellings of the same declarations.
    const std::string first = "// comment\n"
                              "#exec TEXTURE IMPORT NAME=X FILE=X.pcx\n"
                              "class Thing expands Engine.Actor native config abstract\n"
                              "    dependson(Other);\n"
                              "var() int A, B[4];\n"
                              "var(Thing) config float C;\n"
                              "var enum EMode { M_A, M_B } Mode;\n"
                              "struct Pair { var int X; var class Y; };\n"
                              "const Max = 10;\n"
                              "native(129) static final preoperator bool ! ( bool A );\n"
                              "native static final operator(24) bool >= (int A, int B);\n"
                              "function array<int> Get(optional out int N) { local int I; }\n"
                              "auto state Idle { ignores Bump, Touch; event Tick(float D) {} "
                              "Begin: Sleep(1); }\n"
                              "defaultproperties { A=1 }\n";
    const std::string second = "CLASS Thing Extends Actor\n    abstract\n    intrinsic\n"
                               "    config(System);\n"
                               "enum EMode\n{\n    M_A,\n    M_B,\n};\n"
                               "struct Pair\n{\n    var int X;\n    var class<Object> Y;\n};\n"
                               "const MAX = 10;\n"
                               "var() int A;\nvar() int B[4];\nvar() config float C;\n"
                               "var EMode Mode;\n"
                               "native(129) static final preoperator bool !(bool A);\n"
                               "native static final operator(24) bool >=(int A, int B);\n"
                               "function array<int> Get(out optional int N)\n{\n}\n"
                               "auto state Idle\n{\n    ignores Touch, Bump;\n\n"
                               "    event Tick(float D)\n    {\n    }\n}\n";
    // Whole vectors are compared, so the normalised lines must come out in one fixed order; the
    // sample test below also runs binary_search and set_difference on these results, which need
    // them sorted.
    EXPECT_EQ(ScriptDeclarations(first), ScriptDeclarations(second));
    const std::vector<std::string> lines = ScriptDeclarations(first);
    // Pinning the count catches a change that merges or drops an entry even while both spellings
    // still agree with each other.
    EXPECT_EQ(lines.size(), 13u);
    // A worked normalisation: "native static final operator(24) bool >= (int A, int B)" is
    // expected to become this line, with the "fn " prefix, the modifiers in alphabetical order, no
    // space before the parameters and lower-case parameter names.
    EXPECT_TRUE(std::count(lines.begin(), lines.end(),
                           "fn final native static operator(24) bool >=(int a, int b)"));
    // A different parameter, array size, modifier, ignore or operator is a difference.
    const std::pair<const char*, const char*> changes[] = {
        {"optional out int N", "optional int N"},
        {"B[4]", "B[5]"},
        {"var(Thing) config float C", "var(Thing) float C"},
        {"ignores Bump, Touch", "ignores Bump"},
        {"bool >= (int A", "bool > (int A"},
        {"var class Y", "var class<Actor> Y"},
        {"native config abstract", "native config"},
        {"struct Pair", "struct native Pair"},
    };
    // Each pair changes one thing in first; the result must then differ from first, so the
    // normalising does not hide real differences.
    for (const auto& change : changes)
    {
        // The replacement text names which change failed.
        SCOPED_TRACE(change.second);
        std::string source = first;
        // Asserting first that the text is present matters because replace with npos as its
        // position would throw instead of failing the check.
        ASSERT_NE(source.find(change.first), std::string::npos);
        source.replace(source.find(change.first), std::string(change.first).size(), change.second);
        EXPECT_NE(ScriptDeclarations(source), ScriptDeclarations(first));
    }
}

// One sample package.
struct Sample
{
    // The file name as it lies in SamplesDir().
    const char* File;    // in the samples folder
    // The name it is copied under, so the resolver can look it up by package name.
    const char* Package; // its own name
};

// Counts for one package, summed into a total after each sample.
struct Tally
{
    int Classes = 0;
    int Equal = 0;
    int Functions = 0;      // function declarations of the stored sources
    int FunctionsEqual = 0; // of those, declared the same when decompiled
};

// Whether a declaration line is a function's (in a state: "State.fn ...").
bool IsFunction(const std::string& line)
{
    // For example, "fn final native static operator(24) bool >=(int a, int b)" matches the prefix,
    // while a state's "Idle.fn ..." matches the second test; variable and const lines match
    // neither.
    return line.compare(0, 3, "fn ") == 0 || line.find(".fn ") != std::string::npos;
}

// Copies a game's samples under their own names into one folder, so that the
// resolver finds each package's parents and natives among the others.
std::string GameFolder(const TempDir& dir, const std::string& game,
                       const std::vector<Sample>& samples)
{
    // Each game gets its own subfolder because both games ship a Core package, and copy_file
    // throws by default when the target already exists.
    const fs::path folder = fs::path(dir.Path()) / game;
    fs::create_directories(folder);
    for (const Sample& sample : samples)
        fs::copy_file(fs::path(SamplesDir()) / sample.File,
                      folder / (std::string(sample.Package) + ".u"));
    return folder.string();
}

TEST(DecompilerSamples, DeclarationsOfDecompiledClassesMatchTheirSources)
{
    if (SamplesDir().empty())
        GTEST_SKIP() << "no sample packages beside the project (../shared/samples)";
    LogCapture quiet;
    TempDir dir;
    const std::vector<std::pair<std::string, std::vector<Sample>>> games = {
        {"ut99", {{"ut99-Core.u", "Core"}, {"ut99-UWindow.u", "UWindow"}, {"ut99-UWeb.u", "UWeb"}}},
        {"ut2004", {{"ut2004-Core.u", "Core"}, {"ut2004-ServerLogo.u", "ServerLogo"}}},
    };
    Tally total;
    // Counts mismatching classes across all games, so that output is capped at 60 in total rather
    // than per package.
    int shown = 0;
    for (const auto& game : games)
    {
        const std::string folder = GameFolder(dir, game.first, game.second);
        // One resolver per game, over that game's folder only, so a package resolves against its
        // own game's Core.
        pkgResolver resolver(nullptr);
        resolver.AddFolder(folder, false);
        for (const Sample& sample : game.second)
        {
            SCOPED_TRACE(sample.File);
            pkgPackage package;
            package.OpenFile((fs::path(folder) / (std::string(sample.Package) + ".u")).string());
            pkgDecompiler decompiler(package, &resolver);
            Tally tally;
            for (const pkgExportItem& item : package.Exports.Records)
            {
                // Only exports whose Class value is 0 are taken as classes.
                if (item.Class.Value != 0)
                    continue;
                wxString stored;
                std::string error;
                // Classes without stored text, or with only whitespace, are skipped and left out
                // of every count.
                if (pkgReadObjectText(package, item, stored, error) != pkgTextResult::Text ||
                    stored.Strip(wxString::both).empty())
                    continue;
                const std::string name = package.GetName(item.ObjectName.Index);
                std::string source;
                const bool decompiled = decompiler.Decompile(item.Index, source, error);
                EXPECT_TRUE(decompiled) << name << ": " << error;
                ++tally.Classes;
                if (const char* dump = std::getenv("DECOMPILE_DUMP"))
                {
                    WriteFile(std::string(dump) + "/" + game.first + "-" + name + ".uc",
                              std::vector<uint8_t>(source.begin(), source.end()));
                    const std::string orig = stored.utf8_string();
                    WriteFile(std::string(dump) + "/" + game.first + "-" + name + ".orig",
                              std::vector<uint8_t>(orig.begin(), orig.end()));
                }
                const std::vector<std::string> expected = ScriptDeclarations(stored.utf8_string());
                const std::vector<std::string> actual = ScriptDeclarations(source);
                for (const std::string& line : expected)
                    if (IsFunction(line))
                    {
                        ++tally.Functions;
                        tally.FunctionsEqual +=
                            std::binary_search(actual.begin(), actual.end(), line) ? 1 : 0;
                    }
                if (expected == actual)
                {
                    ++tally.Equal;
                    continue;
                }
                std::vector<std::string> missing;
                std::vector<std::string> extra;
                std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                                    std::back_inserter(missing));
                std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                                    std::back_inserter(extra));
                // Post-increment: the first 60 mismatches are printed, each with at most four
                // lines per side.
                if (shown++ < 60)
                {
                    std::cout << sample.File << " " << name << ":\n";
                    for (size_t i = 0; i < missing.size() && i < 4; ++i)
                        std::cout << "    source:      " << missing[i] << "\n";
                    for (size_t i = 0; i < extra.size() && i < 4; ++i)
                        std::cout << "    decompiled:  " << extra[i] << "\n";
                }
            }
            std::cout << sample.File << ": " << tally.Equal << " of " << tally.Classes
                      << " classes declare the same; " << tally.FunctionsEqual << " of "
                      << tally.Functions << " functions\n";
            // Each sample must contribute at least one class with stored source, or its ratios
            // would say nothing.
            EXPECT_GT(tally.Classes, 0);
            total.Classes += tally.Classes;
            total.Equal += tally.Equal;
            total.Functions += tally.Functions;
            total.FunctionsEqual += tally.FunctionsEqual;
        }
    }
    std::cout << "all: " << total.Equal << " of " << total.Classes << " classes declare the same; "
              << total.FunctionsEqual << " of " << total.Functions << " functions\n";
    // Integer form of a 95% threshold without division: 200 classes need at least 190 equal (19000
    // >= 19000).
    EXPECT_GE(total.Equal * 100, total.Classes * 95);
    EXPECT_GE(total.FunctionsEqual * 100, total.Functions * 95);
}

TEST(DecompilerSamples, StrippedClassesDecompileWholeWithTheirDefaults)
{
    if (SamplesDir().empty())
        GTEST_SKIP() << "no sample packages beside the project (../shared/samples)";
    LogCapture quiet;
    pkgPackage package;
    package.OpenFile((fs::path(SamplesDir()) / "swat4-SwatAmmo2.u").string());
    pkgDecompiler decompiler(package, nullptr);
    int classes = 0;
    int withDefaults = 0;
    for (const pkgExportItem& item : package.Exports.Records)
    {
        if (item.Class.Value != 0)
            continue;
        ++classes;
        const std::string name = package.GetName(item.ObjectName.Index);
        SCOPED_TRACE(name);
        std::string source;
        std::string error;
        ASSERT_TRUE(decompiler.Decompile(item.Index, source, error)) << error;
        EXPECT_EQ(source.find("// Cannot decompile"), std::string::npos) << source;
        // Position 0: the header must open the text, with nothing before it.
        EXPECT_EQ(source.find("class " + name + " extends "), 0u) << source;
        // Every default property has its line, none left undecoded.
        pkgScriptObject object;
        ASSERT_TRUE(pkgReadScriptObject(package, item.Index, object, error)) << error;
        size_t properties = 0;
        // Only properties with Parent == -1 are counted; the others hang under another property
        // and do not get a line of their own.
        for (const pkgProperty& property : object.Defaults.Properties)
            properties += property.Parent == -1;
        withDefaults += properties > 0;
        std::string defaults;
        ASSERT_TRUE(decompiler.DefaultProperties(item.Index, defaults, error)) << error;
        // The separately produced block must appear verbatim inside the full source.
        EXPECT_NE(source.find(defaults), std::string::npos);
        // Exactly three lines besides the properties: two top-level properties need five newlines.
        EXPECT_EQ(static_cast<size_t>(std::count(defaults.begin(), defaults.end(), '\n')),
                  properties + 3)
            << defaults;
        EXPECT_EQ(defaults.find("//"), std::string::npos) << defaults;
        if (const char* dump = std::getenv("DECOMPILE_DUMP"))
            WriteFile(std::string(dump) + "/swat4-" + name + ".uc",
                      std::vector<uint8_t>(source.begin(), source.end()));
    }
    // Both must be positive, or the per-class checks above could pass without testing anything.
    EXPECT_GT(classes, 0);
    EXPECT_GT(withDefaults, 0);
}
} // namespace
