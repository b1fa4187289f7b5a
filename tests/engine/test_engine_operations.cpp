// What each operation carries to the printer and brings back.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/TolvarPR880XT.h"
#include "platform/profile.h"
#include "tests/support/SimulatorFixture.h"

namespace {

using pr880::MsgType;
using testsupport::SimulatorFixture;

// Each test runs between an EngineOpen that must return 1 and EngineClose, against the simulator
// held in `sim`, which is constructed with the fixture and so exists before SetUp opens the
// engine.
class EngineOperations : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp stops the test before its body runs, so no test body talks to an
    // engine that did not open.
    void SetUp() override { ASSERT_EQ(EngineOpen(), 1); }
    void TearDown() override { EngineClose(); }

    // Copies, in recorded order, every request the simulator received with the given type; an
    // empty result makes a test's `.at(0)` throw instead of reading past the end.
    std::vector<printer::RecordedRequest> Requests(MsgType type)
    {
        std::vector<printer::RecordedRequest> out;
        for (auto& r : sim.Model().Record())
            if (r.type == type)
                out.push_back(r);
        return out;
    }

    SimulatorFixture sim;
};

// The first 76 bytes of the header must arrive exactly as the struct holds them, and the job name,
// with an accented letter and a CJK character, must arrive unchanged as UTF-16.
TEST_F(EngineOperations, JobHeaderAndNameReachThePrinter)
{
    PrintJobHeader h{};
    h.Magic = 0x1234;
    h.ResolutionX = 720;
    h.BytesPerLine = 126;
    h.PosXDots = 283;
    h.Reserved18 = 15;
    EXPECT_EQ(EnginePrepareJob(0), 1);
    EXPECT_GT(EngineStartJob(&h, u"poster \u00e9\u4e2d"), 0);
    EXPECT_EQ(EngineEndJob(), 1);
    const auto starts = Requests(MsgType::StartJob);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(starts[0].bytes.size(), 76u);
    EXPECT_EQ(std::memcmp(starts[0].bytes.data(), &h, 76), 0);
    EXPECT_EQ(starts[0].text, u"poster \u00e9\u4e2d");
    // The argument of EnginePrepareJob travels as the request's first integer.
    EXPECT_EQ(Requests(MsgType::PrepareJob).at(0).ints[0], 0);

    // The printer refuses a header without its magic, and any job while not ready.
    h.Magic = 0;
    EXPECT_EQ(EngineStartJob(&h, u"x"), 0);
    h.Magic = 0x1234;
    // The null header below is tried with the not-ready switch still set, and it too gives 0.
    sim.SetSwitches({.notReady = true});
    EXPECT_EQ(EngineStartJob(&h, u"x"), 0);
    EXPECT_EQ(EngineStartJob(nullptr, u"x"), 0);
}

// With SetMachineStatus(1, 2), a running job reads 0; after the job ends the status reads 0 twice
// and then 1, the 2 matching the two zero reads.
TEST_F(EngineOperations, MachineStatusLetsTheNextCopyStart)
{
    sim.Model().SetMachineStatus(1, 2);
    PrintJobHeader h{};
    h.Magic = 0x1234;
    ASSERT_GT(EngineStartJob(&h, u"copy"), 0);
    EXPECT_EQ(GetMachineStatus(), 0) << "a running job is not done";
    EngineEndJob();
    EXPECT_EQ(GetMachineStatus(), 0);
    EXPECT_EQ(GetMachineStatus(), 0);
    EXPECT_EQ(GetMachineStatus(), 1);
    // A new setting with a count of 0 is reported at once: (3, 0) reads 3 on the first call.
    sim.Model().SetMachineStatus(3, 0);
    EXPECT_EQ(GetMachineStatus(), 3);
}

