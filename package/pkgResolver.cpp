/*
 * Finds, for each package name, the files that might provide it, and resolves imports to the file
 * and export that define them. m_byName maps a lower-case name to a list of candidates. The set's
 * own entries come first, already loaded. After them come the files listed from searched folders,
 * including the game folders beside a game folder. FindDefinition turns an import into a root
 * package name and a path below it, then tries each candidate in order. Candidates outside the set
 * are loaded on first use, and their tables are cached under m_loadLock.
 */
#include "package/pkgResolver.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include <wx/filename.h>

namespace
{
// The folders a game searches for packages, in the order searched.
const char* const GameFolders[] = {"System",     "Textures", "Sounds", "StaticMeshes",
                                   "Animations", "Maps",     "Music"};

// Longer paths than this are not followed: no real package nests so deep.
constexpr int MaxPathDepth = 64;

// Folds only ASCII A to Z, so "Engine" matches "ENGINE", while other bytes must be equal.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

wxString Key(const wxString& packageName)
{
    return packageName.Lower();
}

bool IsGameFolderName(const wxString& name)
{
    for (const char* game : GameFolders)
        if (name.CmpNoCase(game) == 0)
            return true;
    return false;
}

// The folder above folder, as a path to write before a sibling's name.
wxString ParentOf(wxString folder)
{
    // Trailing slashes are stripped but a lone "/" is kept, so "Game/Textures/" becomes
    // "Game/Textures".
    while (folder.length() > 1 && folder.EndsWith("/"))
        folder.RemoveLast();
    const wxString last = folder.AfterLast('/');
    // If the path has no last name that can be cut off, ".." is joined on instead. The text before
    // the last slash is returned otherwise. "../Textures" gives "..", "Textures" gives the empty
    // string (the current folder) and "/Textures" gives "/".
    if (folder.empty() || last == "." || last == "..")
        return pkgPackageSet::Join(folder, "..");
    const size_t slash = folder.find_last_of('/');
    if (slash == wxString::npos)
        return wxString();
    if (slash == 0)
        return "/";
    return folder.substr(0, slash);
}
} // namespace

std::vector<wxString> pkgResolver::SiblingFolders(const wxString& folder)
{
    std::vector<wxString> siblings;
    // The absolute, normalised form is used only to learn the real name of the last folder, so
    // that "." inside a Textures folder still counts as a game folder. Sibling paths are built
    // from the folder as given.
    wxFileName absolute = wxFileName::DirName(folder.empty() ? wxString(".") : folder);
    absolute.MakeAbsolute();
    absolute.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    const wxArrayString dirs = absolute.GetDirs();
    if (dirs.empty() || !IsGameFolderName(dirs.Last()))
        return siblings;
    const wxString own = dirs.Last();
    const wxString parent = ParentOf(folder);

    // The parent's folders as they are spelt on disk, matched in any case.
    std::vector<wxString> present;
    std::error_code code;
    const wxString parentPath = parent.empty() ? wxString(".") : parent;
    namespace fs = std::filesystem;
    const wxCharBuffer parentBytes = parentPath.fn_str();
    if (!parentBytes.data())
        return siblings;
    // If the folder cannot be opened, code is set and no folder is found. An error while advancing
    // ends the listing, and an entry whose type cannot be read is treated as not a folder.
    fs::directory_iterator it(fs::path(parentBytes.data()), code), end;
    for (; !code && it != end; it.increment(code))
    {
        std::error_code ignored;
        if (it->is_directory(ignored))
            present.push_back(wxString(it->path().filename().c_str(), *wxConvFileName));
    }
    // Sorting fixes the order when one game folder exists under several spellings, as it can on a
    // case-sensitive file system.
    std::sort(present.begin(), present.end());
    // The outer loop follows GameFolders, so siblings come in the game's search order, whatever
    // the order on disk.
    for (const char* game : GameFolders)
    {
        if (own.CmpNoCase(game) == 0)
            continue;
        for (const wxString& name : present)
            if (name.CmpNoCase(game) == 0)
                siblings.push_back(pkgPackageSet::Join(parent, name));
    }
    return siblings;
}

