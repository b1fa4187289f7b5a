// FIFOs and devices in the place of files, for tests that check a program never waits on or reads one.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace testsupport {

// Makes a FIFO at `path`; false when it cannot.
bool MakeFifo(const std::filesystem::path& path);

// A null device for a test to write to: one of its own at `path` where it may make one (a program that took
// it for a file and replaced or emptied it does no harm there), and an empty path where it may not, so that
// only the machine's /dev/null is read.
std::filesystem::path OwnNullDevice(const std::filesystem::path& path);

// Runs `work` on a thread of its own; true when it ends within `limit`. When it does not (it waits on the FIFO
// at `fifo`), the FIFO is opened from both ends until it lets go, and false is returned.
bool EndsWithoutWaitingOn(const std::filesystem::path& fifo, const std::function<void()>& work,
                          std::chrono::milliseconds limit = std::chrono::seconds(20));

// The same with `work` run on the calling thread, for work that has to serve calls to it while it waits (a
// page's workers asking the user-interface thread): a thread of its own opens the FIFO once `limit` is past.
bool EndsHereWithoutWaitingOn(const std::filesystem::path& fifo, const std::function<void()>& work,
                              std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace testsupport
