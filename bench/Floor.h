#pragma once

// The least work any reader must do: one pass over a package's bytes in
// memory, decoding every record into flat arrays, with no checks and no text.

#include <cstdint>
#include <vector>

struct FloorTables
{
    std::vector<uint32_t> NameFlags;
    std::vector<int32_t> ExportFields; // 7 per export
    std::vector<int32_t> ImportFields; // 4 per import
};

void DecodeFloor(const std::vector<uint8_t>& file, FloorTables& out);
// The same over the bytes of a whole package wherever they lie (a mapping).
void DecodeFloor(const uint8_t* file, FloorTables& out);
