#pragma once

// Which kind of content an export's class holds: pixels, a sound, a song or
// a script source. The window's tabs, Save As and every export ask here.

#include <string>

enum class pkgAssetKind
{
    None = -1,
    Texture = 0,
    Sound,
    Music,
    Class,
};

constexpr int pkgAssetKindCount = 4;

// The kind's name as pakscope-dump's --class takes it: "Texture", "Sound",
// "Music", "Class"; empty for None.
const char* pkgAssetKindName(pkgAssetKind kind);

// The kind of a name given by pkgAssetKindName, without regard to case;
// None for any other.
pkgAssetKind pkgAssetKindFromName(const std::string& name);

// The kind of an export of the class: Texture also for the engine's own
// texture classes that hold their pixels as a texture does (FireTexture,
// WetTexture, ScriptedTexture, Cubemap and the like); Class for a class
// export (the class name pkgClassNameOf
// gives it, "Class", or an empty one); None for everything else, Palette
// included.
pkgAssetKind pkgAssetKindOf(const std::string& className);
