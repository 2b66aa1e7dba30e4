// The main frame's commands that get content out of the open package:
// Save As... for the selected export and Export All... for all of them.

#include "app/psExportAllDialog.h"
#include "app/psFrameCommandIds.h"
#include "app/psLogWindow.h"
#include "app/psPackageSetFrame.h"
#include "app/wxPakscopeFrame.h"
#include "base/psStopwatch.h"
#include "export/psAssetFile.h"
#include "export/psAssetFormat.h"
#include "export/psPackageExport.h"
#include "package/pkgDecompiler.h"
#include "package/pkgPackageSet.h"
#include "package/pkgResolver.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

namespace
{
// The file dialog's choice of types for a file of the kind.
wxString SaveWildcard(pkgAssetKind kind, const wxString& extension)
{
    // The format's own type name wins over the file's extension. With no format, the extension
    // "uc" gives "UC files (*.uc)|*.uc|All files (*)|*"; with neither, only "All files (*)|*"
    // remains.
    wxString types;
    const psAssetFormat* format = psAssetFormatOf(kind);
    if (format && format->FileType)
        types =
            wxString(format->FileType) + " (*." + format->Extension + ")|*." + format->Extension;
    else if (!extension.empty())
        types = extension.Upper() + " files (*." + extension + ")|*." + extension;
    if (!types.empty())
        types += "|";
    return types + "All files (*)|*";
}
} // namespace

void wxPakscopeFrame::AddExportCommands()
{
    // After Open and Open Folder..., before Exit.
    const size_t position = m_menuFile->GetMenuItemCount() - 2;
    m_menuFile->Insert(position, ID_EXPORT_ALL, psExportAllLabel,
                       "Write every texture, sound, song, class source and mesh as files");
    m_menuFile->Insert(position, wxID_SAVEAS, "Save &As...\tCtrl+Shift+S",
                       "Save the selected texture as PNG, sound or song as its file, class "
                       "source as .uc, mesh as glTF (.glb)");
    Bind(wxEVT_MENU, &wxPakscopeFrame::OnSaveAs, this, wxID_SAVEAS);
    // The object pane's Save As... button.
    Bind(wxEVT_BUTTON, &wxPakscopeFrame::OnSaveAs, this, wxID_SAVEAS);
    Bind(wxEVT_MENU, &wxPakscopeFrame::OnExportAll, this, ID_EXPORT_ALL);
    // Update UI events keep both commands greyed out until they have something to act on.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(CanSaveSelected()); },
        wxID_SAVEAS);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_package != nullptr); },
        ID_EXPORT_ALL);
}

bool wxPakscopeFrame::CanSaveSelected() const
{
    return m_package && m_selectedSavable;
}

