// The link: how it opens and closes, what the callers of two threads get back, and how it ends when the
// printer drops it or asks a job to stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "engine/CallLimit.h"
#include "engine/TolvarPR880XT.h"
#include "platform/profile.h"
#include "tests/support/Loopback.h"
#include "tests/support/SimulatorFixture.h"

namespace {

using namespace std::chrono_literals;
using pr880::MsgType;
using testsupport::EngineLimit;
using testsupport::SimulatorFixture;

constexpr int kOpReadParam = 0x512;
constexpr int kOpWriteParam = 0x412;

PrintJobHeader Header(int bytesPerLine, int lines, int slots = 8)
{
    PrintJobHeader h{};
    h.Magic = 0x1234;
    h.ResolutionX = 720;
    h.ResolutionY = 720;
    h.BytesPerLine = bytesPerLine;
    h.LineCount = lines;
    h.PixelWidth = bytesPerLine * 8;
    h.SlotCount = slots;
    return h;
}

std::size_t CountOf(SimulatorFixture& sim, MsgType type)
{
    std::size_t n = 0;
    for (const auto& r : sim.Model().Record())
        n += r.type == type ? 1 : 0;
    return n;
}

std::chrono::milliseconds Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// A printer on a loopback port that answers the link's first request (ready, or the given bytes) and then
// goes quiet: a silent one takes in whatever comes and answers nothing, a deaf one reads nothing more, a slow
// one reads the next request at kSlowBytesPerSecond, answers it with 1 and then goes silent; one deaf in the
// middle of a job answers every request with 1 and reads kLinesBeforeDeaf raster lines, then reads nothing
// more.
class QuietPrinter {
public:
    enum class After { Silent, Deaf, Slow, DeafMidJob };
    static constexpr std::size_t kSlowChunk = 16 * 1024;
    static constexpr auto kSlowPause = 20ms;  // per chunk: 800 KiB/s
    static constexpr int kLinesBeforeDeaf = 3000;

    explicit QuietPrinter(After after, std::vector<unsigned char> firstAnswer = {})
    {
        m_listener = testsupport::ListenOnLoopback(m_port);
        m_peer =
            std::thread([this, after, answer = std::move(firstAnswer)]() mutable { Serve(after, std::move(answer)); });
    }

    ~QuietPrinter()
    {
        {
            std::lock_guard lock(m_lock);
            m_quit = true;
        }
        m_wake.notify_all();
        ::shutdown(m_listener, SHUT_RDWR);
        if (const int fd = m_connection.load(); fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
        m_peer.join();
        ::close(m_listener);
    }

    std::uint16_t Port() const { return m_port; }

private:
    // Reads `size` bytes into `out` (or drops them when `out` is null), `chunk` at a time with `pause` after
    // each; false when the link ends first.
    static bool ReadBytes(int fd, unsigned char* out, std::size_t size, std::size_t chunk = 64 * 1024,
                          std::chrono::milliseconds pause = 0ms)
    {
        std::vector<unsigned char> sink(out ? 0 : chunk);
        for (std::size_t got = 0; got < size;) {
            const std::size_t want = std::min(chunk, size - got);
            const ssize_t n = ::recv(fd, out ? out + got : sink.data(), want, MSG_WAITALL);
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
            if (pause > 0ms)
                std::this_thread::sleep_for(pause);
        }
        return true;
    }

    static void Answer(int fd, const unsigned char* request)
    {
        unsigned char answer[pr880::kHeaderSize + 4];
        pr880::PutHeader(answer, MsgType::Reply, 4, pr880::GetU32(request + 8));
        pr880::PutI32(answer + pr880::kHeaderSize, 1);
        ::send(fd, answer, sizeof answer, MSG_NOSIGNAL);
    }

    void Serve(After after, std::vector<unsigned char> answer)
    {
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        m_connection = fd;
        unsigned char request[pr880::kHeaderSize];
        ReadBytes(fd, request, sizeof request);
        if (answer.empty())
            Answer(fd, request);
        else
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        if (after == After::Slow && ReadBytes(fd, request, sizeof request) &&
            ReadBytes(fd, nullptr, pr880::GetU32(request + 4), kSlowChunk, kSlowPause))
            Answer(fd, request);
        for (int lines = 0; after == After::DeafMidJob && lines < kLinesBeforeDeaf;) {
            if (!ReadBytes(fd, request, sizeof request) || !ReadBytes(fd, nullptr, pr880::GetU32(request + 4)))
                break;
            if (pr880::GetU16(request + 2) == static_cast<std::uint16_t>(MsgType::Line))
                ++lines;
            else
                Answer(fd, request);
        }
        if (after != After::Deaf && after != After::DeafMidJob) {
            std::vector<char> sink(64 * 1024);
            while (::recv(fd, sink.data(), sink.size(), 0) > 0) {
            }
        } else {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_quit; });
        }
        m_connection = -1;
        ::close(fd);
    }

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<int> m_connection{-1};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_peer;
};

