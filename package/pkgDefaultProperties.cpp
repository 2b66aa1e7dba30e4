/*
 * Turns a decoded property list into defaultproperties lines. Each top-level property is printed
 * from its tag through pkgPropertyNameText and pkgPropertyValueText unless a declaration lookup
 * supplies more: a byte value with enum names, a struct stored as raw bytes that is read again
 * member by member through MemberByMember and StoredValue, or a dynamic array whose elements are
 * read by the declared inner type in ArrayElements. Every reader works on a pkgByteCursor and
 * returns false rather than guess, and the line then falls back to the generic text, or for arrays
 * to a line behind "//". pkgDefaultPropertiesText is the same without a lookup.
 */
#include "package/pkgDefaultProperties.h"

#include "base/psStrings.h"
#include "package/pkgByteCursor.h"
#include "package/pkgDecompiler.h"
#include "package/pkgPackage.h"
#include "package/pkgPropertyText.h"

#include <cstdio>

namespace
{
std::string FloatText(float value)
{
    char text[64];
    // Six decimals: 0.5 gives "0.500000", and 0.0000001 gives "0.000000".
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

// The members of one struct element read as its own tag list, which begins
// at element; end is where its "None" ends. False where it is no such list.
bool TaggedElement(const pkgPackage& package, pkgByteCursor element, std::string& text,
                   uint64_t& end)
{
    pkgExportItem item; // any object that is no class: its data begin with the list
    item.Class.Value = 1;
    pkgByteView bytes;
    // Takes every byte left, since an element's length is known only once its list's "None" is
    // found; list.End then tells where it stopped.
    const size_t size = element.Left();
    const uint64_t base = element.FileOffset();
    // element is a copy, so taking its bytes leaves the caller's cursor in place; the caller skips
    // by end itself.
    if (size == 0 || !element.TryBytes(size, bytes))
        return false;
    const uint8_t* at = bytes.data();
    const pkgPropertyList list = pkgDecodeProperties(package, item, at, size, base);
    // An End of 0 means no end of the list was found.
    if (list.Failed || list.End == 0)
        return false;
    end = list.End;
    text = "(";
    bool first = true;
    for (size_t i = 0; i < list.Properties.size(); ++i)
    {
        // Nested properties are rendered within their parent's value text, so only top-level ones
        // are listed, e.g. "(A=1,B=2)".
        if (list.Properties[i].Parent != -1)
            continue;
        text += (first ? "" : ",") + Utf8(pkgPropertyNameText(package, list.Properties[i])) + "=" +
                Utf8(pkgPropertyValueText(package, list, i, at, base));
        first = false;
    }
    text += ")";
    return true;
}

bool StoredValue(const pkgPackage& package, pkgByteCursor& value,
                 const pkgPropertyDeclaration& member, int depth, std::string& text);

// A struct stored member by member, read by its declaration: "(A=1,B=2)".
bool MemberByMember(const pkgPackage& package, pkgByteCursor& value,
                    const pkgPropertyDeclaration& declaration, int depth, std::string& text)
{
    // No members, or nesting past 16, gives false, so the caller falls back to the generic text.
    if (declaration.Members.empty() || depth > 16)
        return false;
    text = "(";
    bool first = true;
    for (const pkgPropertyDeclaration& member : declaration.Members)
        for (uint32_t i = 0; i < member.ArrayDim && i < 4096; ++i)
        {
            std::string item;
            // One unreadable member fails the whole struct; the cursor may have moved, and the
            // caller then discards it.
            if (!StoredValue(package, value, member, depth + 1, item))
                return false;
            text += (first ? "" : ",") + member.Name +
                    (member.ArrayDim > 1 ? "(" + std::to_string(i) + ")" : "") + "=" + item;
            first = false;
        }
    text += ")";
    return true;
}

// One value of a struct stored member by member, as its declaration types it.
bool StoredValue(const pkgPackage& package, pkgByteCursor& value,
                 const pkgPropertyDeclaration& member, int depth, std::string& text)
{
    switch (member.Type)
    {
    case pkgScriptType::Byte:
    {
        uint8_t number = 0;
        if (!value.TryU8(number))
            return false;
        // A byte past the known enum names prints as its number: 7 with three names gives "7".
        text =
            number < member.EnumValues.size() ? member.EnumValues[number] : std::to_string(number);
        return true;
    }
    case pkgScriptType::Int:
    {
        int32_t number = 0;
        if (!value.TryI32(number))
            return false;
        text = std::to_string(number);
        return true;
    }
    case pkgScriptType::Float:
    {
        float number = 0;
        if (!value.TryFloat(number))
            return false;
        text = FloatText(number);
        return true;
    }
    case pkgScriptType::Name:
    {
        int32_t name = 0;
        if (!value.TryName(package, name))
            return false;
        text = Utf8(psAnsiToWx(package.GetName(name)));
        return true;
    }
    case pkgScriptType::Object:
    case pkgScriptType::Class:
    {
        int32_t object = 0;
        if (!value.TryObject(package, object))
            return false;
        text = Utf8(pkgObjectReferenceText(package, object));
        return true;
    }
    case pkgScriptType::Str:
    {
        wxString string;
        if (!value.TryStr(string))
            return false;
        text = "\"" + Utf8(string) + "\"";
        return true;
    }
    case pkgScriptType::Bool:
    {
        // One byte each (UT99's HTMLStyle: 20 bytes with seven bools).
        uint8_t flag = 0;
        // Any byte other than 0 or 1 fails, so a layout that does not fit is rejected instead of
        // printed.
        if (!value.TryU8(flag) || flag > 1)
            return false;
        text = flag ? "True" : "False";
        return true;
    }
    case pkgScriptType::Struct:
        return MemberByMember(package, value, member, depth, text);
    default:
        return false; // the rest: their stored form is not known
    }
}

// The elements of a dynamic array whose value is `value`, each as text;
// false where they cannot all be read.
bool ArrayElements(const pkgPackage& package, pkgByteCursor value,
                   const pkgPropertyDeclaration& declaration, std::vector<std::string>& elements)
{
    int32_t count = 0;
    // A count larger than the bytes left is rejected before the loop, which also bounds it.
    if (!value.TryCompact(count) || count < 0 || static_cast<size_t>(count) > value.Left())
        return false;
    // Picks the component names of Color: with this flag, bytes 10,20,30,255 print as
    // (B=10,G=20,R=30,A=255), otherwise as (R=10,G=20,B=30,A=255).
    const bool ue2Color = package.Header.Features.ColorIsBgra;
    for (int32_t i = 0; i < count; ++i)
    {
        std::string text;
        switch (declaration.Inner)
        {
        case pkgScriptType::Int:
        {
            int32_t number = 0;
            if (!value.TryI32(number))
                return false;
            text = std::to_string(number);
            break;
        }
        case pkgScriptType::Float:
        {
            float number = 0;
            if (!value.TryFloat(number))
                return false;
            text = FloatText(number);
            break;
        }
        case pkgScriptType::Byte:
        {
            uint8_t number = 0;
            if (!value.TryU8(number))
                return false;
            text = number < declaration.EnumValues.size() ? declaration.EnumValues[number]
                                                          : std::to_string(number);
            break;
        }
        case pkgScriptType::Name:
        {
            int32_t name = 0;
            if (!value.TryName(package, name))
                return false;
            text = Utf8(psAnsiToWx(package.GetName(name)));
            break;
        }
        case pkgScriptType::Object:
        case pkgScriptType::Class:
        {
            int32_t object = 0;
            if (!value.TryObject(package, object))
                return false;
            text = Utf8(pkgObjectReferenceText(package, object));
            break;
        }
        case pkgScriptType::Str:
        {
            wxString string;
            if (!value.TryStr(string))
                return false;
            text = "\"" + Utf8(string) + "\"";
            break;
        }
        case pkgScriptType::Struct:
        {
            const std::string& name = declaration.InnerStruct;
            float f[3] = {};
            int32_t n[3] = {};
            uint8_t b[4] = {};
            // Vector, Rotator and Color are recognised by name and read by fixed layout; any other
            // struct needs a tag list.
            if (name == "Vector")
            {
                if (!value.TryFloat(f[0]) || !value.TryFloat(f[1]) || !value.TryFloat(f[2]))
                    return false;
                text = "(X=" + FloatText(f[0]) + ",Y=" + FloatText(f[1]) + ",Z=" + FloatText(f[2]) +
                       ")";
            }
            else if (name == "Rotator")
            {
                if (!value.TryI32(n[0]) || !value.TryI32(n[1]) || !value.TryI32(n[2]))
                    return false;
                text = "(Pitch=" + std::to_string(n[0]) + ",Yaw=" + std::to_string(n[1]) +
                       ",Roll=" + std::to_string(n[2]) + ")";
            }
            else if (name == "Color" && !package.Header.Features.DukeNukemForever)
            {
                for (uint8_t& byte : b)
                    if (!value.TryU8(byte))
                        return false;
                const char* const names = ue2Color ? "BGRA" : "RGBA";
                text = "(";
                for (int k = 0; k < 4; ++k)
                    text += std::string(k ? "," : "") + names[k] + "=" + std::to_string(b[k]);
                text += ")";
            }
            else
            {
                uint64_t end = 0;
                // Other structs are read only in Unreal Engine 2 packages, each element as its own
                // tag list ending at end.
                if (!package.Header.Features.UnrealEngine2 ||
                    !TaggedElement(package, value, text, end))
                    return false;
                // TaggedElement worked on a copy, so the cursor is moved here past the bytes that
                // list used.
                if (!value.TrySkip(static_cast<size_t>(end - value.FileOffset())))
                    return false;
            }
            break;
        }
        default:
            return false;
        }
        elements.push_back(text);
    }
    // A list of structs may state a wrong size; any other must fill its value.
    return declaration.Inner == pkgScriptType::Struct || value.AtEnd();
}
} // namespace

std::string pkgDefaultPropertiesLines(const pkgPackage& package, const pkgPropertyList& list,
                                      const uint8_t* data, uint64_t base, int indent,
                                      const pkgDeclarationLookup& lookup)
{
    // A negative indent counts as 0.
    const std::string spaces(static_cast<size_t>(indent < 0 ? 0 : indent), ' ');
    std::string out;
    for (size_t i = 0; i < list.Properties.size(); ++i)
    {
        const pkgProperty& property = list.Properties[i];
        if (property.Parent != -1)
            continue;
        const std::string name = Utf8(pkgPropertyNameText(package, property));
        pkgPropertyDeclaration declaration;
        // The lookup receives the raw name, while the printed name comes from pkgPropertyNameText.
        const bool declared = lookup && lookup(package.GetName(property.Name), declaration);
        // ValueOffset is a file offset and data starts at file offset base: with base 1000 and
        // ValueOffset 1012, at is data + 12.
        const uint8_t* at = data + (property.ValueOffset - base);
        const auto size = static_cast<size_t>(property.ValueEnd - property.ValueOffset);
        // Only a one-byte value within the enum's names is printed by name; anything else takes
        // the paths below.
        if (declared && property.Type == pkgPropertyType::Byte && size == 1 &&
            at[0] < declaration.EnumValues.size())
        {
            out += spaces + name + "=" + declaration.EnumValues[at[0]] + "\n";
            continue;
        }
        if (declared && property.Type == pkgPropertyType::Struct &&
            property.Form == pkgStructForm::Bytes && !declaration.Members.empty())
        {
            pkgByteCursor value(at, size, property.ValueOffset);
            std::string text;
            // The members must use up the value exactly; bytes left over mean the layout does not
            // fit, and the generic text is used instead.
            if (MemberByMember(package, value, declaration, 0, text) && value.AtEnd())
            {
                out += spaces + name + "=" + text + "\n";
                continue;
            }
        }
        if (property.Type == pkgPropertyType::Array)
        {
            std::vector<std::string> elements;
            // Elements are written as the bare name with an index: Items(0)=..., Items(1)=....
            const std::string bare = package.GetName(property.Name);
            if (declared && ArrayElements(package, pkgByteCursor(at, size, property.ValueOffset),
                                          declaration, elements))
            {
                for (size_t e = 0; e < elements.size(); ++e)
                    out += spaces + bare + "(" + std::to_string(e) + ")=" + elements[e] + "\n";
            }
            else
            {
                // An undeclared or unreadable array keeps its generic text behind "//", so it is
                // shown without being taken as a value.
                out += spaces + "// " + name + "=" +
                       Utf8(pkgPropertyValueText(package, list, i, data, base)) + "\n";
            }
            continue;
        }
        out +=
            spaces + name + "=" + Utf8(pkgPropertyValueText(package, list, i, data, base)) + "\n";
    }
    return out;
}

std::string pkgDefaultPropertiesText(const pkgPackage& package, const pkgPropertyList& list,
                                     const uint8_t* data, uint64_t base, int indent)
{
    // No lookup: bytes, structs and arrays all print in the generic form.
    return pkgDefaultPropertiesLines(package, list, data, base, indent, {});
}
