/*
 * Checks LogMessage, which formats a printf-style line, puts the current tick and the time since
 * the previous line in front of it (both as seconds with milliseconds), and sends it as UTF-16
 * copy data to the window named TolvarLog. The fixture swaps the clock's tick source for an atomic
 * value, and OpenViewer opens a WindowEndpoint under that name which records every message it
 * receives. LogAt sets the tick and then runs the logging call on another thread, so that this
 * thread is free to serve the viewer. The constructor calls ResetLogMessageForTests, and the
 * destructor restores the real clock and sets the window handle back to 0.
 */
#include "common/LogMessage.h"
#include "platform/clock.h"
#include "platform/winmsg_endpoint.h"
#include "tests/platform/test_winmsg_support.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using platform::winmsg::CopyData;
using platform::winmsg::WindowEndpoint;
using winmsgtest::RunOffThread;

// The text of a line as it was sent: UTF-16LE up to its NUL.
QString Text(const CopyData& m)
{
    QString s;
    // Code units are taken from byte pairs, low byte first; an odd last byte is skipped because i
    // + 1 must stay inside the array.
    for (qsizetype i = 0; i + 1 < m.bytes.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(m.bytes[i]) |
                                                 (static_cast<unsigned char>(m.bytes[i + 1]) << 8));
        if (c == 0)
            break;
        s += QChar(c);
    }
    return s;
}

class LogMessageTest : public ::testing::Test {
protected:
    LogMessageTest()
    {
        ResetLogMessageForTests();
        // The tick source reads the atomic, so a tick set here is seen by LogMessage running on
        // the other thread.
        platform::clock::SetTickSourceForTests([this] { return tick.load(); });
    }
    ~LogMessageTest() override
    {
        platform::clock::SetTickSourceForTests(nullptr);
        SetLogMessageWindow(0);
    }

    // Opens the viewer window, which records every line.
    void OpenViewer()
    {
        // The handler keeps a copy of each message and answers 0.
        viewer = std::make_unique<WindowEndpoint>(QStringLiteral("TolvarLog"), [this](const CopyData& m) {
            lines.push_back(m);
            return std::int64_t{0};
        });
        ASSERT_TRUE(viewer->isOpen()) << viewer->errorString().toStdString();
    }

    // Sends one line at `atTick` from another thread while this one serves the viewer.
    void LogAt(std::uint32_t atTick, std::function<void()> call)
    {
        // The tick is stored before the call starts, so the line reads this tick and no other.
        tick = atTick;
        RunOffThread(call);
    }

    winmsgtest::PrivateWindowFolder folder;
    std::atomic<std::uint32_t> tick{0};
    std::unique_ptr<WindowEndpoint> viewer;
    std::vector<CopyData> lines;
};

// The lines logged at 1000, 2000 and 3000 reach no viewer, and they set no previous tick either:
// the first line that is sent, at 5250, shows 5.250 twice.
TEST_F(LogMessageTest, WithoutViewerNothingIsSentAndTheFirstLineShowsTheTickItself)
{
    for (std::uint32_t t : {1000u, 2000u, 3000u}) {
        tick = t;
        LogMessage("nobody listens %u", t);
    }
    OpenViewer();
    LogAt(5250, [] { LogMessage("first"); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Text(lines[0]), "[5.250][5.250] first\r\n");
}

TEST_F(LogMessageTest, SecondNumberIsTheTimeSinceThePreviousLine)
{
    struct Case {
        std::uint32_t previous;
        std::uint32_t now;
        const char* expected;
    };
    // In the wrap case, 1000 - 4294966796 taken modulo 2^32 is 500 + 1000 = 1500, which prints as
    // 1.500.
    const Case cases[] = {
        {10000, 11500, "[11.500][1.500] b\r\n"},
        {10000, 10000, "[10.000][0.000] b\r\n"},
        // The tick wraps after 49.7 days; the difference is taken as an unsigned 32-bit number.
        {4294966796u, 1000, "[1.000][1.500] b\r\n"},
    };
    OpenViewer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        lines.clear();
        LogAt(c.previous, [] { LogMessage("a"); });
        LogAt(c.now, [] { LogMessage("b"); });
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(Text(lines[1]), c.expected);
    }
}

TEST_F(LogMessageTest, LineIsATerminatedUtf16TextWithItsSizeAndTheWindow)
{
    OpenViewer();
    LogAt(1234, [] { LogMessage("size %d", 7); });
    // The handle set here is carried in wParam of every later line, while dwData stays 0.
    SetLogMessageWindow(0xABCDEF);
    LogAt(2234, [] { LogMessage("with window"); });
    ASSERT_EQ(lines.size(), 2u);
    const QString text = Text(lines[0]);
    EXPECT_EQ(text, "[1.234][1.234] size 7\r\n");
    // The size counts the terminating zero: 23 characters plus the NUL make 48 bytes.
    EXPECT_EQ(lines[0].bytes.size(), (text.size() + 1) * 2);
    EXPECT_TRUE(lines[0].bytes.endsWith(QByteArray(2, '\0')));
    EXPECT_EQ(lines[0].wParam, 0u);
    EXPECT_EQ(lines[0].dwData, 0u);
    EXPECT_EQ(lines[1].wParam, 0xABCDEFu);
    // The second number is 2234 - 1234 = 1000 ticks, shown as 1.000.
    EXPECT_EQ(Text(lines[1]), "[2.234][1.000] with window\r\n");
}

