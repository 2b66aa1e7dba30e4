#include "dump/psDumpExport.h"

#include "dump/psDump.h"

#include "base/psException.h"
#include "base/psStrings.h"
#include "dump/psDumpObject.h"
#include "package/pkgObjectData.h"
#include "package/pkgSerializer.h"
#include "package/pkgSoundData.h"
#include "package/pkgTextureData.h"
#include "views/psPngFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <wx/filename.h>
#include <wx/log.h>

namespace
{
enum class Kind
{
    Texture,
    Sound,
    Music,
    Class,
};
const char* const KindNames[] = {"Texture", "Sound", "Music", "Class"};

// The kind of an export's class: a texture's subclasses of the engine's
// own packages hold their pixels as a texture does. -1 for the others.
int KindOf(const std::string& className)
{
    static const char* const textures[] = {"FireTexture",  "FractalTexture", "IceTexture",
                                           "WaterTexture", "WaveTexture",    "WetTexture",
                                           "Cubemap",      "ScriptedTexture"};
    for (int k = 0; k < 4; ++k)
        if (className == KindNames[k])
            return k;
    for (const char* texture : textures)
        if (className == texture)
            return static_cast<int>(Kind::Texture);
    return -1;
}

// What became of one object: the file written, or why it was skipped.
struct Outcome
{
    bool Asked = false;
    bool Written = false;
    wxString Path;
    wxString Reason;
};

// A name that can stand as one file name: not empty, no folder separator,
// not "." or "..".
bool SafeFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

bool WriteFile(const wxString& path, const void* bytes, size_t size)
{
    FILE* file = std::fopen(path.fn_str(), "wb");
    bool written = file && std::fwrite(bytes, 1, size, file) == size;
    if (file && std::fclose(file) != 0)
        written = false;
    return written;
}

// Writes the objects of one loaded package on all cores. The package's
// reader serves one thread at a time; decoding, encoding and writing run
// side by side.
class PackageExport
{
public:
    PackageExport(pkgSerializer& package, const wxString& directory, const bool (&kinds)[4])
        : m_package(package), m_kinds(kinds),
          m_folder(directory + wxFILE_SEP_PATH + psAnsiToWx(pkgPackageName(package)))
    {
    }

    // One outcome per export, in table order.
    std::vector<Outcome> Run(const std::function<void(size_t, size_t)>& progress)
    {
        const size_t count = m_package.Exports.Records.size();
        m_outcomes.assign(count, Outcome());
        std::atomic<size_t> next{0};
        std::atomic<size_t> done{0};
        std::mutex progressLock;
        auto work = [&]
        {
            for (size_t i = next++; i < count; i = next++)
            {
                Export(m_package.Exports.Records[i], m_outcomes[i]);
                const size_t finished = ++done;
                std::lock_guard<std::mutex> lock(progressLock);
                progress(finished, count);
            }
        };
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::thread> threads;
        for (unsigned i = 1; i < cores && i < count; ++i)
            threads.emplace_back(work);
        work();
        for (std::thread& thread : threads)
            thread.join();
        return std::move(m_outcomes);
    }

private:
    void Export(const pkgExportItem& item, Outcome& outcome)
    {
        const std::string className = pkgClassNameOf(m_package, item);
        const int kind = KindOf(className);
        if (kind < 0 || !m_kinds[kind])
            return;
        std::string name;
        if (item.Package != 0)
            name = m_package.GetObjectPath(item.Package) + ".";
        name += m_package.GetName(item.ObjectName.Value);
        try
        {
            if (static_cast<Kind>(kind) == Kind::Class)
            {
                ExportClass(item, outcome);
                return;
            }
            outcome.Asked = true;
            outcome.Path = name;
            if (!SafeFileName(name))
                throw exFail("Its name cannot be a file name");
            const wxString folder = m_folder + wxFILE_SEP_PATH + psAnsiToWx(className);
            if (static_cast<Kind>(kind) == Kind::Texture)
                ExportTexture(item, folder, name, outcome);
            else
                ExportSound(item, folder, name, static_cast<Kind>(kind) == Kind::Music, outcome);
        }
        catch (const std::exception& e)
        {
            outcome.Reason = wxString::FromUTF8(e.what());
        }
    }

    void ExportTexture(const pkgExportItem& item, const wxString& folder, const std::string& name,
                       Outcome& outcome)
    {
        pkgRgbaImage image;
        {
            std::unique_lock<std::mutex> lock(m_readLock);
            const pkgObjectData data(m_package, item);
            const pkgTextureInfo texture = pkgReadTexture(m_package, data);
            lock.unlock();
            if (texture.Levels.empty())
                throw exFail("The texture holds no mip levels");
            image = pkgDecodeTextureLevel(data, texture, 0);
        }
        const std::vector<uint8_t> png = psEncodePng(image);
        Write(folder, psAnsiToWx(name) + ".png", png.data(), png.size(), outcome);
    }

