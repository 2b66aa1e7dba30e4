#include "package/pkgTagListUE3.h"

#include "base/psStrings.h"
#include "package/pkgByteCursor.h"
#include "package/pkgPackage.h"
#include "package/pkgTagListDecoder.h"
#include "package/pkgVersions.h"

#include <string_view>

namespace
{
constexpr uint64_t HasStack = 0x0200000000000000ull;
constexpr uint64_t ClassDefaultObject = 0x200;
// Walks along Super and Package references stop after this many steps: a
// hostile file may make them go round.
constexpr int MaxWalk = 100;

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && psStricmp(a, b) == 0;
}

bool BeginsWith(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && psStricmp(text.substr(0, start.size()), start) == 0;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && psStricmp(text.substr(text.size() - end.size()), end) == 0;
}

bool ComponentClassName(std::string_view name)
{
    return EndsWith(name, "Component") || BeginsWith(name, "Distribution") ||
           BeginsWith(name, "UIComp_");
}

// The property type a tag's type name names, or false.
bool FindType(std::string_view name, pkgPropertyType& type)
{
    static const struct
    {
        std::string_view Name;
        pkgPropertyType Type;
    } Types[] = {
        {"IntProperty", pkgPropertyType::Int},
        {"BoolProperty", pkgPropertyType::Bool},
        {"ByteProperty", pkgPropertyType::Byte},
        {"FloatProperty", pkgPropertyType::Float},
        {"ObjectProperty", pkgPropertyType::Object},
        {"NameProperty", pkgPropertyType::Name},
        {"StrProperty", pkgPropertyType::Str},
        {"StructProperty", pkgPropertyType::Struct},
        {"ArrayProperty", pkgPropertyType::Array},
        {"DelegateProperty", pkgPropertyType::Delegate},
        {"ClassProperty", pkgPropertyType::Class},
        {"ComponentProperty", pkgPropertyType::Component},
        {"InterfaceProperty", pkgPropertyType::Interface},
        {"MapProperty", pkgPropertyType::Map},
    };
    for (const auto& known : Types)
        if (SameText(name, known.Name))
        {
            type = known.Type;
            return true;
        }
    return false;
}

// The member-by-member form of a struct by its name and exact size, or
// None. Their members fill exactly these sizes, which no tag list of
// members can.
pkgStructForm Native(std::string_view name, size_t size)
{
    static const struct
    {
        std::string_view Name;
        size_t Size;
        pkgStructForm Form;
    } Layouts[] = {
        {"Vector", 12, pkgStructForm::Vector}, {"Rotator", 12, pkgStructForm::Rotator},
        {"Color", 4, pkgStructForm::Color},    {"LinearColor", 16, pkgStructForm::LinearColor},
        {"Guid", 16, pkgStructForm::Guid},     {"Vector2D", 8, pkgStructForm::Vector2D},
        {"Vector4", 16, pkgStructForm::Plane}, {"Box", 25, pkgStructForm::Box},
        {"Matrix", 64, pkgStructForm::Matrix},
    };
    for (const auto& layout : Layouts)
        if (size == layout.Size && SameText(name, layout.Name))
            return layout.Form;
    return pkgStructForm::None;
}

// Reads the tag lists of one object's data; every read is bounded by the
// end of the list it belongs to, and structs nest at most
// pkgMaxStructDepth deep.
class Decoder : public pkgTagListDecoder
{
public:
    Decoder(const pkgPackage& package, pkgPropertyList& list)
        : pkgTagListDecoder(package, list), m_boolByte(package.Header.Features.BoolTagByte),
          m_enumName(package.Header.Features.ByteTagEnumName)
    {
    }

