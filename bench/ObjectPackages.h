#pragma once

// Made-up packages with object data for the object benchmarks, written
// with the tests' fixture writer (or reused when already there).

#include <cstdint>
#include <string>

// A map-like package of about megabytes MB: actors of a few classes, each
// with a tagged property list of every common kind (Ints, Floats, Bools,
// object references, Names, Strs, Vector and Rotator structs, a tagged
// struct, byte arrays), and between them bulk objects (models, textures: a
// short tag list and then their data). Property lists take a tenth of the
// bytes, some ten times their share in the sample map (ut2004-Entry.ut2,
// 216 tags in 336 KB). With dense, there are no bulk objects: every byte is
// in a property list, the worst case for the decoder.
std::string MapPackage(const std::string& directory, unsigned megabytes, bool dense = false);

// A package of one object of about bytes bytes whose data is all tagged
// properties (one in ten a struct with members).
std::string PropertyObjectPackage(const std::string& directory, uint64_t bytes);

// A package of one object of bytes bytes: a short tag list, then raw data.
std::string LargeObjectPackage(const std::string& directory, uint64_t bytes);

// A package of one DXT1 texture of side x side pixels with its mip levels
// down to 1x1, its blocks random.
std::string TexturePackage(const std::string& directory, uint32_t side);
