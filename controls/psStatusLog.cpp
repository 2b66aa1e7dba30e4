#include "psStatusLog.h"

psStatusLog::psStatusLog() : m_inner(std::make_unique<wxLogGui>())
{
    m_previous = wxLog::SetActiveTarget(this);
    wxLog::Suspend();
}

psStatusLog::~psStatusLog()
{
    // Whatever the inner target kept goes with it, unshown.
    m_inner.reset();
    wxLog::Resume();
    wxLog::SetActiveTarget(m_previous);
}

void psStatusLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    if (level == wxLOG_Trace)
        return;
    if (level == wxLOG_Error)
        level = wxLOG_Status;
    m_inner->LogRecord(level, msg, info);
}
