#pragma once

#include "package/pkgVersions.h"

#include <cstdint>
#include <map>
#include <string>

// One group's flag names: bit value to name, ascending by bit; names that
// share a bit keep the order in which they were added.
using pkgFlagTable = std::multimap<uint64_t, std::string>;

void AddFlagName(pkgFlagTable& table, uint64_t bit, const std::string& name);
// Names each of the first count bits (64 at most) that has no name "#N",
// N counting from 1.
void NameUnnamedBits(pkgFlagTable& table, unsigned count);

// The names of a group ("PackageFlags", "ObjectFlags") for the packages of
// an engine generation, or the generation's "Default" table (every bit
// "#N") for a group it lacks; case matters. The tables are constant, made
// on first use and the same for the program's whole run: any thread may
// look them up and keep them.
const pkgFlagTable& FindFlagTable(const std::string& group,
                                  pkgGeneration generation = pkgGeneration::Unreal12);

// Appends the names of the bits set in flags; does not clear text first.
void FlagsToText(const pkgFlagTable& table, uint64_t flags, std::string& text);