// Streams lines until EngineSendLine answers -1; the number of lines accepted, or -1 when it never did.
long StreamUntilRefused(long limit, int bytes = 1800)
{
    std::vector<unsigned char> line(static_cast<std::size_t>(bytes), 0x5A);
    for (long i = 0; i < limit; ++i)
        if (EngineSendLine(line.data(), bytes) == -1)
            return i;
    return -1;
}

TEST(EngineLink, OpenAnswersNoConnectionWhenNothingCanBeReached)
{
    SimulatorFixture sim;
    struct Case {
        const char* name;
        std::u16string address;
        bool nothingListening;
    } cases[] = {
        {"nothing listening", u"127.0.0.1", true},
        {"no address", u"", false},
        {"host name, not looked up", u"localhost", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.nothingListening)
            sim.PointAtNothing();
        platform::profile::WriteString(sim.MachineInfo(), u"TcpSetting", u"Address", c.address);
        EXPECT_EQ(EngineOpen(), -7);
        // Nothing is open, so nothing reaches a printer.
        EXPECT_EQ(EngineRunCommand(3), 0);
        EXPECT_EQ(EngineSendLine(reinterpret_cast<const unsigned char*>("ab"), 2), -1);
        sim.PointAtPrinter();
    }
    EXPECT_EQ(sim.Model().RecordSize(), 0u);
}

TEST(EngineLink, OpenAnswersReadyOrNotReadyAndReadsTheAddressAtEachOpen)
{
    SimulatorFixture sim;
    sim.PointAtNothing();
    EXPECT_EQ(EngineOpen(), -7);
    sim.PointAtPrinter();
    EXPECT_EQ(EngineOpen(), 1);
    EngineClose();
    sim.SetSwitches({.notReady = true});
    EXPECT_EQ(EngineOpen(), 0);
    EngineClose();
    EXPECT_EQ(CountOf(sim, MsgType::Hello), 2u);
}

TEST(EngineLink, SecondOpenerKeepsTheLinkUntilTheLastClose)
{
    SimulatorFixture sim;
    ASSERT_EQ(EngineOpen(), 1);  // a running job
    ASSERT_EQ(EngineOpen(), 1);  // a second job beside it
    EngineClose();               // the second job ends
    EXPECT_EQ(EngineRunCommand(5), 1) << "the running job's link was closed";
    EXPECT_EQ(sim.Printer().ConnectionCount(), 1);
    EngineClose();
    EXPECT_EQ(EngineRunCommand(5), 0);
    EXPECT_TRUE(SimulatorFixture::WaitFor([&] { return sim.Printer().ConnectionCount() == 0; }));
    EngineClose();  // one close too many changes nothing
    EXPECT_EQ(EngineOpen(), 1);
    EXPECT_EQ(EngineRunCommand(5), 1);
    EngineClose();
}

