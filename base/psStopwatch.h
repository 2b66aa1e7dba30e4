#pragma once

#include <cstdint>

#include <wx/string.h>

// High-resolution interval timer behind every timing line of the log.
// Runs from construction; Stop() freezes it; GetMilliseconds() reads it.
class psStopwatch
{
public:
    psStopwatch();

    void Stop();
    double GetMilliseconds() const;

    // The elapsed time as every timing line shows it: "%.2fms".
    wxString Text() const;

private:
    static void InitFrequency();

    int64_t m_start;
    int64_t m_elapsed;

    static int64_t ms_frequency;
    static float ms_msPerTick;
};
