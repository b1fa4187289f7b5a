// One TCP link to the printer: requests answered in order, raster lines streamed in large writes, and a
// receiving thread that takes the printer's replies and stop requests as they come.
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

class EngineLink {
public:
    struct Timeouts {
        int connectMs = 3000;
        int replyMs = 10000;  // also the limit for one blocked write
    };

    // A connected link, or nullptr when no TCP connection can be made within the time limit. `address` is a
    // numeric IPv4 or IPv6 address; host names are not looked up.
    static std::unique_ptr<EngineLink> Connect(const std::string& address, std::uint16_t port, Timeouts timeouts);
    ~EngineLink();
    EngineLink(const EngineLink&) = delete;
    EngineLink& operator=(const EngineLink&) = delete;

    bool Alive() const { return !m_dead.load(); }

    // Sends one request (after any queued lines) and waits for its reply. Nothing when the link is lost or
    // the reply does not come in time. Not to be called from two threads at once.
    std::optional<PrinterMessage> Call(pr880::MsgType type, std::span<const std::uint8_t> payload,
                                       std::span<const std::uint8_t> tail = {});

    // Queues one raster line; the queue goes out in large writes. 1 queued; -1 when the printer asked to
    // stop or the link is lost.
    int QueueLine(const std::uint8_t* line, std::size_t size);
    void ClearStop() { m_stop.store(false); }

private:
    EngineLink(int fd, Timeouts timeouts);
    bool Flush();
    bool SendParts(std::span<const std::span<const std::uint8_t>> parts);
    void MarkDead();
    void ReceiveLoop();

    static constexpr std::size_t kFlushBytes = 256 * 1024;
    static constexpr std::chrono::microseconds kFlushAge{2000};

    int m_fd;
    Timeouts m_timeouts;
    std::atomic<bool> m_dead{false};
    std::atomic<bool> m_stop{false};
    std::uint32_t m_seq = 0;

    std::vector<std::uint8_t> m_out;
    std::size_t m_outUsed = 0;
    std::chrono::steady_clock::time_point m_oldestQueued;

    std::mutex m_mailLock;
    std::condition_variable m_mailSignal;
    std::uint32_t m_awaitedSeq = 0;
    std::optional<PrinterMessage> m_mail;

    std::thread m_receiver;
};

}  // namespace engine
