#pragma once

#include <memory>

#include <wx/log.h>

// A log target for the length of one filter compile: errors become status
// text of the top frame instead of lines in the log window.
class psStatusLog : public wxLog
{
public:
    psStatusLog();
    ~psStatusLog() override;
    psStatusLog(const psStatusLog&) = delete;
    psStatusLog& operator=(const psStatusLog&) = delete;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    std::unique_ptr<wxLog> m_inner; // a wxLogGui: shows status texts at once, keeps the rest
    wxLog* m_previous;
};