    void ExportSound(const pkgExportItem& item, const wxString& folder, const std::string& name,
                     bool music, Outcome& outcome)
    {
        std::unique_lock<std::mutex> lock(m_readLock);
        const pkgObjectData data(m_package, item);
        lock.unlock();
        const pkgSoundFile sound = pkgReadSound(m_package, data, music);
        if (sound.Size == 0)
            throw exFail("The object holds no file");
        if (!SafeFileName(sound.Extension))
            throw exFail("Its FileType cannot be a file name extension");
        Write(folder, psAnsiToWx(name + "." + sound.Extension), data.Bytes().data() + sound.Start,
              sound.Size, outcome);
    }

    void ExportClass(const pkgExportItem& item, Outcome& outcome)
    {
        // As --export-scripts: classes without a source are not asked for.
        if (item.Class.Value != 0 || !pkgFindScriptText(m_package, item))
            return;
        outcome.Asked = true;
        const std::string name = m_package.GetName(item.ObjectName.Value);
        outcome.Path = psAnsiToWx(name);
        if (!SafeFileName(name))
            throw exFail("Its name cannot be a file name");
        wxString text;
        std::string message;
        std::unique_lock<std::mutex> lock(m_readLock);
        const pkgTextResult result = pkgReadObjectText(m_package, item, text, message);
        lock.unlock();
        if (result != pkgTextResult::Text)
            throw exFail(message);
        const std::string bytes = psScriptFileBytes(text);
        Write(m_folder + wxFILE_SEP_PATH + "Classes", psAnsiToWx(name) + ".uc", bytes.data(),
              bytes.size(), outcome);
    }

    void Write(const wxString& folder, const wxString& file, const void* bytes, size_t size,
               Outcome& outcome)
    {
        {
            std::lock_guard<std::mutex> lock(m_folderLock);
            if (!wxFileName::DirExists(folder) &&
                !wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
                throw exFail(("Cannot create the folder " + folder).utf8_string());
        }
        const wxString path = folder + wxFILE_SEP_PATH + file;
        if (!WriteFile(path, bytes, size))
            throw exFail(("Cannot write " + path).utf8_string());
        outcome.Written = true;
        outcome.Path = path;
    }

    pkgSerializer& m_package;
    const bool (&m_kinds)[4];
    const wxString m_folder;
    std::vector<Outcome> m_outcomes;
    std::mutex m_readLock;
    std::mutex m_folderLock;
};

// A bar that redraws one line of a terminal: "[#####     ]  41/100 FILE".
class ProgressBar
{
public:
    explicit ProgressBar(FILE* err) : m_err(err), m_shown(isatty(fileno(err)) != 0) {}

    void Show(const wxString& file, size_t done, size_t total)
    {
        if (!m_shown || total == 0)
            return;
        const size_t filled = done * 30 / total;
        const std::string bar = std::string(filled, '#') + std::string(30 - filled, ' ');
        std::fprintf(m_err, "\r[%s] %zu/%zu %s", bar.c_str(), done, total,
                     static_cast<const char*>(wxFileName(file).GetFullName().utf8_str()));
        std::fflush(m_err);
        m_dirty = true;
    }
    void Clear()
    {
        if (!m_dirty)
            return;
        std::fprintf(m_err, "\r\033[K");
        std::fflush(m_err);
        m_dirty = false;
    }

private:
    FILE* m_err;
    bool m_shown;
    bool m_dirty = false;
};
} // namespace

int psDumpExport(const psDumpRequest& request, FILE* out, FILE* err)
{
    bool kinds[4] = {false, false, false, false};
    for (int k = 0; k < 4; ++k)
        kinds[k] = request.ExportKinds.empty() ||
                   std::find(request.ExportKinds.begin(), request.ExportKinds.end(),
                             wxString(KindNames[k])) != request.ExportKinds.end();
    int status = psDumpOk;
    ProgressBar bar(err);
    for (const wxString& file : request.Files)
    {
        pkgSerializer package;
        try
        {
            package.OpenFile(file);
        }
        catch (const std::exception& e)
        {
            bar.Clear();
            wxLogError("%s -- %s", file, wxString::FromUTF8(e.what()));
            status = psDumpFailed;
            continue;
        }
        std::vector<Outcome> outcomes;
        try
        {
            PackageExport job(package, request.ExportDirectory, kinds);
            outcomes = job.Run([&](size_t done, size_t total) { bar.Show(file, done, total); });
        }
        catch (const std::exception& e)
        {
            bar.Clear();
            wxLogError("%s -- %s", file, wxString::FromUTF8(e.what()));
            status = psDumpFailed;
            continue;
        }
        bar.Clear();
        std::string lines;
        for (const Outcome& outcome : outcomes)
            if (outcome.Written)
                lines += outcome.Path.utf8_string() + '\n';
        psDumpWrite(out, lines);
        std::fflush(out);
        for (const Outcome& outcome : outcomes)
        {
            if (!outcome.Asked || outcome.Written)
                continue;
            wxLogError("%s -- %s: %s", file, outcome.Path, outcome.Reason);
            status = psDumpFailed;
        }
    }
    if (std::fflush(out) != 0 || std::ferror(out))
    {
        wxLogError("Cannot write the output");
        return psDumpFailed;
    }
    return status;
}
