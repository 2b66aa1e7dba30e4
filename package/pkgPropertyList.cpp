#include "package/pkgPropertyList.h"

#include "base/psStrings.h"
#include "package/pkgPackage.h"
#include "package/pkgVersions.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr uint32_t HasStack = 0x02000000;

std::string AtOffset(const char* format, uint64_t offset)
{
    char text[160];
    std::snprintf(text, sizeof text, format, static_cast<unsigned long long>(offset));
    return text;
}

// Whether a name is "None", compared without regard to case.
inline bool IsNone(std::string_view name)
{
    return name.size() == 4 && (name[0] | 0x20) == 'n' && (name[1] | 0x20) == 'o' &&
           (name[2] | 0x20) == 'n' && (name[3] | 0x20) == 'e';
}

// Reads the tag lists of one object's data; every read is checked against
// the end of the list it belongs to.
class Decoder
{
public:
    Decoder(const pkgPackage& package, const uint8_t* data, uint64_t base, pkgPropertyList& list)
        : m_package(package), m_data(data), m_base(base), m_list(list),
          m_delegates(package.Header.Features.TypeSevenIsDelegate)
    {
    }

    enum class Result
    {
        Ended,  // the "None" tag was read
        Failed, // something could not be read: not a tag list
        Fatal,  // structs nest too deeply: the whole list stops
    };

    // Reads tags from pos up to end, at a struct depth, under parent. A
    // trial (a struct that may or may not hold a tag list) records no
    // message; pos is left after the "None" tag, or where it stopped.
    Result List(size_t& pos, size_t end, int depth, int32_t parent, bool trial);

private:
    Result Fail(uint64_t at, std::string message, bool trial)
    {
        if (!trial)
        {
            m_list.Failed = true;
            m_list.ErrorOffset = at;
            m_list.Error = std::move(message);
        }
        return Result::Failed;
    }
    bool Compact(size_t& pos, size_t end, int32_t& value)
    {
        // Most indexes of a tag list take one byte.
        if (pos < end && !(m_data[pos] & 0x40))
        {
            const uint8_t byte = m_data[pos++];
            value = (byte & 0x80) ? -static_cast<int32_t>(byte & 0x3F) : (byte & 0x3F);
            return true;
        }
        const int length = pkgDecodeCompact(m_data + pos, m_data + end, value);
        pos += static_cast<size_t>(length);
        return length > 0;
    }
    Result ValuePastEnd(uint64_t at, uint32_t size, bool trial)
    {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Value of %u bytes of the tag at 0x%08llX runs past the end of the data",
                      size, static_cast<unsigned long long>(at));
        return Fail(at, text, trial);
    }
    bool KnownName(int32_t index) const { return m_package.Names.Find(index) != nullptr; }
    // Whether a tag of a struct's trial list looks like one a real struct
    // holds: a value of the size its type takes.
    bool KnownLooking(pkgPropertyType type, int sizeCode, uint32_t size) const;
    // The member-by-member form of a struct by its name and exact size, or
    // None.
    pkgStructForm MemberByMember(std::string_view name, size_t valueStart, size_t valueEnd) const;
    // Reads the value of the struct tag last added, at most the bytes
    // [valueStart, valueEnd), which are its stated size when sized; returns
    // where the next tag begins.
    size_t ReadStruct(size_t valueStart, size_t valueEnd, bool sized, int depth, Result& result);

    const pkgPackage& m_package;
    const uint8_t* m_data;
    uint64_t m_base;
    pkgPropertyList& m_list;
    bool m_delegates;       // type 7 is a delegate
    uint64_t m_deepest = 0; // the struct tag found too deep
};