TEST(EngineLink, RepliesNeverCrossBetweenThreads)
{
    SimulatorFixture sim;
    ASSERT_EQ(EngineOpen(), 1);
    std::atomic<int> crossed{0};
    std::vector<std::thread> threads;
    for (int head = 0; head < 4; ++head) {
        threads.emplace_back([head, &crossed] {
            std::array<unsigned char, 60> frame{};
            for (int i = 0; i < 300; ++i) {
                // Write this head's drop speed, then read it back: the reply must be this thread's.
                frame.fill(0);
                frame[0] = static_cast<unsigned char>(head);
                frame[2] = static_cast<unsigned char>(i);
                if (EngineCommand(frame.data(), 60, kOpWriteParam, 0x2F << 8) == 0)
                    ++crossed;
                frame.fill(0);
                frame[0] = static_cast<unsigned char>(head);
                if (EngineCommand(frame.data(), 60, kOpReadParam, 0x0D << 8) == 0)
                    ++crossed;
                frame.fill(0xEE);
                if (GetData60(frame.data()) != 1 || frame[0] != head || frame[2] != static_cast<unsigned char>(i))
                    ++crossed;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(crossed.load(), 0);
    EngineClose();
}

TEST(EngineLink, ThreadSeesOnlyItsOwnReply)
{
    SimulatorFixture sim;
    ASSERT_EQ(EngineOpen(), 1);
    std::array<unsigned char, 60> frame{};
    ASSERT_NE(EngineCommand(frame.data(), 60, kOpReadParam, 0x10 << 8), 0);
    std::thread([] {
        std::array<unsigned char, 60> other{};
        EXPECT_EQ(GetData60(other.data()), 0) << "another thread's reply was handed out";
        EXPECT_EQ(EngineGetReplyWord(), -1);
    }).join();
    EXPECT_EQ(GetData60(frame.data()), 1);
    EXPECT_EQ(frame[0], 1);  // the version block's first word
    EngineClose();
}

TEST(EngineLink, FailedRequestLeavesNoStaleReply)
{
    SimulatorFixture sim;
    ASSERT_EQ(EngineOpen(), 1);
    std::array<unsigned char, 60> frame{};
    ASSERT_NE(EngineCommand(frame.data(), 60, kOpReadParam, 0x10 << 8), 0);
    EngineClose();
    EXPECT_EQ(EngineCommand(frame.data(), 60, kOpReadParam, 0x10 << 8), 0);
    frame.fill(0xAB);
    EXPECT_EQ(GetData60(frame.data()), 0);
    EXPECT_EQ(frame[0], 0xAB) << "the frame must be left as it was";
    EXPECT_EQ(EngineGetReplyWord(), -1);
}

// On a lost link every call fails at once; the next open, once the last opener has closed, connects afresh
// to the printer of the fixture.
void ExpectLostUntilTheNextOpen(SimulatorFixture& sim, const EngineLimit& limit)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetMachineStatus(), -1);
    EXPECT_EQ(EngineSendLine(reinterpret_cast<const unsigned char*>("x"), 1), -1);
    EXPECT_EQ(EngineEndJob(), 0);
    EXPECT_LT(Since(start), limit(0.5)) << "a call on the lost link waited again";
    EngineClose();
    sim.SetSwitches({});
    sim.PointAtPrinter();
    ASSERT_EQ(EngineOpen(), 1);
    EXPECT_EQ(GetEngineHwVersion(), 2);
    EngineClose();
}

TEST(EngineLink, SlowPrinterMakesACallFailInTimeAndTheLinkLostUntilTheNextOpen)
{
    const EngineLimit limit(700);
    SimulatorFixture sim;
    ASSERT_EQ(EngineOpen(), 1);
    sim.SetSwitches({.slowMs = 1500});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(EngineRunCommand(4), 0);
    EXPECT_LT(Since(start), limit(1.7));
    // The late answer cannot be taken for the answer to a later call: that goes on another link.
    ExpectLostUntilTheNextOpen(sim, limit);
}

// A link opened to a printer that then goes quiet, with the test's short limit.
struct QuietLink {
    explicit QuietLink(QuietPrinter::After after, int limitMs = 700) : limit(limitMs), printer(after)
    {
        sim.PointAt(printer.Port());
    }
    const EngineLimit limit;
    SimulatorFixture sim;
    QuietPrinter printer;
};

// Eight threads call at once and the printer never answers: each call's limit covers its wait for its turn,
// and the first unanswered call leaves the link lost for the others, so none waits longer than one limit.
TEST(EngineLink, EightCallersOfASilentPrinterAllEndWithinOneLimit)
{
    QuietLink link(QuietPrinter::After::Silent);
    ASSERT_EQ(EngineOpen(), 1);
    std::array<int, 8> results{};
    std::array<std::chrono::milliseconds, 8> took{};
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t k = 0; k < results.size(); ++k) {
        threads.emplace_back([&, k] {
            results[k] = EngineRunCommand(static_cast<int>(k) + 1);
            took[k] = Since(start);
        });
    }
    for (auto& t : threads)
        t.join();
    for (std::size_t k = 0; k < results.size(); ++k) {
        EXPECT_EQ(results[k], 0) << k;
        EXPECT_LT(took[k], link.limit(1.7)) << "caller " << k;
    }
    ExpectLostUntilTheNextOpen(link.sim, link.limit);
}

// A printer that stops reading: a line far larger than the socket takes ends at the call's one deadline, not
// a limit per partial write.
TEST(EngineLink, DeafPrinterEndsALongLineWithinItsLimit)
{
    QuietLink link(QuietPrinter::After::Deaf);
    ASSERT_EQ(EngineOpen(), 1);
    const std::vector<unsigned char> line(48u << 20, 0x5A);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(EngineSendLine(line.data(), static_cast<int>(line.size())), -1);
    EXPECT_GE(Since(start), link.limit(0.9));
    EXPECT_LT(Since(start), link.limit(1.7));
    ExpectLostUntilTheNextOpen(link.sim, link.limit);
}

// A printer that stops reading in the middle of a job: the lines already handed over wait for room on the
// link, and the job still ends within a line's limit, with -1 from the next line and every call after it.
TEST(EngineLink, PrinterThatStopsReadingMidJobEndsTheJobWithinItsLimit)
{
    QuietLink link(QuietPrinter::After::DeafMidJob);
    ASSERT_EQ(EngineOpen(), 1);
    const PrintJobHeader header = Header(1800, 1000000);
    ASSERT_GT(EngineStartJob(&header, u"deaf"), 0);
    const std::vector<unsigned char> line(1800, 0xA5);
    long accepted = 0;
    bool refused = false;
    std::chrono::milliseconds longest{0};
    const auto start = std::chrono::steady_clock::now();
    // Far more lines than the printer's and the link's buffers hold, for as long as the test waits.
    while (!refused && accepted < 2000000 && Since(start) < link.limit(4)) {
        const auto before = std::chrono::steady_clock::now();
        refused = EngineSendLine(line.data(), static_cast<int>(line.size())) == -1;
        longest = std::max(longest, Since(before));
        accepted += refused ? 0 : 1;
    }
    const auto took = Since(start);
    ASSERT_TRUE(refused) << "the lines never stopped going in";
    EXPECT_GE(accepted, QuietPrinter::kLinesBeforeDeaf);
    EXPECT_LT(longest, link.limit(1.7)) << "a line waited longer than its limit";
    EXPECT_LT(took, link.limit(2)) << "the job did not end within a line's limit of the printer going deaf";
    ExpectLostUntilTheNextOpen(link.sim, link.limit);
}

// A call that carries data gets the call's limit plus 2 s per MiB, counted by the byte and rounded up.
TEST(EngineLink, TheLimitOfADataCallGrowsWithItsSize)
{
    using std::chrono::milliseconds;
    struct Case {
        int limitMs;
        std::size_t bytes;
        long expectedMs;
    } cases[] = {
        {10000, 0, 10000},
        {10000, 1u << 20, 12000},
        {300, 1, 301},
        {300, 512u << 10, 1300},
        {10000, std::size_t{TOLVAR_ENGINE_MAX_DATA}, 10000 + 256 * 2000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::DataCallLimit(milliseconds(c.limitMs), c.bytes).count(), c.expectedMs) << c.bytes;
}

// An image that a slow link takes far longer to carry than the call's own limit still goes out whole.
TEST(EngineLink, AnImageGoesOutOverALinkSlowerThanTheCallLimit)
{
    QuietLink link(QuietPrinter::After::Slow, 300);
    ASSERT_EQ(EngineOpen(), 1);
    const std::vector<unsigned char> image(1u << 20, 0xC3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FwWData(image.data(), static_cast<int>(image.size()), 0), 1);
    EXPECT_GT(Since(start), link.limit(2)) << "the printer read the image slower than that";
    EngineClose();
}

// A printer that never answers an image still ends the call, at the limit its size gives.
TEST(EngineLink, DeafPrinterEndsAnImageWithinItsSizedLimit)
{
    QuietLink link(QuietPrinter::After::Deaf, 400);
    ASSERT_EQ(EngineOpen(), 1);
    const std::vector<unsigned char> image(512u << 10, 0x3C);
    const auto sized = engine::DataCallLimit(link.limit(), image.size());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FwWData(image.data(), static_cast<int>(image.size()), 1), 0);
    EXPECT_GE(Since(start), sized * 9 / 10);
    EXPECT_LT(Since(start), sized + link.limit(1.7));
    ExpectLostUntilTheNextOpen(link.sim, link.limit);
}

TEST(EngineLink, DroppedLinkEndsTheLineStreamAndEveryCallFails)
{
    SimulatorFixture sim;
    sim.SetSwitches({.dropAfterLines = 1000});
    ASSERT_EQ(EngineOpen(), 1);
    const PrintJobHeader header = Header(1800, 100000);
    ASSERT_GT(EngineStartJob(&header, u"drop"), 0);
    const long accepted = StreamUntilRefused(2000000);
    ASSERT_GE(accepted, 1000) << "the stream never ended";
    EXPECT_EQ(sim.Model().LineCount(), 1000u) << "lines after the drop reached the printer";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(EngineSendLine(reinterpret_cast<const unsigned char*>("x"), 1), -1);
    EXPECT_EQ(EngineCancelJob(), 0);
    EXPECT_EQ(EngineEndJob(), 0);
    EXPECT_EQ(GetMachineStatus(), -1);
    EXPECT_EQ(EngineCommand(nullptr, 0, 990, 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "a call waited on a dropped link";
    EngineClose();
    // The next job connects afresh.
    sim.SetSwitches({});
    EXPECT_EQ(EngineOpen(), 1);
    EXPECT_EQ(EngineRunCommand(1), 1);
    EngineClose();
}

TEST(EngineLink, StopAskedByThePrinterComesBackAtTheNextLine)
{
    SimulatorFixture sim;
    sim.SetSwitches({.stopAfterLines = 500});
    ASSERT_EQ(EngineOpen(), 1);
    const PrintJobHeader header = Header(1800, 100000);
    ASSERT_GT(EngineStartJob(&header, u"stop"), 0);
    const long accepted = StreamUntilRefused(2000000);
    ASSERT_GE(accepted, 500);
    EXPECT_EQ(EngineSendLine(reinterpret_cast<const unsigned char*>("x"), 1), -1) << "the stop must stay";
    // The link is still there for the cancel; the next job starts without the stop.
    EXPECT_EQ(EngineCancelJob(), 1);
    EXPECT_EQ(EngineEndJob(), 1);
    sim.SetSwitches({});
    ASSERT_GT(EngineStartJob(&header, u"next"), 0);
    EXPECT_EQ(EngineSendLine(reinterpret_cast<const unsigned char*>("x"), 1), 1);
    EngineEndJob();
    EngineClose();
}

TEST(EngineLink, StopAskedAtTheStartRefusesTheFirstLine)
{
    SimulatorFixture sim;
    sim.SetSwitches({.stopAfterLines = 0});
    ASSERT_EQ(EngineOpen(), 1);
    const PrintJobHeader header = Header(16, 10);
    ASSERT_GT(EngineStartJob(&header, u"stop at once"), 0);
    const unsigned char line[16] = {};
    EXPECT_EQ(EngineSendLine(line, 16), -1);
    EngineCancelJob();
    EngineClose();
}

TEST(EngineLink, LinesArriveInOrderWithTheirBytes)
{
    SimulatorFixture sim;
    ASSERT_EQ(EngineOpen(), 1);
    const PrintJobHeader header = Header(3, 300, 1);
    ASSERT_GT(EngineStartJob(&header, u"order"), 0);
    for (int i = 0; i < 300; ++i) {
        const unsigned char line[3] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 7};
        ASSERT_EQ(EngineSendLine(line, 3), 1);
    }
    // A large line goes out whole.
    std::vector<unsigned char> big(1u << 20, 0x33);
    ASSERT_EQ(EngineSendLine(big.data(), static_cast<int>(big.size())), 1);
    ASSERT_EQ(EngineEndJob(), 1);
    int index = 0;
    for (const auto& r : sim.Model().Record()) {
        if (r.type != MsgType::Line)
            continue;
        if (index < 300) {
            ASSERT_EQ(r.bytes, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(index),
                                                          static_cast<std::uint8_t>(index >> 8), 7}));
        } else {
            EXPECT_EQ(r.bytes.size(), big.size());
        }
        ++index;
    }
    EXPECT_EQ(index, 301);
    EngineClose();
}

TEST(EngineLink, GarbageFromThePrinterEndsTheLinkWithoutACrash)
{
    SimulatorFixture sim;
    // A peer that answers the first request with bytes that are no message.
    QuietPrinter printer(QuietPrinter::After::Silent, {0x50, 0x52, 0x00, 0x80, 0xFF, 0xFF, 0, 0, 1, 0, 0, 0, 9, 9, 9});
    sim.PointAt(printer.Port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(EngineOpen(), 0) << "a connection was made, but no printer answered";
    EXPECT_EQ(EngineRunCommand(1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EngineClose();
}

}  // namespace
