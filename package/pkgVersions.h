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
    Unreal3,  // Unreal Engine 3: versions 200 and up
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

// Where the fields of Unreal Engine 3's summary and records begin (only 512
// and 813 to 871 were checked on real packages; the other thresholds come
// from public notes).
namespace ue3
{
constexpr uint16_t ObjectFlags64 = 195; // names and exports have 64-bit flags
constexpr uint16_t Archetype = 220;     // an export has an Archetype reference
constexpr uint16_t TaggedProperties = 223;
constexpr uint16_t EngineVersion = 245;
constexpr uint16_t ExportFlags = 247;
constexpr uint16_t TotalHeaderSize = 249; // and SerialOffset in every export
constexpr uint16_t FolderName = 269;
constexpr uint16_t CookerVersion = 277;
constexpr uint16_t NetObjects = 322;  // generations' NetObjectCount, exports' net
                                      // objects and guid, objects' NetIndex
constexpr uint16_t Compression = 334; // CompressionFlags and the chunk table
constexpr uint16_t NameNumbers = 343; // an FName has its number
constexpr uint16_t DependsOffset = 415;
constexpr uint16_t ExportPackageFlags = 475;
constexpr uint16_t PackageSource = 482;
constexpr uint16_t AdditionalPackages = 516;
constexpr uint16_t NoComponentMap = 543; // exports have no ComponentMap from here on
constexpr uint16_t ThumbnailTable = 584;
constexpr uint16_t ImportExportGuids = 623;
constexpr uint16_t ByteEnumName = 633; // a ByteProperty tag names its enum
constexpr uint16_t BoolByte = 673;     // a BoolProperty tag's value is 1 byte, not 4
constexpr uint16_t TextureAllocations = 767;
} // namespace ue3
} // namespace pkgVersion

// A package's features, made from its header's version and licensee
// version (SubVersion) when it is loaded.
struct pkgFeatures
{
    pkgGeneration Generation = pkgGeneration::Unreal12;
    // Written by Unreal Engine 2 (version 100 to 199).
    bool UnrealEngine2 = false;
    // Written by Unreal Engine 3 (version 200 and later): the texture,
    // sound and script decoders of the older generations do not apply.
    bool UnrealEngine3 = false;
    // Unreal Engine 3: a name is an index and an instance number (8 bytes);
    // the number N > 0 reads as "Name_" and N - 1.
    bool NameNumbers = false;
    // Unreal Engine 3 property tags: a BoolProperty's value is 1 byte in
    // the tag (else 4 bytes); a ByteProperty tag names its enum.
    bool BoolTagByte = false;
    bool ByteTagEnumName = false;
    // Unreal Engine 3: an object's data begin with its 4-byte NetIndex,
    // before its tags.
    bool ObjectNetIndex = false;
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
    // Engine 2 and 3) rather than R, G, B, A (Unreal Engine 1).
    bool ColorIsBgra = false;

    // Script objects (classes, states, functions, structs, properties,
    // enums, constants) and their bytecode.
    //
    // SWAT 4 (129/27): every object's data begins with three 4-byte
    // integers A, B, C (C only where A is 2 or 3) before anything else.
    bool SwatObjectHeader = false;
    // Duke Nukem Forever 2001 (68/2): a 4-byte integer and a name after a
    // struct's FriendlyName; dependencies without Deep; 2-byte size
    // operands of Switch, Context and ClassContext; property comments
    // under flag 0x00800000; NameProperty with two names and 2 bytes more.
    bool DukeNukemForever = false;
    // A struct has CppText after FriendlyName: Unreal Engine 2 with
    // licensee 0 from version 120, SWAT 4, Lineage II 133/40.
    bool StructCppText = false;
    // A struct has 4-byte StructFlags: the UT2003/UT2004 line from
    // licensee 26, SWAT 4.
    bool StructFlags = false;
    // A struct has ProcessedText (an object) after StructFlags: SWAT 4.
    bool StructProcessedText = false;
    // A function has ParmsSize, NumParms and ReturnValueOffset (version 63
    // and before).
    bool FunctionOldFields = false;
    // A class begins with OldClassRecordSize (version 61 and before).
    bool ClassRecordSize = false;
    // A class has ClassWithin and ClassConfigName (version 62 and later).
    bool ClassWithinAndConfig = false;
    // A class has HideCategories (version 99 and later).
    bool ClassHideCategories = false;
    // SWAT 4's classes: two 8-byte values, two strings and three arrays
    // before the default properties.
    bool SwatClassFields = false;
    // Conversions are token 0x39 and a byte with the conversion's number
    // (Unreal Engine 2) rather than tokens 0x39 to 0x59 (Unreal Engine 1).
    bool ConversionByte = false;
    // Every code block ends with an end-of-script token 0x47: the
    // UT2003/UT2004 line (versions 119 to 128, licensees 25 to 29).
    bool EndOfScriptToken = false;
    // Lineage II 133/40: tokens 0x46 (an 8-byte integer constant) and 0x47
    // (a dynamic array's Sort).
    bool LineageTokens = false;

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

        const bool swat = version == 129 && licensee == 27;
        const bool lineage133 = version == 133 && licensee == 40;
        const bool ut2004Line =
            version >= 119 && version <= 128 && licensee >= 25 && licensee <= 29;
        f.SwatObjectHeader = swat;
        f.DukeNukemForever = version == 68 && licensee == 2;
        f.StructCppText =
            (f.UnrealEngine2 && licensee == 0 && version >= 120) || swat || lineage133;
        f.StructFlags = (ut2004Line && licensee >= 26) || swat;
        f.StructProcessedText = swat;
        f.FunctionOldFields = version <= 63;
        f.ClassRecordSize = version <= 61;
        f.ClassWithinAndConfig = version >= 62;
        f.ClassHideCategories = version >= 99;
        f.SwatClassFields = swat;
        f.ConversionByte = f.UnrealEngine2;
        f.EndOfScriptToken = ut2004Line;
        f.LineageTokens = lineage133;
        return f;
    }

    // The features of an Unreal Engine 3 package.
    static pkgFeatures Unreal3(uint16_t version, uint16_t /*licensee*/)
    {
        pkgFeatures f;
        f.Generation = pkgGeneration::Unreal3;
        f.UnrealEngine3 = true;
        f.NameNumbers = version >= pkgVersion::ue3::NameNumbers;
        f.BoolTagByte = version >= pkgVersion::ue3::BoolByte;
        f.ByteTagEnumName = version >= pkgVersion::ue3::ByteEnumName;
        f.ObjectNetIndex = version >= pkgVersion::ue3::NetObjects;
        f.TypeSevenIsDelegate = true;
        f.ColorIsBgra = true;
        return f;
    }
};
