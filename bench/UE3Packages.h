#pragma once

// Made-up Unreal Engine 3 packages for the benchmarks, written with the
// tests' UE3 writer (or reused when already there), stored plain or in
// LZO-compressed chunks of 1 MiB in blocks of 128 KiB, as the games store
// them.

#include "PackageGenerator.h"

#include <cstdint>
#include <string>

// A package of `records` names, imports and exports, the shapes of
// GeneratePackage's (classes with members, data objects nested a few levels,
// imports in groups of a few packages), the exports named as the engine
// names placed objects: a name and a number ("StaticMeshActor_12"), each
// with a few dozen bytes of data after the tables. compression: 0 plain,
// 2 LZO.
GeneratedPackage GenerateUE3Package(const std::string& directory, uint32_t records,
                                    uint32_t compression);

// A package of about megabytes MB of object data (uncompressed): exports of
// 16 KB to 256 KB whose bytes compress about as a cooked game's do (runs,
// repeats and noise), stored in LZO-compressed chunks unless compression
// is 0.
GeneratedPackage GenerateUE3DataPackage(const std::string& directory, unsigned megabytes,
                                        uint32_t compression);
