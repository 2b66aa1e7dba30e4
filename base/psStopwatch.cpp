/*
 * Times intervals on the monotonic clock. A psStopwatch starts counting at construction, and a
 * zero m_start marks it stopped. Stop therefore adds the running interval to m_elapsed only once,
 * and GetMilliseconds adds any part that is still running.
 */
#include "base/psStopwatch.h"

#include <ctime>

// The performance counter: a monotonic clock counted in nanoseconds.
namespace
{
int64_t QueryCounterFrequency()
{
    return 1000000000;
}

int64_t QueryCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

int64_t psStopwatch::ms_frequency = 0;
float psStopwatch::ms_msPerTick = 0.0f;

psStopwatch::psStopwatch()
{
    if (ms_frequency == 0)
        InitFrequency();
    m_elapsed = 0;
    m_start = QueryCounter();
}

void psStopwatch::InitFrequency()
{
    ms_frequency = QueryCounterFrequency();
    // With the nanosecond frequency this is 1000 / 1e9, a millionth of a millisecond per tick, so
    // 2,500,000 ticks read as 2.5 ms.
    ms_msPerTick =
        static_cast<float>(1000.0 / static_cast<double>(static_cast<uint64_t>(ms_frequency)));
}

void psStopwatch::Stop()
{
    if (m_start != 0)
    {
        m_elapsed += QueryCounter() - m_start;
        m_start = 0;
    }
}

double psStopwatch::GetMilliseconds() const
{
    int64_t ticks = m_elapsed;
    if (m_start != 0)
        ticks += QueryCounter() - m_start;
    return static_cast<double>(static_cast<uint64_t>(ticks)) * static_cast<double>(ms_msPerTick);
}

wxString psStopwatch::Text() const
{
    return wxString::Format("%.2fms", GetMilliseconds());
}
