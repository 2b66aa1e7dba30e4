#include "package/pkgPackageSet.h"

#include "base/psStopwatch.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/thread.h>

namespace fs = std::filesystem;

namespace
{
const char* const Extensions[] = {"u",   "utx", "uax", "umx", "unr", "ut2",
                                  "usx", "ukx", "rom", "upk", "udk"};

std::string NativeBytes(const wxString& text)
{
    const wxCharBuffer bytes = text.fn_str();
    return bytes.data() ? std::string(bytes.data()) : std::string();
}

wxString FromNative(const std::string& bytes)
{
    wxString text(bytes.c_str(), *wxConvFileName);
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.c_str(), wxConvISO8859_1);
    return text;
}

std::string ErrorText(const std::error_code& code)
{
    std::string text = code.message();
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

struct FoundFile
{
    std::string Key; // the joined path's bytes: the order of the set
    size_t Folder = 0;
    wxString RelativePath;
    uint64_t Size = 0;
};
} // namespace

wxString pkgSetEntry::PackageName() const
{
    return wxFileName(RelativePath).GetName();
}

bool pkgPackageSet::IsPackageFileName(const wxString& name)
{
    const size_t dot = name.find_last_of('.');
    if (dot == wxString::npos || dot == 0)
        return false;
    const wxString extension = name.substr(dot + 1);
    for (const char* known : Extensions)
        if (extension.CmpNoCase(known) == 0)
            return true;
    return false;
}

wxString pkgPackageSet::Join(const wxString& folder, const wxString& relativePath)
{
    if (folder.empty())
        return relativePath;
    if (folder.EndsWith("/"))
        return folder + relativePath;
    return folder + "/" + relativePath;
}

bool pkgPackageSet::ListPackageFiles(const wxString& folder, bool recursive,
                                     std::vector<wxString>& relativePaths, std::string& error)
{
    const fs::path root(NativeBytes(folder.empty() ? wxString(".") : folder));
    std::error_code code;
    if (!fs::is_directory(root, code))
    {
        error = code ? ErrorText(code) : "Not a folder";
        return false;
    }
    std::vector<std::string> found;
    const auto take = [&](const fs::directory_entry& entry)
    {
        std::error_code ignored;
        if (!entry.is_regular_file(ignored))
            return;
        if (!IsPackageFileName(FromNative(entry.path().filename().native())))
            return;
        found.push_back(entry.path().lexically_relative(root).native());
    };
    const auto options = fs::directory_options::skip_permission_denied;
    if (recursive)
    {
        fs::recursive_directory_iterator it(root, options, code), end;
        for (; !code && it != end; it.increment(code))
            take(*it);
    }
    else
    {
        fs::directory_iterator it(root, options, code), end;
        for (; !code && it != end; it.increment(code))
            take(*it);
    }
    if (code)
    {
        error = ErrorText(code);
        return false;
    }
    std::sort(found.begin(), found.end());
    for (const std::string& path : found)
        relativePaths.push_back(FromNative(path));
    return true;
}

std::unique_ptr<pkgPackage> pkgPackageSet::LoadTables(const wxString& path, std::string& error)
{
    // On a worker thread this silences that thread only; the reader's timing
    // lines and the file layer's reasons would be noise for a whole folder.
    wxLogNull quiet;
    try
    {
        auto package = std::make_unique<pkgPackage>();
        package->OpenFile(path);
        package->CloseFile();
        return package;
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    return nullptr;
}

bool pkgPackageSet::Load(const std::vector<wxString>& folders, pkgSetProgress* progress,
                         unsigned threads)
{
    m_folders = folders;
    m_entries.clear();
    m_folderErrors.clear();

    // Folders may overlap (one inside another, or one folder spelled two
    // ways: with "./", "..", through a link): a file is known by its path
    // below its folder's canonical path, and listed once, from the first
    // folder that found it.
    std::vector<FoundFile> files;
    std::unordered_set<std::string> seen;
    for (size_t f = 0; f < folders.size(); ++f)
    {
        std::vector<wxString> paths;
        std::string error;
        if (!ListPackageFiles(folders[f], true, paths, error))
        {
            m_folderErrors.push_back({folders[f], error});
            continue;
        }
        const fs::path root(NativeBytes(folders[f].empty() ? wxString(".") : folders[f]));
        std::error_code rootCode;
        fs::path canonical = fs::canonical(root, rootCode);
        if (rootCode)
            canonical = fs::absolute(root, rootCode).lexically_normal();
        for (const wxString& relative : paths)
        {
            if (!seen.insert((canonical / NativeBytes(relative)).native()).second)
                continue;
            FoundFile file;
            file.Folder = f;
            file.RelativePath = relative;
            file.Key = NativeBytes(Join(folders[f], relative));
            std::error_code code;
            file.Size = fs::file_size(fs::path(file.Key), code);
            if (code)
                file.Size = 0;
            files.push_back(std::move(file));
        }
    }
    std::sort(files.begin(), files.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.Key < b.Key; });

    m_entries.resize(files.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        pkgSetEntry& entry = m_entries[i];
        entry.Folder = folders[files[i].Folder];
        entry.RelativePath = files[i].RelativePath;
        entry.Path = Join(entry.Folder, entry.RelativePath);
        entry.Size = files[i].Size;
    }
    if (progress)
    {
        progress->Found = m_entries.size();
        if (progress->Changed)
            progress->Changed();
    }

    // Each worker takes the next file not yet taken and fills its entry: the
    // order of the entries never depends on which worker ran first.
    std::atomic<size_t> next{0};
    const auto work = [&]()
    {
        for (;;)
        {
            const size_t i = next.fetch_add(1);
            if (i >= m_entries.size())
                return;
            pkgSetEntry& entry = m_entries[i];
            if (progress && progress->Cancel)
            {
                entry.Error = "Cancelled";
                continue;
            }
            entry.Package = LoadTables(entry.Path, entry.Error);
            if (progress)
            {
                ++progress->Done;
                if (progress->Changed)
                    progress->Changed();
            }
        }
    };

    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<size_t>(threads, m_entries.size()));
    // Without a known main thread the log could not tell the workers apart
    // from it, and a worker's silence would silence everyone: stay on this
    // thread then.
    if (wxThread::GetMainId() == 0)
        threads = 1;
    // The reader's stopwatches learn the clock's rate on first use: let that
    // happen here, before the workers share it.
    const psStopwatch firstUse;
    if (threads <= 1)
    {
        work();
    }
    else
    {
        std::vector<std::thread> pool;
        pool.reserve(threads);
        try
        {
            for (unsigned t = 0; t < threads; ++t)
                pool.emplace_back(work);
        }
        catch (const std::system_error&)
        {
            // Fewer workers than asked for: those started do it all.
        }
        if (pool.empty())
            work();
        for (std::thread& thread : pool)
            thread.join();
    }
    return !(progress && progress->Cancel);
}
