/*
 * Writes the objects of each package named on the command line as files, one package at a time,
 * and reports the result. A kind table built once from the request's --class names selects what
 * each psPackageExport job writes. The job reports progress through a callback that redraws a
 * terminal bar and returns one outcome per object. Written paths are printed together after each
 * package, then an error is logged for each object that was asked for but not written. Any failure
 * sets the exit status, but the remaining packages are still processed.
 */
#include "dump/psDumpExport.h"

#include "dump/psDump.h"
#include "dump/psDumpSet.h"

#include "export/psPackageExport.h"
#include "package/pkgPackage.h"
#include "package/pkgResolver.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/filename.h>
#include <wx/log.h>

namespace
{
// A bar that redraws one line of a terminal: "[#####     ]  41/100 FILE".
class ProgressBar
{
public:
    // The bar only draws when err is a terminal, so redirected error output never gets carriage
    // returns or escape codes.
    explicit ProgressBar(FILE* err) : m_err(err), m_shown(isatty(fileno(err)) != 0) {}

    void Show(const wxString& file, size_t done, size_t total)
    {
        if (!m_shown || total == 0)
            return;
        // The bar is 30 cells wide: for example, 41 of 100 done gives 41 * 30 / 100 = 12 '#' cells
        // and 18 spaces.
        const size_t filled = done * 30 / total;
        const std::string bar = std::string(filled, '#') + std::string(30 - filled, ' ');
        // A leading carriage return with no newline makes each call overwrite the previous bar on
        // the same line.
        std::fprintf(m_err, "\r[%s] %zu/%zu %s", bar.c_str(), done, total,
                     static_cast<const char*>(wxFileName(file).GetFullName().utf8_str()));
        std::fflush(m_err);
        m_dirty = true;
    }
    void Clear()
    {
        // Clear only erases if Show drew something, so it is a no-op when not on a terminal or
        // with nothing drawn.
        if (!m_dirty)
            return;
        // Carriage return, then an erase to the end of the line, so the next log line starts on an
        // empty line.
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
    psAssetKinds kinds{};
    // Each kind is on when no --class was given, or when its name equals one of the given names
    // exactly, with case compared.
    for (const pkgAssetKindInfo& kind : pkgAssetKinds())
        kinds[static_cast<size_t>(kind.Kind)] =
            request.ExportKinds.empty() ||
            std::find(request.ExportKinds.begin(), request.ExportKinds.end(),
                      wxString(kind.Name)) != request.ExportKinds.end();
    int status = psDumpOk;
    ProgressBar bar(err);
    for (const wxString& file : request.Files)
    {
        pkgPackage package;
        try
        {
            package.OpenFile(file);
        }
        catch (const std::exception& e)
        {
            // The bar is erased before logging so the error does not run on after a half-drawn
            // bar.
            bar.Clear();
            wxLogError("%s -- %s", file, wxString::FromUTF8(e.what()));
            status = psDumpFailed;
            continue;
        }
        std::vector<psExportOutcome> outcomes;
        try
        {
            // Classes name the natives their code calls, and meshes find
            // their textures, in the packages found as --deps finds them.
            const std::unique_ptr<pkgResolver> resolver =
                psKindsLookElsewhere(kinds) ? psDumpResolver(request, file) : nullptr;
            // The resolver stays null unless a chosen kind needs other packages, so the dependency
            // search is skipped otherwise.
            psPackageExport job(package, request.ExportDirectory, kinds, resolver.get());
            outcomes = job.Run([&](size_t done, size_t total) { bar.Show(file, done, total); });
        }
        catch (const std::exception& e)
        {
            bar.Clear();
            wxLogError("%s -- %s", file, wxString::FromUTF8(e.what()));
            status = psDumpFailed;
            continue;
        }
        // The bar must be gone before anything else goes to the terminal.
        bar.Clear();
        // What the threads logged (the reader's lines on the packages the
        // decompiler opens) goes through the program's log, as the rest.
        wxLog::FlushActive();
        std::string lines;
        for (const psExportOutcome& outcome : outcomes)
            if (outcome.Written)
                lines += outcome.Path.utf8_string() + '\n';
        psDumpWrite(out, lines);
        std::fflush(out);
        for (const psExportOutcome& outcome : outcomes)
        {
            // Outcomes that were not asked for are not reported, even when they were not written.
            if (!outcome.Asked || outcome.Written)
                continue;
            wxLogError("%s -- %s: %s", file, outcome.Path, outcome.Reason);
            status = psDumpFailed;
        }
    }
    // Earlier writes may have failed quietly; a final flush plus the stream's error flag catches
    // them and overrides the status.
    if (std::fflush(out) != 0 || std::ferror(out))
    {
        wxLogError("Cannot write the output");
        return psDumpFailed;
    }
    return status;
}
