/*
 * Supplies the millisecond tick and Sleep, and lets either be redirected: GetTickCount asks an
 * installed source instead of the system clock, and Sleep only adds up its duration while sleeps
 * are instant. The atomic flags let the usual path skip the mutex, while the source itself is only
 * read or replaced under g_sourceMutex.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <time.h>

namespace platform::clock {

namespace {

std::atomic<bool> g_hooked{false};
std::mutex g_sourceMutex;
std::function<std::uint32_t()> g_source;
std::atomic<bool> g_instant{false};
std::atomic<std::uint64_t> g_slept{0};

std::uint32_t SystemTick()
{
    // Time since boot, suspended time included, as the system tick counts it.
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        clock_gettime(CLOCK_MONOTONIC, &ts);
    // Cut to 32 bits, so the tick wraps every 2^32 ms, about 49.7 days.
    const std::uint64_t ms =
        static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

}  // namespace

std::uint32_t GetTickCount()
{
    if (g_hooked.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        if (g_source)
            return g_source();
    }
    return SystemTick();
}

void Sleep(std::uint32_t ms)
{
    if (g_instant.load(std::memory_order_acquire)) {
        g_slept.fetch_add(ms, std::memory_order_acq_rel);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetTickSourceForTests(std::function<std::uint32_t()> source)
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
    g_hooked.store(static_cast<bool>(g_source), std::memory_order_release);
}

void SetInstantSleepForTests(bool instant) { g_instant.store(instant, std::memory_order_release); }

std::uint64_t SleptForTests() { return g_slept.load(std::memory_order_acquire); }

}  // namespace platform::clock
