#include "export/psPackageExport.h"

#include "base/psException.h"
#include "base/psStrings.h"
#include "export/psAssetFile.h"
#include "package/pkgDecompiler.h"
#include "package/pkgObjectData.h"
#include "package/pkgPackage.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <string>
#include <thread>

#include <wx/filename.h>

namespace
{
// The export's path as the Exports page shows it: the Package column, a
// dot and the object's name; just the name at the top.
std::string DottedPath(const pkgPackage& package, const pkgExportItem& item)
{
    std::string path;
    if (item.Package != 0)
        path = package.GetObjectPath(item.Package) + ".";
    return path + package.GetName(item.ObjectName);
}

// The folder, under the package's, that an export's file goes to.
std::string ClassFolder(const pkgPackage& package, const pkgExportItem& item, pkgAssetKind kind)
{
    const psAssetFormat* format = psAssetFormatOf(kind);
    return format->Folder ? format->Folder : psSafeFileName(pkgClassNameOf(package, item));
}

// What names an export's file: its dotted path or its name.
std::string ObjectLabel(const pkgPackage& package, const pkgExportItem& item, pkgAssetKind kind)
{
    return psAssetFormatOf(kind)->ByPath ? DottedPath(package, item)
                                         : package.GetName(item.ObjectName);
}

// The name of an export's file without its extension, made safe: a group
// such as "Skins/Red" names no folder.
std::string FileStem(const pkgPackage& package, const pkgExportItem& item, pkgAssetKind kind)
{
    return psSafeFileName(ObjectLabel(package, item, kind));
}
} // namespace

psPackageExport::psPackageExport(pkgPackage& package, const wxString& directory,
                                 const psAssetKinds& kinds, pkgResolver* resolver)
    : m_package(package), m_resolver(resolver), m_kinds(kinds),
      m_folder(directory + wxFILE_SEP_PATH + psAnsiToWx(psSafeFileName(pkgPackageName(package))))
{
}

void psPackageExport::Plan()
{
    const auto& records = m_package.Exports.Records;
    m_outcomes.assign(records.size(), psExportOutcome());
    m_planned.assign(records.size(), pkgAssetKind::None);
    // Where two exports would write one file (names differ in case only in
    // a package, or only in characters made safe, or a hostile one repeats
    // a path), the first in the table keeps it.
    std::map<std::string, size_t> files;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const pkgExportItem& item = records[i];
        const pkgAssetKind kind = psSavableKind(m_package, item);
        if (kind == pkgAssetKind::None || !m_kinds[static_cast<size_t>(kind)])
            continue;
        psExportOutcome& outcome = m_outcomes[i];
        outcome.Asked = true;
        const std::string stem = FileStem(m_package, item, kind);
        outcome.Path = psAnsiToWx(ObjectLabel(m_package, item, kind));
        std::string key = ClassFolder(m_package, item, kind) + "/" + stem;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto claimed = files.emplace(key, i);
        if (!claimed.second)
        {
            outcome.Reason =
                wxString::Format("Export %zu is written to the same file", claimed.first->second);
            continue;
        }
        m_planned[i] = kind;
    }
}

std::vector<psExportOutcome> psPackageExport::Run(const Progress& progress,
                                                  const std::atomic<bool>* cancel)
{
    Plan();
    const size_t count = m_planned.size();
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::mutex progressLock;
    auto work = [&]
    {
        // A decompiler a thread, over the one package: each looks up the
        // natives once, when its first class needs them.
        pkgDecompiler decompiler(m_package, m_resolver);
        for (size_t i = next++; i < count; i = next++)
        {
            if (cancel && *cancel)
            {
                // Not started: not asked.
                if (m_planned[i] != pkgAssetKind::None)
                    m_outcomes[i] = psExportOutcome();
            }
            else
            {
                Export(i, decompiler);
            }
            const size_t finished = ++done;
            if (progress)
            {
                std::lock_guard<std::mutex> lock(progressLock);
                progress(finished, count);
            }
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < cores && i < count; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    m_planned.clear();
    return std::move(m_outcomes);
}

void psPackageExport::Export(size_t index, pkgDecompiler& decompiler)
{
    const pkgAssetKind kind = m_planned[index];
    if (kind == pkgAssetKind::None)
        return;
    const pkgExportItem& item = m_package.Exports.Records[index];
    psExportOutcome& outcome = m_outcomes[index];
    try
    {
        const psAssetFile file(m_package, item, &decompiler);
        const wxString folder =
            m_folder + wxFILE_SEP_PATH + psAnsiToWx(ClassFolder(m_package, item, kind));
        Write(folder,
              psAnsiToWx(FileStem(m_package, item, kind)) + "." + psAnsiToWx(file.Extension()),
              file, outcome);
    }
    catch (const std::exception& e)
    {
        outcome.Reason = wxString::FromUTF8(e.what());
    }
}

void psPackageExport::Write(const wxString& folder, const wxString& name, const psAssetFile& file,
                            psExportOutcome& outcome)
{
    {
        std::lock_guard<std::mutex> lock(m_folderLock);
        if (!wxFileName::DirExists(folder) &&
            !wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
            throw exFail(("Cannot create the folder " + folder).utf8_string());
    }
    const wxString path = folder + wxFILE_SEP_PATH + name;
    file.WriteTo(path);
    outcome.Written = true;
    outcome.Path = path;
}

psExportCounts psCountOutcomes(const std::vector<psExportOutcome>& outcomes)
{
    psExportCounts counts;
    for (const psExportOutcome& outcome : outcomes)
    {
        if (outcome.Written)
            ++counts.Written;
        else if (outcome.Asked)
            ++counts.Skipped;
    }
    return counts;
}

bool psKindsLookElsewhere(const psAssetKinds& kinds)
{
    for (size_t kind = 0; kind < kinds.size(); ++kind)
        if (kinds[kind] && pkgAssetKindLooksElsewhere(static_cast<pkgAssetKind>(kind)))
            return true;
    return false;
}

psAssetKinds psEveryAssetKind()
{
    psAssetKinds kinds;
    kinds.fill(true);
    return kinds;
}
