#pragma once

#include "package/pkgTables.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class pkgPackage;
struct pkgExportItem;

// Property types as the tag's Info byte holds them (bits 0 to 3), but for
// Delegate: type 7 is a delegate in Unreal Engine 2 packages
// (pkgFeatures::TypeSevenIsDelegate), and the decoder records it as Delegate.
// Unreal Engine 3's tags name their type; Component and Interface are its
// own.
enum class pkgPropertyType : uint8_t
{
    Byte = 1,
    Int = 2,
    Bool = 3,
    Float = 4,
    Object = 5,
    Name = 6,
    String = 7,
    Class = 8,
    Array = 9,
    Struct = 10,
    Vector = 11,
    Rotator = 12,
    Str = 13,
    Map = 14,
    FixedArray = 15,
    Delegate = 16,
    Component = 17,
    Interface = 18,
};

// "IntProperty" and the others; "Unknown" outside 1 to 16.
const char* pkgPropertyTypeName(pkgPropertyType type);

// How a struct's value was understood.
enum class pkgStructForm : uint8_t
{
    None,    // not a struct
    Tagged,  // its own tag list: its members follow it in the list
    Vector,  // X, Y, Z as Floats
    Rotator, // Pitch, Yaw, Roll as Ints
    Bytes,   // none of those: shown as its bytes
    // Structs stored member by member, recognised by name and exact size.
    Color,       // four Bytes (B, G, R, A; R, G, B, A before Unreal Engine 2)
    LinearColor, // R, G, B, A as Floats
    Guid,        // A, B, C, D as 32-bit numbers
    Vector2D,    // X, Y as Floats
    Matrix,      // XPlane, YPlane, ZPlane, WPlane as Planes
    Plane,       // X, Y, Z, W as Floats (also Sphere, Quat and Vector4)
    Range,       // Min, Max as Floats
    RangeVector, // X, Y, Z as Ranges
    Box,         // Min, Max as Vectors, IsValid a Byte
    Coords,      // Origin, XAxis, YAxis, ZAxis as Vectors
    Scale,       // Scale a Vector, SheerRate a Float, SheerAxis a Byte
    PointRegion, // Zone an object reference, iLeaf an Int, ZoneNumber a Byte
};

// One property tag as it was read. Offsets are file offsets.
struct pkgProperty
{
    uint64_t Offset = 0;      // where the tag begins
    uint64_t ValueOffset = 0; // where its value begins
    uint32_t Size = 0;        // the value's bytes, as the tag states them
    // File offset just after the value: ValueOffset + Size, except for a
    // struct whose tag list ends at its "None" before that.
    uint64_t ValueEnd = 0;
    pkgNameRef Name;                 // a name index, with its number in Unreal Engine 3
    pkgNameRef StructName = {-1, 0}; // the same, for a struct only
    int32_t ArrayIndex = 0;
    int32_t Parent = -1; // position of the enclosing struct in the list, -1 at the top
    uint8_t Depth = 0;   // 0 at the top, one more per enclosing struct
    pkgPropertyType Type = pkgPropertyType::Byte;
    pkgStructForm Form = pkgStructForm::None;
    bool BoolValue = false;
};

// The tagged property list of one object: every tag in file order, each
// struct's members right after it (depth first). Decoding stops at the first
// thing it cannot read; what was read before stays.
struct pkgPropertyList
{
    std::vector<pkgProperty> Properties;
    bool HasList = false;       // false for a class, whose data hold no tag list
    bool HasStateFrame = false; // a state frame came first
    uint64_t End = 0;           // file offset just after the "None" tag, when it was met
    bool Failed = false;
    uint64_t ErrorOffset = 0; // where decoding stopped
    std::string Error;        // why, naming the offset
};

// Structs nest no deeper than this in any real package; deeper is an error.
constexpr int pkgMaxStructDepth = 16;

class pkgByteCursor;

// Reads what an export's data hold before its tag list (or, for a class,
// before its fields): SWAT 4's object header, then a state frame where the
// export has HasStack. In Unreal Engine 3 packages: the state frame, a
// component's template, then the NetIndex. False, with error naming the
// offset, where they do not fit.
bool pkgSkipObjectStart(const pkgPackage& package, const pkgExportItem& item, pkgByteCursor& cursor,
                        bool& hasStateFrame, std::string& error);

// Decodes a tag list from the cursor's position, reading nothing past its
// end, in the layout of the package's generation; the cursor is left just
// after the "None" tag, or where decoding stopped.
pkgPropertyList pkgDecodeTagList(const pkgPackage& package, pkgByteCursor& cursor);

// Decodes the property list of an export from its serial data: size bytes
// at data, which lie at file offset base. Reads nothing outside them.
pkgPropertyList pkgDecodeProperties(const pkgPackage& package, const pkgExportItem& item,
                                    const uint8_t* data, size_t size, uint64_t base);
