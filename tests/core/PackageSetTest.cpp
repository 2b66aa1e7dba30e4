// Package sets: which files a folder tree gives, in what order, what loading
// keeps of them, and how imports resolve to the files that define them.

#include "package/pkgPackageSet.h"
#include "package/pkgResolver.h"
#include "support/GameFolders.h"
#include "support/PackageBuilder.h"
#include "support/TestSupport.h"
#include "support/UE3PackageWriter.h"
#include "views/psPackageFind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <wx/regex.h>

namespace
{
// Fixture giving each test a fresh temporary folder with a game tree, Game, filled by
// WriteGameFolders; tests add their own folders (Linked, Many) beside it, so nothing leaks between
// tests.
class PackageSetTest : public ::testing::Test
{
protected:
    // Owns the temporary root: m_root and every extra folder a test makes are built from its path.
    TempDir m_dir;
    // m_dir's path plus /Game; every expected path below is built from it, so the strings compared
    // must use the same '/' separators.
    std::string m_root;

    // Runs before each TEST_F, so every test starts from the same tree; the folder must exist
    // before WriteGameFolders is given it.
    void SetUp() override
    {
        m_root = m_dir.Path() + "/Game";
        std::filesystem::create_directory(m_root);
        WriteGameFolders(m_root);
    }

    // Joins with a plain '/' and normalises nothing, so Folder("Maps") + "/" stays a distinct
    // string, which the tests use to check trailing-separator handling.
    std::string Folder(const std::string& name) const { return m_root + "/" + name; }

