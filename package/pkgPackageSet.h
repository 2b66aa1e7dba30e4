#pragma once

// The packages of one or more folders, each folder with its subfolders,
// loaded for their header and tables only, on every core.

#include "package/pkgPackage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

// One package file of a set: where it is and what its loading gave.
struct pkgSetEntry
{
    wxString Folder;                     // the folder of the set it was found in, as given
    wxString RelativePath;               // its path below that folder
    wxString Path;                       // the two joined
    uint64_t Size = 0;                   // bytes of the file
    std::unique_ptr<pkgPackage> Package; // header and tables; null when loading failed
    std::string Error;                   // why loading failed

    // The file name without its extension: the package's name.
    wxString PackageName() const;
};

// A folder that could not be searched, with the reason.
struct pkgSetFolderError
{
    wxString Folder;
    std::string Error;
};

// Where a load stands, read by another thread while it runs: files done of
// files found, and a request to stop early.
struct pkgSetProgress
{
    std::atomic<size_t> Found{0};
    std::atomic<size_t> Done{0};
    std::atomic<bool> Cancel{false};
    // When given, called once Found is known and after each file is done,
    // on the loading threads, several at once: it must be thread-safe.
    std::function<void()> Changed;
};

class pkgPackageSet
{
public:
    pkgPackageSet() = default;
    pkgPackageSet(const pkgPackageSet&) = delete;
    pkgPackageSet& operator=(const pkgPackageSet&) = delete;

    // Finds the package files of the folders and loads each, with threads
    // workers (0: one a core). The entries come in the order of their paths
    // compared byte by byte, whatever the threads did. Folders may overlap:
    // a file that two of them hold (one folder inside another, or the same
    // folder spelled two ways) is listed once, from the first folder given
    // that holds it. Returns false when progress asked to cancel; the set
    // then holds what was found, some of it unloaded (Error "Cancelled").
    bool Load(const std::vector<wxString>& folders, pkgSetProgress* progress = nullptr,
              unsigned threads = 0);

    const std::vector<wxString>& GetFolders() const { return m_folders; }
    const std::vector<pkgSetEntry>& GetEntries() const { return m_entries; }
    const std::vector<pkgSetFolderError>& GetFolderErrors() const { return m_folderErrors; }

    // Whether a file name has one of the package extensions (.u .utx .uax
    // .umx .unr .ut2 .usx .ukx .rom, and Unreal Engine 3's .upk .udk), in
    // any case.
    static bool IsPackageFileName(const wxString& name);

    // The package files of a folder, as paths below it in byte order: with
    // its subfolders when recursive. Symbolic links to folders are not
    // followed. Returns false with error when the folder cannot be read.
    static bool ListPackageFiles(const wxString& folder, bool recursive,
                                 std::vector<wxString>& relativePaths, std::string& error);

    // A folder joined with a path below it; an empty folder is the current one.
    static wxString Join(const wxString& folder, const wxString& relativePath);

    // Loads the header and tables of a file without a line in the log, and
    // closes it: what every package of a set goes through, safe to call on
    // any thread. Null with error on failure.
    static std::unique_ptr<pkgPackage> LoadTables(const wxString& path, std::string& error);

private:
    std::vector<wxString> m_folders;
    std::vector<pkgSetEntry> m_entries;
    std::vector<pkgSetFolderError> m_folderErrors;
};