pkgResolver::pkgResolver(const pkgPackageSet* set) : m_set(set)
{
    if (!set)
        return;
    for (const pkgSetEntry& entry : set->GetEntries())
        m_byName[Key(entry.PackageName())].push_back({entry.Path, entry.Package.get(), true});
    for (const wxString& folder : set->GetFolders())
        for (const wxString& sibling : SiblingFolders(folder))
            AddFiles(sibling, false);
}

pkgResolver::~pkgResolver() = default;

void pkgResolver::AddFolder(const wxString& folder, bool withSubfolders)
{
    AddFiles(folder, withSubfolders);
    for (const wxString& sibling : SiblingFolders(folder))
        AddFiles(sibling, false);
}

void pkgResolver::AddFiles(const wxString& folder, bool withSubfolders)
{
    // The folder is recorded before it is listed, even if listing fails, so a second call for the
    // same folder text does nothing. Comparison is by exact text, so "a" and "a/" both count.
    if (std::find(m_searchFolders.begin(), m_searchFolders.end(), folder) != m_searchFolders.end())
        return;
    m_searchFolders.push_back(folder);
    std::vector<wxString> files;
    std::string error;
    if (!pkgPackageSet::ListPackageFiles(folder, withSubfolders, files, error))
        return;
    for (const wxString& file : files)
    {
        const wxString path = pkgPackageSet::Join(folder, file);
        // The key is the file name without extension, in lower case. A path already present, such
        // as a set file found again in its folder, is not added twice, so the set's entry keeps
        // its place first.
        std::vector<Candidate>& candidates = m_byName[Key(wxFileName(file).GetName())];
        const bool known = std::any_of(candidates.begin(), candidates.end(),
                                       [&](const Candidate& c) { return c.Path == path; });
        if (!known)
            candidates.push_back({path, nullptr, false});
    }
}

std::vector<wxString> pkgResolver::FindPackageFiles(const std::string& packageName) const
{
    std::vector<wxString> files;
    const auto found = m_byName.find(Key(wxString(packageName.c_str(), wxConvISO8859_1)));
    if (found != m_byName.end())
        for (const Candidate& candidate : found->second)
            files.push_back(candidate.Path);
    return files;
}

wxString pkgResolver::DescribeSearch() const
{
    // A folder of the set is searched again as the open package's folder,
    // and may be given with a separator at its end: each is named once.
    std::vector<wxString> named;
    wxString text;
    const auto add = [&](const wxString& folder)
    {
        wxString shown = folder.empty() ? wxString(".") : folder;
        while (shown.length() > 1 && wxFileName::IsPathSeparator(shown.Last()))
            shown.RemoveLast();
        if (std::find(named.begin(), named.end(), shown) != named.end())
            return;
        named.push_back(shown);
        if (!text.empty())
            text += ", ";
        text += shown;
    };
    if (m_set)
        for (const wxString& folder : m_set->GetFolders())
            add(folder);
    for (const wxString& folder : m_searchFolders)
        add(folder);
    if (text.empty())
        text = "no folder";
    return text;
}

std::vector<pkgDependency> pkgResolver::Dependencies(const pkgPackage& package) const
{
    std::vector<pkgDependency> dependencies;
    // Only imports with no outer package are packages themselves. Each is listed once, compared
    // case-insensitively, with its first candidate file or an empty file.
    for (const pkgImportItem& import : package.Imports.Records)
    {
        if (import.Package != 0)
            continue;
        const std::string name(package.GetNameView(import.ObjectName));
        const bool listed =
            std::any_of(dependencies.begin(), dependencies.end(),
                        [&](const pkgDependency& d) { return SameName(d.Package, name); });
        if (listed)
            continue;
        const std::vector<wxString> files = FindPackageFiles(name);
        dependencies.push_back({name, files.empty() ? wxString() : files.front()});
    }
    return dependencies;
}

std::vector<std::string> pkgResolver::ImportPath(const pkgPackage& package, int32_t import)
{
    std::vector<std::string> path;
    const pkgImportItem* item = package.Imports.Find(import);
    for (int depth = 0; item; ++depth)
    {
        // Stops walks that never reach the top, such as an import whose outer package is itself. A
        // link to a missing import also gives an empty path.
        if (depth == MaxPathDepth)
            return {};
        path.emplace_back(package.GetNameView(item->ObjectName));
        if (item->Package == 0)
            break;
        item = package.FindImport(item->Package);
        if (!item)
            return {};
    }
    // Names are collected innermost first, so reversing gives, for Engine.Actor, the list Engine,
    // Actor.
    std::reverse(path.begin(), path.end());
    return path;
}

