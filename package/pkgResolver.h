#pragma once

// Which file defines what a package imports: the import's root package name
// (Engine for Engine.Actor) names a package file by its name without
// extension, in any case, found among the files of a package set and of the
// folders around an open package; a folder that is one of a game's usual
// folders brings its sibling folders along, as the game searches them.

#include "package/pkgPackageSet.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/string.h>

// A package that another one imports from, and the file that provides it
// (empty when there is none).
struct pkgDependency
{
    std::string Package;
    wxString File;
};

// Where an import is defined.
struct pkgDefinition
{
    bool Found = false;
    std::string Package;    // the root package name looked for
    std::string ObjectPath; // the import's path below that package; empty for the package itself
    wxString File;          // the defining file (when found)
    int32_t Export = -1;    // 0-based export of File; -1 for the package itself
    std::string Message;    // when not found: what was looked for, and where
};

class pkgResolver
{
public:
    // The set's packages (set may be null) come first, in the set's order,
    // then those of the game folders beside its folders. The set must
    // outlive the resolver.
    explicit pkgResolver(const pkgPackageSet* set);
    ~pkgResolver();
    pkgResolver(const pkgResolver&) = delete;
    pkgResolver& operator=(const pkgResolver&) = delete;

    // Searches a folder after what is searched already (with its subfolders
    // when asked), and then the game folders beside it, each alone.
    void AddFolder(const wxString& folder, bool withSubfolders);

    // The files that may provide a package, best first.
    std::vector<wxString> FindPackageFiles(const std::string& packageName) const;

    // The packages the package imports from, once each in the order of
    // their first top-level import, each with its providing file.
    std::vector<pkgDependency> Dependencies(const pkgPackage& package) const;

    // Where import (0-based) of the package is defined: the first providing
    // file that holds an export of its path. Threads may ask side by side
    // (once the folders are added).
    pkgDefinition FindDefinition(const pkgPackage& package, int32_t import);

    // The folders searched besides the set's files, in order.
    const std::vector<wxString>& GetSearchFolders() const { return m_searchFolders; }
    // The places searched, for a message: the set's folders and the others.
    wxString DescribeSearch() const;

    // A game's usual folders beside a folder that is one of them, in the
    // order searched; none for any other folder.
    static std::vector<wxString> SiblingFolders(const wxString& folder);

    // The names of an import's path, outermost first; empty when the path
    // is longer than any real one or loops.
    static std::vector<std::string> ImportPath(const pkgPackage& package, int32_t import);
    // Export (0-based) whose path below the package is path, or -1.
    static int32_t FindExportByPath(const pkgPackage& package,
                                    const std::vector<std::string>& path);

private:
    struct Candidate
    {
        wxString Path;
        const pkgPackage* Package = nullptr; // when the set has loaded it
        bool InSet = false;
    };

    void AddFiles(const wxString& folder, bool withSubfolders);
    const pkgPackage* Tables(const Candidate& candidate, std::string& error);

    const pkgPackageSet* m_set;
    std::vector<wxString> m_searchFolders;
    std::map<wxString, std::vector<Candidate>> m_byName; // by lower-case package name
    std::map<wxString, std::unique_ptr<pkgPackage>> m_loaded;
    std::mutex m_loadLock; // over m_loaded
};
