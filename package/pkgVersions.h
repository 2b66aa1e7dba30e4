#pragma once

// What a package's version and licensee version say about the layout of
// its data. Each question about versions has its answer here, once: the
// table reader makes a package's pkgFeatures when it reads the header, and
// the decoders ask it, never the numbers.

#include <cstdint>

// The engine generations whose packages the program reads; each has its own
// record layout and flag names.
enum class pkgGeneration : uint8_t
{
    Unreal12, // Unreal Engine 1 and 2: versions 61 to 199
};

// The version numbers that begin or end something.
namespace pkgVersion
{
// The oldest packages read: Unreal's first releases.
constexpr uint16_t Oldest = 61;
// Mip levels and sounds have a SeekPos/SkipPos from here on (Unreal 1 of
// 1998 on).
constexpr uint16_t SeekPositions = 63;
// Names have a length in front from here on; before it they end at a zero
// byte (Unreal's first releases).
constexpr uint16_t LengthPrefixedNames = 64;
// Unreal Engine 2's packages (UT2003, UT2004, Lineage II, Killing Floor,
// SWAT 4 ...) from here on.
constexpr uint16_t UnrealEngine2 = 100;
// Unreal Engine 3's packages from here on: another header and other tables.
constexpr uint16_t UnrealEngine3 = 200;
} // namespace pkgVersion

// A package's features, made from its header's version and licensee
// version (SubVersion) when it is loaded.
struct pkgFeatures
{
    pkgGeneration Generation = pkgGeneration::Unreal12;
    // Written by Unreal Engine 2 (version 100 and later).
    bool UnrealEngine2 = false;
    // A name-table entry has its length in front (version 64 and later);
    // before, it ends at a zero byte (Unreal's first releases).
    bool NamesHaveLength = false;
    // A mip level begins with the 4-byte offset just after its data
    // (version 63 and later).
    bool MipSeekPos = false;
    // A Sound has a 4-byte SkipPos before its data (version 63 and later).
    bool SoundSkipPos = false;
    // A Music has a 4-byte SkipPos before its data (version 61 and later,
    // which is every package read).
    bool MusicSkipPos = false;
    // A Sound or Music has a 4-byte Likelihood before SkipPos: Unreal
    // Engine 2 with licensee version 2 or more. Not certain: a sound whose
    // data ends exactly under the other layout is read with that one
    // (LikelihoodMayDiffer).
    bool SoundLikelihood = false;
    // Whether the licensee version may be wrong about Likelihood: Unreal
    // Engine 2 packages with a SkipPos.
    bool LikelihoodMayDiffer = false;
    // Property type 7 is a delegate (Unreal Engine 2) rather than a string
    // of 8-bit characters up to a zero byte (Unreal Engine 1).
    bool TypeSevenIsDelegate = false;
    // A Color struct stored member by member holds B, G, R, A (Unreal
    // Engine 2) rather than R, G, B, A (Unreal Engine 1).
    bool ColorIsBgra = false;

    // The features of an Unreal Engine 1 or 2 package.
    static pkgFeatures Unreal12(uint16_t version, uint16_t licensee)
    {
        pkgFeatures f;
        f.Generation = pkgGeneration::Unreal12;
        f.UnrealEngine2 = version >= pkgVersion::UnrealEngine2;
        f.NamesHaveLength = version >= pkgVersion::LengthPrefixedNames;
        f.MipSeekPos = version >= pkgVersion::SeekPositions;
        f.SoundSkipPos = version >= pkgVersion::SeekPositions;
        f.MusicSkipPos = version >= pkgVersion::Oldest;
        f.SoundLikelihood = f.UnrealEngine2 && licensee >= 2;
        f.LikelihoodMayDiffer = f.UnrealEngine2;
        f.TypeSevenIsDelegate = f.UnrealEngine2;
        f.ColorIsBgra = f.UnrealEngine2;
        return f;
    }
};