int32_t pkgResolver::FindExportByPath(const pkgPackage& package,
                                      const std::vector<std::string>& path)
{
    if (path.empty())
        return -1;
    const auto& exports = package.Exports.Records;
    for (const pkgExportItem& candidate : exports)
    {
        // From the innermost name outwards: every name must match, and the
        // outermost must stand at the top of the package.
        const pkgExportItem* item = &candidate;
        size_t at = path.size();
        bool top = false;
        // The names are matched from the last one backwards along the export's outer links. For
        // the path Group, Name, an export Name inside Group inside no package matches. If Group
        // has an outer package of its own, at reaches 0 but top stays false, so it does not match.
        while (item && at > 0 && SameName(package.GetNameView(item->ObjectName), path[at - 1]))
        {
            --at;
            top = item->Package == 0;
            item = top ? nullptr : package.FindExport(item->Package);
        }
        if (at == 0 && top)
            return candidate.Index;
    }
    return -1;
}

const pkgPackage* pkgResolver::Tables(const Candidate& candidate, std::string& error)
{
    // Set packages belong to the set, so they are returned without the lock.
    if (candidate.InSet)
    {
        if (!candidate.Package)
            error = "did not load";
        return candidate.Package;
    }
    // The tables stay where they are once loaded: only the map is locked.
    const std::lock_guard<std::mutex> lock(m_loadLock);
    auto found = m_loaded.find(candidate.Path);
    // A failed load is stored as null too, so a bad file is not read again. Only the first attempt
    // gets the loader's error; later ones get "did not load". Map nodes do not move, so the
    // returned pointer stays valid while the resolver lives.
    if (found == m_loaded.end())
        found = m_loaded.emplace(candidate.Path, pkgPackageSet::LoadTables(candidate.Path, error))
                    .first;
    if (!found->second && error.empty())
        error = "did not load";
    return found->second.get();
}

pkgDefinition pkgResolver::FindDefinition(const pkgPackage& package, int32_t import)
{
    pkgDefinition definition;
    const std::vector<std::string> path = ImportPath(package, import);
    if (path.empty())
    {
        definition.Message = "The import has no path that could be followed";
        return definition;
    }
    // The root becomes Package and the rest is joined with dots: Engine.Actor gives Package Engine
    // and ObjectPath Actor.
    definition.Package = path.front();
    const std::vector<std::string> below(path.begin() + 1, path.end());
    for (size_t i = 0; i < below.size(); ++i)
        definition.ObjectPath += (i ? "." : "") + below[i];

    const wxString packageName(definition.Package.c_str(), wxConvISO8859_1);
    const auto found = m_byName.find(Key(packageName));
    if (found == m_byName.end())
    {
        definition.Message =
            wxString::Format("Package %s not found in %s", packageName, DescribeSearch())
                .utf8_string();
        return definition;
    }
    std::vector<Candidate> candidates = found->second;
    // An import of a package itself is satisfied by the first candidate, and Export stays -1.
    if (below.empty())
    {
        definition.Found = true;
        definition.File = candidates.front().Path;
        return definition;
    }
    wxString tried;
    // The first candidate whose tables hold the path wins. Each failure adds its path, and any
    // load error, to the message.
    for (const Candidate& candidate : candidates)
    {
        std::string error;
        const pkgPackage* tables = Tables(candidate, error);
        const int32_t index = tables ? FindExportByPath(*tables, below) : -1;
        if (index >= 0)
        {
            definition.Found = true;
            definition.File = candidate.Path;
            definition.Export = index;
            return definition;
        }
        if (!tried.empty())
            tried += ", ";
        tried += candidate.Path;
        if (!error.empty())
            tried += " (" + wxString::FromUTF8(error) + ")";
    }
    definition.Message =
        wxString::Format("%s.%s not found: no such export in %s", packageName,
                         wxString(definition.ObjectPath.c_str(), wxConvISO8859_1), tried)
            .utf8_string();
    return definition;
}
