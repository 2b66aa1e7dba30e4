#pragma once

// The declarations of an UnrealScript class source, normalised so that two
// sources that declare the same things compare equal: the class line, vars
// with their types and modifiers, consts, enums, structs with their members
// in order, functions with their kind, modifiers, parameters and return
// type, states with their modifiers and ignores. Comments, layout, the case
// of words, code, replication, cpptext and defaultproperties are left out,
// as are what a package does not keep: dependson(...), a bare "public",
// package names before class names.

#include <string>
#include <vector>

// One line per declaration, sorted (struct members and parameters stay in
// their order inside their line).
std::vector<std::string> ScriptDeclarations(const std::string& source);
