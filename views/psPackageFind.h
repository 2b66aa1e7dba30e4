#pragma once

// Finding objects across a package set: the exports whose names pass the
// Exports page's ObjectName filter and whose classes (pkgClassPathOf: a
// class's own is Core.Class) pass a filter of the same kind.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

class pkgPackageSet;

// An export found: the set's entry and the export's 0-based number.
struct psFindHit
{
    size_t Entry = 0;
    int32_t Export = 0;
    std::string Path;  // the export's path, as the pages show it (8-bit)
    std::string Class; // its class's path, by pkgClassPathOf (8-bit)
};

// Whether a pattern compiles (an empty one does); false with error when not.
bool psCheckFindPattern(const wxString& pattern, int regexFlags, wxString& error);

// The exports of every loaded package of the set whose ObjectName matches
// namePattern and whose class (by pkgClassPathOf) matches classPattern (an
// empty pattern passes everything), in the set's order and each package's
// table order, the patterns compiled with regexFlags. False with error when
// a pattern does not compile.
bool psFindInSet(const pkgPackageSet& set, const wxString& namePattern,
                 const wxString& classPattern, int regexFlags, std::vector<psFindHit>& hits,
                 wxString& error);
