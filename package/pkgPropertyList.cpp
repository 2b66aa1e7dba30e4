#include "package/pkgPropertyList.h"

#include "base/psStrings.h"
#include "package/pkgByteCursor.h"
#include "package/pkgPackage.h"
#include "package/pkgTagListDecoder.h"
#include "package/pkgTagListUE3.h"
#include "package/pkgVersions.h"

#include <algorithm>

namespace
{
constexpr uint32_t HasStack = 0x02000000;

// Whether a name is "None", compared without regard to case.
inline bool IsNone(std::string_view name)
{
    return name.size() == 4 && (name[0] | 0x20) == 'n' && (name[1] | 0x20) == 'o' &&
           (name[2] | 0x20) == 'n' && (name[3] | 0x20) == 'e';
}

// Reads the tag lists of one object's data; every read is bounded by the
// end of the list it belongs to.
class Decoder : public pkgTagListDecoder
{
public:
    Decoder(const pkgPackage& package, pkgPropertyList& list)
        : pkgTagListDecoder(package, list), m_delegates(package.Header.Features.TypeSevenIsDelegate)
    {
    }

    // Reads tags up to the cursor's end, at a struct depth, under parent. A
    // trial (a struct that may or may not hold a tag list) records no
    // message; the cursor is left after the "None" tag, or where it stopped.
    Result List(pkgByteCursor& cursor, int depth, int32_t parent, bool trial);

private:
    bool KnownName(int32_t index) const { return m_package.Names.Find(index) != nullptr; }
    // Whether a tag of a struct's trial list looks like one a real struct
    // holds: a value of the size its type takes.
    bool KnownLooking(pkgPropertyType type, int sizeCode, uint32_t size) const;
    // The member-by-member form of a struct by its name and exact size, or
    // None.
    pkgStructForm MemberByMember(std::string_view name, const pkgByteCursor& value) const;
    // Reads the value of the struct tag last added, at most the bytes of
    // value, which are its stated size when sized; returns how many of them
    // it takes.
    size_t ReadStruct(const pkgByteCursor& value, bool sized, int depth, Result& result);

    bool m_delegates; // type 7 is a delegate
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
        int32_t name = 0;
        if (!cursor.TryCompact(name))
            return TagPastEnd(at, trial);
        const pkgNameItem* nameItem = m_package.Names.Find(name);
        if (!nameItem)
            return Fail(at, trial,
                        [at, name]
                        {
                            return pkgAtOffset("Name index " + std::to_string(name) + " of the tag",
                                               at, " is out of range");
                        });
        if (IsNone(nameItem->Name))
            return Result::Ended;

        uint8_t info = 0;
        if (!cursor.TryU8(info))
            return TagPastEnd(at, trial);
        const auto type = static_cast<pkgPropertyType>(info & 0x0F);
        if (info % 16 == 0)
            return Fail(at, trial,
                        [at]
                        { return pkgAtOffset("Tag", at, " has type 0: this is not a tag list"); });
        pkgProperty property;
        property.Offset = at;
        property.Name = pkgNameRef{name, 0};
        property.Type = type;
        property.Parent = parent;
        property.Depth = static_cast<uint8_t>(depth);
        if (type == pkgPropertyType::Struct)
        {
            if (!cursor.TryCompact(property.StructName.Index))
                return TagPastEnd(at, trial);
            if (!KnownName(property.StructName.Index))
                return Fail(at, trial,
                            [at, &property]
                            {
                                return pkgAtOffset("Struct name index " +
                                                       std::to_string(property.StructName.Index) +
                                                       " of the tag",
                                                   at, " is out of range");
                            });
        }
        static const uint32_t Sizes[] = {1, 2, 4, 12, 16};
        const int sizeCode = (info >> 4) & 7;
        uint32_t size = 0;
        if (sizeCode < 5)
        {
            size = Sizes[sizeCode];
        }
        else if (sizeCode == 5)
        {
            uint8_t byte = 0;
            if (!cursor.TryU8(byte))
                return TagPastEnd(at, trial);
            size = byte;
        }
        else if (sizeCode == 6)
        {
            uint16_t word = 0;
            if (!cursor.TryU16(word))
                return TagPastEnd(at, trial);
            size = word;
        }
        else if (!cursor.TryU32(size))
        {
            return TagPastEnd(at, trial);
        }
        if (type == pkgPropertyType::Bool)
        {
            // The value is the tag's top bit; there are no value bytes.
            property.BoolValue = (info & 0x80) != 0;
            size = 0;
        }
        else if (info & 0x80)
        {
            uint8_t first = 0;
            if (!cursor.TryU8(first))
                return TagPastEnd(at, trial);
            const size_t more = first < 0x80 ? 0 : (first & 0xC0) == 0x80 ? 1 : 3;
            if (cursor.Left() < more)
                return TagPastEnd(at, trial);
            uint32_t index = more == 0 ? first : more == 1 ? first & 0x7F : first & 0x3F;
            for (size_t i = 0; i < more; ++i)
            {
                uint8_t byte = 0;
                cursor.TryU8(byte);
                index = index << 8 | byte;
            }
            property.ArrayIndex = static_cast<int32_t>(index);
        }
        if (trial && !KnownLooking(type, sizeCode, size))
            return Result::Failed;
        const bool fits = cursor.Left() >= size;
        if (!fits && type != pkgPropertyType::Struct)
            return ValuePastEnd(at, size, trial);
        if (type == pkgPropertyType::String && m_delegates)
            property.Type = pkgPropertyType::Delegate;
        property.Size = size;
        property.ValueOffset = cursor.FileOffset();
        // Within the data, whatever the stated size: a struct's list may
        // end before it, and one nested too deeply is cut off there.
        property.ValueEnd = property.ValueOffset + (fits ? size : cursor.Left());
        m_list.Properties.push_back(property);
        if (type != pkgPropertyType::Struct)
        {
            cursor.TrySkip(size);
            continue;
        }
        // A struct read as a tag list may end before its stated size; one
        // whose stated size runs past the data is read only as that.
        const size_t kept = m_list.Properties.size() - 1;
        Result result = Result::Ended;
        pkgByteCursor value;
        cursor.TryLookAhead(fits ? size : cursor.Left(), value);
        const size_t taken = ReadStruct(value, fits, depth + 1, result);
        if (result == Result::Fatal)
            return TooDeep(trial);
        if (!fits && m_list.Properties[kept].Form != pkgStructForm::Tagged)
        {
            m_list.Properties.resize(kept);
            return ValuePastEnd(at, size, trial);
        }
        m_list.Properties[kept].ValueEnd = m_list.Properties[kept].ValueOffset + taken;
        cursor.TrySkip(taken);
    }
}

