// The head-board link: its frames byte for byte, the latch sequence and its waits, per-head parameters, and
// what it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "engine/TolvarPR880XT.h"
#include "panel/machine/CHeadBoardLink.h"
#include "platform/clock.h"
#include "tests/support/SimulatorFixture.h"

namespace {

using testsupport::SimulatorFixture;

// One recorded command: its opcode, the record's first int, and the bytes it carried, which are
// empty for a command without a frame.
struct SentCommand {
    int opcode;
    std::vector<std::uint8_t> frame;
};

// Builds 60 zero bytes with the given byte offsets set. Every expected frame below takes this
// form.
std::vector<std::uint8_t> Frame60(std::initializer_list<std::pair<int, std::uint8_t>> bytes)
{
    std::vector<std::uint8_t> f(60, 0);
    for (const auto& [at, value] : bytes)
        f[static_cast<std::size_t>(at)] = value;
    return f;
}

// The fixed words of every register frame: 0x88A4, 0x0580.
std::vector<std::uint8_t> WordForm(std::uint8_t source, std::uint8_t command, std::uint8_t baseHigh,
                                   std::uint8_t address, std::uint8_t dataHigh, std::uint8_t dataLow)
{
    // Register frame layout: source at byte 6, command at 17, the head's base byte at 19, the
    // register address at 20, 0x40 at 22, and the 16-bit data at 26 and 27, high byte first. For
    // head 5, address 0x24 and data 0x1234, bytes 19, 20, 26 and 27 are 0x18, 0x24, 0x12, 0x34.
    return Frame60({{6, source},
                    {12, 0xA4},
                    {13, 0x88},
                    {14, 0x80},
                    {15, 0x05},
                    {17, command},
                    {19, baseHigh},
                    {20, address},
                    {22, 0x40},
                    {26, dataHigh},
                    {27, dataLow},
                    {28, 0x05},
                    {29, 0x01}});
}

std::vector<std::uint8_t> ByteForm(std::uint8_t baseHigh, std::uint8_t latch, std::uint8_t data)
{
    // A latch frame has command 0x30, source byte 0, the latch code at byte 20 where a register
    // frame has its address, 0x20 at 22, and one data byte at 27 after a 1 at 26.
    return Frame60({{12, 0xA4},
                    {13, 0x88},
                    {14, 0x80},
                    {15, 0x05},
                    {17, 0x30},
                    {19, baseHigh},
                    {20, latch},
                    {22, 0x20},
                    {26, 1},
                    {27, data},
                    {29, 0x60}});
}

class HeadBoardLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sleeps return at once and are only added up, so the link's waits can be counted without
        // slowing the test.
        platform::clock::SetInstantSleepForTests(true);
        ASSERT_EQ(EngineOpen(), 1);
        ASSERT_EQ(link.OpenLink(8), 1);
        // Cleared after OpenLink, so Sent shows only the commands of the test itself.
        sim.Model().ClearRecord();
    }
    void TearDown() override
    {
        EngineClose();
        platform::clock::SetInstantSleepForTests(false);
    }
    std::vector<SentCommand> Sent()
    {
        std::vector<SentCommand> out;
        for (const auto& r : sim.Model().Record())
            if (r.type == pr880::MsgType::Command)
                out.push_back({r.ints[0], r.bytes});
        return out;
    }
    SimulatorFixture sim;
    CHeadBoardLink link;
};

// Writing DALL on head 5 sends five 0x212 frames. First comes the word frame to address 0x24. Then
// latch code 0xD5 goes twice with the address, and 0xD7 goes twice with 1. The waits between them
// total 225 on the test clock. Afterwards the simulator holds 0x1234 in head 5's register 0x04.
TEST_F(HeadBoardLink, RegisterWriteSendsTheWordFrameThenTheLatchWithItsWaits)
{
    const std::uint64_t slept = platform::clock::SleptForTests();
    EXPECT_TRUE(link.WriteHeadRegister(5, HeadRegister::DALL, 0x1234));
    EXPECT_EQ(platform::clock::SleptForTests() - slept, 225u);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 5u);
    const std::vector<std::uint8_t> expected[] = {WordForm(0x00, 0x30, 0x18, 0x24, 0x12, 0x34),
                                                  ByteForm(0x18, 0xD5, 0x24), ByteForm(0x18, 0xD5, 0x24),
                                                  ByteForm(0x18, 0xD7, 1), ByteForm(0x18, 0xD7, 1)};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].opcode, 0x212);
        EXPECT_EQ(sent[i].frame, expected[i]);
    }
    EXPECT_EQ(sim.Model().HeadRegister(5, 0x04), 0x1234);
}

