/*
 * Turns the raw bytes of decoded properties into Unreal's default-properties text, and finds the
 * object an Object-like property refers to. pkgPropertyValueText locates a property's bytes from
 * its file offsets and the base of the data buffer. In an Unreal Engine 3 package, UE3ValueText
 * handles first the types stored differently there. Everything else goes through one switch by
 * type, and by struct form for structs. Tagged structs recurse through the same list to print
 * their child properties. Any value that does not parse cleanly to its end falls back to
 * pkgBytesText, so a bad value still shows as hex instead of being dropped.
 */
#include "package/pkgPropertyText.h"

#include "base/psStrings.h"
#include "package/pkgByteCursor.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgVersions.h"

#include <cstdio>
#include <cstring>

namespace
{
// Prints with "%f", so always six decimals: 0.5 becomes 0.500000. The largest float has 39 integer
// digits, so with sign, point and decimals it needs 47 characters, which fits the 64-character
// buffer.
wxString FloatText(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

// A Str value: a length as an index, then that many characters with a
// final zero (negative: UTF-16LE). False when it does not fill the value.
bool StrText(pkgByteCursor value, wxString& out)
{
    // The cursor is taken by value, so reading here leaves the caller's cursor where it was.
    wxString text;
    if (!value.TryStr(text) || !value.AtEnd())
        return false;
    out = "\"" + text + "\"";
    return true;
}

// Prints three consecutive 4-byte members at at, at at+0, at+4 and at+8, as floats or as signed
// 32-bit integers. For a rotator whose first member holds 16384, the text starts "(Pitch=16384,".
wxString Members(const char* const names[3], const uint8_t* at, bool floats)
{
    wxString text = "(";
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
            text += ",";
        text += names[i];
        text += "=";
        text += floats ? FloatText(pkgLeFloat(at + 4 * i))
                       : wxString::Format("%d", static_cast<int32_t>(pkgLe32(at + 4 * i)));
    }
    return text + ")";
}

// The tagged-struct text stops growing once it is past this many characters, which also bounds the
// text of nested structs.
constexpr size_t MaxStructText = 1024;

const char* const VectorMembers[3] = {"X", "Y", "Z"};
const char* const RotatorMembers[3] = {"Pitch", "Yaw", "Roll"};

wxString VectorText(const uint8_t* at)
{
    return Members(VectorMembers, at, true);
}

wxString RangeText(const uint8_t* at)
{
    return "(Min=" + FloatText(pkgLeFloat(at)) + ",Max=" + FloatText(pkgLeFloat(at + 4)) + ")";
}

// Reads four floats at offsets 0, 4, 8 and 12, so it needs 16 bytes. The Matrix case calls it four
// times, at 16-byte steps.
wxString PlaneText(const uint8_t* at)
{
    return "(X=" + FloatText(pkgLeFloat(at)) + ",Y=" + FloatText(pkgLeFloat(at + 4)) +
           ",Z=" + FloatText(pkgLeFloat(at + 8)) + ",W=" + FloatText(pkgLeFloat(at + 12)) + ")";
}

// A struct stored member by member, its form found by the decoder from its
// name and size; value reads its bytes, which lie at `at`.
wxString MemberByMemberText(const pkgPackage& package, pkgStructForm form, const uint8_t* at,
                            pkgByteCursor value)
{
    // Apart from PointRegion and the default case, each form reads fixed offsets from at and never
    // looks at size. Box, for example, reads Min at 0, Max at 12 and the IsValid byte at 24, so it
    // needs 25 bytes.
    const size_t size = value.Size();
    switch (form)
    {
    case pkgStructForm::Color:
    {
        static const char* const Bgra[4] = {"B", "G", "R", "A"};
        static const char* const Rgba[4] = {"R", "G", "B", "A"};
        // The flag changes only the labels; the four bytes always print in stored order. With
        // BGRA, bytes 10 20 30 255 give (B=10,G=20,R=30,A=255).
        const char* const* names = package.Header.Features.ColorIsBgra ? Bgra : Rgba;
        return wxString::Format("(%s=%u,%s=%u,%s=%u,%s=%u)", names[0], at[0], names[1], at[1],
                                names[2], at[2], names[3], at[3]);
    }
    case pkgStructForm::LinearColor:
        return "(R=" + FloatText(pkgLeFloat(at)) + ",G=" + FloatText(pkgLeFloat(at + 4)) +
               ",B=" + FloatText(pkgLeFloat(at + 8)) + ",A=" + FloatText(pkgLeFloat(at + 12)) + ")";
    case pkgStructForm::Guid:
        return wxString::Format("(A=%d,B=%d,C=%d,D=%d)", static_cast<int32_t>(pkgLe32(at)),
                                static_cast<int32_t>(pkgLe32(at + 4)),
                                static_cast<int32_t>(pkgLe32(at + 8)),
                                static_cast<int32_t>(pkgLe32(at + 12)));
    case pkgStructForm::Vector2D:
        return "(X=" + FloatText(pkgLeFloat(at)) + ",Y=" + FloatText(pkgLeFloat(at + 4)) + ")";
    case pkgStructForm::Matrix:
    {
        static const char* const Planes[4] = {"XPlane", "YPlane", "ZPlane", "WPlane"};
        wxString text = "(";
        for (int i = 0; i < 4; ++i)
            text += wxString(i > 0 ? "," : "") + Planes[i] + "=" + PlaneText(at + 16 * i);
        return text + ")";
    }
    case pkgStructForm::Plane:
        return PlaneText(at);
    case pkgStructForm::Range:
        return RangeText(at);
    case pkgStructForm::RangeVector:
        return "(X=" + RangeText(at) + ",Y=" + RangeText(at + 8) + ",Z=" + RangeText(at + 16) + ")";
    case pkgStructForm::Box:
        return "(Min=" + VectorText(at) + ",Max=" + VectorText(at + 12) +
               wxString::Format(",IsValid=%u)", at[24]);
    case pkgStructForm::Coords:
        return "(Origin=" + VectorText(at) + ",XAxis=" + VectorText(at + 12) +
               ",YAxis=" + VectorText(at + 24) + ",ZAxis=" + VectorText(at + 36) + ")";
    case pkgStructForm::Scale:
        return "(Scale=" + VectorText(at) + ",SheerRate=" + FloatText(pkgLeFloat(at + 12)) +
               wxString::Format(",SheerAxis=%u)", at[16]);
    case pkgStructForm::PointRegion:
    {
        // Only this form reads through the cursor: a zone reference, a 32-bit leaf and a byte, in
        // that order. If any read fails, or bytes are left over, the whole value prints as hex.
        int32_t zone = 0;
        uint32_t leaf = 0;
        uint8_t number = 0;
        if (!value.TryObject(package, zone) || !value.TryU32(leaf) || !value.TryU8(number) ||
            !value.AtEnd())
            return pkgBytesText(at, size);
        return "(Zone=" + pkgObjectReferenceText(package, zone) +
               wxString::Format(",iLeaf=%d,ZoneNumber=%u)", static_cast<int32_t>(leaf), number);
    }
    default:
        return pkgBytesText(at, size);
    }
}

// A delegate: an object reference, then a function name, filling the value;
// as Object.Function, or Function where the object is None. False where the
// value is no such pair.
bool DelegateText(const pkgPackage& package, pkgByteCursor value, wxString& out)
{
    // A function name is required even when the object is 0. The object is left out of the text
    // only when it is 0.
    int32_t object = 0;
    int32_t function = 0;
    if (!value.TryObject(package, object) || !value.TryName(package, function) || !value.AtEnd())
        return false;
    out = psAnsiToWx(package.GetName(function));
    if (object != 0)
        out = psAnsiToWx(package.GetObjectName(object)) + "." + out;
    return true;
}
// The values that Unreal Engine 3 stores otherwise than the older
// generations: names with their number, 4-byte references and lengths, a
// byte as an enum value's name. False for the others, which read alike;
// understood is false where the value does not fit its type.
bool UE3ValueText(const pkgPackage& package, pkgPropertyType type, pkgByteCursor value,
                  wxString& out, bool& understood)
{
    // Sets understood and returns it, so each case both records whether its read filled the value
    // exactly and decides whether out is replaced. When the read fails, out may hold partial text,
    // but the caller then shows bytes instead.
    const auto fills = [&value, &understood](bool read)
    { return understood = read && value.AtEnd(); };
    pkgNameRef name;
    int32_t object = 0;
    switch (type)
    {
    // A one-byte Byte value is a plain number, so it is left to the generic switch. Any other size
    // is read as a name, the enum value's name.
    case pkgPropertyType::Byte:
        if (value.Size() == 1)
            return false;
        [[fallthrough]];
    case pkgPropertyType::Name:
        if (fills(value.TryFName(package, name)))
            out = psAnsiToWx(package.GetName(name));
        return true;
    case pkgPropertyType::Str:
        if (fills(value.TryStr32(out)))
            out = "\"" + out + "\"";
        return true;
    case pkgPropertyType::Object:
    case pkgPropertyType::Class:
    case pkgPropertyType::Component:
    case pkgPropertyType::Interface:
        if (fills(value.TryObject32(package, object)))
            out = pkgObjectReferenceText(package, object);
        return true;
    case pkgPropertyType::Delegate:
        if (fills(value.TryObject32(package, object) && value.TryFName(package, name)))
        {
            out = psAnsiToWx(package.GetName(name));
            if (object != 0)
                out = psAnsiToWx(package.GetObjectName(object)) + "." + out;
        }
        return true;
    default:
        return false;
    }
}
} // namespace