// The writes take no arguments; they read MachineInfo for the hardware version, primer varnish and
// lamp type, and HardwareTest.ini in the user data folder for the UV on flag and the two lamp
// powers, which the model holds after these writes.
TEST_F(EngineOperations, ArgumentLessWritesSendTheSettingsJustWritten)
{
    const auto info = sim.MachineInfo();
    const auto hardwareTest = sim.UserData() / "HardwareTest.ini";
    platform::profile::WriteString(info, u"AdvanceSettings", u"EngineHwVersion", u"3");
    platform::profile::WriteString(info, u"MBParameters", u"UsePrimerPrintVarnish", u"1");
    platform::profile::WriteString(info, u"MBParameters", u"UvLampType", u"1");
    platform::profile::WriteString(hardwareTest, u"TestUvLed", u"UvOnOff", u"1");
    platform::profile::WriteString(hardwareTest, u"TestUvLed", u"LLampUvPower", u"100");
    platform::profile::WriteString(hardwareTest, u"TestUvLed", u"RLampUvPower", u"0");
    EXPECT_EQ(WriteEngineHwVersion(), 1);
    EXPECT_EQ(WritePrimerPrintVarnish(), 1);
    EXPECT_EQ(WriteUvLampType(), 1);
    EXPECT_EQ(sim.Model().HwVersion(), 3);
    EXPECT_EQ(sim.Model().PrimerVarnish(), 1);
    EXPECT_EQ(sim.Model().UvLampType(), 1);
    EXPECT_TRUE(sim.Model().UvOn());
    EXPECT_EQ(sim.Model().UvPower(), (std::pair<int, int>{100, 0}));
    // The Get calls read the values back from the printer, so each must match what was just
    // written.
    EXPECT_EQ(GetEngineHwVersion(), 3);
    EXPECT_EQ(GetPrimerPrintVarnish(), 1);
    EXPECT_EQ(GetUvLampType(), 1);
    EXPECT_EQ(EngineRunCommand(27), 1);  // UV off
    EXPECT_FALSE(sim.Model().UvOn());

    // Missing keys send their defaults.
    std::filesystem::remove(info);
    sim.PointAtPrinter();
    EXPECT_EQ(WriteEngineHwVersion(), 1);
    // With the machine file gone, the hardware version sent is the default, 2.
    EXPECT_EQ(sim.Model().HwVersion(), 2);

    // The pressure is a double and must arrive exactly; each reset-to-zero call adds one to the
    // model's count.
    EXPECT_EQ(WriteNPressureMeterKpa(-3.2), 1);
    EXPECT_DOUBLE_EQ(sim.Model().Kpa(), -3.2);
    EXPECT_EQ(WriteNPressureMeterResetToZero(), 1);
    EXPECT_EQ(sim.Model().PressureZeroCount(), 1);
}

TEST_F(EngineOperations, MachineValuesComeBackAsThePrinterHoldsThem)
{
    // 0xFFFFFFF0 must come back as an unsigned value, with no sign or truncation on the way.
    sim.Model().SetMediaSize(24000, 16001);
    sim.Model().SetMediaPos(0xFFFFFFF0u);
    sim.Model().SetEncoder(0x12345678u, 0x9ABCDEF0u);
    sim.Model().SetJobPrintTime(123, 7, 9);
    sim.Model().SetFiberCounts(1000, 998, 2);
    EXPECT_EQ(EngineGetMediaSize(0), 24000u);
    EXPECT_EQ(EngineGetMediaSize(1), 16001u);
    EXPECT_EQ(EngineGetMediaPos(), 0xFFFFFFF0u);
    // The buffer has room for 15 values, and only the first two are filled; the zero at index 2
    // shows that nothing else was written.
    std::array<std::uint32_t, 15> encoder{};
    ASSERT_EQ(GetEngineEncoder(encoder.data()), 1);
    EXPECT_EQ(encoder[0], 0x12345678u);
    EXPECT_EQ(encoder[1], 0x9ABCDEF0u);
    EXPECT_EQ(encoder[2], 0u) << "only two values are written";
    std::array<std::int32_t, 15> time{};
    ASSERT_EQ(GetJobPrintTime(time.data()), 1);
    EXPECT_EQ(time[0], 123);
    EXPECT_EQ(time[1], 7);
    EXPECT_EQ(time[2], 9);
    std::array<std::uint16_t, 30> fiber{};
    ASSERT_EQ(GetZaduRodiruOpticalFiberStatus(1, fiber.data()), 1);
    EXPECT_EQ(fiber[0], 1000);
    EXPECT_EQ(fiber[1], 998);
    EXPECT_EQ(fiber[2], 2);
    // The channel argument of GetZaduRodiruOpticalFiberStatus reaches the printer as the request's
    // first integer.
    EXPECT_EQ(Requests(MsgType::FiberStatus).at(0).ints[0], 1);
}

