/*
 * Runs the work on its own thread and reports to the window only by queued events: a progress
 * event while none is waiting, then the done event once the work returns.
 */
#include "app/psWorkerJob.h"

wxDEFINE_EVENT(psEVT_JOB_PROGRESS, wxThreadEvent);
wxDEFINE_EVENT(psEVT_JOB_DONE, wxThreadEvent);

psWorkerJob::psWorkerJob(wxEvtHandler* window, Work work)
    : m_window(window), m_thread([this, work = std::move(work)] { Run(work); })
{
}

psWorkerJob::~psWorkerJob()
{
    Cancel();
    Wait();
}

void psWorkerJob::Run(const Work& work)
{
    work(*this);
    wxQueueEvent(m_window, new wxThreadEvent(psEVT_JOB_DONE));
}

void psWorkerJob::Report(size_t done, size_t total)
{
    m_total = total;
    m_done = done;
    // The exchange returns the old flag, so only the first report since the last TakeProgress
    // queues an event.
    if (!m_progressQueued.exchange(true))
        wxQueueEvent(m_window, new wxThreadEvent(psEVT_JOB_PROGRESS));
}

void psWorkerJob::TakeProgress(size_t& done, size_t& total)
{
    // Cleared first: a report from now on queues an event of its own.
    m_progressQueued = false;
    total = m_total;
    done = m_done;
}

void psWorkerJob::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
