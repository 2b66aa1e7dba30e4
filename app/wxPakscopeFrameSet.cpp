// The main frame's commands on many packages: File > Open Folder..., View >
// Find in Packages, View > Dependencies, and Go to Definition on the imports.

#include "app/wxPakscopeFrame.h"

#include "app/psDependenciesDialog.h"
#include "app/psFolderDialog.h"
#include "app/psFramePages.h"
#include "app/psLogWindow.h"
#include "app/psPackageSetFrame.h"
#include "base/psStopwatch.h"
#include "controls/psFilterListCtrl.h"
#include "package/pkgResolver.h"
#include "views/psListPage.h"
#include "views/psNotebook.h"
#include "views/psObjectPane.h"
#include "views/psPageSet.h"
#include "views/psTreePage.h"

#include <exception>
#include <memory>

#include <wx/filefn.h>
#include <wx/progdlg.h>

void wxPakscopeFrame::AddSetCommands()
{
    m_menuFile->Insert(1, ID_OPEN_FOLDER, "Open &Folder...",
                       "Open every package of a folder and its subfolders");
    m_menuView->AppendSeparator();
    m_menuView->Append(ID_FIND_IN_SET, "&Find in Packages...\tCtrl+Shift+F",
                       "Search the object names of every package of the open folder");
    m_menuView->Append(ID_DEPENDENCIES, "&Dependencies",
                       "The packages the open package imports from");
    Bind(wxEVT_MENU, &wxPakscopeFrame::OnOpenFolder, this, ID_OPEN_FOLDER);
    Bind(wxEVT_MENU, &wxPakscopeFrame::OnFindInSet, this, ID_FIND_IN_SET);
    Bind(wxEVT_MENU, &wxPakscopeFrame::OnDependencies, this, ID_DEPENDENCIES);
    // Double-click or Enter on an import: Go to Definition.
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &wxPakscopeFrame::OnListActivated, this);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &wxPakscopeFrame::OnTreeActivated, this);
}

