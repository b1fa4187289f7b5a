// The log viewer as tests need it: owns the window "TolvarLog" in a window folder of the test's own and
// records every line it is sent. It serves its window on a thread of its own, so a line sent from the
// user-interface thread is taken as readily as one from a worker.
#pragma once

#include "tests/support/PrivateWindowFolder.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::winmsg {
class WindowEndpoint;
}

namespace testsupport {

class LogRecorder {
public:
    struct Line {
        QString text;              // the whole line, "[s][s] message\r\n"
        std::uint64_t window = 0;  // the sender's main window (wParam)
    };

    // Uses the window folder TOLVAR_WINMSG_DIR names, or one of its own when it names none.
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    bool IsOpen() const { return m_open; }
    std::vector<Line> Lines() const;
    // The messages alone: each line without its two times and its line end.
    QStringList Messages() const;
    // Waits until at least `count` lines came; false when they did not within `timeoutMs`.
    bool WaitForLines(std::size_t count, int timeoutMs = 10000) const;
    void Clear();

private:
    std::optional<PrivateWindowFolder> m_folder;
    QThread m_thread;
    std::unique_ptr<QObject> m_context;                      // runs calls on m_thread
    platform::winmsg::WindowEndpoint* m_endpoint = nullptr;  // lives on m_thread
    bool m_open = false;
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
};

}  // namespace testsupport
