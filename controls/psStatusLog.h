#pragma once

#include <wx/log.h>

// A log target for the length of one filter compile: instead of reaching
// the log window, an error (or status) text is kept as the text for the
// status bar, the last one winning; every other line is dropped.
class psStatusLog : public wxLog
{
public:
    psStatusLog();
    ~psStatusLog() override;
    psStatusLog(const psStatusLog&) = delete;
    psStatusLog& operator=(const psStatusLog&) = delete;

    // The text for the status bar; empty when nothing was logged for it.
    const wxString& GetStatus() const { return m_status; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    wxString m_status;
    wxLog* m_previous;
};
