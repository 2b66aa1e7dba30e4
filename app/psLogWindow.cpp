/*
 * Keeps the run's log lines in a read-only text control inside a floating frame, and writes them
 * to a file when that frame is destroyed. psLogWindow receives each log record, passes it to the
 * previous target while passing is on, and appends a time-stamped line to the frame's text.
 * Closing the frame only hides it, so its text stays until it is destroyed with its parent, and at
 * that point SaveLog writes it out.
 */
#include "app/psLogWindow.h"

#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/settings.h>

const char* const psLogFrame::FileName = "Pakscope.log";

wxBEGIN_EVENT_TABLE(psLogFrame, wxFrame)
    EVT_CLOSE(psLogFrame::OnCloseWindow)
wxEND_EVENT_TABLE()

psLogFrame::psLogFrame(wxWindow* parent, psLogWindow* log, const wxString& title)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT, "frame"),
      m_log(log)
{
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH | wxHSCROLL,
                            wxDefaultValidator, "text");
    m_text->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_SCROLLBAR));
}

psLogFrame::~psLogFrame()
{
    // The text control is a child and still exists here: children go after us.
    SaveLog();
}

void psLogFrame::DoClose()
{
    Show(false);
}

void psLogFrame::SaveLog()
{
    // Failures are ignored: there is nobody left to tell.
    wxLogNull quiet;
    wxString text = m_text->GetValue();
    // Lines are kept with "\n" but written with "\r\n" endings, as UTF-8; "wb" overwrites any file
    // from an earlier run.
    text.Replace("\n", "\r\n");
    wxFFile file(FileName, "wb");
    if (file.IsOpened())
        file.Write(text, wxConvUTF8);
}

void psLogFrame::OnCloseWindow(wxCloseEvent&)
{
    // Not skipped: the close box hides the window, never destroys it.
    DoClose();
}

psLogWindow::psLogWindow(wxFrame* parent, const wxString& title, bool passMessages)
{
    PassMessages(passMessages);
    m_frame = new psLogFrame(parent, this, title);
    wxLogMessage("Log file open: %s", wxDateTime::Now().Format("%Y-%m-%d"));
}

void psLogWindow::Show(bool show)
{
    if (m_frame)
        m_frame->Show(show);
}

void psLogWindow::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    // The previous target gets the record first, even when there is no frame to show it.
    if (GetOldLog() && IsPassingMessages())
        GetOldLog()->LogRecord(level, msg, info);
    if (!m_frame)
        return;

    // Empty status lines, trace and debug records are dropped, info shows only in verbose mode,
    // and any other level shows as the bare message.
    switch (level)
    {
    case wxLOG_Status:
        if (!msg.empty())
            DoLogText(wxGetTranslation("Status: ") + msg);
        break;
    case wxLOG_Trace:
    case wxLOG_Debug:
        break;
    case wxLOG_FatalError:
    case wxLOG_Error:
        DoLogText(wxGetTranslation("Error: ") + msg);
        break;
    case wxLOG_Warning:
        DoLogText(wxGetTranslation("Warning: ") + msg);
        break;
    case wxLOG_Info:
        if (GetVerbose())
            DoLogText(msg);
        break;
    default:
        DoLogText(msg);
        break;
    }
}

void psLogWindow::DoLogText(const wxString& msg)
{
    wxTextCtrl* text = m_frame->GetText();
    const long last = text->GetLastPosition();
    text->SetSelection(last, last);
    wxString line;
    // TimeStamp puts the time first in the line, so each line reads time, then message.
    TimeStamp(&line);
    line << msg << '\n';
    text->AppendText(line);
}