    // Reads tags up to the cursor's end, at a struct depth, under parent. A
    // trial (a struct's value that may or may not be a tag list) records no
    // message; the cursor is left after the "None" tag, or where it stopped.
    Result List(pkgByteCursor& cursor, int depth, int32_t parent, bool trial);

private:
    // A name of the tag at `at`: what is read, or the failure.
    Result BadName(uint64_t at, bool trial, const char* what, int32_t index)
    {
        return Fail(at, trial,
                    [at, what, index]
                    {
                        return pkgAtOffset(std::string(what) + " index " + std::to_string(index) +
                                               " of the tag",
                                           at, " is out of range");
                    });
    }
    // Reads a name of the tag at `at` into name; a failure is recorded as
    // result.
    bool ReadName(pkgByteCursor& cursor, uint64_t at, bool trial, const char* what,
                  pkgNameRef& name, Result& result)
    {
        int32_t index = 0;
        int32_t number = 0;
        if (!cursor.TryI32(index) || !cursor.TryI32(number))
        {
            result = TagPastEnd(at, trial);
            return false;
        }
        if (!m_package.Names.Find(index))
        {
            result = BadName(at, trial, what, index);
            return false;
        }
        name = pkgNameRef{index, number};
        return true;
    }
    // Reads the value of the struct tag last added (value: its bytes);
    // sets its form.
    void ReadStruct(const pkgByteCursor& value, int depth, Result& result);

    bool m_boolByte; // a BoolProperty's value is 1 byte, not 4
    bool m_enumName; // a ByteProperty tag names its enum
};

Decoder::Result Decoder::List(pkgByteCursor& list, int depth, int32_t parent, bool trial)
{
    pkgByteCursor cursor = list;
    const GiveBack giveBack{list, cursor};
    for (;;)
    {
        const uint64_t at = cursor.FileOffset();
        if (cursor.AtEnd())
            return NoNoneTag(at, trial);
        Result failure = Result::Failed;
        pkgNameRef name;
        if (!ReadName(cursor, at, trial, "Name", name, failure))
            return failure;
        if (name.Number == 0 && SameText(m_package.GetNameView(name.Index), "None"))
            return Result::Ended;

        pkgNameRef typeName;
        if (!ReadName(cursor, at, trial, "Type name", typeName, failure))
            return failure;
        pkgProperty property;
        if (!FindType(m_package.GetNameView(typeName.Index), property.Type))
            return Fail(at, trial,
                        [this, at, typeName]
                        {
                            return pkgAtOffset("Tag", at,
                                               " has type " + m_package.GetName(typeName) +
                                                   ": this is not a tag list");
                        });
        property.Offset = at;
        property.Name = name;
        property.Parent = parent;
        property.Depth = static_cast<uint8_t>(depth);
        int32_t size = 0;
        if (!cursor.TryI32(size) || !cursor.TryI32(property.ArrayIndex))
            return TagPastEnd(at, trial);
        if (property.Type == pkgPropertyType::Struct &&
            !ReadName(cursor, at, trial, "Struct name", property.StructName, failure))
            return failure;
        if (property.Type == pkgPropertyType::Bool)
        {
            uint32_t value = 0;
            uint8_t byte = 0;
            const bool fits = m_boolByte ? cursor.TryU8(byte) : cursor.TryU32(value);
            if (!fits)
                return TagPastEnd(at, trial);
            property.BoolValue = (m_boolByte ? byte : value) != 0;
        }
        pkgNameRef enumName;
        if (property.Type == pkgPropertyType::Byte && m_enumName &&
            !ReadName(cursor, at, trial, "Enum name", enumName, failure))
            return failure;
        if (size < 0)
            return Fail(at, trial,
                        [at, size] {
                            return pkgAtOffset(
                                "Tag", at, " has a negative size (" + std::to_string(size) + ")");
                        });
        property.Size = static_cast<uint32_t>(size);
        if (cursor.Left() < property.Size)
            return ValuePastEnd(at, property.Size, trial);
        property.ValueOffset = cursor.FileOffset();
        property.ValueEnd = property.ValueOffset + property.Size;
        m_list.Properties.push_back(property);
        pkgByteCursor value;
        cursor.TrySub(property.Size, value);
        if (property.Type != pkgPropertyType::Struct)
            continue;
        Result result = Result::Ended;
        ReadStruct(value, depth + 1, result);
        if (result == Result::Fatal)
            return TooDeep(trial);
    }
}

