#include "common/LogMessage.h"

#include "platform/clock.h"
#include "platform/winmsg.h"

#include <QString>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

constexpr char16_t kViewerTitle[] = u"TolvarLog";

std::atomic<quint64> g_window{0};
// The tick of the previous line sent. Composing and sending hold the lock, so each line's difference is the
// time since the line that reached the viewer just before it.
std::mutex g_sendMutex;
std::uint32_t g_previousTick = 0;

}  // namespace

void LogMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    QString message = QString::vasprintf(format, args);
    va_end(args);
    if (message.size() > kLogMessageMaxChars) {
        message.truncate(kLogMessageMaxChars);
        if (message.back().isHighSurrogate())
            message.chop(1);  // never leave half a character behind
    }

    std::lock_guard<std::mutex> lock(g_sendMutex);
    const std::uint32_t now = platform::clock::GetTickCount();
    const std::uint32_t since = now - g_previousTick;
    const QString line =
        QString::asprintf("[%.3f][%.3f] ", now / 1000.0, since / 1000.0) + message + QStringLiteral("\r\n");

    const std::vector<std::uint8_t> bytes = platform::winmsg::TextData(
        {reinterpret_cast<const char16_t*>(line.utf16()), static_cast<std::size_t>(line.size())});

    const auto result = platform::winmsg::SendCopyDataWithStatus(kViewerTitle, g_window.load(std::memory_order_relaxed),
                                                                 0, bytes.data(), bytes.size(), kLogMessageTimeoutMs);
    if (result.status != platform::winmsg::SendStatus::NoWindow)
        g_previousTick = now;
}

void SetLogMessageWindow(quint64 window) { g_window.store(window, std::memory_order_relaxed); }

void ResetLogMessageForTests()
{
    std::lock_guard<std::mutex> lock(g_sendMutex);
    g_previousTick = 0;
}
