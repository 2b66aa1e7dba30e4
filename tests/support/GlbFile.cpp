/*
 * Reads a binary glTF file back for the tests and pulls accessor and buffer-view data out of it.
 * ReadGlb checks the 12-byte header and walks the chunks, parsing the JSON chunk into Json and
 * copying the BIN chunk into Bin. The accessor readers then use the accessors and bufferViews
 * entries of that JSON to find their bytes inside Bin. Framing and bounds faults throw
 * std::runtime_error with a reason, while absent JSON members throw nlohmann's own exceptions from
 * at().
 */
#include "GlbFile.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace
{
uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at)
{
    // Four bytes must remain from at. With a 10-byte input, a read at 4 covers bytes 4 to 7 and
    // passes, while a read at 8 would need bytes 8 to 11 and throws.
    if (at + 4 > bytes.size())
        throw std::runtime_error("GLB: cut short at " + std::to_string(at));
    // The first byte is the lowest.
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

size_t ComponentSize(int type)
{
    // Maps the accessor's component type code to a size in bytes; any code not listed throws.
    switch (type)
    {
    case 5120:
    case 5121:
        return 1;
    case 5122:
    case 5123:
        return 2;
    case 5125:
    case 5126:
        return 4;
    }
    throw std::runtime_error("GLB: component type " + std::to_string(type));
}

size_t ComponentCount(const std::string& type)
{
    if (type == "SCALAR")
        return 1;
    if (type == "VEC2")
        return 2;
    if (type == "VEC3")
        return 3;
    if (type == "VEC4")
        return 4;
    throw std::runtime_error("GLB: accessor type " + type);
}

// Calls read(bytes of one component, component type) for each component.
template <typename Read> void ForEachComponent(const GlbFile& file, size_t index, Read read)
{
    const nlohmann::json& accessor = file.Json.at("accessors").at(index);
    const nlohmann::json& view =
        file.Json.at("bufferViews").at(accessor.at("bufferView").get<size_t>());
    const int type = accessor.at("componentType").get<int>();
    const size_t size = ComponentSize(type);
    const size_t components = ComponentCount(accessor.at("type").get<std::string>());
    // Without byteStride the elements are packed tightly, so a VEC3 of 4-byte components gets a
    // stride of 12.
    const size_t stride = view.value("byteStride", size * components);
    // The accessor's offset counts from its view's offset, so both are added to reach the position
    // in Bin.
    const size_t start =
        view.value("byteOffset", size_t(0)) + accessor.value("byteOffset", size_t(0));
    const size_t count = accessor.at("count").get<size_t>();
    const size_t viewEnd =
        view.value("byteOffset", size_t(0)) + view.at("byteLength").get<size_t>();
    // The last element starts at start + (count - 1) * stride and takes size * components bytes.
    // With start 0, count 3, stride 12 and a VEC3 of 4-byte components it ends at 36, which must
    // not pass viewEnd. A count of 0 skips the check and reads nothing.
    if (count && start + (count - 1) * stride + size * components > viewEnd)
        throw std::runtime_error("GLB: accessor " + std::to_string(index) + " runs past its view");
    // The view itself must also lie inside Bin, which the check above does not cover.
    if (viewEnd > file.Bin.size())
        throw std::runtime_error("GLB: a view runs past the buffer");
    for (size_t i = 0; i < count; ++i)
        for (size_t c = 0; c < components; ++c)
            read(file.Bin.data() + start + i * stride + c * size, type);
}
} // namespace

std::vector<float> GlbFile::Floats(size_t accessor) const
{
    std::vector<float> values;
    ForEachComponent(*this, accessor,
                     [&values](const uint8_t* at, int type)
                     {
                         // Only component type 5126 is accepted here; any other type throws on the
                         // first component.
                         if (type != 5126)
                             throw std::runtime_error("GLB: not a float accessor");
                         float value;
                         std::memcpy(&value, at, 4);
                         values.push_back(value);
                     });
    return values;
}

