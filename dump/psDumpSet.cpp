/*
 * Runs the two many-package commands. psDumpFind checks both patterns, loads the folders into a
 * package set, logs each folder or file that failed to load, searches the set and prints a TAB
 * table of hits. psDumpDeps loads one file, builds a resolver from the search folders and the
 * file's own folder, and prints each dependency beside its file. Both build lines through AddCell.
 * A load failure makes the status failed but the table is still printed; a bad pattern stops at
 * once with the bad-arguments status.
 */
#include "dump/psDumpSet.h"

#include "base/psStrings.h"
#include "controls/psRegExOptions.h"
#include "dump/psDump.h"
#include "package/pkgPackage.h"
#include "package/pkgPackageSet.h"
#include "package/pkgResolver.h"
#include "views/psPackageFind.h"

#include <exception>
#include <string>

#include <wx/filename.h>
#include <wx/log.h>

namespace
{
// Puts a TAB before every cell but the first of a line, so each line is built in a fresh string
// and the caller adds the '\n'.
void AddCell(std::string& line, const wxString& text)
{
    if (!line.empty() && line.back() != '\n')
        line += '\t';
    line += psDumpEscape(text);
}
} // namespace

int psDumpFind(const psDumpRequest& request, FILE* out)
{
    wxString error;
    // Both patterns are checked before any folder is loaded, so a bad pattern costs no loading.
    if (!psCheckFindPattern(request.FindPattern, request.RegEx.Flags(), error) ||
        !psCheckFindPattern(request.ClassPattern, request.RegEx.Flags(), error))
    {
        wxLogError("%s", error);
        return psDumpBadArguments;
    }
    pkgPackageSet set;
    set.Load(request.Folders);
    int status = psDumpOk;
    // Load failures are logged and turn the exit status to failed, but the search still runs over
    // the packages that did load.
    for (const pkgSetFolderError& failed : set.GetFolderErrors())
    {
        wxLogError("%s -- %s", failed.Folder, wxString::FromUTF8(failed.Error));
        status = psDumpFailed;
    }
    for (const pkgSetEntry& entry : set.GetEntries())
    {
        // An entry with no package is a file that failed to load; its Error text is UTF-8.
        if (!entry.Package)
        {
            wxLogError("%s -- %s", entry.Path, wxString::FromUTF8(entry.Error));
            status = psDumpFailed;
        }
    }

    std::vector<psFindHit> hits;
    // A search failure returns bad arguments, not failed, and drops any load status set above.
    if (!psFindInSet(set, request.FindPattern, request.ClassPattern, request.RegEx.Flags(), hits,
                     error))
    {
        wxLogError("%s", error);
        return psDumpBadArguments;
    }
    std::string text = "File\tExport\tPath\tClass\n";
    for (const psFindHit& hit : hits)
    {
        std::string line;
        // hit.Entry indexes the set's entries, which gives the path for the File column.
        AddCell(line, set.GetEntries()[hit.Entry].Path);
        AddCell(line, wxString::Format("%d", hit.Export));
        AddCell(line, psAnsiToWx(hit.Path));
        AddCell(line, psAnsiToWx(hit.Class));
        text += line + '\n';
        // The text is written each time it passes 64 KiB, so a large result is never held whole;
        // the rest is written after the loop.
        if (text.size() > 64 * 1024)
        {
            psDumpWrite(out, text);
            text.clear();
        }
    }
    psDumpWrite(out, text);
    return status;
}

std::unique_ptr<pkgResolver> psDumpResolver(const psDumpRequest& request, const wxString& file)
{
    // The resolver gets no package of its own (nullptr); each search folder is added before the
    // file's folder.
    auto resolver = std::make_unique<pkgResolver>(nullptr);
    for (const wxString& folder : request.SearchFolders)
        resolver->AddFolder(folder, true);
    resolver->AddFolder(wxFileName(file).GetPath(), false);
    return resolver;
}

int psDumpDeps(const psDumpRequest& request, FILE* out)
{
    pkgPackage package;
    if (!psDumpLoad(package, request.File))
        return psDumpFailed;
    package.CloseFile();

    const std::unique_ptr<pkgResolver> resolver = psDumpResolver(request, request.File);

    std::string text = "Package\tFile\n";
    for (const pkgDependency& dependency : resolver->Dependencies(package))
    {
        std::string line;
        AddCell(line, psAnsiToWx(dependency.Package));
        // A dependency with no file found has an empty File and prints as "missing".
        AddCell(line, dependency.File.empty() ? wxString("missing") : dependency.File);
        text += line + '\n';
    }
    psDumpWrite(out, text);
    return psDumpOk;
}
