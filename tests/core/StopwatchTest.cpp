#include "base/psStopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

TEST(Stopwatch, CountsTheTimeThatPassedInMilliseconds)
{
    // A wrong tick length (nanoseconds taken for microseconds, say) shows
    // here as a reading a thousand times off.
    psStopwatch watch;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    watch.Stop();
    EXPECT_GE(watch.GetMilliseconds(), 30.0);
    EXPECT_LT(watch.GetMilliseconds(), 30000.0);
    double value = 0;
    ASSERT_TRUE(watch.Text().BeforeLast('m').ToCDouble(&value)) << watch.Text();
    EXPECT_NEAR(value, watch.GetMilliseconds(), 0.006);
}