    // The set's entries as "relative path|error|exports".
    static std::vector<std::string> Describe(const pkgPackageSet& set)
    {
        std::vector<std::string> lines;
        for (const pkgSetEntry& entry : set.GetEntries())
        {
            // Error is empty for a loaded file, so a good entry reads like ".../Core.u||1" and a
            // failed one ".../Broken.ut2|Unknown Format|".
            std::string line = entry.Path.utf8_string() + "|" + entry.Error + "|";
            // An entry that failed or was cancelled has no Package, so its export count is left
            // empty rather than written as 0.
            if (entry.Package)
                line += std::to_string(entry.Package->Exports.Records.size());
            lines.push_back(line);
        }
        return lines;
    }
};

// Only the final extension counts, in any case: "Engine.u.bak" and "a.upk.bak" are rejected, and
// "u", ".u" and "Engine." are false as well.
TEST(PackageFileNameTest, KnowsTheExtensionsInAnyCase)
{
    const struct
    {
        const char* Name;
        bool Package;
    } cases[] = {{"Engine.u", true},      {"Skins.UTX", true},   {"a.Uax", true},
                 {"m.umx", true},         {"DM-x.unr", true},    {"DM-y.ut2", true},
                 {"s.usx", true},         {"k.ukx", true},       {"r.rom", true},
                 {"Engine.u.bak", false}, {"notes.txt", false},  {"u", false},
                 {".u", false},           {"Engine.", false},    {"x.uu", false},
                 {"Envy.udk", true},      {"Weapons.UPK", true}, {"a.upk.bak", false}};
    for (const auto& c : cases)
        EXPECT_EQ(pkgPackageSet::IsPackageFileName(c.Name), c.Package) << c.Name;
}

// Several folders load into one list, subfolders included, sorted by path bytes: 'D' sorts before
// 'S', so DM-Test.ut2 precedes Sub/Deep.unr, and uppercase before lowercase, so Zed.u precedes
// zed.u.
TEST_F(PackageSetTest, FindsFilesOfSubfoldersInByteOrderAndKeepsFailures)
{
    pkgPackageSet set;
    LogCapture log;
    // True although Broken.ut2 fails: a file's failure stays on its entry and does not fail the
    // load.
    EXPECT_TRUE(set.Load({Folder("Maps"), Folder("System")}));
    const std::string maps = Folder("Maps") + "/";
    const std::string system = Folder("System") + "/";
    const std::vector<std::string> expected = {
        maps + "Broken.ut2|Unknown Format|",
        maps + "DM-Test.ut2||2",
        maps + "Sub/Deep.unr||1",
        system + "Core.u||1",
        system + "Engine.u||3",
        system + "Zed.u||1",
        system + "zed.u||1",
    };
    EXPECT_EQ(Describe(set), expected);
    EXPECT_TRUE(set.GetFolderErrors().empty());
    // Loading a whole folder writes nothing to the log, not even timings.
    EXPECT_TRUE(log.Lines.empty());

    // Index 2 is Sub/Deep.unr in the sorted list; Folder is the folder as passed to Load,
    // RelativePath the rest below it, and PackageName drops both folders and extension.
    const pkgSetEntry& deep = set.GetEntries()[2];
    EXPECT_EQ(deep.Folder, Folder("Maps"));
    EXPECT_EQ(deep.RelativePath, "Sub/Deep.unr");
    EXPECT_EQ(deep.PackageName(), "Deep");
    EXPECT_EQ(deep.Size, std::filesystem::file_size(maps + "Sub/Deep.unr"));
}

// A file reached through more than one listed folder is listed once, at the path through the first
// folder that found it, while GetFolders still keeps every folder as given.
TEST_F(PackageSetTest, AFileFoundThroughOverlappingFoldersIsListedOnce)
{
    const std::string maps = Folder("Maps");
    const std::string linked = m_dir.Path() + "/Linked";
    // Linked reaches the same files by another path text, so the link case shows that duplicates
    // are recognised beyond comparing the paths' text.
    std::filesystem::create_directory_symlink(maps, linked);
    const std::vector<std::string> mapsFiles = {maps + "/Broken.ut2", maps + "/DM-Test.ut2",
                                                maps + "/Sub/Deep.unr"};
    const struct
    {
        const char* Name;
        std::vector<std::string> Folders;
        // The paths of the entries: a file found twice keeps the first
        // folder it was found in.
        std::vector<std::string> Paths;
        std::string DeepFolder; // where Sub/Deep.unr was found first
    } cases[] = {
        {"the same folder twice", {maps, maps}, mapsFiles, maps},
        {"with a trailing slash", {maps + "/", maps}, mapsFiles, maps + "/"},
        {"a folder and its subfolder", {maps, maps + "/Sub"}, mapsFiles, maps},
        {"a subfolder, then its folder", {maps + "/Sub", maps}, mapsFiles, maps + "/Sub"},
        {"through ./",
         {m_root + "/./Maps", maps},
         {m_root + "/./Maps/Broken.ut2", m_root + "/./Maps/DM-Test.ut2",
          m_root + "/./Maps/Sub/Deep.unr"},
         m_root + "/./Maps"},
        {"through ..", {maps, maps + "/Sub/../Sub"}, mapsFiles, maps},
        {"through a link to the folder", {maps, linked}, mapsFiles, maps},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Load takes wxString folders, so each case's strings are converted here.
        std::vector<wxString> folders(c.Folders.begin(), c.Folders.end());
        pkgPackageSet set;
        // The third argument is the thread count, here two, with no progress record.
        EXPECT_TRUE(set.Load(folders, nullptr, 2));
        std::vector<std::string> paths;
        for (const pkgSetEntry& entry : set.GetEntries())
        {
            paths.push_back(entry.Path.utf8_string());
            // With maps + "/" the paths still read maps/Broken.ut2, not maps//Broken.ut2, so Join
            // adds no second separator after a trailing one; "./" is kept as written.
            EXPECT_EQ(entry.Path, pkgPackageSet::Join(entry.Folder, entry.RelativePath));
            if (entry.PackageName() == "Deep")
            {
                // In "a subfolder, then its folder", Deep.unr is found first through Maps/Sub, so
                // its Folder is that subfolder, even though its Path text matches the other cases.
                EXPECT_EQ(entry.Folder.utf8_string(), c.DeepFolder);
            }
        }
        EXPECT_EQ(paths, c.Paths);
        // Overlapping folders are not merged away: GetFolders keeps one per argument, duplicates
        // included.
        EXPECT_EQ(set.GetFolders().size(), c.Folders.size());
    }
    // The game's folder and one of its folders: every file of the game once.
    pkgPackageSet whole;
    // Listing System, the game twice (with and without a slash) and Maps/Sub must equal loading
    // the game alone: no file repeated or lost, and the order does not follow the order the
    // folders were given.
    whole.Load({m_root});
    pkgPackageSet overlapping;
    overlapping.Load({Folder("System"), m_root, m_root + "/", Folder("Maps/Sub")});
    EXPECT_EQ(Describe(overlapping), Describe(whole));
}

TEST_F(PackageSetTest, ThreadsNeverChangeTheResult)
{
    // Enough files that workers take them in a different order every run.
    const std::string many = m_dir.Path() + "/Many";
    std::filesystem::create_directory(many);
    // i * 37 % 60 takes every value 0 to 59 once, as 37 and 60 share no factor, so 60 distinct
    // names are written out of order; file i holds i % 7 + 1 exports, and every fifth one gets the
    // uppercase .UTX extension.
    for (int i = 0; i < 60; ++i)
    {
        PackageWriter writer;
        PackageBuilder build(writer);
        for (int e = 0; e <= i % 7; ++e)
            build.Export("Object" + std::to_string(e)).Flags(PackageBuilder::Standalone).Serial(4);
        writer.Write(many + "/P" + std::to_string(i * 37 % 60) + (i % 5 ? ".u" : ".UTX"));
    }
    // Three bytes cannot be a package, so a failed entry must also come out the same in every run.
    WriteFile(many + "/Bad.u", {1, 2, 3});

    pkgPackageSet one;
    one.Load({many, Folder("Maps")}, nullptr, 1);
    const std::vector<std::string> expected = Describe(one);
    // 60 written files, Bad.u, and Maps' three files make 64.
    ASSERT_EQ(expected.size(), 64u);
    // 0 is tried as well; whatever Load does with it, the result must match the single-threaded
    // one.
    for (unsigned threads : {2u, 3u, 8u, 0u})
    {
        pkgPackageSet set;
        pkgSetProgress progress;
        EXPECT_TRUE(set.Load({many, Folder("Maps")}, &progress, threads));
        EXPECT_EQ(Describe(set), expected) << threads << " threads";
        // Found counts files listed and Done files finished, failures included, so both reach 64
        // although Bad.u and Broken.ut2 do not load.
        EXPECT_EQ(progress.Found.load(), 64u);
        EXPECT_EQ(progress.Done.load(), 64u);
    }
}

TEST_F(PackageSetTest, LoadedPackagesHoldNoOpenFile)
{
    // Counts this process's descriptors through Linux's /proc/self/fd; the iterator's own
    // descriptor is counted both times, so it cancels out.
    const auto openFiles = []
    {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            count += entry.is_symlink() ? 1 : 0;
        return count;
    };
    const size_t before = openFiles();
    pkgPackageSet set;
    set.Load({m_root}, nullptr, 2);
    // The game tree holds ten package files in all.
    ASSERT_EQ(set.GetEntries().size(), 10u);
    EXPECT_EQ(openFiles(), before);
    // The tables stay readable after the file is closed.
    const pkgPackage& engine = *set.GetEntries()[6].Package;
    EXPECT_EQ(set.GetEntries()[6].RelativePath, "System/Engine.u");
    EXPECT_EQ(engine.GetObjectPath(3), "Actor.Default");
}

TEST_F(PackageSetTest, CancelledLoadKeepsTheFilesUnloaded)
{
    pkgPackageSet set;
    pkgSetProgress progress;
    // Cancel is set before Load starts: the files are still listed, but none is loaded.
    progress.Cancel = true;
    // A cancelled load returns false.
    EXPECT_FALSE(set.Load({Folder("System")}, &progress, 2));
    // System holds four package files: Core.u, Engine.u, Zed.u and zed.u.
    ASSERT_EQ(set.GetEntries().size(), 4u);
    for (const pkgSetEntry& entry : set.GetEntries())
    {
        EXPECT_EQ(entry.Package, nullptr);
        EXPECT_EQ(entry.Error, "Cancelled");
    }
}

// A missing folder goes to GetFolderErrors, not to the entries, and does not make Load return
// false; the other folder's file is still found.
TEST_F(PackageSetTest, MissingFolderIsAnErrorOfItsOwn)
{
    pkgPackageSet set;
    EXPECT_TRUE(set.Load({Folder("Nowhere"), Folder("Sounds")}));
    ASSERT_EQ(set.GetFolderErrors().size(), 1u);
    EXPECT_EQ(set.GetFolderErrors()[0].Folder, Folder("Nowhere"));
    ASSERT_EQ(set.GetEntries().size(), 1u);
    // Sounds holds one package, its uppercase extension kept as written.
    EXPECT_EQ(set.GetEntries()[0].RelativePath, "Boom.UAX");
}

TEST_F(PackageSetTest, ImportsResolveThroughTheGameFolders)
{
    // Only Maps is in the set: System, Textures and Sounds are its siblings.
    pkgPackageSet set;
    set.Load({Folder("Maps")});
    // Besides the set's own folders, the resolver searches the siblings of a game folder such as
    // Maps.
    pkgResolver resolver(&set);
    // In byte order Broken.ut2 is entry 0, so DM-Test.ut2 is entry 1.
    const pkgPackage& map = *set.GetEntries()[1].Package;
    ASSERT_EQ(set.GetEntries()[1].RelativePath, "DM-Test.ut2");

    // Import is an index into DM-Test's import table, and Export the export index found in the
    // defining file, -1 where the import names a whole package.
    const struct
    {
        int Import;
        bool Found;
        std::string File; // below the game's folder
        int Export;
        std::string Message; // its start, when not found
    } cases[] = {
        {0, true, "System/Engine.u", -1, ""},
        {1, true, "System/Engine.u", 0, ""},
        {2, true, "System/Engine.u", 2, ""},
        {4, true, "Textures/Skins.utx", 0, ""},
        {5, false, "", -1, "Package Missing not found in " + Folder("Maps") + ", "},
        {6, false, "", -1, "Package Missing not found in "},
        {7, true, "System/Core.u", -1, ""},
        // ZED names Zed.u first, but only zed.u holds OtherThing.
        {9, true, "System/zed.u", 0, ""},
        {10, false, "", -1,
         "Engine.NoSuch not found: no such export in " + Folder("System") + "/Engine.u"},
    };
    for (const auto& c : cases)
    {
        const pkgDefinition found = resolver.FindDefinition(map, c.Import);
        SCOPED_TRACE(DmTestImports()[c.Import]);
        EXPECT_EQ(found.Found, c.Found);
        EXPECT_EQ(found.File.utf8_string(), c.File.empty() ? "" : m_root + "/" + c.File);
        EXPECT_EQ(found.Export, c.Export);
        // Only the message's start is compared, since the rest lists the folders searched.
        EXPECT_EQ(found.Message.substr(0, c.Message.size()), c.Message);
    }
    // The message of a missing package names every folder searched.
    const std::string missing = resolver.FindDefinition(map, 5).Message;
    for (const char* folder : {"System", "Textures", "Sounds"})
        EXPECT_NE(missing.find(Folder(folder)), std::string::npos) << missing;
    EXPECT_EQ(missing.find(Folder("Other")), std::string::npos) << missing;

    // The map's own folder, searched again as the open package's (and once
    // more with a separator at its end), is named once, as is every other.
    pkgResolver again(&set);
    // Maps is added again, with and without a trailing slash, and must still be named only once in
    // the message.
    again.AddFolder(Folder("Maps"), false);
    again.AddFolder(Folder("Maps") + "/", false);
    const std::string message = again.FindDefinition(map, 5).Message;
    for (const char* folder : {"Maps", "System", "Textures", "Sounds"})
    {
        const size_t first = message.find(Folder(folder));
        EXPECT_NE(first, std::string::npos) << message;
        EXPECT_EQ(message.find(Folder(folder), first + 1), std::string::npos) << message;
    }

    // One dependency per imported package, in import order: Missing has an empty file, and ZED
    // resolves to Zed.u, the first of the two spellings, although import 9 is defined in zed.u.
    std::vector<std::string> dependencies;
    for (const pkgDependency& dependency : resolver.Dependencies(map))
        dependencies.push_back(dependency.Package + "=" + dependency.File.utf8_string());
    const std::vector<std::string> expected = {
        "Engine=" + Folder("System") + "/Engine.u", "Skins=" + Folder("Textures") + "/Skins.utx",
        "Missing=", "Core=" + Folder("System") + "/Core.u", "ZED=" + Folder("System") + "/Zed.u"};
    EXPECT_EQ(dependencies, expected);
}

TEST_F(PackageSetTest, OnlyGameFoldersBringTheirSiblings)
{
    // Other gets no siblings, while Maps, given with a trailing slash, gets System, Textures and
    // Sounds in that order.
    EXPECT_TRUE(pkgResolver::SiblingFolders(Folder("Other")).empty());
    const std::vector<std::string> expected = {Folder("System"), Folder("Textures"),
                                               Folder("Sounds")};
    std::vector<std::string> siblings;
    for (const wxString& folder : pkgResolver::SiblingFolders(Folder("Maps") + "/"))
        siblings.push_back(folder.utf8_string());
    EXPECT_EQ(siblings, expected);

    // A folder outside the game finds nothing of it.
    pkgResolver resolver(nullptr);
    // With no set, the resolver searches only the folders added to it: one file for LOOSE inside
    // Other, and nothing for the game's Engine.
    resolver.AddFolder(Folder("Other"), false);
    EXPECT_TRUE(resolver.FindPackageFiles("Engine").empty());
    EXPECT_EQ(resolver.FindPackageFiles("LOOSE").size(), 1u);
}

// Unreal Engine 3 packages join a set as .upk, .udk and .u files, each with
// its version; one that is refused keeps its reason; imports resolve by the
// names' texts, instance numbers included.
TEST(PackageSetUE3Test, UnrealEngine3FilesJoinTheSetAndResolveByNumberedNames)
{
    // Three UE3 packages and a refused file, all loaded from one Content folder.
    TempDir dir;
    const std::string content = dir.Path() + "/Content";
    std::filesystem::create_directory(content);

    UE3PackageWriter engine;
    {
        const int32_t core = engine.Import(UE3Import()
                                               .ClassIn(engine.NameOf("Core"))
                                               .OfClass(engine.NameOf("Package"))
                                               .Named(engine.NameOf("Core")));
        const int32_t meshClass = engine.Import(UE3Import()
                                                    .ClassIn(engine.NameOf("Core"))
                                                    .OfClass(engine.NameOf("Class"))
                                                    .In(core)
                                                    .Named(engine.NameOf("StaticMesh")));
        const int32_t meshes = engine.Export(
            UE3Export().Named(engine.NameOf("Meshes")).Flags(0x0007000400000000), {0, 0, 0, 0});
        // Instance number 3 is shown as Mesh_2, as found.ObjectPath checks below: the stored
        // number is one more than the suffix.
        engine.Export(UE3Export().OfClass(meshClass).In(meshes).Named(engine.NameOf("Mesh"), 3),
                      {0, 0, 0, 0});
    }
    engine.Write(content + "/Engine.upk");

    UE3PackageWriter map;
    map.Version = 845;
    map.Licensee = 107;
    const int32_t package = map.NameOf("Package");
    const int32_t coreName = map.NameOf("Core");
    // The map's imports take indices in order: Engine 0, Meshes 1, then the three Mesh imports 2,
    // 3 and 4.
    const int32_t enginePackage =
        map.Import(UE3Import().ClassIn(coreName).OfClass(package).Named(map.NameOf("Engine")));
    const int32_t meshes = map.Import(UE3Import()
                                          .ClassIn(coreName)
                                          .OfClass(package)
                                          .In(enginePackage)
                                          .Named(map.NameOf("Meshes")));
    // Mesh_2 is there; Mesh_1 is not; a bare name "Mesh_2" is the same name.
    map.Import(UE3Import()
                   .ClassIn(map.NameOf("Engine"))
                   .OfClass(map.NameOf("StaticMesh"))
                   .In(meshes)
                   .Named(map.NameOf("Mesh"), 3));
    map.Import(UE3Import()
                   .ClassIn(map.NameOf("Engine"))
                   .OfClass(map.NameOf("StaticMesh"))
                   .In(meshes)
                   .Named(map.NameOf("Mesh"), 2));
    map.Import(UE3Import()
                   .ClassIn(map.NameOf("Engine"))
                   .OfClass(map.NameOf("StaticMesh"))
                   .In(meshes)
                   .Named(map.NameOf("Mesh_2")));
    map.Compression = 2;
    map.Write(content + "/Map.udk");

    UE3PackageWriter script;
    script.Version = 512;
    script.Export(UE3Export().Named(script.NameOf("Thing")).Flags(4), {0, 0, 0, 0});
    script.Write(content + "/Script.u");
    // The bytes of a console package's tag: refused with its reason.
    const std::vector<uint8_t> bigEndian = {0x9E, 0x2A, 0x83, 0xC1, 0, 0, 3, 0x64};
    WriteFile(content + "/Console.upk", bigEndian);

    pkgPackageSet set;
    LogCapture quiet;
    ASSERT_TRUE(set.Load({content}));
    std::vector<std::string> entries;
    for (const pkgSetEntry& entry : set.GetEntries())
        entries.push_back(entry.RelativePath.utf8_string() + "|" + entry.Error + "|" +
                          (entry.Package ? std::to_string(entry.Package->Header.Version) : ""));
    // Sorted by name bytes; the refused console file keeps its reason and has no version, while
    // each other file reports its own version.
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "Console.upk|Unsupported Format: big-endian package|",
                           "Engine.upk||868",
                           "Map.udk||845",
                           "Script.u||512",
                       }));

    pkgResolver resolver(&set);
    const pkgPackage& loaded = *set.GetEntries()[2].Package;
    // Entry 2 is Map.udk; import 2, Mesh numbered 3, resolves by its text Meshes.Mesh_2 to export
    // 1 of Engine.upk.
    const pkgDefinition found = resolver.FindDefinition(loaded, 2);
    EXPECT_TRUE(found.Found) << found.Message;
    EXPECT_EQ(found.ObjectPath, "Meshes.Mesh_2");
    EXPECT_EQ(found.File.utf8_string(), content + "/Engine.upk");
    EXPECT_EQ(found.Export, 1);
    // Import 3, numbered 2, reads Mesh_1, which Engine.upk lacks.
    const pkgDefinition missing = resolver.FindDefinition(loaded, 3);
    EXPECT_FALSE(missing.Found);
    EXPECT_NE(missing.Message.find("Engine.Meshes.Mesh_1 not found"), std::string::npos)
        << missing.Message;
    // Import 4, the bare name Mesh_2, finds the same export as import 2, since names compare by
    // their text with the number included.
    EXPECT_EQ(resolver.FindDefinition(loaded, 4).Export, 1);
}

