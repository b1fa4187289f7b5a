// The benchmarks' plain programs on loopback, written the way a good engineer would write them without the
// engine library:
//   PlainPrinterLink  a blocking TCP client of the printer (simulator) that speaks its framing and gathers
//                     raster lines into 256 KiB writes;
//   RawSink           a TCP connection whose far end only counts the bytes (as large receives as the
//                     simulator's, no lock, never asleep while bytes flow), for the loopback's own limit
//                     with the same large writes.
// Every socket call has a limit of 10 s; an error or a limit reached ends the run with its message (Error()),
// and every later call fails at once.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/PrinterProtocol.h"
#include "tests/support/Loopback.h"

namespace bench {

inline constexpr std::size_t kLargeWrite = 256 * 1024;
inline constexpr int kSocketLimitSeconds = 10;

// A connected blocking TCP socket to 127.0.0.1:`port` whose sends and receives give up after the limit;
// -1 (and `error` set) when none could be made.
inline int ConnectLoopback(std::uint16_t port, std::string& error)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const timeval limit{kSocketLimitSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // As the engine does: a short last segment of a write goes out at once instead of waiting for the
    // peer's acknowledgement.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = "connect to port " + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes all of `bytes`; false (and `error` set) when the socket fails or takes nothing for the limit.
inline bool SendAll(int fd, const std::uint8_t* bytes, std::size_t size, std::string& error)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)
                        ? "send: the peer took nothing for " + std::to_string(kSocketLimitSeconds) + " s"
                        : std::string("send: ") + (n < 0 ? std::strerror(errno) : "nothing written");
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

class PlainPrinterLink {
public:
    explicit PlainPrinterLink(std::uint16_t port) : m_fd(ConnectLoopback(port, m_error)) { m_out.resize(kLargeWrite); }
    ~PlainPrinterLink()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PlainPrinterLink(const PlainPrinterLink&) = delete;
    PlainPrinterLink& operator=(const PlainPrinterLink&) = delete;

    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }

    // Sends the lines gathered so far and one request, and waits for its reply: the reply's result, nothing
    // on an error.
    std::optional<std::int32_t> Call(pr880::MsgType type, std::span<const std::uint8_t> payload = {})
    {
        if (!Flush())
            return std::nullopt;
        std::vector<std::uint8_t> request(pr880::kHeaderSize + payload.size());
        pr880::PutHeader(request.data(), type, static_cast<std::uint32_t>(payload.size()), ++m_seq);
        if (!payload.empty())
            std::memcpy(request.data() + pr880::kHeaderSize, payload.data(), payload.size());
        if (!SendAll(m_fd, request.data(), request.size(), m_error))
            return std::nullopt;
        // Replies only: the printer's stop requests (none in a benchmark's job) are passed over.
        for (;;) {
            std::uint8_t header[pr880::kHeaderSize];
            pr880::MessageHeader parsed;
            if (!Receive(header, sizeof header))
                return std::nullopt;
            if (pr880::ParseHeader(header, parsed) != pr880::HeaderCheck::Ok) {
                m_error = "the printer's reply is garbled";
                return std::nullopt;
            }
            std::vector<std::uint8_t> body(parsed.length);
            if (!Receive(body.data(), body.size()))
                return std::nullopt;
            if (parsed.type == pr880::MsgType::Reply && parsed.seq == m_seq && body.size() >= 4)
                return pr880::GetI32(body.data());
        }
    }

    // Room for one framed line of `size` bytes in the gathering buffer, its header written: the caller fills
    // the line there (decodes straight into it). The buffer goes out in one write when the line does not
    // fit; nullptr on an error.
    std::uint8_t* NextLine(std::size_t size)
    {
        const std::size_t need = pr880::kHeaderSize + size;
        if (m_used + need > m_out.size()) {
            if (!Flush())
                return nullptr;
            if (need > m_out.size())
                m_out.resize(need);
        }
        std::uint8_t* at = m_out.data() + m_used;
        pr880::PutHeader(at, pr880::MsgType::Line, static_cast<std::uint32_t>(size), 0);
        m_used += need;
        return at + pr880::kHeaderSize;
    }

    bool AddLine(const std::uint8_t* line, std::size_t size)
    {
        std::uint8_t* to = NextLine(size);
        if (to && size > 0)
            std::memcpy(to, line, size);
        return to != nullptr;
    }

    // Writes ready-made bytes (framed lines) as they are, after the lines gathered so far.
    bool Send(std::span<const std::uint8_t> bytes)
    {
        return Flush() && SendAll(m_fd, bytes.data(), bytes.size(), m_error);
    }

