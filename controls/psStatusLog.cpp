/*
 * Makes itself the active log target while it lives and puts the previous target back when
 * destroyed.
 */
#include "controls/psStatusLog.h"

psStatusLog::psStatusLog()
{
    m_previous = wxLog::SetActiveTarget(this);
}

psStatusLog::~psStatusLog()
{
    wxLog::SetActiveTarget(m_previous);
}

void psStatusLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&)
{
    if (level == wxLOG_Error || level == wxLOG_Status)
        m_status = msg;
}
