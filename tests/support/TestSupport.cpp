/*
 * Test helpers. LogCapture makes itself the wx log target and keeps every record. TempDir makes a
 * unique directory with mkdtemp and removes it recursively. The sample finders resolve ../shared
 * folders from PAKSCOPE_SOURCE_DIR and answer with empty results instead of errors when a folder
 * is absent. The file helpers read whole files and write copies, one of them with the ScriptText
 * name altered in place.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace fs = std::filesystem;

LogCapture::LogCapture()
{
    // SetActiveTarget returns the target it replaced. Overlapping captures must be destroyed in
    // reverse order of creation, or the wrong target is restored.
    m_previous = wxLog::SetActiveTarget(this);
}

LogCapture::~LogCapture()
{
    wxLog::SetActiveTarget(m_previous);
}

void LogCapture::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&)
{
    // Only the level and the UTF-8 text are kept; the record info is dropped.
    Lines.push_back(Line{level, msg.utf8_string()});
}

std::vector<std::string> LogCapture::Texts(wxLogLevel level) const
{
    std::vector<std::string> texts;
    for (const Line& line : Lines)
        if (line.Level == level)
            texts.push_back(line.Text);
    return texts;
}

std::vector<std::string> LogCapture::Labels() const
{
    std::vector<std::string> labels;
    for (const std::string& text : Texts(wxLOG_Message))
    {
        // Cuts at the last space only, so "Load package 2ms" gives "Load package"; a text with no
        // space is kept whole.
        const size_t blank = text.rfind(' ');
        labels.push_back(blank == std::string::npos ? text : text.substr(0, blank));
    }
    return labels;
}

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "pakscope-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the buffer itself, so pattern then holds the created
    // path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::string SamplesDir()
{
    const fs::path dir = fs::path(PAKSCOPE_SOURCE_DIR) / ".." / "shared" / "samples";
    std::error_code error;
    // With an error_code, is_directory answers false instead of throwing; canonical resolves the
    // "..".
    return fs::is_directory(dir, error) ? fs::canonical(dir).string() : std::string();
}

namespace
{
// A folder of ../shared beside the project, or an empty text.
std::string SharedFolder(const char* name)
{
    const fs::path dir = fs::path(PAKSCOPE_SOURCE_DIR) / ".." / "shared" / name;
    std::error_code error;
    return fs::is_directory(dir, error) ? fs::canonical(dir).string() : std::string();
}

// The package files of a folder (not its notes), sorted.
std::vector<std::string> PackageFilesIn(const std::string& dir)
{
    std::vector<std::string> files;
    if (dir.empty())
        return files;
    std::error_code error;
    // With an error_code, an unreadable folder yields an end iterator, so the loop adds nothing.
    for (const auto& entry : fs::directory_iterator(dir, error))
        if (entry.is_regular_file() && entry.path().extension() != ".md")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace

std::string UE3SamplesDir()
{
    return SharedFolder("ue3-samples");
}

std::vector<std::string> UE3SampleFiles()
{
    return PackageFilesIn(UE3SamplesDir());
}

std::string MeshSamplesDir()
{
    return SharedFolder("mesh-samples");
}

std::vector<std::string> MeshSampleFiles()
{
    return PackageFilesIn(MeshSamplesDir());
}

std::vector<std::string> SampleFiles()
{
    std::vector<std::string> files;
    const std::string dir = SamplesDir();
    if (dir.empty())
        return files;
    // A missing variants folder adds nothing. Sorting whole paths interleaves both folders' files
    // by path.
    for (const fs::path& folder : {fs::path(dir), fs::path(dir) / "variants"})
    {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
        {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && ext != ".md")
                files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string BuiltProgram(const std::string& name)
{
    // This only joins strings and does not check that the program exists.
    return std::string(PAKSCOPE_BINARY_DIR) + "/" + name;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty string, not an error.
    text << file.rdbuf();
    return text.str();
}

bool CopyWithoutSources(const std::string& from, const std::string& to)
{
    std::string bytes = ReadWholeFile(from);
    // The eleven bytes include the terminating zero, so a longer name that begins with ScriptText
    // does not match.
    const std::string name("ScriptText", 11); // with its final zero
    const size_t at = bytes.find(name);
    if (at == std::string::npos || bytes.find(name, at + 1) != std::string::npos)
        return false;
    // Index 9 is the final 't', so the name becomes "ScriptTexX". It keeps the same length, so
    // every offset in the file stays valid.
    bytes[at + 9] = 'X';
    std::ofstream file(to, std::ios::binary);
    file << bytes;
    // A failed write or flush shows as false through the stream state.
    return static_cast<bool>(file.flush());
}

std::string CopySample(const TempDir& dir, const std::string& sample, const std::string& name)
{
    const std::string path = dir.File(name);
    const std::string bytes = ReadWholeFile(SamplesDir() + "/" + sample);
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file ? path : std::string();
}
