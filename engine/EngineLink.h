// One TCP link to the printer: requests answered in order, raster lines streamed in large writes by a
// sending thread, and a receiving thread that takes the printer's replies and stop requests as they come.
//
// Every operation runs against one deadline, its writes and its wait for the reply included. A write that
// cannot finish by then, a reply that does not come by then, or a printer that closes or garbles the link
// makes the link lost: from then on every operation fails at once.
//
// Raster lines are framed into a few chunks in turn. A full chunk is handed to the sending thread with the
// deadline of the line that filled it, and the caller goes on filling the next one while the kernel takes
// the last: the copy of the lines and the send overlap. The sending thread writes the chunks in the order
// they were handed, those that wait together in one write; a chunk not written by its deadline loses the
// link. A caller finds a chunk to fill once the sending thread has written the one that was there, and
// waits for that no longer than its own deadline. Requests are written by their callers, once the sending
// thread has written every chunk before them, so there is only ever one writer and the bytes go out in the
// order they were given.
#pragma once

#include <array>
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

    // Queues one raster line; the queue goes out in large writes, and a write never holds more than
    // kQueuedLines lines. 1 queued; -1 when the printer asked to stop or the link is lost.
    int QueueLine(const std::uint8_t* line, std::size_t size, CallDeadline& deadline);
    void ClearStop() { m_stop.store(false); }
    // Writes the queued lines and waits until every line queued so far is written; false when the link is
    // lost.
    bool Flush(Deadline deadline);

    static constexpr std::size_t kQueuedLines = 128;

private:
    // One write's worth of framed lines, and the deadline by which the sending thread must have written it.
    struct Chunk {
        std::vector<std::uint8_t> bytes;
        std::size_t used = 0;
        std::size_t lines = 0;
        Deadline deadline{};
    };

    explicit EngineLink(int fd);
    // Writes the non-empty parts (at most kMaxParts) in order, each by its own deadline; one deadline is that
    // of every part. False, and the link lost, when a write fails or a part is not written by its deadline.
    bool SendParts(std::span<const std::span<const std::uint8_t>> parts, std::span<const Deadline> deadlines);
    void MarkDead();
    void ReceiveLoop();
    void SendLoop();
    Chunk& Filling() { return m_chunks[m_handed % kChunks]; }
    // Hands the chunk being filled, when it holds lines, to the sending thread with `deadline`.
    void HandOver(Deadline deadline);
    // Waits until the sending thread has written `count` chunks, at most until `deadline` (after which the
    // link is lost); the chunk to fill is then free, and empty. False when the link is lost.
    bool WaitWritten(std::uint64_t count, Deadline deadline);
    // Hands the chunk being filled over and waits until the next one is free; false when the link is lost.
    bool NextChunk(Deadline deadline);

    static constexpr std::size_t kFlushBytes = 256 * 1024;
    // The queue also goes out once its first line has waited this long, as told by the coarse monotonic
    // clock (to within its tick of a few milliseconds), which every line reads.
    static constexpr std::chrono::microseconds kFlushAge{2000};
    // The chunks in turn: one being filled while the others wait for the kernel or are being written. The
    // sending thread writes up to half of them at once: fewer and larger writes, while the callers fill the
    // other half.
    static constexpr std::size_t kChunks = 8;
    static constexpr std::size_t kChunksPerWrite = kChunks / 2;
    static constexpr std::size_t kMaxParts = kChunksPerWrite;
    static_assert(kMaxParts >= 3, "a request is written in three parts");

    int m_fd;
    std::atomic<bool> m_dead{false};
    std::atomic<bool> m_stop{false};
    std::uint32_t m_seq = 0;

    std::array<Chunk, kChunks> m_chunks;
    std::chrono::nanoseconds m_oldestQueued{0};  // of the chunk being filled, on the coarse clock

    // The chunks' handover. Chunk number n lives in m_chunks[n % kChunks]; the callers (one at a time)
    // write m_handed, the sending thread m_written, each under the lock. Each side is woken only when it
    // waits, and once, by the handover or the write that it waits for.
    std::mutex m_sendLock;
    std::condition_variable m_sendSignal;     // the sending thread waits for a chunk
    std::condition_variable m_writtenSignal;  // a caller waits for chunks to be written
    std::uint64_t m_handed = 0;               // chunks handed to the sending thread
    std::uint64_t m_written = 0;              // chunks it has written (or dropped, once the link is lost)
    bool m_senderWaiting = false;
    std::uint64_t m_callerWants = 0;  // the count of written chunks a caller waits for; 0: none
    bool m_quit = false;
    std::thread m_sender;

    std::mutex m_mailLock;
    std::condition_variable m_mailSignal;
    std::uint32_t m_awaitedSeq = 0;
    std::optional<PrinterMessage> m_mail;

    std::thread m_receiver;
};

}  // namespace engine
