// The simulator program's fault options, met through the engine library as a page meets them: the printer
// answers ready, and only the one call each option names fails.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/TolvarPR880XT.h"
#include "platform/profile.h"
#include "tests/support/SimulatorFixture.h"

namespace {

QString Program() { return QString::fromLocal8Bit(std::getenv("TOLVAR_BUILD_DIR")) + "/printer/pr880sim"; }

TEST(SimulatorProgram, FaultOptionsComeWithAPrinterThatAnswersReady)
{
    // The fixture lays out the program folder; the engine is pointed at the program instead of the
    // fixture's own simulator.
    testsupport::SimulatorFixture folder;
    QProcess sim;
    sim.start(Program(), {"--listen", "127.0.0.1:0", "--fail-read", "0x1E", "--refuse-cut", "--stall-upload", "5"});
    ASSERT_TRUE(sim.waitForStarted()) << sim.errorString().toStdString();
    QString said;
    while (!said.contains('\n') && sim.waitForReadyRead(20000))
        said += QString::fromUtf8(sim.readAllStandardOutput());
    const auto match = QRegularExpression(R"(listening on 127\.0\.0\.1:(\d+))").match(said);
    ASSERT_TRUE(match.hasMatch()) << said.toStdString();
    platform::profile::WriteString(folder.MachineInfo(), u"TcpSetting", u"Port", match.captured(1).toStdU16String());

    ASSERT_EQ(EngineOpen(), 1);
    std::array<unsigned char, 60> frame{};
    EXPECT_EQ(EngineCommand(frame.data(), 60, 0x512, 0x1E << 8), 0);
    EXPECT_EQ(EngineCommand(frame.data(), 60, 0x512, 0x1D << 8), 1);
    EXPECT_EQ(EngineStartCut(3200, 0, 0, 1), 0);
    EXPECT_EQ(EngineRunCommand(5), 1);
    ASSERT_EQ(FwWData(frame.data(), 60, 0), 1);
    std::pair<int, int> last;
    for (int poll = 0; poll < 12; ++poll)
        last = {FwRStatus(), FwRPercentage()};
    EXPECT_EQ(last, (std::pair<int, int>{5, 25}));
    EngineClose();

    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(20000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
}

TEST(SimulatorProgram, RefusesFaultValuesOutOfRange)
{
    const QStringList bad[] = {{"--fail-read", "256"}, {"--fail-read", "-1"},    {"--fail-read", "0x"},
                               {"--fail-read", "1e"},  {"--stall-upload", "10"}, {"--stall-upload", "x"},
                               {"--stall-upload"}};
    for (const QStringList& args : bad) {
        QProcess sim;
        sim.start(Program(), QStringList{"--listen", "127.0.0.1:0"} + args);
        ASSERT_TRUE(sim.waitForFinished(20000)) << args.join(' ').toStdString();
        EXPECT_EQ(sim.exitCode(), 2) << args.join(' ').toStdString();
    }
}

}  // namespace
