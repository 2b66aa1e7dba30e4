// The export of a whole package: every file it writes stays inside its
// folder, whatever the names; every class is written, its source stored or
// decompiled; cancelled, it starts nothing more, and what it did not start
// is neither written nor counted as skipped.

#include "export/psPackageExport.h"
#include "package/pkgPackage.h"
#include "support/PackageBuilder.h"
#include "support/PropertyBytes.h"
#include "support/ScriptPackage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>

namespace
{
using Bytes = std::vector<uint8_t>;

TEST(PackageExportTest, EveryFileStaysInsideItsFolderWhateverTheNames)
{
    // An export of the class, in a group of the name where one is given;
    // its file under DIR/Names/, where what cannot be in a file name became
    // '_', or none where that makes the file of the case SameAs.
    struct Case
    {
        std::string Class;
        std::string Group;
        std::string Name;
        std::string File;
        int SameAs = -1;
    };
    const std::vector<Case> cases = {
        {"Sound", "", "Slash/Name", "Sound/Slash_Name.wav"},
        {"Sound", "", "/etc/passwd", "Sound/_etc_passwd.wav"},
        {"Sound", "", "Back\\Name", "Sound/Back_Name.wav"},
        {"Sound", "", "..\\..\\Up", "Sound/_._.._Up.wav"},
        {"Sound", "", "..", "Sound/_..wav"},
        {"Sound", "", ".", "Sound/_.wav"},
        {"Sound", "", ".hidden", "Sound/_hidden.wav"},
        {"Sound", "", "C:", "Sound/C_.wav"},
        {"Sound", "", "C:\\Windows", "Sound/C__Windows.wav"},
        {"Sound", "", "Bell\a\x01\x1b[2J\r\n", "Sound/Bell___[2J__.wav"},
        {"Sound", "..", "Up", "Sound/_..Up.wav"},
        {"Sound", "../..", "Up", "Sound/_._...Up.wav"},
        {"Sound", "Dir\\..", "Up", "Sound/Dir_...Up.wav"},
        {"Sound", "C:", "Drive", "Sound/C_.Drive.wav"},
        {"Sound", "\x02\x7f", "Odd", "Sound/__.Odd.wav"},
        // A texture's group with a slash, as games have them.
        {"Texture", "Skins/Red", "Body", "Texture/Skins_Red.Body.png"},
        // Made the same file as an earlier one: skipped, and said so.
        {"Sound", "", "Slash:Name", "", 0},
        {"Texture", "Skins\\Red", "Body", "", 15},
        // One path, two kinds: two files, neither lost.
        {"Texture", "Icons", "Rock", "Texture/Icons.Rock.png"},
        {"Sound", "Icons", "Rock", "Sound/Icons.Rock.wav"},
    };
    TempDir dir;
    PackageWriter w;
    PackageBuilder b(w);
    const int32_t engine = b.ImportPackage("Engine");
    const int32_t group = b.ImportClass(b.ImportPackage("Core"), "Package");
    const int32_t wav = b.Name("WAV");
    std::vector<int32_t> exports;
    for (const Case& c : cases)
    {
        const int32_t outer =
            c.Group.empty() ? 0 : w.Export(TestExport().OfClass(group).Named(b.Name(c.Group)));
        const Bytes data =
            c.Class == "Texture"
                ? PropertyBytes::Join({PropertyBytes(w).Byte("Format", 5).End().Bytes,
                                       PropertyBytes::Compact(1), PropertyBytes::Le32(0),
                                       PropertyBytes::Compact(4), Bytes{1, 2, 3, 4},
                                       PropertyBytes::Le32(1), PropertyBytes::Le32(1), Bytes{0, 0}})
                : PropertyBytes::Join({PropertyBytes(w).End().Bytes, PropertyBytes::Compact(wav),
                                       PropertyBytes::Le32(0), PropertyBytes::Compact(4),
                                       Bytes{'R', 'I', 'F', 'F'}});
        exports.push_back(w.Export(
            TestExport().OfClass(b.ImportClass(engine, c.Class)).In(outer).Named(b.Name(c.Name)),
            data));
    }
    pkgPackage package;
    package.OpenFile(w.Write(dir.File("Names.uax")));

    // Two folders down, so that a file one or two folders up still lands in
    // the temporary folder, where the walk below finds it.
    const std::string out = dir.File("a/b/out");
    const std::vector<psExportOutcome> outcomes =
        psPackageExport(package, out, psEveryAssetKind()).Run();
    std::set<std::string> expected;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.Group + " " + c.Name);
        const psExportOutcome& outcome = outcomes.at(static_cast<size_t>(exports[i] - 1));
        EXPECT_TRUE(outcome.Asked);
        EXPECT_EQ(outcome.Written, !c.File.empty()) << outcome.Reason;
        if (c.File.empty())
        {
            ASSERT_GE(c.SameAs, 0);
            EXPECT_EQ(outcome.Reason, wxString::Format("Export %d is written to the same file",
                                                       exports[static_cast<size_t>(c.SameAs)] - 1));
            continue;
        }
        expected.insert(out + "/Names/" + c.File);
        EXPECT_EQ(outcome.Path.utf8_string(), out + "/Names/" + c.File);
    }
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        if (!entry.is_directory() && entry.path() != dir.File("Names.uax"))
            found.insert(entry.path().string());
    EXPECT_EQ(found, expected);
}