// A read is one 0x312 frame with source 0x11 and command 0x31, addressed to 0x4E on head 2, whose
// base byte is 0x10. The word the simulator answers with, 612, is what the read returns.
TEST_F(HeadBoardLink, RegisterReadSendsTheReadFrameAndReturnsTheWord)
{
    sim.Model().SetTemperatureAd(2, 612);
    EXPECT_EQ(link.ReadHeadRegister(2, HeadRegister::TemperatureAd), 612);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].opcode, 0x312);
    EXPECT_EQ(sent[0].frame, WordForm(0x11, 0x31, 0x10, 0x4E, 0, 0));
}

TEST_F(HeadBoardLink, WrittenValueTakesEffectOnlyAfterTheLatch)
{
    // A bare register frame only stages 777 as pending in head 1's register 0x06. Reads see 0
    // until LatchHeadRegister with the same address, 0x26, moves the value in.
    ASSERT_EQ(link.SendRegisterFrame(kHeadWriteSource, 1, kHeadWriteCommand, 0x20 + 0x06, 777), 1);
    EXPECT_EQ(sim.Model().PendingHeadRegister(1, 0x06), 777);
    EXPECT_EQ(link.ReadHeadRegister(1, HeadRegister::HighPulseWidth), 0);
    ASSERT_EQ(link.LatchHeadRegister(1, 0x26), 1);
    EXPECT_EQ(link.ReadHeadRegister(1, HeadRegister::HighPulseWidth), 777);
    // Every writable register of the second board, written and read back.
    const HeadRegister writable[] = {
        HeadRegister::HighPulseWidthT2, HeadRegister::DALH,           HeadRegister::DALL,
        HeadRegister::HighPulseWidth,   HeadRegister::HighPulseDelay, HeadRegister::FiveTOffset,
        HeadRegister::HeaterCode,       HeadRegister::DARH,           HeadRegister::DARL};
    // Values 101 to 109, one per register, so a write landing in the wrong register reads back
    // wrongly.
    std::uint16_t value = 100;
    for (HeadRegister reg : writable) {
        ASSERT_TRUE(link.WriteHeadRegister(7, reg, ++value));
        EXPECT_EQ(link.ReadHeadRegister(7, reg), value);
    }
    EXPECT_EQ(link.ReadHeadRegister(3, HeadRegister::DALH), 0) << "head 7's writes must not reach head 3";
}

TEST_F(HeadBoardLink, HeadParametersTravelInTenths)
{
    // Values travel as truncated tenths. 5.56 becomes 55 and reads back as 5.5, while 12.4 and
    // 18.9 come back exactly.
    ASSERT_TRUE(link.SetHeadParam(HeadParam::DefaultDropSpeed, 3, 5.56));
    ASSERT_TRUE(link.SetHeadParam(HeadParam::DefaultLVoltage, 3, 12.4, 0));
    ASSERT_TRUE(link.SetHeadParam(HeadParam::DefaultRVoltage, 3, 18.9, 1));
    // The last write's bytes: byte 0 is the head, word 1 sits at bytes 2 and 3 low byte first, and
    // byte 4 is the side argument.
    const auto speed = *sim.Model().LastWrite(0x2F);
    EXPECT_EQ(speed[0], 3);
    EXPECT_EQ(speed[2], 55);
    const auto right = *sim.Model().LastWrite(0x32);
    EXPECT_EQ(right[2] | (right[3] << 8), 189);
    EXPECT_EQ(right[4], 1) << "side word";
    EXPECT_DOUBLE_EQ(*link.GetHeadParam(HeadParam::DefaultDropSpeed, 3), 5.5);
    EXPECT_DOUBLE_EQ(*link.GetHeadParam(HeadParam::DefaultLVoltage, 3), 12.4);
    EXPECT_DOUBLE_EQ(*link.GetHeadParam(HeadParam::DefaultRVoltage, 3), 18.9);
    EXPECT_DOUBLE_EQ(*link.GetHeadParam(HeadParam::DefaultDropSpeed, 4), 0.0);
    // 6553.5 is the largest accepted value: 65535 tenths.
    EXPECT_TRUE(link.SetHeadParam(HeadParam::DefaultDropSpeed, 0, 6553.5));
}

