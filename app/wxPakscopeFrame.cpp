#include "app/wxPakscopeFrame.h"

#include "app/psLogWindow.h"
#include "app/psPackageSetFrame.h"
#include "base/psProduct.h"
#include "base/psStopwatch.h"
#include "controls/psFilterListCtrl.h"
#include "export/psAssetFile.h"
#include "package/pkgFlags.h"
#include "package/pkgResolver.h"
#include "resources/psResources.h"
#include "views/psExportSelection.h"
#include "views/psNotebook.h"
#include "views/psObjectPane.h"

#include <exception>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/splitter.h>

wxBEGIN_EVENT_TABLE(wxPakscopeFrame, wxFrame)
    EVT_MENU(wxID_OPEN, wxPakscopeFrame::OnOpen)
    EVT_MENU(wxID_EXIT, wxPakscopeFrame::OnExit)
    EVT_MENU(wxID_ABOUT, wxPakscopeFrame::OnAbout)
    EVT_MENU(ID_TOGGLE_LOG, wxPakscopeFrame::OnToggleLog)
    EVT_MENU(ID_TOGGLE_OBJECT, wxPakscopeFrame::OnToggleObject)
    EVT_COMMAND(wxID_ANY, psEVT_EXPORT_SELECTED, wxPakscopeFrame::OnExportSelected)
    EVT_COMMAND(wxID_ANY, psEVT_FILTER_STATUS, wxPakscopeFrame::OnFilterStatus)
    EVT_CLOSE(wxPakscopeFrame::OnClose)
wxEND_EVENT_TABLE()

wxPakscopeFrame::wxPakscopeFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name)
    : wxFrame(parent, id, title, pos, size, style, name)
{
    psStopwatch watch;

    m_log = new psLogWindow(this, "Pakscope Log", false);
    m_log->GetFrame()->SetSize(LogRect(wxRect(GetPosition(), GetSize())), wxSIZE_AUTO);
    m_log->GetFrame()->SetIcons(psLoadIcons("ICO_Log"));
    m_log->GetFrame()->SetFont(GetFont());

    m_menuFile = new wxMenu;
    m_menuFile->Append(wxID_OPEN, "&Open", "Open file", wxITEM_NORMAL);
    m_menuFile->AppendSeparator();
    m_menuFile->Append(wxID_EXIT, "E&xit", "Exit", wxITEM_NORMAL);
    m_menuView = new wxMenu;
    m_menuView->Append(ID_TOGGLE_LOG, "&Log", "Toggle Log Window", wxITEM_NORMAL);
    m_menuView->AppendCheckItem(ID_TOGGLE_OBJECT, "&Object", "Show or hide the object pane");
    m_menuView->Check(ID_TOGGLE_OBJECT, true);
    m_menuHelp = new wxMenu;
    m_menuHelp->Append(wxID_ABOUT, "&About", "About", wxITEM_NORMAL);
    m_menuBar = new wxMenuBar;
    m_menuBar->Append(m_menuFile, "&File");
    m_menuBar->Append(m_menuView, "&View");
    m_menuBar->Append(m_menuHelp, "&Help");
    SetMenuBar(m_menuBar);
    AddSetCommands();
    AddExportCommands();
    AddEditCommands();
    AddNavigationCommands();
    Bind(psEVT_JOB_PROGRESS, &wxPakscopeFrame::OnJobProgress, this);
    Bind(psEVT_JOB_DONE, &wxPakscopeFrame::OnJobDone, this);
    m_statusTimer.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { ShowStatusMessage(wxEmptyString); },
        m_statusTimer.GetId());

    // The path of the open package, and its version and licensee version.
    m_statusBar = CreateStatusBar(2);
    const int widths[] = {-1, m_statusBar->GetTextExtent("Version 65535, licensee 65535").x + 24};
    m_statusBar->SetStatusWidths(2, widths);

    m_toolBar = CreateToolBar(wxTB_VERTICAL | wxTB_FLAT | wxTB_NODIVIDER, wxID_ANY, "toolbar");
    m_toolBar->AddTool(wxID_OPEN, wxEmptyString, psOpenImage(), wxNullBitmap, wxITEM_NORMAL,
                       "Open file", wxEmptyString);
    m_toolBar->AddTool(ID_TOGGLE_LOG, wxEmptyString, psToggleLogImage(), wxNullBitmap,
                       wxITEM_NORMAL, "Toggle Log", wxEmptyString);
    m_toolBar->AddTool(wxID_ABOUT, wxEmptyString, psAboutImage(), wxNullBitmap, wxITEM_NORMAL,
                       "About Pakscope", wxEmptyString);
    m_toolBar->Realize();

    // The notebook above, the object pane below; the notebook takes what
    // the frame gains.
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxSP_LIVE_UPDATE | wxSP_3DSASH, "psSplitter");
    m_notebook = new psNotebook(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                "psNotebook");
    m_objectPane = new psObjectPane(m_splitter, wxID_ANY, "psObjectPane");
    m_objectPane->SetResolverFactory([this] { return NewResolver(); });
    m_splitter->SplitHorizontally(m_notebook, m_objectPane, -ObjectPaneHeight);
    ArrangeSplitter();

    SetOwnBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_MENU));

    watch.Stop();
    wxLogMessage("Init: %s", watch.Text());
}