bool wxPakscopeFrame::ChooseSavePath(const wxString& name, pkgAssetKind kind, wxString& path)
{
    wxString extension;
    // The extension comes from the suggested name, so "Foo.png" passes "png" to SaveWildcard.
    wxFileName::SplitPath(name, nullptr, nullptr, &extension);
    wxFileDialog dialog(this, "Save As", m_saveFolder, name, SaveWildcard(kind, extension),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // On Cancel, path is left untouched and false is returned.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

bool wxPakscopeFrame::ChooseExport(wxString& folder, psAssetKinds& kinds)
{
    psExportAllDialog dialog(this, folder, kinds);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The caller's folder and kinds are overwritten only when OK is pressed.
    folder = dialog.GetFolder();
    kinds = dialog.GetKinds();
    return true;
}

void wxPakscopeFrame::OnSaveAs(wxCommandEvent&)
{
    if (!CanSaveSelected())
        return;
    // Reached only when CanSaveSelected holds, which needs an open package and m_selectedSavable.
    const pkgExportItem& item = *m_package->Exports.Find(m_selectedExport);
    wxString path;
    if (!ChooseSavePath(psAssetFileName(*m_package, item), psSavableKind(*m_package, item), path))
        return;
    // Remembered so that the next Save As dialog opens in the same folder.
    m_saveFolder = wxFileName(path).GetPath();
    SaveExportAs(m_selectedExport, path);
}

bool wxPakscopeFrame::SaveExportAs(int32_t exportIndex, const wxString& path)
{
    const pkgExportItem* item = m_package ? m_package->Exports.Find(exportIndex) : nullptr;
    // Returns false without a package or when no export has the index.
    if (!item)
        return false;
    psStopwatch watch;
    try
    {
        // A class's source names the natives its code calls, and a mesh
        // finds its textures, in the packages the resolver finds.
        std::unique_ptr<pkgResolver> resolver;
        if (pkgAssetKindLooksElsewhere(psSavableKind(*m_package, *item)))
            resolver = NewResolver();
        pkgDecompiler decompiler(*m_package, resolver.get());
        const psAssetFile file(*m_package, *item, &decompiler);
        file.WriteTo(path);
    }
    catch (const std::exception& e)
    {
        wxLogError("%s -- %s", path, wxString::FromUTF8(e.what()));
        m_log->Show(true);
        return false;
    }
    watch.Stop();
    wxLogMessage("Save As: %s %s", watch.Text(), path);
    return true;
}

void wxPakscopeFrame::OnExportAll(wxCommandEvent&)
{
    wxString folder;
    psAssetKinds kinds;
    // Nothing happens without an open package or when the dialog is cancelled.
    if (m_package && AskForExport(folder, kinds))
        ExportAll(folder, kinds);
}

bool wxPakscopeFrame::ExportAll(const wxString& folder, const psAssetKinds& kinds)
{
    // Refuses while another job runs. true means the export was started, not that it finished.
    if (!m_package || m_job)
        return false;
    // What the export fills on the job's thread, and this one reads once it
    // is over.
    struct Export
    {
        // Members are built in declaration order, so Resolver must stay declared before Job for
        // Job to get a live pointer.
        Export(pkgPackage& package, const wxString& folder, const psAssetKinds& kinds,
               std::unique_ptr<pkgResolver> resolver)
            : Resolver(std::move(resolver)), Job(package, folder, kinds, Resolver.get())
        {
        }
        psStopwatch Watch;
        // Made here, used by the job's threads: the set does not change
        // while the export runs.
        std::unique_ptr<pkgResolver> Resolver;
        psPackageExport Job;
        std::vector<psExportOutcome> Outcomes;
    };
    // The shared pointer keeps the state alive for both the worker lambda and the finishing
    // lambda, whichever ends last.
    auto run = std::make_shared<Export>(*m_package, folder, kinds,
                                        psKindsLookElsewhere(kinds) ? NewResolver() : nullptr);
    constexpr int Steps = 1000;
    // The export runs beside the window, which shows its progress and takes
    // the Cancel button meanwhile.
    StartJob(
        new wxProgressDialog("Export All", "Exporting " + m_package->GetFileName(), Steps, this,
                             wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME),
        [run](psWorkerJob& job)
        {
            // Run reports progress per object and polls the job's cancel flag; its outcomes are
            // read only by the finishing lambda.
            run->Outcomes = run->Job.Run([&job](size_t count, size_t of) { job.Report(count, of); },
                                         &job.CancelFlag());
        },
        [](wxProgressDialog& dialog, size_t count, size_t of)
        {
            // Below the end: at its end, the dialog would wait to be closed.
            const int step =
                of ? static_cast<int>(std::min<size_t>(count * Steps / of, Steps - 1)) : 0;
            // wxProgressDialog::Update returns false once Cancel has been pressed.
            return dialog.Update(step, wxString::Format("%zu of %zu objects", count, of));
        },
        [this, run](bool cancelled)
        {
            run->Watch.Stop();
            const psExportCounts counts = psCountOutcomes(run->Outcomes);
            // Only objects that were asked for but not written are logged one by one, each with
            // its reason.
            for (const psExportOutcome& outcome : run->Outcomes)
                if (outcome.Asked && !outcome.Written)
                    wxLogMessage("Export: skipped %s -- %s", outcome.Path, outcome.Reason);
            wxLogMessage("Export: %zu files, %zu skipped, %.2f s%s", counts.Written, counts.Skipped,
                         run->Watch.GetMilliseconds() / 1000.0, cancelled ? ", cancelled" : "");
            if (counts.Skipped != 0)
                m_log->Show(true);
        });
    return true;
}

bool wxPakscopeFrame::AskForExport(wxString& folder, psAssetKinds& kinds)
{
    // Never the game's folder: files written there would mix with its own.
    folder = m_exportFolder.empty() ? wxGetHomeDir() : m_exportFolder;
    // The kinds chosen last time start preselected.
    kinds = m_exportKinds;
    if (!ChooseExport(folder, kinds))
        return false;
    // Only a confirmed choice is remembered for next time.
    m_exportFolder = folder;
    m_exportKinds = kinds;
    return true;
}

void wxPakscopeFrame::ExportSetThroughDialog()
{
    wxString folder;
    psAssetKinds kinds;
    if (m_set && AskForExport(folder, kinds))
        ExportSet(folder, kinds);
}

bool wxPakscopeFrame::ExportSet(const wxString& folder, const psAssetKinds& kinds)
{
    // Needs an open folder set and no running job. As in ExportAll, true means only that the job
    // started.
    if (!m_set || m_job)
        return false;
    // One package's result, filled on the job's thread.
    struct PackageRun
    {
        wxString Path;
        std::string Error; // why the package could not be read
        std::vector<psExportOutcome> Outcomes;
    };
    struct Export
    {
        psStopwatch Watch;
        std::vector<PackageRun> Packages;
    };
    auto run = std::make_shared<Export>();
    // Only entries whose package loaded when the folder was opened are queued; each is read again
    // from its path on the job's thread.
    for (const pkgSetEntry& entry : m_set->GetEntries())
        if (entry.Package)
            run->Packages.push_back({entry.Path, {}, {}});
    // The worker reads the set through this raw pointer while it runs.
    const pkgPackageSet* set = m_set.get();
    const bool lookElsewhere = psKindsLookElsewhere(kinds);
    constexpr int Steps = 1000;
    StartJob(
        new wxProgressDialog("Export All", "Exporting the packages of the folder", Steps,
                             m_setFrame ? static_cast<wxWindow*>(m_setFrame) : this,
                             wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME),
        [run, set, folder, kinds, lookElsewhere](psWorkerJob& job)
        {
            const size_t count = run->Packages.size();
            // Cancel is checked between packages and is also passed into each package's own
            // export.
            for (size_t i = 0; i < count && !job.CancelFlag(); ++i)
            {
                PackageRun& one = run->Packages[i];
                // Reported before each package, so the dialog counts finished packages; the final
                // Report after the loop marks all of them done.
                job.Report(i, count);
                try
                {
                    // Each package is opened afresh on the worker thread, apart from m_package.
                    pkgPackage package;
                    package.OpenFile(one.Path);
                    std::unique_ptr<pkgResolver> resolver;
                    if (lookElsewhere)
                    {
                        // Like NewResolver, each resolver searches the set plus the package's own
                        // folder.
                        resolver = std::make_unique<pkgResolver>(set);
                        resolver->AddFolder(package.GetDirectory(), false);
                    }
                    // An empty Progress means no per-object reports; the dialog moves only per
                    // package.
                    one.Outcomes = psPackageExport(package, folder, kinds, resolver.get())
                                       .Run(psPackageExport::Progress(), &job.CancelFlag());
                }
                catch (const std::exception& e)
                {
                    // A package that fails to open or export records its error, and the loop goes
                    // on with the next one.
                    one.Error = e.what();
                }
            }
            job.Report(count, count);
        },
        [](wxProgressDialog& dialog, size_t done, size_t of)
        {
            // With the same clamp, 3 of 4 packages gives 750, and 4 of 4 gives 999.
            const int step =
                of ? static_cast<int>(std::min<size_t>(done * Steps / of, Steps - 1)) : 0;
            return dialog.Update(step, wxString::Format("%zu of %zu packages", done, of));
        },
        [this, run](bool cancelled)
        {
            run->Watch.Stop();
            psExportCounts total;
            size_t unread = 0;
            for (const PackageRun& one : run->Packages)
            {
                // A package with an error counts as not read, and its outcomes are not added to
                // the totals.
                if (!one.Error.empty())
                {
                    ++unread;
                    wxLogMessage("Export: skipped %s -- %s", one.Path,
                                 wxString::FromUTF8(one.Error));
                    continue;
                }
                const psExportCounts counts = psCountOutcomes(one.Outcomes);
                total.Written += counts.Written;
                total.Skipped += counts.Skipped;
                for (const psExportOutcome& outcome : one.Outcomes)
                    if (outcome.Asked && !outcome.Written)
                        wxLogMessage("Export: skipped %s: %s -- %s", one.Path, outcome.Path,
                                     outcome.Reason);
            }
            const wxString summary = wxString::Format(
                "Export All: %zu packages, %zu files, %zu skipped, %zu packages not read, %.2f s%s",
                run->Packages.size(), total.Written, total.Skipped, unread,
                run->Watch.GetMilliseconds() / 1000.0, cancelled ? ", cancelled" : "");
            wxLogMessage("%s", summary);
            // The summary also goes to the set window's status bar when that window exists.
            if (m_setFrame)
                m_setFrame->SetStatusText(summary);
            // The log window is shown when any file was skipped or any package could not be read.
            if (total.Skipped != 0 || unread != 0)
                m_log->Show(true);
        });
    return true;
}
