#pragma once

// Which kind of content an export's class holds: pixels, a sound, a song,
// a script source or a mesh. One table lists the kinds; pakscope-dump's --class, the
// object pane's tabs, Save As and every export read it (export/ adds how
// each kind's file is made).

#include <string>
#include <vector>

enum class pkgAssetKind
{
    None = -1,
    Texture = 0,
    Sound,
    Music,
    Class,
    Mesh,
};

constexpr int pkgAssetKindCount = 5;

// How the content of a kind is read.
enum class pkgAssetContent
{
    Pixels, // texture levels: pkgReadTexture
    Sound,  // a stored sound file: pkgReadSound
    Song,   // a stored song file: pkgReadSound as music
    Source, // a class's script: pkgReadObjectText
    Mesh,   // a mesh's frames and faces: pkgReadMesh
};

struct pkgAssetKindInfo
{
    pkgAssetKind Kind;
    // The name as pakscope-dump's --class takes it: "Texture".
    const char* Name;
    pkgAssetContent Content;
    // The class names whose exports hold it; the empty name is that of a
    // class export.
    std::vector<std::string> Classes;
};

// Every kind, in the order of pkgAssetKind.
const std::vector<pkgAssetKindInfo>& pkgAssetKinds();

// The kind's entry; null for None.
const pkgAssetKindInfo* pkgAssetKindInfoOf(pkgAssetKind kind);

// Whether files of the kind are made with the help of other packages,
// found through a resolver: a class's source (the natives its code calls),
// a mesh (the textures of its materials).
bool pkgAssetKindLooksElsewhere(pkgAssetKind kind);

// The kind's name; empty for None.
const char* pkgAssetKindName(pkgAssetKind kind);

// The kind of an export of the class: Texture also for the engine's own
// texture classes that hold their pixels as a texture does (FireTexture,
// WetTexture, ScriptedTexture, Cubemap and the like); Class for a class
// export (the class name pkgClassNameOf gives it, "Class", or an empty
// one); Mesh for Mesh, LodMesh, VertMesh and StaticMesh; None for
// everything else, Palette included.
pkgAssetKind pkgAssetKindOf(const std::string& className);