Decoder::Result Decoder::List(size_t& pos, size_t end, int depth, int32_t parent, bool trial)
{
    for (;;)
    {
        const size_t tag = pos;
        const uint64_t at = m_base + tag;
        if (pos >= end)
            return Fail(at, AtOffset("No \"None\" tag before the end of the data at 0x%08llX", at),
                        trial);
        int32_t name = 0;
        if (!Compact(pos, end, name))
            return Fail(at, AtOffset("Tag at 0x%08llX runs past the end of the data", at), trial);
        const pkgNameItem* nameItem = m_package.Names.Find(name);
        if (!nameItem)
        {
            char text[160];
            std::snprintf(text, sizeof text, "Name index %d of the tag at 0x%08llX is out of range",
                          name, static_cast<unsigned long long>(at));
            return Fail(at, text, trial);
        }
        if (IsNone(nameItem->Name))
            return Result::Ended;

        if (pos >= end)
            return Fail(at, AtOffset("Tag at 0x%08llX runs past the end of the data", at), trial);
        const uint8_t info = m_data[pos++];
        const auto type = static_cast<pkgPropertyType>(info & 0x0F);
        if (info % 16 == 0)
            return Fail(at, AtOffset("Tag at 0x%08llX has type 0: this is not a tag list", at),
                        trial);
        pkgProperty property;
        property.Offset = at;
        property.Name = name;
        property.Type = type;
        property.Parent = parent;
        property.Depth = static_cast<uint8_t>(depth);
        if (type == pkgPropertyType::Struct)
        {
            if (!Compact(pos, end, property.StructName))
                return Fail(at, AtOffset("Tag at 0x%08llX runs past the end of the data", at),
                            trial);
            if (!KnownName(property.StructName))
            {
                char text[160];
                std::snprintf(text, sizeof text,
                              "Struct name index %d of the tag at 0x%08llX is out of range",
                              property.StructName, static_cast<unsigned long long>(at));
                return Fail(at, text, trial);
            }
        }
        static const uint32_t Sizes[] = {1, 2, 4, 12, 16};
        const int sizeCode = (info >> 4) & 7;
        uint32_t size = 0;
        if (sizeCode < 5)
        {
            size = Sizes[sizeCode];
        }
        else
        {
            const size_t bytes = sizeCode == 5 ? 1 : sizeCode == 6 ? 2 : 4;
            if (end - pos < bytes)
                return Fail(at, AtOffset("Tag at 0x%08llX runs past the end of the data", at),
                            trial);
            for (size_t i = 0; i < bytes; ++i)
                size |= static_cast<uint32_t>(m_data[pos + i]) << (8 * i);
            pos += bytes;
        }
        if (type == pkgPropertyType::Bool)
        {
            // The value is the tag's top bit; there are no value bytes.
            property.BoolValue = (info & 0x80) != 0;
            size = 0;
        }
        else if (info & 0x80)
        {
            if (pos >= end)
                return Fail(at, AtOffset("Tag at 0x%08llX runs past the end of the data", at),
                            trial);
            const uint32_t first = m_data[pos];
            const size_t more = first < 0x80 ? 0 : (first & 0xC0) == 0x80 ? 1 : 3;
            if (end - pos < more + 1)
                return Fail(at, AtOffset("Tag at 0x%08llX runs past the end of the data", at),
                            trial);
            uint32_t index = more == 0 ? first : more == 1 ? first & 0x7F : first & 0x3F;
            for (size_t i = 1; i <= more; ++i)
                index = index << 8 | m_data[pos + i];
            property.ArrayIndex = static_cast<int32_t>(index);
            pos += more + 1;
        }
        if (trial && !KnownLooking(type, sizeCode, size))
            return Result::Failed;
        const bool fits = end - pos >= size;
        if (!fits && type != pkgPropertyType::Struct)
            return ValuePastEnd(at, size, trial);
        if (type == pkgPropertyType::String && m_delegates)
            property.Type = pkgPropertyType::Delegate;
        property.Size = size;
        property.ValueOffset = m_base + pos;
        property.ValueEnd = property.ValueOffset + size;
        m_list.Properties.push_back(property);
        if (type != pkgPropertyType::Struct)
        {
            pos += size;
            continue;
        }
        // A struct read as a tag list may end before its stated size; one
        // whose stated size runs past the data is read only as that.
        const size_t kept = m_list.Properties.size() - 1;
        Result result = Result::Ended;
        const size_t next = ReadStruct(pos, fits ? pos + size : end, fits, depth + 1, result);
        if (result == Result::Fatal)
        {
            if (!trial)
                Fail(m_deepest,
                     AtOffset("Structs nest deeper than any real package at 0x%08llX", m_deepest),
                     false);
            return Result::Fatal;
        }
        if (!fits && m_list.Properties[kept].Form != pkgStructForm::Tagged)
        {
            m_list.Properties.resize(kept);
            return ValuePastEnd(at, size, trial);
        }
        m_list.Properties[kept].ValueEnd = m_base + next;
        pos = next;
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

pkgStructForm Decoder::MemberByMember(std::string_view name, size_t valueStart,
                                      size_t valueEnd) const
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
    const size_t size = valueEnd - valueStart;
    for (const auto& layout : Layouts)
        if (size == layout.Size && psStricmp(name, std::string_view(layout.Name)) == 0)
            return layout.Form;
    if (psStricmp(name, std::string_view("PointRegion")) == 0)
    {
        // Zone's index, then iLeaf and ZoneNumber.
        int32_t zone = 0;
        const int taken = pkgDecodeCompact(m_data + valueStart, m_data + valueEnd, zone);
        if (taken > 0 && size == static_cast<size_t>(taken) + 5)
            return pkgStructForm::PointRegion;
    }
    return pkgStructForm::None;
}

size_t Decoder::ReadStruct(size_t valueStart, size_t valueEnd, bool sized, int depth,
                           Result& result)
{
    const size_t self = m_list.Properties.size() - 1;
    if (depth > pkgMaxStructDepth)
    {
        m_deepest = m_list.Properties[self].Offset;
        result = Result::Fatal;
        return valueEnd;
    }
    const std::string_view name = m_package.GetNameView(m_list.Properties[self].StructName);
    // A struct whose size is exactly that of its members one after the
    // other is stored so, whatever its bytes would read as.
    if (sized)
    {
        const pkgStructForm form = MemberByMember(name, valueStart, valueEnd);
        if (form != pkgStructForm::None)
        {
            m_list.Properties[self].Form = form;
            return valueEnd;
        }
    }
    size_t pos = valueStart;
    const size_t kept = m_list.Properties.size();
    result = List(pos, valueEnd, depth, static_cast<int32_t>(self), true);
    if (result == Result::Fatal)
    {
        // What was read of the chain of structs stays, as tag lists.
        m_list.Properties[self].Form = pkgStructForm::Tagged;
        return valueEnd;
    }
    if (result == Result::Ended && (sized && pos == valueEnd))
    {
        m_list.Properties[self].Form = pkgStructForm::Tagged;
        return valueEnd;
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
                return pos;
            }
        }
    }
    result = Result::Ended;
    m_list.Properties.resize(kept);
    pkgStructForm form = pkgStructForm::Bytes;
    if (sized && valueEnd - valueStart == 12 && psStricmp(name, std::string_view("Vector")) == 0)
        form = pkgStructForm::Vector;
    else if (sized && valueEnd - valueStart == 12 &&
             psStricmp(name, std::string_view("Rotator")) == 0)
        form = pkgStructForm::Rotator;
    m_list.Properties[self].Form = form;
    return valueEnd;
}
} // namespace