TEST_F(EngineOperations, InkMemoryHoldsBytesAtEightChannelsOfThirtyTwoPositions)
{
    // Arguments are channel 0–7, position 0–31, value 0–255 and write flag 1 to write or 0 to
    // read; a read returns the stored byte, so writing 255 at (7, 31) reads back 255.
    EXPECT_EQ(EngineInkEeprom(7, 31, 255, 1), 1);
    EXPECT_EQ(EngineInkEeprom(7, 31, 0, 0), 255);
    EXPECT_EQ(sim.Model().InkMemory(7, 31), 255);
    struct Refused {
        int channel, position, value, write;
    } refused[] = {{8, 0, 1, 1}, {0, 32, 1, 1}, {-1, 0, 0, 0}, {0, 0, 256, 1}, {0, 0, -1, 1}, {0, 0, 0, 2}};
    for (const auto& r : refused)
        EXPECT_EQ(EngineInkEeprom(r.channel, r.position, r.value, r.write), -1);
    sim.Model().SetInkId(3, 0x4711);
    EXPECT_EQ(EngineReadInkId(3), 0x4711);
    // Channel 8 is outside the eight ink channels, so reading its ink id gives -1.
    EXPECT_EQ(EngineReadInkId(8), -1);
}

TEST_F(EngineOperations, UploadStepsThroughItsStatesToComplete)
{
    const std::vector<unsigned char> image(100000, 0xA5);
    // Kind 0 is accepted here; kinds 1 and 2 are accepted elsewhere in these tests, and kind 5 is
    // refused.
    ASSERT_EQ(FwWData(image.data(), static_cast<int>(image.size()), 0), 1);
    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 20; ++i) {
        const int state = FwRStatus();
        seen.emplace_back(state, FwRPercentage());
        // State 6 ends a good upload and state 3 a failed one; the 20-poll cap stops the loop if
        // neither ever comes.
        if (state == 3 || state == 6)
            break;
    }
    // State 2 comes first, then state 4 rises in steps of 50 and state 5 in steps of 25, and state
    // 6 holds at 100.
    const std::vector<std::pair<int, int>> expected = {{2, 0},  {4, 0},  {4, 50}, {4, 100}, {5, 0},
                                                       {5, 25}, {5, 50}, {5, 75}, {5, 100}, {6, 100}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Requests(MsgType::FwData).at(0).bytes.size(), image.size());

    // With a CRC failure, the upload goes from state 2 to state 3 and stays in state 3 on every
    // later poll.
    sim.SetSwitches({.crcFail = true});
    ASSERT_EQ(FwWData(image.data(), 10, 2), 1);
    EXPECT_EQ(FwRStatus(), 2);
    EXPECT_EQ(FwRStatus(), 3);
    EXPECT_EQ(FwRStatus(), 3);
    EXPECT_EQ(FwWData(image.data(), 10, 5), 0) << "unknown image kind";

    EXPECT_EQ(FwBootMode(2), 1);
    EXPECT_EQ(sim.Model().BootMode(), 2);
    // Boot mode 2 is accepted and 7 is refused with 0.
    EXPECT_EQ(FwBootMode(7), 0);
}

