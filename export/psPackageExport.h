#pragma once

// Every texture, sound, song, class source and mesh of a package written
// out as files, on all cores: DIR/PACKAGE/CLASS/PATH.EXT, classes in
// DIR/PACKAGE/Classes/NAME.uc.

#include "package/pkgAssetKind.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include <wx/string.h>

class pkgDecompiler;
class pkgPackage;
class pkgResolver;
class psAssetFile;

// The kinds an export writes, indexed by pkgAssetKind.
using psAssetKinds = std::array<bool, pkgAssetKindCount>;
psAssetKinds psEveryAssetKind();
// Whether any of the kinds looks into other packages
// (pkgAssetKindLooksElsewhere): then an export wants a resolver.
bool psKindsLookElsewhere(const psAssetKinds& kinds);

// What became of one export.
struct psExportOutcome
{
    bool Asked = false;   // of a kind asked for
    bool Written = false; // Path is the file written
    wxString Path;        // the file written, or the object's path when skipped
    wxString Reason;      // why it was skipped
};

class psPackageExport
{
public:
    // progress(done, total) is called after each export, one call at a time,
    // from any of the working threads.
    using Progress = std::function<void(size_t done, size_t total)>;

    // Classes are written as pakscope-dump --export-scripts writes them;
    // resolver (may be null; it must outlive the run) finds the natives
    // their code calls and the textures of meshes in other packages, for
    // every thread.
    psPackageExport(pkgPackage& package, const wxString& directory, const psAssetKinds& kinds,
                    pkgResolver* resolver = nullptr);

    // Writes the package's exports of the kinds asked for; one outcome per
    // export, in table order. Once cancel turns true no further export is
    // started; those left are not asked. Two exports that would write the
    // same file: the later one is skipped.
    std::vector<psExportOutcome> Run(const Progress& progress = Progress(),
                                     const std::atomic<bool>* cancel = nullptr);

private:
    void Plan();
    void Export(size_t index, pkgDecompiler& decompiler);
    void Write(const wxString& folder, const wxString& name, const psAssetFile& file,
               psExportOutcome& outcome);

    pkgPackage& m_package;
    pkgResolver* m_resolver;
    const psAssetKinds m_kinds;
    const wxString m_folder;
    std::vector<psExportOutcome> m_outcomes;
    std::vector<pkgAssetKind> m_planned; // per export: the kind to write, or None
    std::mutex m_folderLock;
};

// The counts of a run, for its summary line.
struct psExportCounts
{
    size_t Written = 0;
    size_t Skipped = 0;
};
psExportCounts psCountOutcomes(const std::vector<psExportOutcome>& outcomes);
