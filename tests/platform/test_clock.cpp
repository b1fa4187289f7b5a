// The system tick and Sleep, and the hooks tests take them over with.
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace clk = platform::clock;

TEST(Clock, TickAdvancesWithRealSleepAndHooksTakeOver)
{
    // The difference is taken in uint32_t, so a wrap of the 32-bit tick between the two reads
    // still gives the elapsed milliseconds; 29 leaves one millisecond of slack under the 30 slept.
    const std::uint32_t before = clk::GetTickCount();
    clk::Sleep(30);
    EXPECT_GE(static_cast<std::uint32_t>(clk::GetTickCount() - before), 29u);

    std::uint32_t fake = 0xFFFFFFF0u;
    // The fake starts 16 below the 32-bit limit, so adding 0x20 truncates to 0x10, the value the
    // next read must give.
    clk::SetTickSourceForTests([&] { return fake; });
    EXPECT_EQ(clk::GetTickCount(), 0xFFFFFFF0u);
    fake += 0x20;  // wraps like the 32-bit tick
    EXPECT_EQ(clk::GetTickCount(), 0x10u);
    // A null source hands the tick back to the system, whose value is expected to differ from the
    // fake's last 0x10.
    clk::SetTickSourceForTests(nullptr);
    EXPECT_NE(clk::GetTickCount(), 0x10u);

    clk::SetInstantSleepForTests(true);
    // With instant sleep on, each Sleep only adds to this counter: 60000 + 1500 gives 61500, while
    // the real tick moves by far less than 10 seconds.
    const std::uint64_t slept = clk::SleptForTests();
    const std::uint32_t start = clk::GetTickCount();
    clk::Sleep(60000);
    clk::Sleep(1500);
    EXPECT_EQ(clk::SleptForTests() - slept, 61500u);
    EXPECT_LT(static_cast<std::uint32_t>(clk::GetTickCount() - start), 10000u);
    clk::SetInstantSleepForTests(false);
}