    bool Flush()
    {
        if (!Ok())
            return false;
        const std::size_t used = m_used;
        m_used = 0;
        return used == 0 || SendAll(m_fd, m_out.data(), used, m_error);
    }

private:
    bool Receive(std::uint8_t* to, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::recv(m_fd, to, size, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n == 0 ? std::string("the printer closed the link")
                          : errno == EAGAIN || errno == EWOULDBLOCK
                              ? "no reply from the printer in " + std::to_string(kSocketLimitSeconds) + " s"
                              : std::string("recv: ") + std::strerror(errno);
                return false;
            }
            to += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    std::string m_error;
    int m_fd;
    std::uint32_t m_seq = 0;
    std::vector<std::uint8_t> m_out;
    std::size_t m_used = 0;
};

class RawSink {
public:
    RawSink()
    {
        std::uint16_t port = 0;
        m_listener = testsupport::ListenOnLoopback(port);
        if (m_listener < 0) {
            m_error = "no listening socket on loopback";
            return;
        }
        m_reader = std::thread([this] { Read(); });
        m_fd = ConnectLoopback(port, m_error);
    }
    ~RawSink()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_listener >= 0)
            ::shutdown(m_listener, SHUT_RDWR);  // an accept that never got its connection ends
        if (m_reader.joinable())
            m_reader.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    RawSink(const RawSink&) = delete;
    RawSink& operator=(const RawSink&) = delete;

    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }

    bool Send(const std::uint8_t* bytes, std::size_t size)
    {
        if (!Ok() || !SendAll(m_fd, bytes, size, m_error))
            return false;
        m_sent += size;
        return true;
    }

    // Waits until the far end has taken in every byte sent; false when it ended first or took nothing more
    // for the limit. Looks at the far end's count every few microseconds, so that the far end's receives
    // never wake anyone.
    bool WaitReceived()
    {
        if (!Ok())
            return false;
        std::uint64_t last = m_received.load(std::memory_order_acquire);
        auto lastChange = std::chrono::steady_clock::now();
        while (last < m_sent && !m_readerEnded.load(std::memory_order_acquire)) {
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            const std::uint64_t now = m_received.load(std::memory_order_acquire);
            if (now != last) {
                last = now;
                lastChange = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - lastChange > std::chrono::seconds(kSocketLimitSeconds)) {
                m_error = "the far end took nothing for " + std::to_string(kSocketLimitSeconds) + " s";
                return false;
            }
        }
        last = m_received.load(std::memory_order_acquire);
        if (last < m_sent) {
            m_error = "the far end ended after " + std::to_string(last) + " of " + std::to_string(m_sent) + " bytes" +
                      (m_readerError.empty() ? "" : ": " + m_readerError);
            return false;
        }
        return true;
    }

private:
    // Receives into a buffer as large as the simulator's and only counts, one relaxed add per receive: no
    // lock, and no wake-up while bytes flow. Once bytes come it receives without waiting, so that the
    // sender's writes never have to wake it (a sleeping reader costs the loopback more than a busy one), and
    // waits in the kernel again when nothing came for a millisecond (between runs).
    void Read()
    {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        std::string error = fd < 0 ? std::string("accept: ") + std::strerror(errno) : std::string();
        const int one = 1;
        if (fd >= 0)
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<std::uint8_t> buffer(4u << 20);
        bool flowing = false;
        unsigned emptyReceives = 0;
        std::chrono::steady_clock::time_point emptySince;
        while (fd >= 0) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), flowing ? MSG_DONTWAIT : 0);
            if (n > 0) {
                m_received.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_release);
                flowing = true;
                emptyReceives = 0;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && flowing && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (emptyReceives++ == 0)
                    emptySince = std::chrono::steady_clock::now();
                else if (emptyReceives % 256 == 0 &&
                         std::chrono::steady_clock::now() - emptySince > std::chrono::milliseconds(1))
                    flowing = false;
                continue;
            }
            if (n < 0)
                error = std::string("recv: ") + std::strerror(errno);
            break;
        }
        if (fd >= 0)
            ::close(fd);
        m_readerError = error;  // read only once m_readerEnded is seen
        m_readerEnded.store(true, std::memory_order_release);
    }

    int m_listener = -1;
    int m_fd = -1;
    std::string m_error;
    std::uint64_t m_sent = 0;
    std::thread m_reader;
    std::atomic<std::uint64_t> m_received{0};
    std::atomic<bool> m_readerEnded{false};
    std::string m_readerError;
};

}  // namespace bench