TEST_F(EngineOperations, CommandsCutsAndTestPrints)
{
    EXPECT_EQ(EngineRunCommand(5), 1);
    EXPECT_EQ(TestPrintV2(7, 2), 1);
    // EngineStartCut reports success with any nonzero value, not only 1.
    EXPECT_NE(EngineStartCut(3200, 0, 1411, 2), 0);
    const unsigned char plt[] = "IN;PU0,0;PD100,100;";
    // `sizeof plt - 1` leaves out the string's terminating zero, so exactly the 19 command bytes
    // are sent.
    EXPECT_EQ(EngineSendCutData(plt, sizeof plt - 1), 1);
    EXPECT_EQ(Requests(MsgType::RunCommand).at(0).ints[0], 5);
    const auto print = Requests(MsgType::TestPrint).at(0);
    EXPECT_EQ(print.ints[0], 7);
    EXPECT_EQ(print.ints[1], 2);
    const auto cut = Requests(MsgType::StartCut).at(0);
    EXPECT_EQ((std::array<int, 4>{cut.ints[0], cut.ints[1], cut.ints[2], cut.ints[3]}),
              (std::array<int, 4>{3200, 0, 1411, 2}));
    EXPECT_EQ(Requests(MsgType::CutData).at(0).bytes.size(), sizeof plt - 1);

    // While the printer is not ready, commands, test prints and cuts all give 0.
    sim.SetSwitches({.notReady = true});
    EXPECT_EQ(EngineRunCommand(5), 0);
    EXPECT_EQ(TestPrintV2(7, 2), 0);
    EXPECT_EQ(EngineStartCut(0, 0, 0, 1), 0);
}

// The faults that come with a printer answering ready: each is met by a job that demands EngineOpen's 1.
TEST_F(EngineOperations, AParameterReadFailsForItsOneIdWhileThePrinterAnswersReady)
{
    // Only a read of parameter 0x1E fails; the id travels in the high byte of the fourth argument,
    // 0x1E << 8 = 0x1E00, so 0x1D and 0x1F still read.
    sim.SetSwitches({.failReadId = 0x1E});
    EXPECT_EQ(EngineOpen(), 1);
    EngineClose();
    std::array<unsigned char, 60> frame{};
    EXPECT_EQ(EngineCommand(frame.data(), 60, 0x512, 0x1D << 8), 1);
    EXPECT_EQ(EngineCommand(frame.data(), 60, 0x512, 0x1E << 8), 0);
    frame.fill(0xEE);
    EXPECT_EQ(GetData60(frame.data()), 0);
    EXPECT_EQ(frame[0], 0xEE) << "the frame is left as it was";
    EXPECT_EQ(EngineCommand(frame.data(), 60, 0x512, 0x1F << 8), 1);
    EXPECT_EQ(GetData60(frame.data()), 1);
    EXPECT_EQ(frame[0], 0);
    EXPECT_EQ(EngineCommand(frame.data(), 60, 0x412, 0x40 << 8), 1) << "writes of the block still go through";
    // All four calls reached the printer, the failed read included.
    EXPECT_EQ(Requests(MsgType::Command).size(), 4u);
}

TEST_F(EngineOperations, ARefusedCutLeavesTheOtherWorkAccepted)
{
    // The refused cut reaches the printer and comes back 0; the print work and commands are still
    // accepted, and once the switches are cleared with {} the same cut succeeds.
    sim.SetSwitches({.refuseCut = true});
    EXPECT_EQ(EngineOpen(), 1);
    EngineClose();
    EXPECT_EQ(EnginePrepareJob(0), 1);
    EXPECT_EQ(EngineStartCut(3200, 0, 0, 2), 0);
    EXPECT_EQ(Requests(MsgType::StartCut).size(), 1u) << "the cut reached the printer, which refused it";
    EXPECT_EQ(EngineRunCommand(5), 1);
    EXPECT_EQ(TestPrintV2(7, 2), 1);
    PrintJobHeader h{};
    h.Magic = 0x1234;
    EXPECT_GT(EngineStartJob(&h, u"job"), 0);
    EXPECT_EQ(EngineEndJob(), 1);
    sim.SetSwitches({});
    EXPECT_NE(EngineStartCut(3200, 0, 0, 2), 0);
}