TEST_F(LogMessageTest, MessageIsFormattedBoundedAndNeverReadAsAFormat)
{
    const std::string a300(300, 'a');
    const std::string a254(254, 'a');
    // The 255-character cut falls between the two halves of the pair, so the whole pair is dropped
    // and 254 a's remain.
    const std::string smiley = a254 + "\xF0\x9F\x98\x80" + "tail";  // a pair of surrogates at 255 and 256
    struct Case {
        const char* name;
        std::function<void()> call;
        QString expected;
    };
    const Case cases[] = {
        {"cut to 255 characters", [&] { LogMessage("%s", a300.c_str()); }, QString(255, 'a')},
        {"no half character at the cut", [&] { LogMessage("%s", smiley.c_str()); }, QString(254, 'a')},
        {"format characters in the data", [] { LogMessage("%s", "%s%n%x"); }, "%s%n%x"},
        {"UTF-8 argument", [] { LogMessage("job %s", "Grüße 日本"); }, QString::fromUtf8("job Grüße 日本")},
        {"numbers", [] { LogMessage("%d/%u/%.2f/%ld", -3, 4u, 1.5, 9L); }, "-3/4/1.50/9"},
    };
    OpenViewer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        LogAt(3000, c.call);
        ASSERT_EQ(lines.size(), 1u);
        // mid skips the prefix by its length only, so a prefix with another time since the
        // previous line, as the first case can have, is not compared.
        EXPECT_EQ(Text(lines[0]).mid(QStringLiteral("[3.000][0.000] ").size()), c.expected + "\r\n");
    }
}

TEST_F(LogMessageTest, NumbersStayInTheCLocaleUnderAGermanLocale)
{
    // The machine may not carry a German locale: build one into the test's folder when it can be built.
    testsupport::TempFolder locales;
    // localedef builds the locale inside the temporary folder, and LOCPATH makes setlocale look
    // for locales there.
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8").string() + "' 2>/dev/null";
    if (std::system(command.c_str()) == 0)
        ::setenv("LOCPATH", locales.path().c_str(), 1);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    char probe[16];
    // The probe confirms that printf really writes a decimal comma before the test relies on the
    // German locale.
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    if (!german || std::string(probe) != "1,5") {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
        GTEST_SKIP() << "no German locale on this machine";
    }
    OpenViewer();
    LogAt(1500, [] { LogMessage("%.2f mm", 2.25); });
    // The C locale is restored before the assertions, because a failing ASSERT returns early and
    // would otherwise leave the German locale set.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    ASSERT_EQ(lines.size(), 1u);
    // 2.25 is written with a point even though the process locale uses a comma.
    EXPECT_EQ(Text(lines[0]), "[1.500][1.500] 2.25 mm\r\n");
}

TEST_F(LogMessageTest, LinesFromSeveralThreadsEachMeasureFromTheLineBefore)
{
    // Every tick read moves the clock on, so any line composed out of turn shows up as a wrong difference.
    std::atomic<std::uint32_t> next{100};
    platform::clock::SetTickSourceForTests([&] { return next.fetch_add(7); });
    OpenViewer();
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    // The writer threads run off this thread, because this thread has to serve the viewer while
    // they log.
    RunOffThread([] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < kEach; ++i)
                    LogMessage("thread %d line %d", t, i);
            });
        for (auto& th : threads)
            th.join();
    });
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach));
    const QRegularExpression form(R"(^\[(\d+)\.(\d{3})\]\[(\d+)\.(\d{3})\] thread \d line \d+\r\n$)");
    long previous = 0;
    for (const CopyData& m : lines) {
        const auto match = form.match(Text(m));
        ASSERT_TRUE(match.hasMatch()) << Text(m).toStdString();
        // Both stamps are turned back into milliseconds, for example 1.234 becomes 1234.
        const long now = match.captured(1).toLong() * 1000 + match.captured(2).toLong();
        const long since = match.captured(3).toLong() * 1000 + match.captured(4).toLong();
        // Starting from a previous value of 0 covers the first line, whose second number equals
        // its own tick.
        EXPECT_EQ(since, now - previous);
        previous = now;
    }
}

TEST_F(LogMessageTest, ViewerThatNeverAnswersCostsAtMostTheWaitLimit)
{
    // SilentWindow takes the TolvarLog name but never answers, so LogMessage can only return once
    // its wait limit runs out.
    winmsgtest::SilentWindow silent(u"TolvarLog");
    ASSERT_TRUE(silent.ok()) << silent.error();
    tick = 1000;
    QElapsedTimer t;
    t.start();
    LogMessage("into the void");
    const qint64 ms = t.elapsed();
    // The 50 ms allowance below the limit and the 1500 ms allowance above it absorb timer and
    // scheduling slack.
    EXPECT_GE(ms, kLogMessageTimeoutMs - 50);
    EXPECT_LT(ms, kLogMessageTimeoutMs + 1500);
}

}  // namespace