TEST(PackageSetSamples, TheSamplesFolderOpensAsASet)
{
    const std::string samples = SamplesDir();
    // With no sample folder the test is skipped, not failed.
    if (samples.empty())
        GTEST_SKIP() << "no sample packages in ../shared/samples beside the project";
    pkgPackageSet set;
    set.Load({samples});
    size_t loaded = 0;
    for (const pkgSetEntry& entry : set.GetEntries())
    {
        SCOPED_TRACE(entry.Path.utf8_string());
        ASSERT_NE(entry.Package, nullptr) << entry.Error;
        LogCapture quiet;
        pkgPackage alone;
        // Each file opened on its own must give the same export count and version as the set's
        // copy.
        alone.OpenFile(entry.Path);
        EXPECT_EQ(entry.Package->Exports.Records.size(), alone.Exports.Records.size());
        EXPECT_EQ(entry.Package->Header.Version, alone.Header.Version);
        ++loaded;
    }
    // Every sample file must have loaded.
    EXPECT_EQ(loaded, SampleFiles().size());
}

TEST(ResolverHostileTest, LoopsAndDeepNestingEndTheWalks)
{
    // Imports 0 and 1 enclose each other; exports 0 and 1 too; import 2
    // lies 100 levels deep.
    PackageWriter writer;
    const int32_t a = writer.Name("A");
    const int32_t b = writer.Name("B");
    // A negative outer -n names import n-1 and a positive n export n-1, so import 0 lies in import
    // 1, import 1 in import 0, export 0 in export 1 and export 1 in export 0.
    writer.Import(TestImport().In(-2).Named(a));
    writer.Import(TestImport().In(-1).Named(b));
    writer.Export(TestExport().In(2).Named(a));
    writer.Export(TestExport().In(1).Named(b));
    // Each new import takes the previous one as its outer, the first none (0), giving imports 2 to
    // 101 with 101 innermost.
    int32_t outer = 0;
    for (int i = 0; i < 100; ++i)
        outer = writer.Import({0, 0, outer, a});
    TempDir dir;
    std::string error;
    const auto package = pkgPackageSet::LoadTables(writer.Write(dir.File("Loop.u")), error);
    ASSERT_NE(package, nullptr) << error;
    // ImportPath gives an empty path both for the loop and for the chain too deep to walk.
    EXPECT_TRUE(pkgResolver::ImportPath(*package, 0).empty());
    EXPECT_TRUE(pkgResolver::ImportPath(*package, 101).empty());
    // Exports 0 and 1 enclose each other, so a path following that loop twice finds no export.
    EXPECT_EQ(pkgResolver::FindExportByPath(*package, {"A", "B", "A", "B"}), -1);
    pkgResolver resolver(nullptr);
    const pkgDefinition looped = resolver.FindDefinition(*package, 0);
    EXPECT_FALSE(looped.Found);
    EXPECT_EQ(looped.Message, "The import has no path that could be followed");
    // The looping pair adds no dependency of its own.
    EXPECT_EQ(resolver.Dependencies(*package).size(), 1u); // the outermost A of the deep chain
}