TEST_F(EngineOperations, AStalledUploadKeepsItsStateAndPercentage)
{
    struct Case {
        int stallAt;
        std::pair<int, int> stuck;
    } cases[] = {{0, {2, 0}}, {2, {4, 50}}, {5, {5, 25}}};
    const std::vector<std::pair<int, int>> steps = {{2, 0}, {4, 0}, {4, 50}, {4, 100}, {5, 0}, {5, 25}};
    const unsigned char image[16] = {};
    for (const Case& c : cases) {
        sim.SetSwitches({.stallUploadAt = c.stallAt});
        EXPECT_EQ(EngineOpen(), 1);
        EngineClose();
        ASSERT_EQ(FwWData(image, sizeof image, 0), 1);
        for (int poll = 0; poll < 30; ++poll) {
            // Polls before `stallAt` follow the normal steps, and every later poll repeats the
            // stuck pair; with stallAt 2, polls 0 and 1 give (2, 0) and (4, 0), then (4, 50)
            // repeats up to poll 29.
            const auto expected = poll < c.stallAt ? steps[static_cast<std::size_t>(poll)] : c.stuck;
            const int state = FwRStatus();
            EXPECT_EQ((std::pair<int, int>{state, FwRPercentage()}), expected)
                << "stall at " << c.stallAt << ", poll " << poll;
        }
    }
}

TEST_F(EngineOperations, DataAboveTheBoundIsRefusedBeforeAnythingIsSent)
{
    // A real buffer one byte too long; its pages are never touched, so it costs no memory.
    const auto big = std::make_unique_for_overwrite<unsigned char[]>(std::size_t{TOLVAR_ENGINE_MAX_DATA} + 1);
    // The record size is taken before the calls; it must not change, which shows that no request
    // left for the printer.
    const std::size_t before = sim.Model().RecordSize();
    EXPECT_EQ(EngineSendCutData(big.get(), TOLVAR_ENGINE_MAX_DATA + 1), 0);
    EXPECT_EQ(FwWData(big.get(), TOLVAR_ENGINE_MAX_DATA + 1, 0), 0);
    EXPECT_EQ(sim.Model().RecordSize(), before);
    // The link stays open for the next call.
    const std::vector<unsigned char> small(4096, 0x5A);
    // After the oversize refusals the same calls succeed, and the 4096 bytes arrive unchanged.
    EXPECT_EQ(EngineSendCutData(small.data(), 4096), 1);
    EXPECT_EQ(FwWData(small.data(), 4096, 1), 1);
    EXPECT_EQ(Requests(MsgType::CutData).at(0).bytes, small);
    EXPECT_EQ(Requests(MsgType::FwData).at(0).bytes, small);
}

TEST_F(EngineOperations, BadArgumentsAreRefusedWithoutReachingThePrinter)
{
    // Each call carries one bad argument: a length of 61 for a 60-byte frame, a null pointer or a
    // negative length; EngineSendLine gives -1 and the other calls give 0.
    const std::size_t before = sim.Model().RecordSize();
    unsigned char frame[60] = {};
    EXPECT_EQ(EngineCommand(frame, 61, 0x412, 0), 0);
    EXPECT_EQ(EngineCommand(nullptr, 60, 0x412, 0), 0);
    EXPECT_EQ(EngineCommand(frame, -1, 0x412, 0), 0);
    EXPECT_EQ(EngineSendLine(nullptr, 10), -1);
    EXPECT_EQ(EngineSendLine(frame, -5), -1);
    EXPECT_EQ(EngineSendCutData(nullptr, 3), 0);
    EXPECT_EQ(FwWData(nullptr, 3, 0), 0);
    EXPECT_EQ(GetEngineEncoder(nullptr), 0);
    EXPECT_EQ(GetData60(nullptr), 0);
    EXPECT_EQ(sim.Model().RecordSize(), before);
}

}  // namespace
