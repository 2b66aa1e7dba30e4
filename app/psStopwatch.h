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

    // How often the counter frequency was read in this process (it is read once).
    static int FrequencyReads() { return ms_frequencyReads; }

private:
    static void InitFrequency();

    int64_t m_start;
    int64_t m_elapsed;

    static int64_t ms_frequency;
    static float ms_msPerTick;
    static int ms_frequencyReads;
};