wxPakscopeFrame::~wxPakscopeFrame()
{
    m_navigationKeys.reset();
    // Closing ended any job; this is for a frame deleted without closing.
    m_job.reset();
    // The pane's resolver may use the set, which goes before the pane.
    m_objectPane->ResetDecompiler();
}

wxRect wxPakscopeFrame::LogRect(const wxRect& frame)
{
    const int height =
        static_cast<int>(static_cast<double>(frame.height) * static_cast<double>(0.3f));
    return wxRect(frame.x, frame.y + frame.height, frame.width, height);
}

wxStatusBar* wxPakscopeFrame::OnCreateStatusBar(int number, long style, wxWindowID id,
                                                const wxString& name)
{
    auto* statusBar = new wxStatusBar(this, id, style, name);
    statusBar->SetFieldsCount(number);
    return statusBar;
}

// ---------------------------------------------------------------------------
// The document lifecycle

bool wxPakscopeFrame::ChooseFile(wxString& path)
{
    // Every file is listed: packages come with many extensions, and some with none.
    wxFileDialog dialog(this, "Open file", wxEmptyString, wxEmptyString,
                        wxFileSelectorDefaultWildcardStr, wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

void wxPakscopeFrame::OnOpen(wxCommandEvent&)
{
    wxString path;
    if (ChooseFile(path))
        OpenChosenFile(path);
}

void wxPakscopeFrame::OpenChosenFile(const wxString& path)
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
    }
}

void wxPakscopeFrame::OpenPackage(const wxString& path)
{
    psStopwatch watch;
    if (m_package)
        ClosePackage();
    m_package = std::make_unique<pkgPackage>();
    m_package->OpenFile(path);
    m_notebook->BuildPages(m_package.get());
    SetTitle(m_package->GetFileName());
    SetStatusText(m_package->GetFullPath(), 0);
    SetStatusText(wxString::Format("Version %u, licensee %u",
                                   static_cast<unsigned>(m_package->Header.Version),
                                   static_cast<unsigned>(m_package->Header.SubVersion)),
                  1);
    watch.Stop();
    wxLogMessage("Open: %s %s", watch.Text(), path);
    for (const std::string& line : m_package->DescribeKind())
        wxLogMessage("%s", line);
}

void wxPakscopeFrame::ClosePackage()
{
    psStopwatch watch;
    SetStatusText(wxEmptyString, 0);
    SetStatusText(wxEmptyString, 1);
    SetTitle(g_productName);
    // Pages and the object pane hold pointers into the package: they go first.
    m_selectedExport = -1;
    m_selectedSavable = false;
    m_objectPane->Clear();
    m_notebook->DeletePages();
    m_package.reset();
    watch.Stop();
    wxLogMessage("Close: %s", watch.Text());
    wxLogMessage("");
}

// ---------------------------------------------------------------------------
// Jobs beside the window

void wxPakscopeFrame::StartJob(wxProgressDialog* dialog, psWorkerJob::Work work, JobShow show,
                               JobDone done)
{
    m_jobDialog = dialog;
    m_jobShow = std::move(show);
    m_jobDone = std::move(done);
    m_job = std::make_unique<psWorkerJob>(this, std::move(work));
    // The dialog tells of nothing done until the work first reports.
    wxThreadEvent start(psEVT_JOB_PROGRESS);
    OnJobProgress(start);
}

void wxPakscopeFrame::OnJobProgress(wxThreadEvent&)
{
    // Queued before the job ended early (the window closing): nothing to show.
    if (!m_job)
        return;
    size_t done = 0;
    size_t total = 0;
    m_job->TakeProgress(done, total);
    // The dialog's Update lets other events through, the window's closing
    // among them, which ends the job: the function is held here meanwhile.
    const JobShow show = m_jobShow;
    m_jobShowing = true;
    const bool going = show(*m_jobDialog, done, total);
    m_jobShowing = false;
    if (!going && m_job)
        m_job->Cancel();
}

