/*
 * Finds exports across a package set by reusing the Exports page's column model. Each loaded
 * package gets a fresh model whose ObjectName filter carries the name pattern, and the rows it
 * leaves visible are then checked against a separately compiled class filter. Both patterns are
 * checked first, so a bad one fails before any hit is added.
 */
#include "views/psPackageFind.h"

#include "controls/psListModel.h"
#include "controls/psRegExFilter.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackageSet.h"
#include "views/psColumnSets.h"

#include <wx/log.h>

bool psCheckFindPattern(const wxString& pattern, int regexFlags, wxString& error)
{
    // wxLogNull silences wx logging while it lives, so a failed compile logs nothing and only the
    // error string reports it.
    wxLogNull quiet; // the caller says what is wrong
    psRegExFilter check;
    if (pattern.empty() || check.Compile(pattern, regexFlags))
        return true;
    error.Printf("Invalid regular expression '%s'", pattern);
    return false;
}

bool psFindInSet(const pkgPackageSet& set, const wxString& namePattern,
                 const wxString& classPattern, int regexFlags, std::vector<psFindHit>& hits,
                 wxString& error)
{
    // Checked before any package is walked, so a false return leaves hits as it was.
    if (!psCheckFindPattern(namePattern, regexFlags, error) ||
        !psCheckFindPattern(classPattern, regexFlags, error))
        return false;
    using C = psExportColumns;
    psRegExFilter classFilter;
    if (!classPattern.empty())
        classFilter.Compile(classPattern, regexFlags);
    const std::vector<pkgSetEntry>& entries = set.GetEntries();
    for (size_t e = 0; e < entries.size(); ++e)
    {
        const pkgPackage* package = entries[e].Package.get();
        if (!package || package->Exports.Records.empty())
            continue;
        psListModel model;
        DefineExportColumns(model, *package);
        // One filter text per column, all empty but ObjectName, so only names are filtered here.
        std::vector<wxString> texts(model.GetColumns().size());
        texts[C::ObjectName] = namePattern;
        model.ApplyFilters(texts, regexFlags);
        // Sorted by the first column, the export number: table order.
        for (int row : model.GetVisibleRows())
        {
            std::string className =
                pkgClassPathOf(*package, package->Exports.Records[static_cast<size_t>(row)]);
            if (!classPattern.empty() && !classFilter.MatchesText(className, 0))
                continue;
            psFindHit hit;
            hit.Entry = e;
            hit.Export = row;
            // Visible rows are 0-based export positions, while GetObjectPath takes the 1-based
            // object index: row 0 is index 1.
            hit.Path = package->GetObjectPath(row + 1);
            hit.Class = std::move(className);
            hits.push_back(std::move(hit));
        }
    }
    return true;
}