void Decoder::ReadStruct(const pkgByteCursor& value, int depth, Result& result)
{
    const size_t self = m_list.Properties.size() - 1;
    pkgProperty& property = m_list.Properties[self];
    if (depth > pkgMaxStructDepth)
    {
        m_deepest = property.Offset;
        result = Result::Fatal;
        return;
    }
    const pkgStructForm native =
        Native(m_package.GetNameView(property.StructName.Index), value.Size());
    if (native != pkgStructForm::None)
    {
        property.Form = native;
        return;
    }
    // Its members as a tag list that ends exactly at the value's end, else
    // its bytes.
    pkgByteCursor members = value;
    result = List(members, depth, static_cast<int32_t>(self), true);
    if (result == Result::Fatal || (result == Result::Ended && members.AtEnd()))
    {
        // What was read of a chain of structs nested too deeply stays.
        m_list.Properties[self].Form = pkgStructForm::Tagged;
        return;
    }
    result = Result::Ended;
    m_list.Properties.resize(self + 1);
    m_list.Properties[self].Form = pkgStructForm::Bytes;
}

// Whether the export or one of the exports it lies in is a class default
// object.
bool InClassDefault(const pkgPackage& package, const pkgExportItem& item)
{
    const pkgExportItem* at = &item;
    for (int step = 0; at && step < MaxWalk; ++step)
    {
        if (at->ObjectFlags & ClassDefaultObject)
            return true;
        at = package.FindExport(at->Package);
    }
    return false;
}
} // namespace

bool pkgIsComponentUE3(const pkgPackage& package, const pkgExportItem& item)
{
    if (item.ObjectFlags & ClassDefaultObject)
        return false;
    int32_t reference = item.Class.Value;
    for (int step = 0; reference != 0 && step < MaxWalk; ++step)
    {
        // A class of another package is known by its own name only: its
        // super classes lie elsewhere.
        if (const pkgImportItem* import = package.FindImport(reference))
            return step == 0 && ComponentClassName(package.GetNameView(import->ObjectName));
        const pkgExportItem* cls = package.FindExport(reference);
        if (!cls)
            return false;
        if (ComponentClassName(package.GetNameView(cls->ObjectName)))
            return true;
        reference = cls->Super.Value;
    }
    return false;
}

bool pkgSkipObjectStartUE3(const pkgPackage& package, const pkgExportItem& item,
                           pkgByteCursor& cursor, bool& hasStateFrame, std::string& error)
{
    hasStateFrame = false;
    if (item.ObjectFlags & HasStack)
    {
        hasStateFrame = true;
        const uint64_t frame = cursor.FileOffset();
        int32_t node = 0;
        int32_t stateNode = 0;
        uint32_t probeMask = 0;
        uint16_t latentAction = 0;
        int32_t stateStack = 0;
        bool fits = cursor.TryI32(node) && cursor.TryI32(stateNode) && cursor.TryU32(probeMask) &&
                    cursor.TryU16(latentAction) && cursor.TryI32(stateStack);
        if (fits && stateStack != 0)
        {
            error = pkgAtOffset("The state frame", frame,
                                " has a state stack of " + std::to_string(stateStack) +
                                    " entries, whose layout is not known");
            return false;
        }
        if (fits && node != 0)
            fits = cursor.TrySkip(4); // the offset in the node's code
        if (!fits)
        {
            error = pkgAtOffset("The state frame", frame, " runs past the end of the data");
            return false;
        }
    }
    if (pkgIsComponentUE3(package, item))
    {
        const uint64_t prefix = cursor.FileOffset();
        bool fits = cursor.TrySkip(4); // TemplateOwnerClass
        if (fits && InClassDefault(package, item))
        {
            const uint64_t at = cursor.FileOffset();
            pkgNameRef name;
            fits = cursor.Left() >= 8;
            if (fits && !cursor.TryFName(package, name))
            {
                error = pkgAtOffset("The component's template name", at, " is out of range");
                return false;
            }
        }
        if (!fits)
        {
            error =
                pkgAtOffset("The component's template", prefix, " runs past the end of the data");
            return false;
        }
    }
    if (package.Header.Features.ObjectNetIndex)
    {
        const uint64_t at = cursor.FileOffset();
        if (!cursor.TrySkip(4))
        {
            error = pkgAtOffset("The NetIndex", at, " runs past the end of the data");
            return false;
        }
    }
    return true;
}

void pkgDecodeTagListUE3(const pkgPackage& package, pkgByteCursor& cursor, pkgPropertyList& list)
{
    Decoder decoder(package, list);
    if (decoder.List(cursor, 0, -1, false) == Decoder::Result::Ended)
        list.End = cursor.FileOffset();
}