wxString pkgBytesText(const uint8_t* bytes, size_t count, size_t limit)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string text;
    const size_t shown = count < limit ? count : limit;
    text.reserve(shown * 3 + 4);
    for (size_t i = 0; i < shown; ++i)
    {
        if (i > 0)
            text += ' ';
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
    }
    if (count > shown)
        text += " ...";
    return wxString::FromAscii(text.c_str());
}

wxString pkgObjectReferenceText(const pkgPackage& package, int32_t reference)
{
    if (reference == 0)
        return "None";
    std::string text;
    if (const pkgImportItem* import = package.FindImport(reference))
    {
        text = package.GetName(import->ClassName) + "'" + package.GetObjectPath(reference);
    }
    else if (const pkgExportItem* item = package.FindExport(reference))
    {
        text = pkgClassNameOf(package, *item) + "'" + pkgPackageName(package) + "." +
               package.GetObjectPath(reference);
    }
    else
    {
        return wxString::Format("%s (%d)", pkgPackage::OutOfRange, reference);
    }
    return psAnsiToWx(text + "'");
}

wxString pkgPropertyNameText(const pkgPackage& package, const pkgProperty& property)
{
    wxString text = psAnsiToWx(package.GetName(property.Name));
    if (property.ArrayIndex != 0)
        text += wxString::Format("(%d)", property.ArrayIndex);
    return text;
}

