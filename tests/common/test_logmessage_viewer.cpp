// The log viewer stand-in, run as its own program, printing what LogMessage sends.
#include "common/LogMessage.h"
#include "platform/clock.h"
#include "platform/winmsg.h"
#include "tests/platform/test_winmsg_support.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QString ViewerProgram() { return winmsgtest::BuildDir() + "/logview/tolvarlog"; }

TEST(LogViewer, PrintsEachLineAndEndsCleanlyOnSigterm)
{
    winmsgtest::PrivateWindowFolder folder;
    ResetLogMessageForTests();
    platform::clock::SetTickSourceForTests([] { return 2500u; });

    QProcess viewer;
    viewer.start(ViewerProgram(), {});
    ASSERT_TRUE(viewer.waitForStarted(10000)) << viewer.errorString().toStdString();
    ASSERT_TRUE(winmsgtest::WaitUntil([] { return platform::winmsg::FindWindow(u"TolvarLog"); }));

    // The viewer prints and flushes a line before it answers, so the line is there when LogMessage returns.
    LogMessage("job %s done", "Grüße");
    LogMessage("%s", "second");
    QByteArray out;
    for (int i = 0; i < 100 && out.count('\n') < 2; ++i) {
        viewer.waitForReadyRead(100);
        out += viewer.readAllStandardOutput();
    }
    EXPECT_EQ(QString::fromUtf8(out), QString::fromUtf8("[2.500][2.500] job Grüße done\n[2.500][0.000] second\n"));

    // A second viewer finds the window taken and says so.
    QProcess second;
    second.start(ViewerProgram(), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("already exists"));
    EXPECT_TRUE(platform::winmsg::FindWindow(u"TolvarLog"));

    ::kill(static_cast<pid_t>(viewer.processId()), SIGTERM);
    ASSERT_TRUE(viewer.waitForFinished(10000));
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);
    EXPECT_FALSE(platform::winmsg::FindWindow(u"TolvarLog"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.folder()));

    platform::clock::SetTickSourceForTests(nullptr);
}

}  // namespace
