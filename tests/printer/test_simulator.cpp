// The simulator on its socket: what it does with broken input, what it writes into its dump folder, and the
// contracts its switches and machine state keep: busy polls after every job, the stop request on the N-th
// line, the fibre status pass.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "printer/LineChecksum.h"
#include "printer/PrinterSimulator.h"
#include "tests/support/TempFolder.h"

namespace {

using pr880::MsgType;

std::vector<std::uint8_t> Message(MsgType type, const std::vector<std::uint8_t>& payload, std::uint32_t seq,
                                  std::uint16_t magic = pr880::kMagic)
{
    std::vector<std::uint8_t> bytes(pr880::kHeaderSize + payload.size());
    pr880::PutHeader(bytes.data(), type, static_cast<std::uint32_t>(payload.size()), seq);
    pr880::PutU16(bytes.data(), magic);
    std::copy(payload.begin(), payload.end(), bytes.begin() + pr880::kHeaderSize);
    return bytes;
}

std::vector<std::uint8_t> Ints(std::initializer_list<std::int32_t> values)
{
    std::vector<std::uint8_t> out(4 * values.size());
    std::size_t i = 0;
    for (std::int32_t v : values)
        pr880::PutI32(out.data() + 4 * i++, v);
    return out;
}

// A bare client speaking the wire format.
class RawClient {
public:
    explicit RawClient(std::uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    ~RawClient() { ::close(m_fd); }

    void Send(const std::vector<std::uint8_t>& bytes)
    {
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    struct Received {
        MsgType type{};
        std::vector<std::uint8_t> payload;
    };
    // The next message the printer sends; nothing when it closed the link (or said nothing in time).
    std::optional<Received> Next()
    {
        std::uint8_t header[pr880::kHeaderSize];
        if (!ReadExactly(header, sizeof header))
            return std::nullopt;
        Received message{static_cast<MsgType>(pr880::GetU16(header + 2)),
                         std::vector<std::uint8_t>(pr880::GetU32(header + 4))};
        if (!ReadExactly(message.payload.data(), message.payload.size()))
            return std::nullopt;
        return message;
    }

    // The next reply, and whether a stop request came before it.
    std::optional<Received> NextReply(bool* stopFirst = nullptr)
    {
        if (stopFirst)
            *stopFirst = false;
        for (;;) {
            std::optional<Received> message = Next();
            if (!message || message->type == MsgType::Reply)
                return message;
            if (message->type == MsgType::StopRequest && stopFirst)
                *stopFirst = true;
        }
    }

    // The result of the next reply; nothing when the printer closed the link (or said nothing in time).
    std::optional<std::int32_t> NextResult()
    {
        const std::optional<Received> reply = NextReply();
        if (!reply || reply->payload.size() < 4)
            return std::nullopt;
        return pr880::GetI32(reply->payload.data());
    }

    std::optional<std::int32_t> Ask(MsgType type, const std::vector<std::uint8_t>& payload = {})
    {
        Send(Message(type, payload, ++m_seq));
        return NextResult();
    }
    // Sends a request, after the messages `before` in the same write, and returns its reply, telling whether
    // a stop request came before it.
    std::optional<Received> AskNoting(MsgType type, const std::vector<std::uint8_t>& payload, bool& stopFirst,
                                      std::vector<std::uint8_t> before = {})
    {
        const std::vector<std::uint8_t> request = Message(type, payload, ++m_seq);
        before.insert(before.end(), request.begin(), request.end());
        Send(before);
        return NextReply(&stopFirst);
    }

    bool ClosedByPeer()
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            return false;
        char c;
        return ::recv(m_fd, &c, 1, 0) <= 0;
    }

private:
    bool ReadExactly(std::uint8_t* to, std::size_t size)
    {
        std::size_t got = 0;
        while (got < size) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                return false;
            const ssize_t n = ::recv(m_fd, to + got, size - got, 0);
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

    int m_fd = -1;
    std::uint32_t m_seq = 0;
};

std::string FileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Simulator, PayloadsThatDoNotFitTheirTypeAreRefusedAndTheLinkStays)
{
    printer::PrinterSimulator sim;
    ASSERT_TRUE(sim.Start());
    RawClient client(sim.Port());
    const struct {
        const char* name;
        MsgType type;
        std::vector<std::uint8_t> payload;
    } cases[] = {
        {"hello with a payload", MsgType::Hello, {1}},
        {"command without its integers", MsgType::Command, {1, 2, 3}},
        {"command frame above 60 bytes", MsgType::Command, std::vector<std::uint8_t>(8 + 61)},
        {"job header cut short", MsgType::StartJob, std::vector<std::uint8_t>(75)},
        {"job name of odd length", MsgType::StartJob, std::vector<std::uint8_t>(77)},
        {"kPa of four bytes", MsgType::NPressureKpa, {0, 0, 0, 0}},
        {"unknown type", static_cast<MsgType>(0x7777), {}},
        {"a reply sent to the printer", MsgType::Reply, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client.Ask(c.type, c.payload), 0);
    }
    EXPECT_EQ(client.Ask(MsgType::Hello), 1);
}

TEST(Simulator, BrokenFramingClosesOnlyThatLink)
{
    printer::PrinterSimulator sim;
    ASSERT_TRUE(sim.Start());
    const std::vector<std::vector<std::uint8_t>> streams = {
        Message(MsgType::Hello, {}, 1, 0x1111),                        // wrong magic
        {0x50, 0x52, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1},  // payload above the limit
    };
    for (const auto& bytes : streams) {
        RawClient client(sim.Port());
        client.Send(bytes);
        EXPECT_TRUE(client.ClosedByPeer());
    }
    {
        RawClient cutShort(sim.Port());  // half a message, then gone
        cutShort.Send({0x50, 0x52, 0x03, 0x00, 0x50});
    }
    RawClient client(sim.Port());
    EXPECT_EQ(client.Ask(MsgType::Hello), 1);
}

TEST(Simulator, DumpHoldsTheJobHeaderEachChannelAsPbmCutsAndUploads)
{
    testsupport::TempFolder dump;
    printer::PrinterSimulator sim({.dumpFolder = dump.path()});
    ASSERT_TRUE(sim.Start());
    RawClient client(sim.Port());

    std::vector<std::uint8_t> start(76);
    const std::int32_t fields[19] = {0x1234, 720, 720, 2, 3, 10, 0, 2, 1, 1, 2, 0, 0, 2, 1, 283, 0, 0, 15};
    for (int i = 0; i < 19; ++i)
        pr880::PutI32(start.data() + 4 * i, fields[i]);
    for (char16_t c : std::u16string(u"poster")) {
        start.push_back(static_cast<std::uint8_t>(c));
        start.push_back(0);
    }
    ASSERT_EQ(client.Ask(MsgType::StartJob, start), 1);
    // Three rows of two channels; channel 1's rows are one byte short and one byte long.
    const std::vector<std::vector<std::uint8_t>> lines = {{0xFF, 0xC0},       {0x81},       {0x01, 0x40},
                                                          {0x00, 0x00, 0x77}, {0xAA, 0x80}, {0x55, 0x40}};
    for (const auto& line : lines)
        client.Send(Message(MsgType::Line, line, 0));
    ASSERT_EQ(client.Ask(MsgType::EndJob), 1);

    ASSERT_EQ(client.Ask(MsgType::StartCut, Ints({3200, 0, 1411, 2})), 1);
    ASSERT_EQ(client.Ask(MsgType::CutData, {'I', 'N', ';'}), 1);
    std::vector<std::uint8_t> upload = Ints({2});
    upload.insert(upload.end(), {9, 8, 7});
    ASSERT_EQ(client.Ask(MsgType::FwData, upload), 1);

    const auto header = FileText(dump / "job0001.header.txt");
    for (const char* expected : {"Name=poster\n", "Magic=4660\n", "SlotCount=2\n", "PosXDots=283\n", "Reserved18=15\n",
                                 "Lines=6\n", "End=complete\n"})
        EXPECT_NE(header.find(expected), std::string::npos) << expected;
    EXPECT_EQ(FileText(dump / "job0001.header.bin"), std::string(start.begin(), start.begin() + 76));
    // PixelWidth 10 fits the two-byte lines: rows of two bytes, a short line padded, a long one cut.
    EXPECT_EQ(FileText(dump / "job0001.ch0.pbm"),
              std::string("P4\n        10          3\n") + std::string("\xFF\xC0\x01\x40\xAA\x80", 6));
    EXPECT_EQ(FileText(dump / "job0001.ch1.pbm"),
              std::string("P4\n        10          3\n") + std::string("\x81\x00\x00\x00\x55\x40", 6));
    EXPECT_EQ(FileText(dump / "cut0001.txt"), "X=3200\nY=0\nHeight=1411\nType=2\n");
    EXPECT_EQ(FileText(dump / "cut0001.plt"), "IN;");
    EXPECT_EQ(FileText(dump / "upload0001.loader.bin"), "\x09\x08\x07");
}

TEST(Simulator, RecordKeepsEveryRequestInOrder)
{
    printer::PrinterSimulator sim;
    ASSERT_TRUE(sim.Start());
    RawClient client(sim.Port());
    client.Ask(MsgType::Hello);
    client.Ask(MsgType::RunCommand, Ints({12}));
    client.Send(Message(MsgType::Line, {1, 2}, 0));
    client.Ask(MsgType::EndJob);
    const auto record = sim.Model().Record();
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[0].type, MsgType::Hello);
    EXPECT_EQ(record[1].ints[0], 12);
    EXPECT_EQ(record[2].bytes, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(record[3].type, MsgType::EndJob);
}

TEST(Simulator, EachJobKeepsTheCountAndChecksumOfItsLinesInOrder)
{
    printer::PrinterSimulator sim;
    ASSERT_TRUE(sim.Start());
    RawClient client(sim.Port());
    std::vector<std::uint8_t> start(76);
    pr880::PutI32(start.data(), 0x1234);
    // Lengths around the checksum's blocks of 32 bytes and words of 8: a block, a word and 5 bytes; many
    // blocks; one word of zeros; a word and a byte of zeros.
    std::vector<std::vector<std::uint8_t>> lines = {std::vector<std::uint8_t>(45), std::vector<std::uint8_t>(1800),
                                                    std::vector<std::uint8_t>(8), std::vector<std::uint8_t>(9)};
    for (std::size_t i = 0; i < lines[0].size(); ++i)
        lines[0][i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t i = 0; i < lines[1].size(); ++i)
        lines[1][i] = static_cast<std::uint8_t>(i * i + 3 * i + 1);
    const auto job = [&](const std::vector<std::vector<std::uint8_t>>& sent) {
        EXPECT_EQ(client.Ask(MsgType::StartJob, start), 1);
        // The lines and the job's end in one write.
        std::vector<std::uint8_t> bytes;
        for (const auto& line : sent) {
            const auto message = Message(MsgType::Line, line, 0);
            bytes.insert(bytes.end(), message.begin(), message.end());
        }
        const auto end = Message(MsgType::EndJob, {}, 0x7000);
        bytes.insert(bytes.end(), end.begin(), end.end());
        client.Send(bytes);
        EXPECT_EQ(client.NextResult(), 1);
        return sim.Model().LastJobLines();
    };
    printer::LineChecksum expected;
    for (const auto& line : lines)
        expected.Add(line);

    const auto first = job(lines);
    EXPECT_EQ(first.count, 4);
    EXPECT_EQ(first.checksum, expected.Value());
    // A new job counts afresh.
    const auto again = job(lines);
    EXPECT_EQ(again.count, 4);
    EXPECT_EQ(again.checksum, expected.Value());

    const auto changed = [&](auto change) {
        auto copy = lines;
        change(copy);
        return copy;
    };
    const struct {
        const char* name;
        std::vector<std::vector<std::uint8_t>> sent;
    } others[] = {
        {"two lines swapped", changed([](auto& l) { std::swap(l[0], l[1]); })},
        {"the last line missing", changed([](auto& l) { l.pop_back(); })},
        {"a line of zeros one byte shorter", changed([](auto& l) { l[3].pop_back(); })},
        {"two words of one lane swapped", changed([](auto& l) { std::swap_ranges(&l[1][0], &l[1][8], &l[1][32]); })},
        {"two words of neighbouring lanes swapped",
         changed([](auto& l) { std::swap_ranges(&l[1][0], &l[1][8], &l[1][8]); })},
        {"a byte of the tail changed", changed([](auto& l) { l[0][44] ^= 0x10; })},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        EXPECT_NE(job(other.sent).checksum, expected.Value());
    }
}

// A job header the printer takes: the magic and nothing else.
std::vector<std::uint8_t> StartHeader()
{
    std::vector<std::uint8_t> start(76);
    pr880::PutI32(start.data(), 0x1234);
    return start;
}

// After every job, ended or cancelled, the set number of status polls answer 0 (busy) before the set status:
// the busy polls are armed again by each job, not once. While a job runs every poll answers 0.
TEST(Simulator, BusyPollsAreArmedAgainAfterEveryJob)
{
    printer::PrinterSimulator sim;
    ASSERT_TRUE(sim.Start());
    sim.Model().SetMachineStatus(3, 2);
    RawClient client(sim.Port());
    for (MsgType end : {MsgType::EndJob, MsgType::CancelJob, MsgType::EndJob}) {
        SCOPED_TRACE(end == MsgType::EndJob ? "ended" : "cancelled");
        ASSERT_EQ(client.Ask(MsgType::StartJob, StartHeader()), 1);
        EXPECT_EQ(client.Ask(MsgType::MachineStatus), 0);
        ASSERT_EQ(client.Ask(end), 1);
        std::vector<std::int32_t> polls;
        for (int i = 0; i < 4; ++i)
            polls.push_back(client.Ask(MsgType::MachineStatus).value_or(-99));
        EXPECT_EQ(polls, (std::vector<std::int32_t>{0, 0, 3, 3}));
    }
}

// Asked to stop after N lines (pr880sim --stop-after N), the printer sends its stop request right after the
// N-th line of the job, and only then; with N 0 before its answer to the job's start.
TEST(Simulator, TheStopRequestComesOnTheNthLineAndOnlyThere)
{
    for (int n : {0, 1, 3, 5}) {
        SCOPED_TRACE(n);
        printer::PrinterSimulator sim({.switches = {.stopAfterLines = n}});
        ASSERT_TRUE(sim.Start());
        RawClient client(sim.Port());
        std::vector<int> stops;  // after how many lines a stop request came
        bool stop = false;
        ASSERT_TRUE(client.AskNoting(MsgType::StartJob, StartHeader(), stop));
        if (stop)
            stops.push_back(0);
        for (int line = 1; line <= 6; ++line) {
            ASSERT_TRUE(client.AskNoting(MsgType::Hello, {}, stop,
                                         Message(MsgType::Line, {static_cast<std::uint8_t>(line)}, 0)));
            if (stop)
                stops.push_back(line);
        }
        EXPECT_EQ(stops, std::vector<int>{n});
    }
}

// The fibre status is read for a pass of 1 or more; a pass below 1 is refused, with no counts.
TEST(Simulator, AFibreStatusPassBelowOneIsRefused)
{
    printer::PrinterSimulator sim;
    ASSERT_TRUE(sim.Start());
    sim.Model().SetFiberCounts(700, 690, 3);
    RawClient client(sim.Port());
    for (std::int32_t pass : {-1, 0, 1, 2}) {
        SCOPED_TRACE(pass);
        bool stop = false;
        const auto reply = client.AskNoting(MsgType::FiberStatus, Ints({pass}), stop);
        ASSERT_TRUE(reply);
        ASSERT_GE(reply->payload.size(), 4u);
        if (pass < 1) {
            EXPECT_EQ(pr880::GetI32(reply->payload.data()), 0);
            EXPECT_EQ(reply->payload.size(), 4u);
            continue;
        }
        EXPECT_EQ(pr880::GetI32(reply->payload.data()), 1);
        ASSERT_EQ(reply->payload.size(), 10u);
        EXPECT_EQ(pr880::GetU16(reply->payload.data() + 4), 700);
        EXPECT_EQ(pr880::GetU16(reply->payload.data() + 6), 690);
        EXPECT_EQ(pr880::GetU16(reply->payload.data() + 8), 3);
    }
}

}  // namespace