void wxPakscopeFrame::OnJobDone(wxThreadEvent&)
{
    EndJob();
}

void wxPakscopeFrame::EndJob()
{
    if (!m_job)
        return;
    // A click on Cancel that no progress has answered yet counts too.
    if (m_jobDialog->WasCancelled())
        m_job->Cancel();
    m_job->Wait();
    const bool cancelled = m_job->CancelFlag();
    m_job.reset();
    // Inside its own Update the dialog goes once that is over.
    if (m_jobShowing)
        m_jobDialog->Destroy();
    else
        delete m_jobDialog;
    m_jobDialog = nullptr;
    m_jobShow = nullptr;
    const JobDone done = std::move(m_jobDone);
    m_jobDone = nullptr;
    done(cancelled);
}

// ---------------------------------------------------------------------------
// Commands

void wxPakscopeFrame::OnExit(wxCommandEvent&)
{
    Show(false);
    m_log->Show(false);
    Close(true);
}

void wxPakscopeFrame::OnAbout(wxCommandEvent&)
{
    wxString message;
    message << g_productName << ' ' << g_productVersion << '\n'
            << "Cross-platform toolkit for Unreal Engine package files.";
    wxMessageBox(message, "About Pakscope", wxOK | wxICON_INFORMATION, this);
}

void wxPakscopeFrame::OnToggleObject(wxCommandEvent&)
{
    if (m_splitter->IsSplit())
    {
        m_splitter->Unsplit(m_objectPane);
        m_objectPane->Clear();
    }
    else
    {
        m_splitter->SplitHorizontally(m_notebook, m_objectPane, -ObjectPaneHeight);
        m_objectPane->ShowExport(m_package.get(), m_selectedExport);
    }
    m_menuView->Check(ID_TOGGLE_OBJECT, m_splitter->IsSplit());
}

void wxPakscopeFrame::ShowStatusMessage(const wxString& message)
{
    if (!GetStatusBar())
        return;
    m_statusTimer.Stop();
    if (message.empty())
    {
        SetStatusText(m_package ? m_package->GetFullPath() : wxString(), 0);
        return;
    }
    SetStatusText(message, 0);
    m_statusTimer.StartOnce(StatusMessageMs);
}

void wxPakscopeFrame::OnExportSelected(wxCommandEvent& event)
{
    // A message of the status bar was about what came before.
    if (m_statusTimer.IsRunning())
        ShowStatusMessage(wxEmptyString);
    // The pages tell of the same export again where one follows another
    // (the Exports page and the Export Tree): the pane stays as it is.
    if (event.GetInt() == m_selectedExport)
        return;
    m_selectedExport = event.GetInt();
    const pkgExportItem* item = m_package ? m_package->Exports.Find(m_selectedExport) : nullptr;
    // Asked once here: Save As... is enabled on every idle.
    m_selectedSavable = item && psCanMakeFile(*m_package, *item);
    RecordVisit(m_selectedExport);
    // A hidden pane reads nothing; it shows the selection when it is shown.
    if (m_splitter->IsSplit())
        m_objectPane->ShowExport(m_package.get(), m_selectedExport);
}

void wxPakscopeFrame::OnToggleLog(wxCommandEvent&)
{
    m_log->Show(!m_log->GetFrame()->IsShown());
}

void wxPakscopeFrame::OnFilterStatus(wxCommandEvent& event)
{
    // A filter box's error stays while the box is wrong; once every box is
    // right, the path comes back.
    if (!GetStatusBar())
        return;
    m_statusTimer.Stop();
    if (event.GetString().empty())
        ShowStatusMessage(wxEmptyString);
    else
        SetStatusText(event.GetString(), 0);
}

void wxPakscopeFrame::OnClose(wxCloseEvent& event)
{
    // A job reads the package or fills a set until its workers stop: it is
    // cancelled first, and where the closing cannot wait for its end, waited
    // for here, its lines logged as it ends.
    if (m_job)
    {
        m_job->Cancel();
        if (event.CanVeto())
        {
            event.Veto();
            return;
        }
        EndJob();
    }
    Show(false);
    if (m_log)
        m_log->Show(false);
    if (m_package)
        ClosePackage();
    // The Packages window shows the set, which goes with us.
    if (m_setFrame)
        m_setFrame->Destroy();
    m_setFrame = nullptr;
    // Detach the log target and delete it; its frame, a child of ours, goes
    // with us and writes the log file as it does.
    delete wxLog::SetActiveTarget(nullptr);
    m_log = nullptr;
    event.Skip();
}
