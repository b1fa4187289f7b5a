#include "engine/EngineLink.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

namespace engine {

namespace {

// Milliseconds left until `deadline`, rounded up; 0 when it has passed.
int MillisecondsLeft(EngineLink::Deadline deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - EngineLink::Clock::now()).count();
    return left <= 0 ? 0 : left > INT32_MAX ? INT32_MAX : static_cast<int>(left);
}

// Waits until `fd` has one of `events` or `deadline` passes; false when it passed first.
bool WaitFor(int fd, short events, EngineLink::Deadline deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

// The monotonic clock to within its tick: a fraction of the precise clock's cost.
std::chrono::nanoseconds CoarseNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

bool WaitConnected(int fd, EngineLink::Deadline deadline)
{
    if (!WaitFor(fd, POLLOUT, deadline))
        return false;
    int err = 0;
    socklen_t len = sizeof err;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}

}  // namespace

std::unique_ptr<EngineLink> EngineLink::Connect(const std::string& address, std::uint16_t port, Deadline deadline)
{
    sockaddr_storage storage{};
    socklen_t storageLen = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        storageLen = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        storageLen = sizeof(sockaddr_in6);
    } else {
        return nullptr;
    }
    if (port == 0)
        return nullptr;

    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return nullptr;
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&storage), storageLen);
    if (r != 0 && (errno != EINPROGRESS || !WaitConnected(fd, deadline))) {
        ::close(fd);
        return nullptr;
    }
    // Blocking for the receiving thread; every write is made without blocking and waits for room only
    // until its operation's deadline.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return std::unique_ptr<EngineLink>(new EngineLink(fd));
}

EngineLink::EngineLink(int fd) : m_fd(fd)
{
    for (Chunk& chunk : m_chunks)
        chunk.bytes.resize(kFlushBytes + 64 * 1024);
    m_receiver = std::thread([this] { ReceiveLoop(); });
    m_sender = std::thread([this] { SendLoop(); });
}

EngineLink::~EngineLink()
{
    // A write still under way fails at once; what is left is dropped.
    ::shutdown(m_fd, SHUT_RDWR);
    {
        std::lock_guard lock(m_sendLock);
        m_quit = true;
    }
    m_sendSignal.notify_one();
    m_sender.join();
    m_receiver.join();
    ::close(m_fd);
}

void EngineLink::MarkDead()
{
    {
        std::lock_guard lock(m_mailLock);
        m_dead.store(true);
    }
    m_mailSignal.notify_all();
    {
        // Taken and let go: a caller about to wait for the sending thread either sees the lost link or is
        // already waiting, and is woken.
        std::lock_guard lock(m_sendLock);
    }
    m_writtenSignal.notify_all();
    ::shutdown(m_fd, SHUT_RDWR);
}

void EngineLink::ReceiveLoop()
{
    ReplyDecoder decoder;
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        decoder.Feed({buffer.data(), static_cast<std::size_t>(n)});
        PrinterMessage message;
        ReplyDecoder::Status status;
        while ((status = decoder.Next(message)) == ReplyDecoder::Status::Message) {
            if (message.kind == PrinterMessage::Kind::Stop) {
                m_stop.store(true);
                continue;
            }
            std::lock_guard lock(m_mailLock);
            if (message.seq != 0 && message.seq == m_awaitedSeq) {
                m_mail = message;
                m_mailSignal.notify_all();
            }
        }
        if (status == ReplyDecoder::Status::Malformed)
            break;
    }
    MarkDead();
}

bool EngineLink::SendParts(std::span<const std::span<const std::uint8_t>> parts, std::span<const Deadline> deadlines)
{
    iovec iov[kMaxParts];
    Deadline by[kMaxParts];
    std::size_t count = 0;
    for (std::size_t i = 0; i < parts.size() && i < kMaxParts; ++i) {
        if (parts[i].empty())
            continue;
        iov[count].iov_base = const_cast<std::uint8_t*>(parts[i].data());
        iov[count].iov_len = parts[i].size();
        by[count] = deadlines[std::min(i, deadlines.size() - 1)];
        ++count;
    }
    std::size_t first = 0;
    while (first < count) {
        msghdr msg{};
        msg.msg_iov = iov + first;
        msg.msg_iovlen = count - first;
        const ssize_t n = ::sendmsg(m_fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(m_fd, POLLOUT, by[first]))
            continue;
        if (n <= 0) {
            // A write that failed or did not finish in time leaves the stream torn: the link is lost.
            MarkDead();
            return false;
        }
        std::size_t sent = static_cast<std::size_t>(n);
        while (first < count && sent >= iov[first].iov_len) {
            sent -= iov[first].iov_len;
            ++first;
        }
        if (first < count) {
            iov[first].iov_base = static_cast<std::uint8_t*>(iov[first].iov_base) + sent;
            iov[first].iov_len -= sent;
        }
    }
    return true;
}