std::vector<uint32_t> GlbFile::Integers(size_t accessor) const
{
    std::vector<uint32_t> values;
    ForEachComponent(*this, accessor,
                     [&values](const uint8_t* at, int type)
                     {
                         uint32_t value = 0;
                         if (type == 5126)
                             throw std::runtime_error("GLB: not an integer accessor");
                         // The component's 1, 2 or 4 bytes are copied into the start of a zeroed
                         // 32-bit value.
                         std::memcpy(&value, at, ComponentSize(type));
                         values.push_back(value);
                     });
    return values;
}

std::vector<uint8_t> GlbFile::ViewBytes(size_t index) const
{
    // The view's byteOffset defaults to 0, and its bytes are copied out of Bin only after a bounds
    // check.
    const nlohmann::json& view = Json.at("bufferViews").at(index);
    const size_t start = view.value("byteOffset", size_t(0));
    const size_t length = view.at("byteLength").get<size_t>();
    if (start + length > Bin.size())
        throw std::runtime_error("GLB: a view runs past the buffer");
    return std::vector<uint8_t>(Bin.begin() + start, Bin.begin() + start + length);
}

GlbFile ReadGlb(const std::vector<uint8_t>& bytes)
{
    // The header is three 32-bit words: the magic, the version (which must be 2) and the total
    // length, which must equal the input's size exactly.
    if (Read32(bytes, 0) != 0x46546C67 || Read32(bytes, 4) != 2)
        throw std::runtime_error("GLB: not a glTF 2 binary file");
    if (Read32(bytes, 8) != bytes.size())
        throw std::runtime_error("GLB: the header's length is not the file's");
    GlbFile file;
    // Chunks begin right after the 12-byte header. Each is a length, a type, then length bytes of
    // data.
    size_t at = 12;
    bool sawJson = false;
    while (at < bytes.size())
    {
        const uint32_t length = Read32(bytes, at);
        const uint32_t type = Read32(bytes, at + 4);
        at += 8;
        // at has already moved past the 8-byte chunk header here, so this check covers the data
        // alone.
        if (length % 4 != 0 || at + length > bytes.size())
            throw std::runtime_error("GLB: a chunk is not 4-byte aligned or runs past the file");
        // Only the first chunk of the JSON type is accepted. A second JSON chunk, a BIN chunk
        // before it, or a chunk of any other type ends in the throw below.
        if (type == 0x4E4F534A && !sawJson)
        {
            std::string text(bytes.begin() + at, bytes.begin() + at + length);
            // The JSON text must hold no NUL at all and may end in at most three spaces. A 12-byte
            // chunk of 7 characters and 5 spaces throws, and so does one made only of spaces.
            const size_t end = text.find_last_not_of(' ');
            if (text.find_first_of('\0') != std::string::npos || end == std::string::npos ||
                text.size() - end - 1 > 3)
                throw std::runtime_error("GLB: the JSON chunk is not padded with spaces");
            file.Json = nlohmann::json::parse(text);
            sawJson = true;
        }
        else if (type == 0x004E4942 && sawJson)
        {
            // Bin keeps the padding too, so its size is the chunk length, not
            // buffers[0].byteLength.
            file.Bin.assign(bytes.begin() + at, bytes.begin() + at + length);
            const size_t byteLength = file.Json.at("buffers").at(0).at("byteLength").get<size_t>();
            // The chunk may exceed the declared buffer length by 0 to 3 bytes only. With a
            // byteLength of 10 and a 12-byte chunk, bytes 10 and 11 must be zero.
            if (byteLength > length || length - byteLength > 3)
                throw std::runtime_error("GLB: the BIN chunk does not fit the buffer's length");
            for (size_t i = byteLength; i < length; ++i)
                if (file.Bin[i] != 0)
                    throw std::runtime_error("GLB: the BIN chunk is not padded with zeros");
        }
        else
            throw std::runtime_error("GLB: unexpected chunk");
        at += length;
    }
    // A file that has a header but no chunks fails here.
    if (!sawJson)
        throw std::runtime_error("GLB: no JSON chunk");
    return file;
}
