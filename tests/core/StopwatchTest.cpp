#include "app/psStopwatch.h"

#include <gtest/gtest.h>

#include <wx/regex.h>

TEST(Stopwatch, ReadsAndStops)
{
    psStopwatch watch;
    const double first = watch.GetMilliseconds();
    const double second = watch.GetMilliseconds();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, first); // still running, never backwards
    watch.Stop();
    const double stopped = watch.GetMilliseconds();
    EXPECT_GE(stopped, second);
    watch.Stop(); // a second stop adds nothing
    EXPECT_EQ(watch.GetMilliseconds(), stopped);

    psStopwatch quick;
    quick.Stop();
    EXPECT_GE(quick.GetMilliseconds(), 0.0);
    EXPECT_LT(quick.GetMilliseconds(), 1000.0);
    EXPECT_TRUE(wxRegEx("^[0-9]+\\.[0-9]{2}ms$").Matches(quick.Text()));
}

TEST(Stopwatch, FrequencyIsReadOnce)
{
    psStopwatch first;
    const int reads = psStopwatch::FrequencyReads();
    for (int i = 0; i < 10; ++i)
        psStopwatch another;
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(psStopwatch::FrequencyReads(), 1);
}