wxString pkgPropertyValueText(const pkgPackage& package, const pkgPropertyList& list, size_t index,
                              const uint8_t* data, uint64_t base)
{
    const pkgProperty& property = list.Properties[index];
    // The offsets are file positions and data starts at file offset base. For example, base 1000
    // and ValueOffset 1040 put the value at data+40.
    const uint8_t* at = data + (property.ValueOffset - base);
    // The value's bytes as they lie in the data: its stated size, but for a
    // struct whose list ends before it or runs past the data.
    const auto size = static_cast<size_t>(property.ValueEnd - property.ValueOffset);
    const pkgByteCursor value(at, size, property.ValueOffset);
    const auto bytes = [at, size] { return pkgBytesText(at, size); };
    // UE3ValueText returns false for types it does not treat specially, and those types continue
    // into the switch below.
    if (package.Header.Features.UnrealEngine3)
    {
        wxString text;
        bool understood = false;
        if (UE3ValueText(package, property.Type, value, text, understood))
            return understood ? text : bytes();
    }
    switch (property.Type)
    {
    case pkgPropertyType::Byte:
        return size == 1 ? wxString::Format("%u", at[0]) : bytes();
    case pkgPropertyType::Int:
        return size == 4 ? wxString::Format("%d", static_cast<int32_t>(pkgLe32(at))) : bytes();
    // The value of a Bool comes from the decoded property, not from the value's bytes, so its size
    // is never checked.
    case pkgPropertyType::Bool:
        return property.BoolValue ? "True" : "False";
    case pkgPropertyType::Float:
        return size == 4 ? FloatText(pkgLeFloat(at)) : bytes();
    case pkgPropertyType::Object:
    case pkgPropertyType::Class:
    {
        // One reference filling the value; a value of no bytes reads as None.
        pkgByteCursor index = value;
        int32_t object = 0;
        // When size is 0, object stays 0 and the result is "None".
        if (size != 0 && !(index.TryObject(package, object) && index.AtEnd()))
            return bytes();
        return pkgObjectReferenceText(package, object);
    }
    case pkgPropertyType::Name:
    {
        // One name index filling the value; a value of no bytes reads as 0.
        pkgByteCursor index = value;
        int32_t name = 0;
        // With no bytes the name index is taken as 0, but only if the name table has an entry 0;
        // otherwise the empty value shows as bytes.
        if (size != 0 ? !(index.TryName(package, name) && index.AtEnd()) : !package.Names.Find(0))
            return bytes();
        return psAnsiToWx(package.GetName(name));
    }
    case pkgPropertyType::String:
    {
        // Stops at the first zero or at the end of the value, whichever comes first, so a string
        // without a terminator is still bounded by its size.
        const size_t length = strnlen(reinterpret_cast<const char*>(at), size);
        return "\"" + psAnsiToWx(std::string(reinterpret_cast<const char*>(at), length)) + "\"";
    }
    case pkgPropertyType::Str:
    {
        wxString text;
        return StrText(value, text) ? text : bytes();
    }
    case pkgPropertyType::Delegate:
    {
        wxString text;
        return DelegateText(package, value, text) ? text : bytes();
    }
    case pkgPropertyType::Vector:
        return size == 12 ? Members(VectorMembers, at, true) : bytes();
    case pkgPropertyType::Rotator:
        return size == 12 ? Members(RotatorMembers, at, false) : bytes();
    case pkgPropertyType::Struct:
        switch (property.Form)
        {
        // Unlike the Vector and Rotator property types above, these struct forms print without
        // checking the size is 12.
        case pkgStructForm::Vector:
            return Members(VectorMembers, at, true);
        case pkgStructForm::Rotator:
            return Members(RotatorMembers, at, false);
        case pkgStructForm::Tagged:
        {
            // The direct members, each as Name=Value; depth is bounded by
            // the decoder's struct depth.
            wxString text = "(";
            bool first = true;
            // Children follow their struct in the list with a greater Depth, and the first entry
            // at the struct's depth or above ends the scan. Only entries whose Parent is this
            // index are printed here; deeper ones are printed by the recursive call. For example,
            // with 5 at depth 0, 6 (parent 5), 7 (parent 6) and 8 (parent 5), struct 5 prints 6
            // and 8, and 6 prints 7.
            for (size_t i = index + 1;
                 i < list.Properties.size() && list.Properties[i].Depth > property.Depth; ++i)
            {
                if (list.Properties[i].Parent != static_cast<int32_t>(index))
                    continue;
                if (!first)
                    text += ",";
                first = false;
                // Its members stay on their own lines: a long struct's text
                // stops, as a long run of bytes does.
                if (text.length() > MaxStructText)
                {
                    text += "...";
                    break;
                }
                // The recursion gives nested tagged structs their own parenthesised text.
                text += pkgPropertyNameText(package, list.Properties[i]) + "=" +
                        pkgPropertyValueText(package, list, i, data, base);
            }
            return text + ")";
        }
        case pkgStructForm::None:
        case pkgStructForm::Bytes:
            return bytes();
        default:
            return MemberByMemberText(package, property.Form, at, value);
        }
    default:
        return bytes();
    }
}