int pkgDecodeCompact(const uint8_t* at, const uint8_t* end, int32_t& value)
{
    if (at >= end)
        return 0;
    const uint32_t first = at[0];
    uint32_t magnitude = first & 0x3F;
    int length = 1;
    bool more = (first & 0x40) != 0;
    for (int shift = 6; more; shift += 7)
    {
        if (at + length >= end)
            return 0;
        const uint32_t byte = at[length++];
        if (length == 5)
        {
            magnitude |= byte << 27;
            break;
        }
        magnitude |= (byte & 0x7F) << shift;
        more = (byte & 0x80) != 0;
    }
    value = static_cast<int32_t>((first & 0x80) ? 0u - magnitude : magnitude);
    return length;
}

const char* pkgPropertyTypeName(pkgPropertyType type)
{
    static const char* const Names[] = {
        "Unknown",          "ByteProperty",   "IntProperty",    "BoolProperty",
        "FloatProperty",    "ObjectProperty", "NameProperty",   "StringProperty",
        "ClassProperty",    "ArrayProperty",  "StructProperty", "VectorProperty",
        "RotatorProperty",  "StrProperty",    "MapProperty",    "FixedArrayProperty",
        "DelegateProperty",
    };
    const auto value = static_cast<size_t>(type);
    return value < sizeof Names / sizeof Names[0] ? Names[value] : Names[0];
}

pkgPropertyList pkgDecodeProperties(const pkgPackage& package, const pkgExportItem& item,
                                    const uint8_t* data, size_t size, uint64_t base)
{
    pkgPropertyList list;
    // A class's data begin with its super class and script: no tag list.
    if (item.Class.Value == 0)
        return list;
    list.HasList = true;
    size_t pos = 0;
    if (item.ObjectFlags & HasStack)
    {
        list.HasStateFrame = true;
        int32_t node = 0;
        int32_t stateNode = 0;
        int length = pkgDecodeCompact(data, data + size, node);
        pos += static_cast<size_t>(length);
        const int second = length ? pkgDecodeCompact(data + pos, data + size, stateNode) : 0;
        pos += static_cast<size_t>(second);
        bool fits = length && second && size - pos >= 12;
        if (fits)
            pos += 12;
        if (fits && node != 0)
        {
            int32_t offset = 0;
            const int third = pkgDecodeCompact(data + pos, data + size, offset);
            pos += static_cast<size_t>(third);
            fits = third > 0;
        }
        if (!fits)
        {
            list.Failed = true;
            list.ErrorOffset = base;
            list.Error =
                AtOffset("The state frame at 0x%08llX runs past the end of the data", base);
            return list;
        }
    }
    // Room for a usual list; a long one grows.
    list.Properties.reserve(std::min<size_t>(size / 8, 16));
    Decoder decoder(package, data, base, list);
    if (decoder.List(pos, size, 0, -1, false) == Decoder::Result::Ended)
        list.End = base + pos;
    return list;
}