TEST_F(PackageSetTest, FindMatchesNamesAndClassesAsTheExportsPageFilters)
{
    pkgPackageSet set;
    set.Load({m_root});
    const struct
    {
        const char* Name;
        const char* Class;
        std::vector<std::string> Hits; // relative path, export, path, class
    } cases[] = {
        {"^(Red|Actor)$",
         "",
         {"System/Engine.u 0 Actor Core.Class", "Textures/Skins.utx 0 Red Engine.Texture"}},
        {"default", "", {"System/Engine.u 2 Actor.Default Actor"}},
        {"",
         "Sound|Texture",
         {"Sounds/Boom.UAX 0 Bang Engine.Sound", "Textures/Skins.utx 0 Red Engine.Texture",
          "Textures/Skins.utx 1 Blue Engine.Texture"}},
        {"Thing",
         "",
         {"System/Zed.u 0 ZedThing Core.Class", "System/zed.u 0 OtherThing Core.Class"}},
        {"nothing at all", "", {}},
    };
    for (const auto& c : cases)
    {
        std::vector<psFindHit> hits;
        wxString error;
        // Names and classes are regular expressions, here case-insensitive so "default" matches
        // Actor.Default; an empty pattern matches everything, and hits come in entry order, then
        // export order.
        ASSERT_TRUE(psFindInSet(set, c.Name, c.Class, wxRE_EXTENDED | wxRE_ICASE, hits, error));
        std::vector<std::string> texts;
        for (const psFindHit& hit : hits)
            texts.push_back(set.GetEntries()[hit.Entry].RelativePath.utf8_string() + " " +
                            std::to_string(hit.Export) + " " + hit.Path + " " + hit.Class);
        EXPECT_EQ(texts, c.Hits) << c.Name << " / " << c.Class;
    }
    std::vector<psFindHit> hits;
    wxString error;
    // An invalid pattern makes psFindInSet return false, with the message in error.
    EXPECT_FALSE(psFindInSet(set, "(", "", wxRE_EXTENDED, hits, error));
    EXPECT_EQ(error, "Invalid regular expression '('");
}
} // namespace
