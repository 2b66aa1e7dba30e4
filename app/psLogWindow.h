#pragma once

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/textctrl.h>

class psLogWindow;

// The log window: a floating frame below the main frame whose text holds
// every line of the run. Its close box only hides it; when it is destroyed
// at the end of the run it writes the log file.
class psLogFrame : public wxFrame
{
public:
    static const char* const FileName; // "Pakscope.log"

    psLogFrame(wxWindow* parent, psLogWindow* log, const wxString& title);
    ~psLogFrame() override;

    wxTextCtrl* GetText() const { return m_text; }

    virtual void DoClose();
    virtual void SaveLog();

private:
    void OnCloseWindow(wxCloseEvent& event);

    wxTextCtrl* m_text;
    psLogWindow* m_log;

    wxDECLARE_EVENT_TABLE();
};

// The program's log target: installs itself as the active target and shows
// every line, time-stamped, in its log frame.
class psLogWindow : public wxLogPassThrough
{
public:
    psLogWindow(wxFrame* parent, const wxString& title, bool passMessages = true);

    virtual void Show(bool show = true);
    virtual psLogFrame* GetFrame() const { return m_frame; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;
    void DoLogText(const wxString& msg) override;

private:
    psLogFrame* m_frame; // a child of the main frame; destroyed with it, not by us
};
