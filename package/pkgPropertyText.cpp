#include "package/pkgPropertyText.h"

#include "base/psStrings.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"
#include "package/pkgVersions.h"

#include <cstdio>
#include <cstring>

namespace
{
int32_t Int32(const uint8_t* at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 |
                                static_cast<uint32_t>(at[3]) << 24);
}

float Float32(const uint8_t* at)
{
    const uint32_t bits = static_cast<uint32_t>(Int32(at));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

uint64_t pkgStrBytes(int32_t length)
{
    const uint64_t characters = length < 0
                                    ? 0ull - static_cast<uint64_t>(static_cast<int64_t>(length))
                                    : static_cast<uint64_t>(length);
    return length < 0 ? 2 * characters : characters;
}

wxString pkgStrCharacters(const uint8_t* at, int32_t length)
{
    const size_t characters = static_cast<size_t>(pkgStrBytes(length) / (length < 0 ? 2 : 1));
    wxString text;
    if (length > 0)
    {
        size_t count = characters;
        while (count > 0 && at[count - 1] == 0)
            --count;
        psAnsiToWx(std::string_view(reinterpret_cast<const char*>(at), count), text);
    }
    else if (length < 0)
    {
        size_t count = characters;
        while (count > 0 && at[2 * count - 2] == 0 && at[2 * count - 1] == 0)
            --count;
        if (count > 0)
            text = wxString(
                wxMBConvUTF16LE().cMB2WC(reinterpret_cast<const char*>(at), 2 * count, nullptr));
    }
    return text;
}

namespace
{
wxString FloatText(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

// A Str value: a length as an index, then that many characters with a
// final zero (negative: UTF-16LE). False when it does not fill the value.
bool StrText(const uint8_t* at, size_t size, wxString& out)
{
    int32_t length = 0;
    const int taken = pkgDecodeCompact(at, at + size, length);
    if (taken == 0)
        return false;
    const uint64_t bytes = pkgStrBytes(length);
    if (bytes != size - static_cast<size_t>(taken))
        return false;
    at += taken;
    const wxString text = pkgStrCharacters(at, length);
    out = "\"" + text + "\"";
    return true;
}

wxString Members(const char* const names[3], const uint8_t* at, bool floats)
{
    wxString text = "(";
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
            text += ",";
        text += names[i];
        text += "=";
        text += floats ? FloatText(Float32(at + 4 * i)) : wxString::Format("%d", Int32(at + 4 * i));
    }
    return text + ")";
}

constexpr size_t MaxStructText = 1024;

const char* const VectorMembers[3] = {"X", "Y", "Z"};
const char* const RotatorMembers[3] = {"Pitch", "Yaw", "Roll"};

wxString VectorText(const uint8_t* at)
{
    return Members(VectorMembers, at, true);
}

wxString RangeText(const uint8_t* at)
{
    return "(Min=" + FloatText(Float32(at)) + ",Max=" + FloatText(Float32(at + 4)) + ")";
}

// A struct stored member by member, its form found by the decoder from its
// name and size; at holds size bytes.
wxString MemberByMemberText(const pkgPackage& package, pkgStructForm form, const uint8_t* at,
                            size_t size)
{
    switch (form)
    {
    case pkgStructForm::Color:
    {
        static const char* const Bgra[4] = {"B", "G", "R", "A"};
        static const char* const Rgba[4] = {"R", "G", "B", "A"};
        const char* const* names = package.Header.Features.ColorIsBgra ? Bgra : Rgba;
        return wxString::Format("(%s=%u,%s=%u,%s=%u,%s=%u)", names[0], at[0], names[1], at[1],
                                names[2], at[2], names[3], at[3]);
    }
    case pkgStructForm::Plane:
        return "(X=" + FloatText(Float32(at)) + ",Y=" + FloatText(Float32(at + 4)) +
               ",Z=" + FloatText(Float32(at + 8)) + ",W=" + FloatText(Float32(at + 12)) + ")";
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
        return "(Scale=" + VectorText(at) + ",SheerRate=" + FloatText(Float32(at + 12)) +
               wxString::Format(",SheerAxis=%u)", at[16]);
    case pkgStructForm::PointRegion:
    {
        int32_t zone = 0;
        const int taken = pkgDecodeCompact(at, at + size, zone);
        if (taken <= 0 || size != static_cast<size_t>(taken) + 5 ||
            (zone != 0 && !package.FindExport(zone) && !package.FindImport(zone)))
            return pkgBytesText(at, size);
        return "(Zone=" + pkgObjectReferenceText(package, zone) +
               wxString::Format(",iLeaf=%d,ZoneNumber=%u)", Int32(at + taken), at[taken + 4]);
    }
    default:
        return pkgBytesText(at, size);
    }
}

// A delegate: an object reference, then a function name, filling the value;
// as Object.Function, or Function where the object is None. False where the
// value is no such pair.
bool DelegateText(const pkgPackage& package, const uint8_t* at, size_t size, wxString& out)
{
    int32_t object = 0;
    int32_t function = 0;
    const int first = pkgDecodeCompact(at, at + size, object);
    if (first == 0)
        return false;
    const int second = pkgDecodeCompact(at + first, at + size, function);
    if (second == 0 || static_cast<size_t>(first + second) != size || !package.Names.Find(function))
        return false;
    if (object != 0 && !package.FindExport(object) && !package.FindImport(object))
        return false;
    out = psAnsiToWx(package.GetName(function));
    if (object != 0)
        out = psAnsiToWx(package.GetObjectName(object)) + "." + out;
    return true;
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
        text = package.GetName(import->ClassName.Index) + "'" + package.GetObjectPath(reference);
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

wxString pkgPropertyValueText(const pkgPackage& package, const pkgPropertyList& list,
                              size_t index, const uint8_t* data, uint64_t base)
{
    const pkgProperty& property = list.Properties[index];
    const uint8_t* at = data + (property.ValueOffset - base);
    const size_t size = property.Size;
    const auto bytes = [at, size] { return pkgBytesText(at, size); };
    switch (property.Type)
    {
    case pkgPropertyType::Byte:
        return size == 1 ? wxString::Format("%u", at[0]) : bytes();
    case pkgPropertyType::Int:
        return size == 4 ? wxString::Format("%d", Int32(at)) : bytes();
    case pkgPropertyType::Bool:
        return property.BoolValue ? "True" : "False";
    case pkgPropertyType::Float:
        return size == 4 ? FloatText(Float32(at)) : bytes();
    case pkgPropertyType::Object:
    case pkgPropertyType::Class:
    case pkgPropertyType::Name:
    {
        int32_t value = 0;
        if (pkgDecodeCompact(at, at + size, value) != static_cast<int>(size))
            return bytes();
        if (property.Type != pkgPropertyType::Name)
        {
            if (value != 0 && !package.FindExport(value) && !package.FindImport(value))
                return bytes();
            return pkgObjectReferenceText(package, value);
        }
        return package.Names.Find(value) ? psAnsiToWx(package.GetName(value)) : bytes();
    }
    case pkgPropertyType::String:
    {
        const size_t length = strnlen(reinterpret_cast<const char*>(at), size);
        return "\"" + psAnsiToWx(std::string(reinterpret_cast<const char*>(at), length)) + "\"";
    }
    case pkgPropertyType::Str:
    {
        wxString text;
        return StrText(at, size, text) ? text : bytes();
    }
    case pkgPropertyType::Delegate:
    {
        wxString text;
        return DelegateText(package, at, size, text) ? text : bytes();
    }
    case pkgPropertyType::Vector:
        return size == 12 ? Members(VectorMembers, at, true) : bytes();
    case pkgPropertyType::Rotator:
        return size == 12 ? Members(RotatorMembers, at, false) : bytes();
    case pkgPropertyType::Struct:
        switch (property.Form)
        {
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
                text += pkgPropertyNameText(package, list.Properties[i]) + "=" +
                        pkgPropertyValueText(package, list, i, data, base);
            }
            return text + ")";
        }
        case pkgStructForm::None:
        case pkgStructForm::Bytes:
            return bytes();
        default:
            return MemberByMemberText(package, property.Form, at, size);
        }
    default:
        return bytes();
    }
}