bool Decoder::KnownLooking(pkgPropertyType type, int sizeCode, uint32_t size) const
{
    switch (type)
    {
    case pkgPropertyType::Byte:
        return size == 1;
    case pkgPropertyType::Int:
    case pkgPropertyType::Float:
        return size == 4;
    case pkgPropertyType::Bool:
        return sizeCode == 0;
    case pkgPropertyType::Object:
    case pkgPropertyType::Name:
    case pkgPropertyType::Class:
        return size >= 1 && size <= 5; // one compact index
    case pkgPropertyType::String:
        return m_delegates ? size >= 2 && size <= 10 : size >= 1; // two indexes, or a zero
    case pkgPropertyType::Array:
    case pkgPropertyType::Str:
        return size >= 1; // a count or a length first
    case pkgPropertyType::Struct:
        return true;
    case pkgPropertyType::Vector:
    case pkgPropertyType::Rotator:
        return size == 12;
    default:
        // Maps and fixed arrays are never stored in a struct's list.
        return false;
    }
}

pkgStructForm Decoder::MemberByMember(std::string_view name, const pkgByteCursor& value) const
{
    static const struct
    {
        const char* Name;
        size_t Size;
        pkgStructForm Form;
    } Layouts[] = {
        {"Color", 4, pkgStructForm::Color},   {"Plane", 16, pkgStructForm::Plane},
        {"Sphere", 16, pkgStructForm::Plane}, {"Quat", 16, pkgStructForm::Plane},
        {"Range", 8, pkgStructForm::Range},   {"RangeVector", 24, pkgStructForm::RangeVector},
        {"Box", 25, pkgStructForm::Box},      {"Coords", 48, pkgStructForm::Coords},
        {"Scale", 17, pkgStructForm::Scale},
    };
    const size_t size = value.Size();
    for (const auto& layout : Layouts)
        if (size == layout.Size && psStricmp(name, std::string_view(layout.Name)) == 0)
            return layout.Form;
    if (psStricmp(name, std::string_view("PointRegion")) == 0)
    {
        // Zone's index, then iLeaf and ZoneNumber.
        pkgByteCursor members = value;
        int32_t zone = 0;
        if (members.TryCompact(zone) && members.Left() == 5)
            return pkgStructForm::PointRegion;
    }
    return pkgStructForm::None;
}

