/*
 * Serves a PrinterModel over TCP. Start binds and listens, then runs AcceptLoop on its own thread.
 * Each accepted socket gets a Connection whose thread runs Serve: it decodes requests from one
 * receive buffer, passes each to the shared model, waits the model's reply delay and sends what
 * came back. Stop wakes the accept thread through a pipe, shuts down every socket and joins every
 * thread. Finished connections are reaped the next time a client is accepted.
 */
#include "printer/PrinterSimulator.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "printer/RequestDecoder.h"

namespace printer {

namespace {

constexpr std::size_t kReceiveBuffer = 4u << 20;

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE. Zero or an error other than EINTR gives false.
bool SendAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

PrinterSimulator::PrinterSimulator(Options options) : m_options(std::move(options)), m_model(m_options.dumpFolder)
{
    m_model.SetSwitches(m_options.switches);
}

PrinterSimulator::~PrinterSimulator() { Stop(); }

bool PrinterSimulator::Start()
{
    // A second Start while already listening changes nothing and reports success.
    if (m_listenFd >= 0)
        return true;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_options.port);
    if (::inet_pton(AF_INET, m_options.address.c_str(), &addr.sin_addr) != 1)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
        ::close(fd);
        return false;
    }
    // Reads back the bound port, so m_port holds the port the kernel chose when the options ask
    // for port 0.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_listenFd = fd;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void PrinterSimulator::Stop()
{
    if (m_listenFd < 0)
        return;
    // One byte on the wake pipe makes AcceptLoop's poll return through fds[1]; without it the join
    // below would block forever.
    const char wake = 1;
    [[maybe_unused]] const ssize_t w = ::write(m_wakePipe[1], &wake, 1);
    m_acceptThread.join();
    {
        std::lock_guard lock(m_connectionsLock);
        // Shutting a socket down makes that thread's recv return 0, so Serve leaves its loop and
        // the join can finish.
        for (Connection& c : m_connections)
            ::shutdown(c.fd, SHUT_RDWR);
    }
    // The serving threads take no lock of ours on their way out, so they can be joined here.
    for (Connection& c : m_connections) {
        c.thread.join();
        ::close(c.fd);
    }
    m_connections.clear();
    ::close(m_listenFd);
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
    m_listenFd = -1;
}

void PrinterSimulator::DropConnections()
{
    std::lock_guard lock(m_connectionsLock);
    // Only ends the links. The threads finish on their own and are joined and closed later by
    // ReapFinished or Stop.
    for (Connection& c : m_connections)
        if (!c.done.load())
            ::shutdown(c.fd, SHUT_RDWR);
}

int PrinterSimulator::ConnectionCount() const
{
    std::lock_guard lock(m_connectionsLock);
    int n = 0;
    for (const Connection& c : m_connections)
        n += c.done.load() ? 0 : 1;
    return n;
}

void PrinterSimulator::ReapFinished()
{
    std::lock_guard lock(m_connectionsLock);
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (it->done.load()) {
            // done is set as Serve's last step, so this join returns at once.
            it->thread.join();
            ::close(it->fd);
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void PrinterSimulator::AcceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake pipe is checked before the listening socket, so Stop wins even while a client
        // is waiting to be accepted.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Reaping here keeps finished connections from piling up between accepts.
        ReapFinished();
        std::lock_guard lock(m_connectionsLock);
        Connection& c = m_connections.emplace_back();
        c.fd = fd;
        c.thread = std::thread([this, &c] { Serve(c); });
    }
}

void PrinterSimulator::Serve(Connection& connection)
{
    const int fd = connection.fd;
    std::vector<std::uint8_t> buffer(kReceiveBuffer);
    std::vector<std::uint8_t> out;
    std::size_t start = 0;
    std::size_t filled = 0;
    // The decoder raises this to a message's full size when it answers NeedMore.
    std::size_t needed = pr880::kHeaderSize;
    Request request;
    bool open = true;
    while (open) {
        // Room for at least what the next message needs; lines are decoded where they were received.
        if (buffer.size() - start < needed || buffer.size() - filled < 64 * 1024) {
            std::memmove(buffer.data(), buffer.data() + start, filled - start);
            filled -= start;
            start = 0;
            if (buffer.size() < needed)
                buffer.resize(needed);
        }
        const ssize_t n = ::recv(fd, buffer.data() + filled, buffer.size() - filled, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += static_cast<std::size_t>(n);
        for (;;) {
            std::size_t consumed = 0;
            const auto status =
                RequestDecoder::Next({buffer.data() + start, filled - start}, request, consumed, needed);
            if (status == RequestDecoder::Status::Malformed) {
                open = false;
                break;
            }
            if (status == RequestDecoder::Status::NeedMore)
                break;
            needed = pr880::kHeaderSize;
            out.clear();
            const PrinterModel::Action action = m_model.Handle(request, out);
            start += consumed;
            // Asked for every request, even one with no reply, so the late switch's count of
            // requests stays right.
            const int delayMs = m_model.ReplyDelayMs(request.type);
            if (!out.empty()) {
                if (delayMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                if (!SendAll(fd, out)) {
                    open = false;
                    break;
                }
            }
            // The reply, if any, has already been sent before the link is dropped.
            if (action == PrinterModel::Action::Drop) {
                open = false;
                break;
            }
        }
        // Once everything received has been handled, reading starts again at the buffer's front
        // with no copy.
        if (start == filled)
            start = filled = 0;
    }
    ::shutdown(fd, SHUT_RDWR);
    connection.done.store(true);
}

}  // namespace printer
