#pragma once

// Builds the bytes of tagged property lists for fixtures: each call appends
// one tag with its value, names taken from (or added to) the writer's name
// table. The writer must already hold "None".

#include "PackageWriter.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class PropertyBytes
{
public:
    explicit PropertyBytes(PackageWriter& writer) : m_writer(writer) {}

    // A tag of any type with its value bytes; the size code is the smallest
    // that holds the size unless one is given.
    PropertyBytes& Tag(const std::string& name, int type, const std::vector<uint8_t>& value,
                       int32_t arrayIndex = 0, const std::string& structName = "",
                       int sizeCode = -1);
    PropertyBytes& Byte(const std::string& name, uint8_t value, int32_t arrayIndex = 0);
    PropertyBytes& Int(const std::string& name, int32_t value, int32_t arrayIndex = 0);
    PropertyBytes& Bool(const std::string& name, bool value);
    PropertyBytes& Float(const std::string& name, float value);
    PropertyBytes& Object(const std::string& name, int32_t reference, int type = 5);
    PropertyBytes& NameValue(const std::string& name, const std::string& value);
    PropertyBytes& Str(const std::string& name, const std::string& value);
    PropertyBytes& Struct(const std::string& name, const std::string& structName,
                          const std::vector<uint8_t>& value);
    // A struct tag that states size bytes whatever its value holds, as real
    // files do for some structs of structs.
    PropertyBytes& StructStating(const std::string& name, const std::string& structName,
                                 const std::vector<uint8_t>& value, uint16_t size);
    // The "None" tag that ends a list.
    PropertyBytes& End();
    // What a TextBuffer holds after its tag list: Pos and Top (both 0), then
    // the text as a Str of 8-bit characters with its final zero.
    PropertyBytes& TextBufferText(const std::string& text);

    // A state frame, as an object with HasStack begins.
    PropertyBytes& StateFrame(int32_t node, int32_t stateNode);
    PropertyBytes& Raw(const std::vector<uint8_t>& bytes);

    std::vector<uint8_t> Bytes;

    static std::vector<uint8_t> Le32(uint32_t value);
    static std::vector<uint8_t> Compact(int32_t value);
    // The parts one after the other.
    static std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts);
    static std::vector<uint8_t> Floats(float x, float y, float z);
    // One stored mip level of a texture: SeekPos (0) where seekPos is set,
    // the pixel bytes with their count, the sizes and their base-2
    // logarithms.
    static std::vector<uint8_t> MipLevel(const std::vector<uint8_t>& pixels, uint32_t width,
                                         uint32_t height, bool seekPos = true);

private:
    PackageWriter& m_writer;
};