TEST(PackageExportTest, EveryClassIsWrittenItsSourceStoredOrDecompiled)
{
    // Thing, whose default Count is 5, stripped or with a stored source.
    struct Case
    {
        std::string Source;
        std::string File; // the whole file, or for the stripped class its start
    };
    const std::vector<Case> cases = {
        // The decompiled source, under the line that says so.
        {"", "// Decompiled: the package stores no source for this class\nclass Thing extends "
             "Object"},
        // The stored text, the decoded defaults after it with its line ends.
        {"class Thing extends Object;\r\n",
         "class Thing extends Object;\r\n\r\n// defaultproperties (decoded from the class's "
         "defaults)\r\ndefaultproperties\r\n{\r\n    Count=5\r\n}\r\n"},
        {"class Thing extends Object;",
         "class Thing extends Object;\n\n// defaultproperties (decoded from the class's "
         "defaults)\ndefaultproperties\n{\n    Count=5\n}\n"},
        // A source with its own block stays as it is, byte for byte.
        {"class Thing extends Object;\r\n\r\nDefaultProperties\r\n{\r\n}\r\n",
         "class Thing extends Object;\r\n\r\nDefaultProperties\r\n{\r\n}\r\n"},
        // Windows-1252 as stored.
        {"// \xE9t\xE9\nclass Thing extends Object;\ndefaultproperties\n{\n}\n",
         "// \xE9t\xE9\nclass Thing extends Object;\ndefaultproperties\n{\n}\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Source);
        TempDir dir;
        ScriptPackage script;
        script.Source = c.Source;
        pkgPackage package;
        package.OpenFile(script.Write().Write(dir.File("Things.u")));
        psAssetKinds kinds{};
        kinds[static_cast<size_t>(pkgAssetKind::Class)] = true;
        const std::vector<psExportOutcome> outcomes =
            psPackageExport(package, dir.File("out"), kinds).Run();
        // Only the class: its functions, states and the like are no files.
        const std::string file = dir.File("out/Things/Classes/Thing.uc");
        for (size_t i = 0; i < outcomes.size(); ++i)
            EXPECT_EQ(outcomes[i].Asked, i == 0) << i;
        ASSERT_TRUE(outcomes.at(0).Written) << outcomes[0].Reason;
        EXPECT_EQ(outcomes[0].Path.utf8_string(), file);
        const std::string text = ReadWholeFile(file);
        if (!c.Source.empty())
        {
            EXPECT_EQ(text, c.File);
            continue;
        }
        EXPECT_EQ(text.rfind(c.File, 0), 0u) << text;
        EXPECT_NE(text.find("\n    Count=5\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("Cannot decompile"), std::string::npos) << text;
    }
}

TEST(PackageExportTest, CancellingStopsStartingExports)
{
    TempDir dir;
    PackageWriter w;
    PackageBuilder b(w);
    const int32_t sound = b.ImportClass(b.ImportPackage("Engine"), "Sound");
    const int32_t wav = b.Name("WAV");
    constexpr int Sounds = 200;
    for (int i = 0; i < Sounds; ++i)
    {
        std::vector<uint8_t> data = PropertyBytes(w).End().Bytes;
        for (const std::vector<uint8_t>& part :
             {PropertyBytes::Compact(wav), PropertyBytes::Le32(0), PropertyBytes::Compact(4),
              std::vector<uint8_t>{'R', 'I', 'F', 'F'}})
            data.insert(data.end(), part.begin(), part.end());
        w.Export(TestExport().OfClass(sound).Named(b.Name("Sound" + std::to_string(i))), data);
    }
    pkgPackage package;
    package.OpenFile(w.Write(dir.File("Sounds.uax")));

    std::atomic<bool> cancel{false};
    psAssetKinds kinds{};
    kinds[static_cast<size_t>(pkgAssetKind::Sound)] = true;
    psPackageExport job(package, dir.File("out"), kinds);
    size_t calls = 0;
    const std::vector<psExportOutcome> outcomes = job.Run(
        [&](size_t done, size_t total)
        {
            ++calls;
            EXPECT_EQ(total, static_cast<size_t>(Sounds));
            if (done == 3)
                cancel = true;
        },
        &cancel);
    ASSERT_EQ(outcomes.size(), static_cast<size_t>(Sounds));
    EXPECT_EQ(calls, static_cast<size_t>(Sounds)) << "every export is counted, started or not";
    const psExportCounts counts = psCountOutcomes(outcomes);
    EXPECT_GE(counts.Written, 3u);
    EXPECT_LT(counts.Written, 3u + 8u) << "only exports already under way finish";
    EXPECT_EQ(counts.Skipped, 0u);
    for (const psExportOutcome& outcome : outcomes)
        EXPECT_EQ(outcome.Asked, outcome.Written);
}
} // namespace
