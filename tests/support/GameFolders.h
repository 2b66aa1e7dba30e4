#pragma once

// A small game installation for the tests of package sets: System,
// Textures, Sounds and Maps folders beside each other, written under a
// folder. What each file holds:
//
//   System/Core.u        exports Object
//   System/Engine.u      exports Actor, Pawn (classes: Class 0),
//                        Actor.Default
//   System/Zed.u         exports ZedThing (class Core.Class, imported)
//   System/zed.u         exports OtherThing   (the same name but for case)
//   Textures/Skins.utx   exports Red, Blue (class Engine.Texture)
//   Sounds/Boom.UAX      exports Bang (class Engine.Sound)
//   Maps/Broken.ut2      not a package
//   Maps/DM-Test.ut2     exports MyLevel, PlayerStart; imports from Engine,
//                        Skins, Missing, Core and ZED (see DmTestImports)
//   Maps/Sub/Deep.unr    exports Deep
//   Maps/notes.txt       not a package file
//   Other/Loose.u        exports Loose (a folder no game searches)

#include <string>
#include <vector>

// Writes the files under root (which must exist).
void WriteGameFolders(const std::string& root);

// The import paths of Maps/DM-Test.ut2, in table order.
std::vector<std::string> DmTestImports();
