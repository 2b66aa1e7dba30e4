#pragma once

#include <string>
#include <vector>

#include <wx/log.h>

// Collects every log record while it is the active target; restores the
// previous target when it goes.
class LogCapture : public wxLog
{
public:
    struct Line
    {
        wxLogLevel Level;
        std::string Text;
    };

    LogCapture();
    ~LogCapture() override;

    std::vector<Line> Lines;

    // Texts of the lines at one level, in order.
    std::vector<std::string> Texts(wxLogLevel level) const;
    // Texts of the message-level lines with their time cut off after the label:
    // "operator`>>' 1.23ms" becomes "operator`>>'".
    std::vector<std::string> Labels() const;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    wxLog* m_previous;
};

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The sample packages beside the project (../shared/samples from the project
// root, and its variants/ folder of packages of other kinds), or an empty
// text where they are absent.
std::string SamplesDir();
std::vector<std::string> SampleFiles();
// The Unreal Engine 3 sample packages (../shared/ue3-samples beside
// SamplesDir), or an empty text where they are absent; its package files,
// sorted (none where it is absent).
std::string UE3SamplesDir();
std::vector<std::string> UE3SampleFiles();
// The packages with Unreal Engine 1 meshes (../shared/mesh-samples beside
// SamplesDir), or an empty text where they are absent; its package files,
// sorted.
std::string MeshSamplesDir();
std::vector<std::string> MeshSampleFiles();

// Path of a program built beside the tests (PAKSCOPE_BINARY_DIR/name).
std::string BuiltProgram(const std::string& name);

std::string ReadWholeFile(const std::string& path);

// Copies the sample package `sample` into dir under the name `name` (a
// package is known by its file name: Core.u, not ut99-Core.u); its path,
// or an empty text where it could not be written.
std::string CopySample(const TempDir& dir, const std::string& sample, const std::string& name);

// Writes a copy of a package whose classes' stored sources cannot be found
// (their buffers' name "ScriptText" changed), as a stripped package's are
// not there: false where the package does not hold the name once.
bool CopyWithoutSources(const std::string& from, const std::string& to);