TEST_F(HeadBoardLink, RefusedCallsSendNothing)
{
    // Head 8 and head -1 are out of range, and TemperatureAd cannot be written. Each of these
    // calls is refused before anything is sent.
    EXPECT_FALSE(link.WriteHeadRegister(8, HeadRegister::DALH, 1));
    EXPECT_FALSE(link.WriteHeadRegister(-1, HeadRegister::DALH, 1));
    EXPECT_FALSE(link.WriteHeadRegister(0, HeadRegister::TemperatureAd, 1));
    EXPECT_FALSE(link.ReadHeadRegister(8, HeadRegister::DALH).has_value());
    EXPECT_EQ(link.SendRegisterFrame(kHeadWriteSource, 9, kHeadWriteCommand, 0, 0), 0);
    EXPECT_FALSE(link.OpHeadCommit(8));
    EXPECT_FALSE(link.SetHeadParam(HeadParam::DefaultDropSpeed, 8, 5.0));
    // 6553.6 needs 65536 tenths and -0.1 is negative, so both are refused.
    EXPECT_FALSE(link.SetHeadParam(HeadParam::DefaultDropSpeed, 0, 6553.6));
    EXPECT_FALSE(link.SetHeadParam(HeadParam::DefaultLVoltage, 0, -0.1));
    EXPECT_FALSE(link.GetHeadParam(HeadParam::DefaultDropSpeed, 8).has_value());
    // Once the link is closed, a write fails before any latch wait, so the clock's total does not
    // move.
    link.CloseLink();
    const std::uint64_t slept = platform::clock::SleptForTests();
    EXPECT_FALSE(link.WriteHeadRegister(0, HeadRegister::DALH, 1));
    EXPECT_EQ(platform::clock::SleptForTests(), slept) << "nothing to latch";
    EXPECT_FALSE(link.ReadHeadRegister(0, HeadRegister::DALH).has_value());
    EXPECT_FALSE(link.GetHeadParam(HeadParam::DefaultDropSpeed, 0).has_value());
    // SetUp cleared the record, so this covers every call above: none may have reached the
    // simulator.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(HeadBoardLink, ReadsReportFailureWhenTheEngineIsClosed)
{
    ASSERT_TRUE(link.SetHeadParam(HeadParam::DefaultDropSpeed, 2, 7.0));
    ASSERT_TRUE(link.ReadHeadRegister(2, HeadRegister::DALH).has_value());
    // Only the engine is closed; the link stays open, yet reads and writes alike must report
    // failure.
    EngineClose();
    EXPECT_FALSE(link.ReadHeadRegister(2, HeadRegister::DALH).has_value());
    EXPECT_FALSE(link.GetHeadParam(HeadParam::DefaultDropSpeed, 2).has_value());
    EXPECT_FALSE(link.WriteHeadRegister(2, HeadRegister::DALH, 5));
    EXPECT_FALSE(link.SetHeadParam(HeadParam::DefaultDropSpeed, 2, 7.0));
    ASSERT_EQ(EngineOpen(), 1);
}

TEST_F(HeadBoardLink, CommitSendsTheHeadsCodeWithoutAFrame)
{
    // Commit for head 6 is the single command 996, carrying no frame bytes.
    EXPECT_TRUE(link.OpHeadCommit(6));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].opcode, 996);
    EXPECT_TRUE(sent[0].frame.empty());
}

}  // namespace
