#pragma once

// What a package's version says about the layout of its data. Each question
// about versions has its answer here, once.

#include <cstdint>

// The engine generations whose packages the program reads; each has its own
// record layout and flag names.
enum class pkgGeneration : uint8_t
{
    Unreal12, // Unreal Engine 1 and 2: versions 61 to 199
};

// Packages of this version and later were written by Unreal Engine 2.
constexpr uint16_t pkgUnrealEngine2Version = 100;

inline bool pkgIsUnrealEngine2(uint16_t version)
{
    return version >= pkgUnrealEngine2Version;
}

// Whether property type 7 is a delegate (Unreal Engine 2) rather than a
// string of 8-bit characters up to a zero byte (Unreal Engine 1).
inline bool pkgTypeSevenIsDelegate(uint16_t version)
{
    return pkgIsUnrealEngine2(version);
}

// Whether a Color struct stored member by member holds B, G, R, A (Unreal
// Engine 2) rather than R, G, B, A (Unreal Engine 1).
inline bool pkgColorIsBgra(uint16_t version)
{
    return pkgIsUnrealEngine2(version);
}
