#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

#include <wx/event.h>

// Queued to the window of a job from the job's thread: psEVT_JOB_PROGRESS
// when the work has reported how far it is (never more than one waiting),
// psEVT_JOB_DONE once, last, when the work is over.
wxDECLARE_EVENT(psEVT_JOB_PROGRESS, wxThreadEvent);
wxDECLARE_EVENT(psEVT_JOB_DONE, wxThreadEvent);

// Work on a thread of its own for the window that owns the job. The thread
// never touches the window: it tells it of progress and of the end by
// events, which the window handles on its own thread. Destroying the job
// cancels the work and waits for the thread.
class psWorkerJob
{
public:
    // The work, run on the job's thread; it reports with Report() and
    // stops early once CancelFlag() turns true.
    using Work = std::function<void(psWorkerJob& job)>;

    // Starts the work; the events go to window.
    psWorkerJob(wxEvtHandler* window, Work work);
    ~psWorkerJob();
    psWorkerJob(const psWorkerJob&) = delete;
    psWorkerJob& operator=(const psWorkerJob&) = delete;

    // From the work, on any of its threads: done of total steps. The counts
    // are kept; an event is queued unless one is already waiting.
    void Report(size_t done, size_t total);
    const std::atomic<bool>& CancelFlag() const { return m_cancel; }

    // From the window's thread. Asks the work to stop.
    void Cancel() { m_cancel = true; }
    // The counts last reported; the next report queues an event again.
    void TakeProgress(size_t& done, size_t& total);
    // Waits until the thread is over (at once after psEVT_JOB_DONE).
    void Wait();

private:
    void Run(const Work& work);

    wxEvtHandler* const m_window;
    std::atomic<size_t> m_done{0};
    std::atomic<size_t> m_total{0};
    std::atomic<bool> m_progressQueued{false};
    std::atomic<bool> m_cancel{false};
    std::thread m_thread; // last: it starts once the rest is ready
};
