/*
 * Builds the small game installation described in GameFolders.h on disk. It makes the folders,
 * then writes each package through a PackageWriter and PackageBuilder pair. Most packages go
 * through the one-class helper WritePackage, while Engine.u and DM-Test.ut2 get hand-built import
 * and export tables. DmTestImports returns the paths of the imports that the DM-Test.ut2 block
 * creates, so the two must change together.
 */
#include "GameFolders.h"

#include "PackageBuilder.h"

#include <sys/stat.h>

namespace
{
void MakeFolder(const std::string& path)
{
    // The mode gives access to the owner only. The result is ignored, so writing into a root whose
    // folders already exist carries on.
    mkdir(path.c_str(), 0700);
}

// A package whose exports are top-level objects of one class from a package.
void WritePackage(const std::string& path, const std::string& classPackage,
                  const std::string& className, const std::vector<std::string>& exports)
{
    PackageWriter writer;
    PackageBuilder build(writer);
    // The class is imported once and shared by every export. Each export is Standalone and
    // top-level, since none is given an outer with In.
    const int32_t cls = build.ImportClass(build.ImportPackage(classPackage), className);
    for (const std::string& name : exports)
        build.Export(name).OfClass(cls).Flags(PackageBuilder::Standalone).Serial(16);
    writer.Write(path);
}
} // namespace

std::vector<std::string> DmTestImports()
{
    // Kept in step with the import calls of the DM-Test.ut2 block in WriteGameFolders: Engine, its
    // Actor class and Actor's Default come first, and Engine.NoSuch, imported last, comes last.
    return {"Engine",    "Engine.Actor",   "Engine.Actor.Default", "Skins",
            "Skins.Red", "Missing",        "Missing.Thing",        "Core",
            "ZED",       "ZED.OtherThing", "Engine.NoSuch"};
}

void WriteGameFolders(const std::string& root)
{
    for (const char* folder : {"System", "Textures", "Sounds", "Maps", "Maps/Sub", "Other"})
        MakeFolder(root + "/" + folder);

    // Core.u exports a single object, Object, of class Core.Class.
    WritePackage(root + "/System/Core.u", "Core", "Class", {"Object"});
    {
        PackageWriter writer;
        PackageBuilder build(writer);
        // The Class import's index goes unused. Actor and Pawn name only a superclass through
        // Extends, and Default is an Actor placed inside Actor with In.
        const int32_t core = build.ImportPackage("Core");
        build.ImportClass(core, "Class");
        const int32_t object = build.ImportClass(core, "Object");
        // Classes as a compiler writes them: Class 0.
        const int32_t actor =
            build.Export("Actor").Extends(object).Flags(PackageBuilder::Standalone).Serial(16);
        build.Export("Pawn").Extends(actor).Flags(PackageBuilder::Standalone).Serial(16);
        build.Export("Default").OfClass(actor).In(actor).Flags(PackageBuilder::Member).Serial(8);
        writer.Write(root + "/System/Engine.u");
    }
    // Zed.u and zed.u differ only in letter case, so both can exist side by side only on a
    // case-sensitive file system.
    WritePackage(root + "/System/Zed.u", "Core", "Class", {"ZedThing"});
    WritePackage(root + "/System/zed.u", "Core", "Class", {"OtherThing"});
    WritePackage(root + "/Textures/Skins.utx", "Engine", "Texture", {"Red", "Blue"});
    WritePackage(root + "/Sounds/Boom.UAX", "Engine", "Sound", {"Bang"});
    // Ten bytes of text that do not form a package, in a file with a map extension.
    WriteFile(root + "/Maps/Broken.ut2", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'c', 'k'});
    {
        PackageWriter writer;
        PackageBuilder build(writer);
        const int32_t engine = build.ImportPackage("Engine");
        const int32_t actor = build.ImportClass(engine, "Actor");
        // Each ImportObject names its class by package and class text, then gives its outer
        // import. Missing.Thing and Engine.NoSuch point at objects that no file written here
        // exports.
        build.ImportObject("Engine", "Actor", actor, "Default");
        const int32_t skins = build.ImportPackage("Skins");
        build.ImportObject("Engine", "Texture", skins, "Red");
        const int32_t missing = build.ImportPackage("Missing");
        build.ImportObject("Engine", "Actor", missing, "Thing");
        build.ImportPackage("Core");
        const int32_t zed = build.ImportPackage("ZED");
        build.ImportObject("Core", "Class", zed, "OtherThing");
        build.ImportObject("Core", "Class", engine, "NoSuch");
        // Both exports are instances of the imported Engine.Actor class.
        build.Export("MyLevel").OfClass(actor).Flags(PackageBuilder::Standalone).Serial(16);
        build.Export("PlayerStart").OfClass(actor).Flags(PackageBuilder::Standalone).Serial(16);
        writer.Write(root + "/Maps/DM-Test.ut2");
    }
    // Deep.unr sits one folder below Maps.
    WritePackage(root + "/Maps/Sub/Deep.unr", "Engine", "Actor", {"Deep"});
    WriteFile(root + "/Maps/notes.txt", {'h', 'i'});
    WritePackage(root + "/Other/Loose.u", "Engine", "Actor", {"Loose"});
}
