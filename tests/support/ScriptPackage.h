#pragma once

// Writes script packages for the tests and the fuzz seeds: a class with
// fields of every kind, in the layout of one engine family (the version and
// licensee version choose it), whole or broken in one place.

#include "PackageWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct pkgFeatures;

// Bytes of one object's fields, in the layout a family's features give.
class ScriptFields
{
public:
    explicit ScriptFields(const pkgFeatures& features) : F(features) {}
    ScriptFields& Idx(int32_t value) { return PackageWriter::PutCompact(Bytes, value), *this; }
    ScriptFields& U8(uint8_t value) { return Bytes.push_back(value), *this; }
    ScriptFields& U16(uint16_t value) { return PackageWriter::Put16(Bytes, value), *this; }
    ScriptFields& U32(uint32_t value) { return PackageWriter::Put32(Bytes, value), *this; }
    ScriptFields& Raw(const std::vector<uint8_t>& bytes)
    {
        Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    ScriptFields& Str(const std::string& text)
    {
        Idx(static_cast<int32_t>(text.size() + 1));
        Bytes.insert(Bytes.end(), text.begin(), text.end());
        return U8(0);
    }
    // SWAT 4's header, and the "None" tag list of every script object but
    // a class.
    ScriptFields& Start(bool isClass);
    ScriptFields& Field(int32_t super, int32_t next) { return Idx(super).Idx(next); }
    // The struct fields up to ScriptSize, then the code (its memory size
    // given).
    ScriptFields& Struct(int32_t children, int32_t friendlyName, const std::vector<uint8_t>& code,
                         uint32_t scriptSize);
    ScriptFields& Property(uint32_t flags, int32_t category)
    {
        U32(1).U32(flags).Idx(category);
        return (flags & 0x20) ? U16(0) : *this;
    }

    // A class's state fields (no probes, nothing ignored, no labels) and
    // class fields up to its defaults: no dependencies, imports or hidden
    // categories.
    ScriptFields& Class(uint32_t classFlags, int32_t within, int32_t config);

    const pkgFeatures& F;
    std::vector<uint8_t> Bytes;
};

// Class Thing (export 1) with a replicated int Count (2, default 5), a byte
// Mode (3) of enum EMode (5), a dynamic array Items (4) whose Inner is
// export 9, a const Pi (6), a function Go(int A) (7; A is 10) and an auto
// state Idle (8) with the label Begin: Thing's Children chain runs Count,
// Mode, Items, EMode, Pi, Go, Idle. Where Source is given, Thing stores it
// (a TextBuffer "ScriptText" under it, export 11); else it is stripped.
struct ScriptPackage
{
    enum Break
    {
        Whole,
        ExtraByte,  // a byte after Pi's fields
        Cycle,      // Idle's Next is Count
        BadCode,    // Go's code holds token 0x35
        ShortConst, // Pi's text runs past its data
    };

    uint16_t Version = 69;
    uint16_t Licensee = 0;
    Break Broken = Whole;
    // Go's code and the ScriptSize it states, in place of "return;".
    std::optional<std::vector<uint8_t>> GoCode;
    uint32_t GoScriptSize = 0;
    // Thing's stored source: Windows-1252 bytes, line ends as they come.
    std::string Source;

    PackageWriter Write() const;
};
