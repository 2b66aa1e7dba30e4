// Writes a small package that looks like a script package of a game: it
// imports Core and Engine classes and exports classes of its own, with
// properties, a function and its parameter, script text, textures and
// sounds. The install tests read it with the installed pakscope-dump, and
// scripts/screenshot.sh opens it in the program.

#include "support/PackageBuilder.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    // Exactly one argument, the output path, is accepted; anything else prints the usage and
    // returns 2, which keeps it apart from the 1 that a failed write returns.
    if (argc != 2)
    {
        std::fputs("Usage: sample_package FILE\n", stderr);
        return 2;
    }
    // The builder w adds its imports and exports to this writer through a reference, so package
    // has to outlive w and is written only after every export is added.
    PackageWriter package;
    package.Version = 69;
    package.PackageFlags = 0x1; // AllowDownload
    PackageBuilder w(package);
    constexpr uint32_t Member = PackageBuilder::Member;
    constexpr uint32_t Standalone = PackageBuilder::Standalone;

    // The indices returned for Core and Engine become the outer packages of the class imports
    // below, so each package is imported before its classes.
    const int32_t core = w.ImportPackage("Core");
    const int32_t engine = w.ImportPackage("Engine");
    w.ImportClass(core, "Object");
    const int32_t intProperty = w.ImportClass(core, "IntProperty");
    const int32_t floatProperty = w.ImportClass(core, "FloatProperty");
    const int32_t boolProperty = w.ImportClass(core, "BoolProperty");
    const int32_t strProperty = w.ImportClass(core, "StrProperty");
    const int32_t objectProperty = w.ImportClass(core, "ObjectProperty");
    const int32_t function = w.ImportClass(core, "Function");
    const int32_t textBuffer = w.ImportClass(core, "TextBuffer");
    const int32_t actor = w.ImportClass(engine, "Actor");
    const int32_t pawn = w.ImportClass(engine, "Pawn");
    const int32_t texture = w.ImportClass(engine, "Texture");
    const int32_t sound = w.ImportClass(engine, "Sound");

    // DemoActor's index is kept so that its members can be placed In it and DemoProjectile can
    // extend it.
    const int32_t demoActor = w.Export("DemoActor").Extends(actor).Flags(Standalone).Serial(412);
    w.Export("Health").OfClass(intProperty).In(demoActor).Flags(Member).Serial(18);
    w.Export("Speed").OfClass(floatProperty).In(demoActor).Flags(Member).Serial(18);
    w.Export("bActive").OfClass(boolProperty).In(demoActor).Flags(Member).Serial(20);
    w.Export("DisplayName").OfClass(strProperty).In(demoActor).Flags(Member).Serial(18);
    w.Export("Skin").OfClass(objectProperty).In(demoActor).Flags(Member).Serial(22);
    // Tick's index becomes the outer of DeltaTime, which nests the parameter under the function,
    // two levels below the class.
    const int32_t tick = w.Export("Tick").OfClass(function).In(demoActor).Flags(Member).Serial(64);
    w.Export("DeltaTime").OfClass(floatProperty).In(tick).Flags(Member).Serial(18);
    w.Export("ScriptText").OfClass(textBuffer).In(demoActor).Flags(Member).Serial(1290);

    const int32_t demoPawn = w.Export("DemoPawn").Extends(pawn).Flags(Standalone).Serial(388);
    w.Export("Armor").OfClass(intProperty).In(demoPawn).Flags(Member).Serial(18);
    // Each class gets its own ScriptText: the same name under a different outer.
    w.Export("ScriptText").OfClass(textBuffer).In(demoPawn).Flags(Member).Serial(874);

    // This class extends an export of this package, not an import.
    const int32_t projectile =
        w.Export("DemoProjectile").Extends(demoActor).Flags(Standalone).Serial(296);
    w.Export("Damage").OfClass(floatProperty).In(projectile).Flags(Member).Serial(18);
    w.Export("ScriptText").OfClass(textBuffer).In(projectile).Flags(Member).Serial(512);

    // Textures and sounds take no In, so they sit at the top level beside the three classes.
    w.Export("MetalSkin").OfClass(texture).Flags(Standalone).Serial(21934);
    w.Export("ConcreteFloor").OfClass(texture).Flags(Standalone).Serial(87502);
    w.Export("Beep").OfClass(sound).Flags(Standalone).Serial(4410);
    w.Export("Explosion").OfClass(sound).Flags(Standalone).Serial(35280);

    try
    {
        package.Write(argv[1]);
    }
    catch (const std::exception& e)
    {
        // Any exception from Write ends up here, printed with the program's name and returning 1.
        std::fprintf(stderr, "sample_package: %s\n", e.what());
        return 1;
    }
    return 0;
}
