// Calls from worker threads to the user-interface thread.
#pragma once

#include <functional>

namespace ui {

bool IsUiThread();

// Runs `fn` on the user-interface thread: at once when called there, otherwise while the caller waits.
void RunOnUiThread(const std::function<void()>& fn);

// Runs the calls that workers are waiting on. The user-interface thread calls it while it waits for
// workers itself, so neither side can block the other.
void DrainUiCalls();
// Waits up to `ms` milliseconds for a worker's call or for WakeUiWaiters; returns at once when a call is
// pending.
void WaitForUiCalls(int ms);
void WakeUiWaiters();

namespace test {

// Processes events and workers' calls until `done` is true or `timeoutMs` passed; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

}  // namespace test
}  // namespace ui
