// One TCP link to the printer: requests answered in order, raster lines streamed in large writes, and a
// receiving thread that takes the printer's replies and stop requests as they come.
//
// Every operation runs against one deadline, its writes and its wait for the reply included. A write that
// cannot finish by then, a reply that does not come by then, or a printer that closes or garbles the link
// makes the link lost: from then on every operation fails at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/PrinterProtocol.h"
#include "engine/ReplyDecoder.h"

namespace engine {

// The deadline of one call: its limit, counted from the first time the deadline is asked for. A raster line
// that neither waits for its turn nor writes (the common case) thus never reads the precise clock; one that
// does asks for it before it waits or writes.
class CallDeadline {
public:
    using Clock = std::chrono::steady_clock;
    explicit CallDeadline(Clock::duration limit) : m_limit(limit) {}
    Clock::time_point Get()
    {
        if (!m_read) {
            m_deadline = Clock::now() + m_limit;
            m_read = true;
        }
        return m_deadline;
    }

private:
    Clock::duration m_limit;
    Clock::time_point m_deadline;
    bool m_read = false;
};

class EngineLink {
public:
    using Clock = std::chrono::steady_clock;
    using Deadline = Clock::time_point;

    // A connected link, or nullptr when no TCP connection can be made by `deadline`. `address` is a numeric
    // IPv4 or IPv6 address; host names are not looked up.
    static std::unique_ptr<EngineLink> Connect(const std::string& address, std::uint16_t port, Deadline deadline);
    ~EngineLink();
    EngineLink(const EngineLink&) = delete;
    EngineLink& operator=(const EngineLink&) = delete;

    bool Alive() const { return !m_dead.load(); }

    // Sends one request (after any queued lines) and waits for its reply. Nothing when the link is lost or
    // the reply does not come by `deadline` (the link is then lost). Not to be called from two threads at
    // once.
    std::optional<PrinterMessage> Call(pr880::MsgType type, std::span<const std::uint8_t> payload,
                                       std::span<const std::uint8_t> tail, Deadline deadline);

    // Queues one raster line; the queue goes out in large writes, and never holds more than kQueuedLines
    // lines. 1 queued; -1 when the printer asked to stop or the link is lost.
    int QueueLine(const std::uint8_t* line, std::size_t size, CallDeadline& deadline);
    void ClearStop() { m_stop.store(false); }
    // Writes the queued lines; false when the link is lost.
    bool Flush(Deadline deadline);

    static constexpr std::size_t kQueuedLines = 128;

private:
    explicit EngineLink(int fd);
    bool SendParts(std::span<const std::span<const std::uint8_t>> parts, Deadline deadline);
    void MarkDead();
    void ReceiveLoop();

    static constexpr std::size_t kFlushBytes = 256 * 1024;
    // The queue also goes out once its first line has waited this long, as told by the coarse monotonic
    // clock (to within its tick of a few milliseconds), which every line reads.
    static constexpr std::chrono::microseconds kFlushAge{2000};

    int m_fd;
    std::atomic<bool> m_dead{false};
    std::atomic<bool> m_stop{false};
    std::uint32_t m_seq = 0;

    std::vector<std::uint8_t> m_out;
    std::size_t m_outUsed = 0;
    std::size_t m_outLines = 0;
    std::chrono::nanoseconds m_oldestQueued{0};  // on the coarse clock

    std::mutex m_mailLock;
    std::condition_variable m_mailSignal;
    std::uint32_t m_awaitedSeq = 0;
    std::optional<PrinterMessage> m_mail;

    std::thread m_receiver;
};

}  // namespace engine
