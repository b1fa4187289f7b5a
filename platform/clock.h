// The system tick and Sleep, both of which tests can take over.
#pragma once

#include <cstdint>
#include <functional>

namespace platform::clock {

// Milliseconds since the system started, as a 32-bit number that wraps.
std::uint32_t GetTickCount();

// Suspends the calling thread for `ms` milliseconds (returns at once when sleeps are made instant).
void Sleep(std::uint32_t ms);

// Test hooks. A tick source replaces the system tick (nullptr restores it); instant sleeps return at once and
// add their duration to `SleptForTests`.
void SetTickSourceForTests(std::function<std::uint32_t()> source);
void SetInstantSleepForTests(bool instant);
std::uint64_t SleptForTests();

}  // namespace platform::clock