bool wxPakscopeFrame::ChooseFolder(wxString& path)
{
    // It starts where the file dialog does: in the working directory. GTK's
    // own folder dialog makes the folder a typed path names; this one
    // picks existing folders only.
    psFolderDialog dialog(this, "Open Folder", wxGetCwd());
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

void wxPakscopeFrame::OnOpenFolder(wxCommandEvent&)
{
    wxString folder;
    if (!ChooseFolder(folder))
        return;
    // The dialog picks existing folders only; a path typed into it is
    // checked all the same, and nothing is made on disk.
    if (!wxDirExists(folder))
    {
        wxLogError("%s -- No such folder", folder);
        m_log->Show(true);
        return;
    }
    OpenFolder(folder);
}

bool wxPakscopeFrame::OpenFolder(const wxString& folder)
{
    if (m_job)
        return false;
    // What the load fills on the job's thread, and this one reads once it
    // is over.
    struct Load
    {
        psStopwatch Watch;
        std::unique_ptr<pkgPackageSet> Set = std::make_unique<pkgPackageSet>();
        pkgSetProgress Progress;
    };
    auto load = std::make_shared<Load>();
    // The set loads on threads of its own while this one keeps the progress
    // dialog answering.
    StartJob(
        new wxProgressDialog("Open Folder", "Reading " + folder, 1000, this,
                             wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME),
        [load, folder](psWorkerJob& job)
        {
            pkgSetProgress& progress = load->Progress;
            progress.Changed = [&]
            {
                if (job.CancelFlag())
                    progress.Cancel = true;
                job.Report(progress.Done, progress.Found);
            };
            load->Set->Load({folder}, &progress);
        },
        [](wxProgressDialog& dialog, size_t done, size_t found)
        {
            const int value = found ? static_cast<int>(done * 999 / found) : 0;
            return dialog.Update(value,
                                 wxString::Format("Reading %zu of %zu packages", done, found));
        },
        [this, load, folder](bool cancelled)
        {
            load->Watch.Stop();
            ShowLoadedSet(folder, std::move(load->Set), load->Watch,
                          cancelled || load->Progress.Cancel);
        });
    return true;
}

void wxPakscopeFrame::ShowLoadedSet(const wxString& folder, std::unique_ptr<pkgPackageSet> set,
                                    const psStopwatch& watch, bool cancelled)
{
    if (cancelled)
    {
        wxLogMessage("Open Folder: cancelled %s", folder);
        return;
    }
    if (!set->GetFolderErrors().empty())
    {
        const pkgSetFolderError& failed = set->GetFolderErrors().front();
        wxLogError("%s -- %s", failed.Folder, wxString::FromUTF8(failed.Error));
        m_log->Show(true);
        return;
    }
    size_t notLoaded = 0;
    for (const pkgSetEntry& entry : set->GetEntries())
        notLoaded += entry.Package ? 0 : 1;
    wxLogMessage("Open Folder: %s %zu packages, %zu not loaded, %s", watch.Text(),
                 set->GetEntries().size(), notLoaded, folder);
    if (set->GetEntries().empty())
    {
        const wxString message = "Open Folder: no packages in " + folder + " or its subfolders";
        wxLogMessage("%s", message);
        ShowStatusMessage(message);
    }

    if (!m_setFrame)
        m_setFrame = new psPackageSetFrame(this);
    // The windows let go of the old set before it goes.
    m_setFrame->ShowSet(set.get());
    m_objectPane->ResetDecompiler();
    m_set = std::move(set);
    m_setFrame->SetTitle("Packages - " + folder);
    m_setFrame->Show(true);
    m_setFrame->Raise();
}

void wxPakscopeFrame::OnFindInSet(wxCommandEvent&)
{
    if (!m_set)
    {
        ShowStatusMessage("Find in Packages: open a folder first (File > Open Folder...)");
        return;
    }
    m_setFrame->ShowFind();
}

bool wxPakscopeFrame::OpenPackageAt(const wxString& path, int32_t exportIndex)
{
    try
    {
        OpenPackage(path);
    }
    catch (const std::exception& e)
    {
        wxLogError("%s -- %s", path, wxString::FromUTF8(e.what()));
        m_log->Show(true);
        ClosePackage();
        return false;
    }
    if (exportIndex >= 0)
        SelectExport(exportIndex);
    Raise();
    return true;
}

void wxPakscopeFrame::SelectExport(int32_t exportIndex)
{
    // The Exports page comes to the front with the export selected and in
    // view; the Export Tree selects it too, its parents expanded, for when
    // it is shown.
    const psPageInfo* exports = psPageOf("exports", psPageKind::List);
    const psPageInfo* exportTree = psPageOf("exports", psPageKind::Tree);
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
    {
        psPackagePage* page = m_notebook->GetPackagePage(i);
        auto* listPage = dynamic_cast<psListPage*>(page);
        auto* treePage = dynamic_cast<psTreePage*>(page);
        if (exports && listPage && listPage->GetName() == exports->WindowName &&
            listPage->GetFilterCtrl())
        {
            m_notebook->SetSelection(i);
            psFilterList& list = *listPage->GetFilterCtrl()->GetList();
            if (list.SelectRecord(exportIndex))
                list.SetFocus();
        }
        else if (exportTree && treePage && treePage->GetName() == exportTree->WindowName &&
                 treePage->GetTree())
        {
            treePage->GetTree()->SelectRecord(exportIndex);
        }
    }
}

std::unique_ptr<pkgResolver> wxPakscopeFrame::NewResolver() const
{
    if (!m_package)
        return nullptr;
    auto resolver = std::make_unique<pkgResolver>(m_set.get());
    resolver->AddFolder(m_package->GetDirectory(), false);
    return resolver;
}

bool wxPakscopeFrame::GoToDefinition(int32_t import)
{
    if (!m_package)
        return false;
    const pkgDefinition definition = NewResolver()->FindDefinition(*m_package, import);
    if (!definition.Found)
    {
        const wxString message = "Go to Definition: " + wxString::FromUTF8(definition.Message);
        ShowStatusMessage(message);
        wxLogMessage("%s", message);
        return false;
    }
    wxLogMessage("Go to Definition: %s in %s", m_package->GetObjectPath(-import - 1),
                 definition.File);
    return OpenPackageAt(definition.File, definition.Export);
}

void wxPakscopeFrame::OnListActivated(wxListEvent& event)
{
    event.Skip();
    auto* page = psEnclosing<psListPage>(event.GetEventObject());
    const psPageInfo* imports = psPageOf("imports", psPageKind::List);
    if (!m_package || !page || !imports || page->GetName() != imports->WindowName ||
        !page->GetFilterCtrl())
        return;
    const std::vector<int>& rows = page->GetFilterCtrl()->GetList()->GetModel().GetVisibleRows();
    const long item = event.GetIndex();
    if (item < 0 || item >= static_cast<long>(rows.size()))
        return;
    const int32_t import = rows[static_cast<size_t>(item)];
    // Opening replaces the page that sent the event: once it is over.
    CallAfter([this, import] { GoToDefinition(import); });
}

void wxPakscopeFrame::OnTreeActivated(wxTreeEvent& event)
{
    auto* page = psEnclosing<psTreePage>(event.GetEventObject());
    const psPageInfo* imports = psPageOf("imports", psPageKind::Tree);
    if (!m_package || !page || !imports || page->GetName() != imports->WindowName ||
        !event.GetItem().IsOk())
    {
        event.Skip();
        return;
    }
    const psTreeNode* node = page->GetTree()->NodeFromItem(event.GetItem());
    if (node->Row < 0)
    {
        event.Skip(); // a caption: the tree opens or closes it
        return;
    }
    const int32_t import = node->Row;
    CallAfter([this, import] { GoToDefinition(import); });
}

void wxPakscopeFrame::OnDependencies(wxCommandEvent&)
{
    if (!m_package)
    {
        ShowStatusMessage("Dependencies: no package is open");
        return;
    }
    psDependenciesDialog dialog(this, m_package->GetFileName(),
                                NewResolver()->Dependencies(*m_package));
    dialog.ShowModal();
}
