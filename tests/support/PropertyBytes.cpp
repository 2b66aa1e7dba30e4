/*
 * Appends tag bytes to the public Bytes vector. Each builder returns *this so that calls chain,
 * and every name goes through m_writer.NameOf, so the writer's name table grows as tags are
 * written. Tag is the shared path: it writes the name index, the info byte, an optional struct
 * name, an optional stated size and an optional array index, then the value. Bool and
 * StructStating write their headers by hand. The static helpers build value bytes for Tag, Raw or
 * Struct.
 */
#include "PropertyBytes.h"

#include <cstring>

std::vector<uint8_t> PropertyBytes::Le32(uint32_t value)
{
    std::vector<uint8_t> out;
    PackageWriter::Put32(out, value);
    return out;
}

std::vector<uint8_t> PropertyBytes::Compact(int32_t value)
{
    std::vector<uint8_t> out;
    PackageWriter::PutCompact(out, value);
    return out;
}

std::vector<uint8_t> PropertyBytes::MipLevel(const std::vector<uint8_t>& pixels, uint32_t width,
                                             uint32_t height, bool seekPos)
{
    std::vector<uint8_t> out;
    if (seekPos)
        PackageWriter::Put32(out, 0);
    PackageWriter::PutCompact(out, static_cast<int32_t>(pixels.size()));
    out.insert(out.end(), pixels.begin(), pixels.end());
    PackageWriter::Put32(out, width);
    PackageWriter::Put32(out, height);
    // Each stored logarithm is the smallest b with 2^b >= side, capped at 31. So 256 gives 8, 100
    // rounds up to 7, and 0 or 1 give 0.
    for (const uint32_t side : {width, height})
    {
        uint8_t bits = 0;
        while (bits < 31 && (1u << bits) < side)
            ++bits;
        out.push_back(bits);
    }
    return out;
}

std::vector<uint8_t> PropertyBytes::Floats(float x, float y, float z)
{
    std::vector<uint8_t> out;
    for (float value : {x, y, z})
    {
        uint32_t bits;
        // The float's bit pattern is copied rather than converted, so Put32 writes its exact bits.
        std::memcpy(&bits, &value, 4);
        PackageWriter::Put32(out, bits);
    }
    return out;
}

PropertyBytes& PropertyBytes::Tag(const std::string& name, int type,
                                  const std::vector<uint8_t>& value, int32_t arrayIndex,
                                  const std::string& structName, int sizeCode)
{
    PackageWriter::PutCompact(Bytes, m_writer.NameOf(name));
    const size_t size = value.size();
    // With no code given, sizes 1, 2, 4, 12 and 16 get codes 0 to 4. Any other size gets 5, 6 or
    // 7, which state the size in 1, 2 or 4 following bytes. A 3-byte value gets 5 with one stated
    // byte, and a 300-byte value gets 6.
    if (sizeCode < 0)
    {
        const size_t fixed[] = {1, 2, 4, 12, 16};
        for (int code = 0; code < 5 && sizeCode < 0; ++code)
            if (fixed[code] == size)
                sizeCode = code;
        if (sizeCode < 0)
            sizeCode = size < 0x100 ? 5 : size < 0x10000 ? 6 : 7;
    }
    // The type sits in the low bits, the size code from bit 4 up, and 0x80 flags an array index.
    // An Int at index 1 gives 0x22 | 0x80 = 0xA2. Type 3 is excluded because Bool uses that bit
    // for its value.
    uint8_t info = static_cast<uint8_t>(type | sizeCode << 4);
    if (arrayIndex != 0 && type != 3)
        info |= 0x80;
    Bytes.push_back(info);
    if (type == 10)
        PackageWriter::PutCompact(Bytes, m_writer.NameOf(structName));
    // The stated size is written low byte first.
    if (sizeCode >= 5)
    {
        const int count = sizeCode == 5 ? 1 : sizeCode == 6 ? 2 : 4;
        for (int i = 0; i < count; ++i)
            Bytes.push_back(static_cast<uint8_t>(size >> (8 * i)));
    }
    if (arrayIndex != 0 && type != 3)
    {
        const auto index = static_cast<uint32_t>(arrayIndex);
        // An index takes one byte below 0x80, two bytes tagged 0x80 below 0x4000, and otherwise
        // four bytes tagged 0xC0, high byte first. For example, 200 becomes 0x80 0xC8.
        if (index < 0x80)
        {
            Bytes.push_back(static_cast<uint8_t>(index));
        }
        else if (index < 0x4000)
        {
            Bytes.push_back(static_cast<uint8_t>(0x80 | index >> 8));
            Bytes.push_back(static_cast<uint8_t>(index));
        }
        else
        {
            Bytes.push_back(static_cast<uint8_t>(0xC0 | index >> 24));
            Bytes.push_back(static_cast<uint8_t>(index >> 16));
            Bytes.push_back(static_cast<uint8_t>(index >> 8));
            Bytes.push_back(static_cast<uint8_t>(index));
        }
    }
    Bytes.insert(Bytes.end(), value.begin(), value.end());
    return *this;
}

