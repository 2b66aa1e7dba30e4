#pragma once

// Writes script packages for the tests and the fuzz seeds: a class with
// fields of every kind, in the layout of one engine family (the version and
// licensee version choose it), whole or broken in one place.

#include "PackageWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
