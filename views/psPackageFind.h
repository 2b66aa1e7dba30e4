#pragma once

// Finding objects across a package set: the exports whose names (and class
// names) pass the filters of the Exports page, typed into its ObjectName
// and Class boxes.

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
    std::string Class; // its class, as the Exports page shows it (8-bit)
};

// Whether a pattern compiles (an empty one does); false with error when not.
bool psCheckFindPattern(const wxString& pattern, int regexFlags, wxString& error);

// The exports of every loaded package of the set whose ObjectName matches
// namePattern and whose class matches classPattern (an empty pattern passes
// everything), in the set's order and each package's table order, the
// patterns compiled with regexFlags. False with error when a pattern does
// not compile.
bool psFindInSet(const pkgPackageSet& set, const wxString& namePattern,
                 const wxString& classPattern, int regexFlags, std::vector<psFindHit>& hits,
                 wxString& error);