PropertyBytes& PropertyBytes::Byte(const std::string& name, uint8_t value, int32_t arrayIndex)
{
    return Tag(name, 1, {value}, arrayIndex);
}

PropertyBytes& PropertyBytes::Int(const std::string& name, int32_t value, int32_t arrayIndex)
{
    return Tag(name, 2, Le32(static_cast<uint32_t>(value)), arrayIndex);
}

PropertyBytes& PropertyBytes::Bool(const std::string& name, bool value)
{
    PackageWriter::PutCompact(Bytes, m_writer.NameOf(name));
    // A bool carries no size or value bytes: the value is the info byte's top bit, so true writes
    // 0x83 and false writes 0x03.
    Bytes.push_back(static_cast<uint8_t>(3 | (value ? 0x80 : 0)));
    return *this;
}

PropertyBytes& PropertyBytes::Float(const std::string& name, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return Tag(name, 4, Le32(bits));
}

PropertyBytes& PropertyBytes::Object(const std::string& name, int32_t reference, int type)
{
    // The reference goes as a compact index; type lets the same value go under another tag type.
    return Tag(name, type, Compact(reference));
}

PropertyBytes& PropertyBytes::NameValue(const std::string& name, const std::string& value)
{
    return Tag(name, 6, Compact(m_writer.NameOf(value)));
}

PropertyBytes& PropertyBytes::Str(const std::string& name, const std::string& value)
{
    // The count includes the final zero, so "abc" is stored as count 4, the three characters, then
    // 0.
    std::vector<uint8_t> bytes = Compact(static_cast<int32_t>(value.size() + 1));
    bytes.insert(bytes.end(), value.begin(), value.end());
    bytes.push_back(0);
    return Tag(name, 13, bytes);
}

PropertyBytes& PropertyBytes::Struct(const std::string& name, const std::string& structName,
                                     const std::vector<uint8_t>& value)
{
    return Tag(name, 10, value, 0, structName);
}

PropertyBytes& PropertyBytes::StructStating(const std::string& name, const std::string& structName,
                                            const std::vector<uint8_t>& value, uint16_t size)
{
    PackageWriter::PutCompact(Bytes, m_writer.NameOf(name));
    // The size code and the stated size come from size, not value.size(), so the tag may claim
    // more or fewer bytes than follow. Sizes of 0x100 and up take two bytes, low byte first.
    Bytes.push_back(static_cast<uint8_t>(10 | (size < 0x100 ? 5 : 6) << 4));
    PackageWriter::PutCompact(Bytes, m_writer.NameOf(structName));
    Bytes.push_back(static_cast<uint8_t>(size));
    if (size >= 0x100)
        Bytes.push_back(static_cast<uint8_t>(size >> 8));
    Bytes.insert(Bytes.end(), value.begin(), value.end());
    return *this;
}

PropertyBytes& PropertyBytes::End()
{
    PackageWriter::PutCompact(Bytes, m_writer.NameOf("None"));
    return *this;
}

PropertyBytes& PropertyBytes::TextBufferText(const std::string& text)
{
    // Pos and Top are written as two zero 32-bit words, then comes the count including the final
    // zero.
    Raw(Le32(0)).Raw(Le32(0)).Raw(Compact(static_cast<int32_t>(text.size() + 1)));
    Bytes.insert(Bytes.end(), text.begin(), text.end());
    Bytes.push_back(0);
    return *this;
}

PropertyBytes& PropertyBytes::StateFrame(int32_t node, int32_t stateNode)
{
    PackageWriter::PutCompact(Bytes, node);
    PackageWriter::PutCompact(Bytes, stateNode);
    // Twelve bytes of 0xEE sit between the two indexes and the trailing compact 7, which is
    // written only for a nonzero node.
    for (int i = 0; i < 12; ++i)
        Bytes.push_back(0xEE);
    if (node != 0)
        PackageWriter::PutCompact(Bytes, 7);
    return *this;
}

PropertyBytes& PropertyBytes::Raw(const std::vector<uint8_t>& bytes)
{
    Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> PropertyBytes::Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    // Parts are copied in argument order; an empty list gives an empty vector.
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}
