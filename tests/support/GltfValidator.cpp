/*
 * Runs the glTF validator's validate.js script under Node.js on files the tests wrote, and turns
 * its printed output into one GltfReport per file. ValidateGltfFiles builds shell commands with
 * each path single-quoted, runs them through popen and hands their text to ReadReports.
 * GltfValidatorMissing lets a test check beforehand that node and the validator module are
 * present.
 */
#include "GltfValidator.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace
{
fs::path ValidatorDir()
{
    // PAKSCOPE_SOURCE_DIR must be defined when this file is compiled.
    return fs::path(PAKSCOPE_SOURCE_DIR) / "tests" / "gltf-validator";
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    // Uses shell single quoting, where each ' closes the quote, adds an escaped quote and reopens
    // the quote, so it's becomes 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command; its standard output and whether it could start.
bool Run(const std::string& command, std::string& output)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    // The exit status from pclose is not examined; a run is judged only by the text it printed.
    pclose(pipe);
    return true;
}

// Reads the lines validate.js prints for each file.
void ReadReports(const std::string& output, std::vector<GltfReport>& reports)
{
    size_t start = 0;
    while (start < output.size())
    {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        // A line that starts with two spaces is a message belonging to the last file line seen.
        if (line.compare(0, 2, "  ") == 0)
        {
            if (reports.empty())
                throw std::runtime_error("glTF validator: a message before any file: " + line);
            reports.back().Messages.push_back(line.substr(2));
            continue;
        }
        // rfind finds the last ": ", so a path that itself holds ": " still splits correctly.
        const size_t colon = line.rfind(": ");
        GltfReport report;
        if (colon == std::string::npos ||
            std::sscanf(line.c_str() + colon + 2, "%d errors, %d warnings", &report.Errors,
                        &report.Warnings) != 2)
            throw std::runtime_error("glTF validator: unexpected line: " + line);
        report.File = line.substr(0, colon);
        reports.push_back(std::move(report));
    }
}
} // namespace

std::string GltfValidatorMissing()
{
    // std::system runs the shell's command -v, which succeeds only where node is found on the
    // PATH.
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        return "node is not installed (scripts/install-deps.sh test installs it)";
    std::error_code error;
    if (!fs::is_directory(ValidatorDir() / "node_modules" / "gltf-validator", error))
        return "the glTF validator is not installed in tests/gltf-validator/node_modules "
               "(scripts/install-deps.sh test installs it)";
    return std::string();
}

std::vector<GltfReport> ValidateGltfFiles(const std::vector<std::string>& files)
{
    const std::string script = Quoted((ValidatorDir() / "validate.js").string());
    std::vector<GltfReport> reports;
    size_t next = 0;
    while (next < files.size())
    {
        std::string command = "node " + script;
        size_t before = reports.size();
        size_t count = 0;
        // Files are added until the command reaches 100000 characters, but each run takes at least
        // one file, however long its path.
        while (next < files.size() && (count == 0 || command.size() < 100000))
        {
            command += " " + Quoted(files[next++]);
            ++count;
        }
        std::string output;
        // Standard error is merged into the output, so a node failure shows up as text that yields
        // too few reports. The count check below turns that into an exception carrying the text.
        if (!Run(command + " 2>&1", output))
            throw std::runtime_error("could not run node");
        ReadReports(output, reports);
        if (reports.size() != before + count)
            throw std::runtime_error("glTF validator: expected " + std::to_string(count) +
                                     " reports, output was:\n" + output);
    }
    return reports;
}