bool pkgPropertyReference(const pkgPackage& package, const pkgPropertyList& list, size_t index,
                          const uint8_t* data, uint64_t base, int32_t& reference)
{
    // reference is written only on success, so on any false return the caller's variable keeps its
    // old value.
    if (index >= list.Properties.size())
        return false;
    const pkgProperty& property = list.Properties[index];
    const bool ue3 = package.Header.Features.UnrealEngine3;
    switch (property.Type)
    {
    case pkgPropertyType::Object:
    case pkgPropertyType::Class:
        break;
    case pkgPropertyType::Component:
    case pkgPropertyType::Interface:
        // Component and Interface count as references only in Unreal Engine 3. In that version
        // every reference is read in its 4-byte form, TryObject32.
        if (ue3)
            break;
        return false;
    default:
        return false;
    }
    const auto size = static_cast<size_t>(property.ValueEnd - property.ValueOffset);
    pkgByteCursor value(data + (property.ValueOffset - base), size, property.ValueOffset);
    int32_t object = 0;
    if (!(ue3 ? value.TryObject32(package, object) : value.TryObject(package, object)) ||
        !value.AtEnd() || object == 0)
        return false;
    // A nonzero value must also name an existing import or export, so an index outside both tables
    // gives false.
    if (!package.FindImport(object) && !package.FindExport(object))
        return false;
    reference = object;
    return true;
}