void EngineLink::SendLoop()
{
    std::unique_lock lock(m_sendLock);
    for (;;) {
        if (m_written == m_handed) {
            if (m_quit)
                return;
            m_senderWaiting = true;
            m_sendSignal.wait(lock, [this] { return m_written < m_handed || m_quit; });
            m_senderWaiting = false;
            continue;
        }
        // The chunks waiting, up to kChunksPerWrite, in one write, each by its own deadline.
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(m_handed - m_written, kChunksPerWrite));
        std::span<const std::uint8_t> parts[kChunksPerWrite];
        Deadline deadlines[kChunksPerWrite];
        for (std::size_t k = 0; k < count; ++k) {
            const Chunk& chunk = m_chunks[(m_written + k) % kChunks];
            parts[k] = {chunk.bytes.data(), chunk.used};
            deadlines[k] = chunk.deadline;
        }
        lock.unlock();
        // Once a write has failed nothing more may go out: the stream is torn.
        if (!m_dead.load())
            SendParts({parts, count}, {deadlines, count});
        lock.lock();
        m_written += count;
        if (m_callerWants != 0 && m_written >= m_callerWants) {
            m_callerWants = 0;
            m_writtenSignal.notify_one();
        }
    }
}

void EngineLink::HandOver(Deadline deadline)
{
    Chunk& chunk = Filling();
    if (chunk.used == 0)
        return;
    chunk.deadline = deadline;
    const std::lock_guard lock(m_sendLock);
    ++m_handed;
    if (m_senderWaiting) {
        m_senderWaiting = false;
        m_sendSignal.notify_one();
    }
}

bool EngineLink::WaitWritten(std::uint64_t count, Deadline deadline)
{
    std::unique_lock lock(m_sendLock);
    if (m_written < count && !m_dead.load()) {
        m_callerWants = count;
        const bool written =
            m_writtenSignal.wait_until(lock, deadline, [&] { return m_written >= count || m_dead.load(); });
        m_callerWants = 0;
        if (!written) {
            // The lines before did not go out in time: the link is lost, as for a write of the caller's own.
            lock.unlock();
            MarkDead();
            return false;
        }
    }
    if (m_dead.load())
        return false;
    Chunk& next = Filling();
    next.used = 0;
    next.lines = 0;
    return true;
}

bool EngineLink::NextChunk(Deadline deadline)
{
    HandOver(deadline);
    // The chunk to fill next held chunk number m_handed - kChunks, which must have been written.
    return WaitWritten(m_handed + 1 > kChunks ? m_handed + 1 - kChunks : 0, deadline);
}

bool EngineLink::Flush(Deadline deadline)
{
    if (m_dead.load())
        return false;
    HandOver(deadline);
    return WaitWritten(m_handed, deadline);
}

int EngineLink::QueueLine(const std::uint8_t* line, std::size_t size, CallDeadline& deadline)
{
    if (m_dead.load() || m_stop.load())
        return -1;
    const std::size_t need = pr880::kHeaderSize + size;
    const std::size_t room = Filling().bytes.size();
    if (need > room) {
        // A line larger than a chunk goes out from the caller's buffer, after every line before it.
        if (!Flush(deadline.Get()))
            return -1;
        std::uint8_t header[pr880::kHeaderSize];
        pr880::PutHeader(header, pr880::MsgType::Line, static_cast<std::uint32_t>(size), 0);
        const std::span<const std::uint8_t> parts[2] = {{header, sizeof header}, {line, size}};
        const Deadline by = deadline.Get();
        return SendParts(parts, {&by, 1}) ? 1 : -1;
    }
    if (Filling().used + need > room && !NextChunk(deadline.Get()))
        return -1;
    Chunk& chunk = Filling();
    const auto now = CoarseNow();
    if (chunk.used == 0)
        m_oldestQueued = now;
    pr880::PutHeader(chunk.bytes.data() + chunk.used, pr880::MsgType::Line, static_cast<std::uint32_t>(size), 0);
    if (size > 0)
        std::memcpy(chunk.bytes.data() + chunk.used + pr880::kHeaderSize, line, size);
    chunk.used += need;
    ++chunk.lines;
    const bool due = chunk.used >= kFlushBytes || chunk.lines >= kQueuedLines || now - m_oldestQueued >= kFlushAge;
    if (due && !NextChunk(deadline.Get()))
        return -1;
    return 1;
}

std::optional<PrinterMessage> EngineLink::Call(pr880::MsgType type, std::span<const std::uint8_t> payload,
                                               std::span<const std::uint8_t> tail, Deadline deadline)
{
    if (!Flush(deadline))
        return std::nullopt;
    if (payload.size() + tail.size() > pr880::kMaxPayload)
        return std::nullopt;
    // A request whose time ran out before its turn came is not sent; the link stays as it is.
    if (Clock::now() >= deadline)
        return std::nullopt;
    if (++m_seq == 0)
        m_seq = 1;
    {
        std::lock_guard lock(m_mailLock);
        m_awaitedSeq = m_seq;
        m_mail.reset();
    }
    std::uint8_t header[pr880::kHeaderSize];
    pr880::PutHeader(header, type, static_cast<std::uint32_t>(payload.size() + tail.size()), m_seq);
    const std::span<const std::uint8_t> parts[3] = {{header, sizeof header}, payload, tail};
    if (!SendParts(parts, {&deadline, 1}))
        return std::nullopt;

    std::unique_lock lock(m_mailLock);
    m_mailSignal.wait_until(lock, deadline, [this] { return m_mail.has_value() || m_dead.load(); });
    m_awaitedSeq = 0;
    std::optional<PrinterMessage> reply = std::move(m_mail);
    m_mail.reset();
    const bool late = !reply && !m_dead.load();
    lock.unlock();
    // A printer that does not answer in time is taken for lost: later operations fail at once instead of
    // each waiting its whole limit again.
    if (late)
        MarkDead();
    return reply;
}

}  // namespace engine