size_t Decoder::ReadStruct(const pkgByteCursor& value, bool sized, int depth, Result& result)
{
    const size_t self = m_list.Properties.size() - 1;
    if (depth > pkgMaxStructDepth)
    {
        m_deepest = m_list.Properties[self].Offset;
        result = Result::Fatal;
        return value.Size();
    }
    const std::string_view name = m_package.GetNameView(m_list.Properties[self].StructName);
    // A struct whose size is exactly that of its members one after the
    // other is stored so, whatever its bytes would read as.
    if (sized)
    {
        const pkgStructForm form = MemberByMember(name, value);
        if (form != pkgStructForm::None)
        {
            m_list.Properties[self].Form = form;
            return value.Size();
        }
    }
    pkgByteCursor members = value;
    const size_t kept = m_list.Properties.size();
    result = List(members, depth, static_cast<int32_t>(self), true);
    if (result == Result::Fatal)
    {
        // What was read of the chain of structs stays, as tag lists.
        m_list.Properties[self].Form = pkgStructForm::Tagged;
        return value.Size();
    }
    if (result == Result::Ended && (sized && members.AtEnd()))
    {
        m_list.Properties[self].Form = pkgStructForm::Tagged;
        return value.Size();
    }
    // A struct holding structs as tag lists may state a size larger than its
    // bytes: its list ends at its own "None", and so does its value.
    if (result == Result::Ended)
    {
        for (size_t i = kept; i < m_list.Properties.size(); ++i)
        {
            const pkgProperty& member = m_list.Properties[i];
            if (member.Parent == static_cast<int32_t>(self) && member.Form == pkgStructForm::Tagged)
            {
                m_list.Properties[self].Form = pkgStructForm::Tagged;
                return members.Position();
            }
        }
    }
    result = Result::Ended;
    m_list.Properties.resize(kept);
    const bool twelve = sized && value.Size() == 12;
    pkgStructForm form = pkgStructForm::Bytes;
    if (twelve && psStricmp(name, std::string_view("Vector")) == 0)
        form = pkgStructForm::Vector;
    else if (twelve && psStricmp(name, std::string_view("Rotator")) == 0)
        form = pkgStructForm::Rotator;
    m_list.Properties[self].Form = form;
    return value.Size();
}
} // namespace

const char* pkgPropertyTypeName(pkgPropertyType type)
{
    static const char* const Names[] = {
        "Unknown",          "ByteProperty",      "IntProperty",       "BoolProperty",
        "FloatProperty",    "ObjectProperty",    "NameProperty",      "StringProperty",
        "ClassProperty",    "ArrayProperty",     "StructProperty",    "VectorProperty",
        "RotatorProperty",  "StrProperty",       "MapProperty",       "FixedArrayProperty",
        "DelegateProperty", "ComponentProperty", "InterfaceProperty",
    };
    const auto value = static_cast<size_t>(type);
    return value < sizeof Names / sizeof Names[0] ? Names[value] : Names[0];
}

bool pkgSkipObjectStart(const pkgPackage& package, const pkgExportItem& item, pkgByteCursor& cursor,
                        bool& hasStateFrame, std::string& error)
{
    if (package.Header.Features.UnrealEngine3)
        return pkgSkipObjectStartUE3(package, item, cursor, hasStateFrame, error);
    hasStateFrame = false;
    const uint64_t base = cursor.FileOffset();
    if (package.Header.Features.SwatObjectHeader)
    {
        // A, B, and C only where A is 2 or 3.
        uint32_t a = 0;
        bool fits = cursor.TryU32(a) && cursor.TrySkip(4);
        if (fits && (a == 2 || a == 3))
            fits = cursor.TrySkip(4);
        if (!fits)
        {
            error = pkgAtOffset("The object header", base, " runs past the end of the data");
            return false;
        }
    }
    if (item.ObjectFlags & HasStack)
    {
        hasStateFrame = true;
        const uint64_t frame = cursor.FileOffset();
        int32_t node = 0;
        int32_t stateNode = 0;
        bool fits = cursor.TryCompact(node) && cursor.TryCompact(stateNode) && cursor.TrySkip(12);
        if (fits && node != 0)
        {
            int32_t offset = 0;
            fits = cursor.TryCompact(offset);
        }
        if (!fits)
        {
            error = pkgAtOffset("The state frame", frame, " runs past the end of the data");
            return false;
        }
    }
    return true;
}

pkgPropertyList pkgDecodeTagList(const pkgPackage& package, pkgByteCursor& cursor)
{
    pkgPropertyList list;
    list.HasList = true;
    // Room for a usual list; a long one grows.
    list.Properties.reserve(std::min<size_t>(cursor.Left() / 8, 16));
    if (package.Header.Features.UnrealEngine3)
    {
        pkgDecodeTagListUE3(package, cursor, list);
        return list;
    }
    Decoder decoder(package, list);
    if (decoder.List(cursor, 0, -1, false) == Decoder::Result::Ended)
        list.End = cursor.FileOffset();
    return list;
}

pkgPropertyList pkgDecodeProperties(const pkgPackage& package, const pkgExportItem& item,
                                    const uint8_t* data, size_t size, uint64_t base)
{
    pkgPropertyList list;
    // A class's data begin with its super class and script: no tag list.
    if (item.Class.Value == 0)
        return list;
    pkgByteCursor cursor(data, size, base);
    bool hasStateFrame = false;
    std::string error;
    if (!pkgSkipObjectStart(package, item, cursor, hasStateFrame, error))
    {
        list.HasList = true;
        list.HasStateFrame = hasStateFrame;
        list.Failed = true;
        list.ErrorOffset = base;
        list.Error = error;
        return list;
    }
    list = pkgDecodeTagList(package, cursor);
    list.HasStateFrame = hasStateFrame;
    return list;
}
