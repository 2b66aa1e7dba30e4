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
    if (argc != 2)
    {
        std::fputs("Usage: sample_package FILE\n", stderr);
        return 2;
    }
    PackageWriter package;
    package.Version = 69;
    package.PackageFlags = 0x1; // AllowDownload
    PackageBuilder w(package);
    constexpr uint32_t Member = PackageBuilder::Member;
    constexpr uint32_t Standalone = PackageBuilder::Standalone;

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

    const int32_t demoActor = w.Export(0, actor, 0, "DemoActor", Standalone, 412);
    w.Export(intProperty, 0, demoActor, "Health", Member, 18);
    w.Export(floatProperty, 0, demoActor, "Speed", Member, 18);
    w.Export(boolProperty, 0, demoActor, "bActive", Member, 20);
    w.Export(strProperty, 0, demoActor, "DisplayName", Member, 18);
    w.Export(objectProperty, 0, demoActor, "Skin", Member, 22);
    const int32_t tick = w.Export(function, 0, demoActor, "Tick", Member, 64);
    w.Export(floatProperty, 0, tick, "DeltaTime", Member, 18);
    w.Export(textBuffer, 0, demoActor, "ScriptText", Member, 1290);

    const int32_t demoPawn = w.Export(0, pawn, 0, "DemoPawn", Standalone, 388);
    w.Export(intProperty, 0, demoPawn, "Armor", Member, 18);
    w.Export(textBuffer, 0, demoPawn, "ScriptText", Member, 874);

    const int32_t projectile = w.Export(0, demoActor, 0, "DemoProjectile", Standalone, 296);
    w.Export(floatProperty, 0, projectile, "Damage", Member, 18);
    w.Export(textBuffer, 0, projectile, "ScriptText", Member, 512);

    w.Export(texture, 0, 0, "MetalSkin", Standalone, 21934);
    w.Export(texture, 0, 0, "ConcreteFloor", Standalone, 87502);
    w.Export(sound, 0, 0, "Beep", Standalone, 4410);
    w.Export(sound, 0, 0, "Explosion", Standalone, 35280);

    try
    {
        package.Write(argv[1]);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "sample_package: %s\n", e.what());
        return 1;
    }
    return 0;
}
