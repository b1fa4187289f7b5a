// Command frames: the value codecs, the block table's layouts, and every block written to the printer and
// read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/TolvarPR880XT.h"
#include "panel/machine/CommandFrame.h"
#include "panel/machine/ParameterBlocks.h"
#include "tests/support/SimulatorFixture.h"

namespace {

using testsupport::SimulatorFixture;

// Each case puts a sign word at word 4 and a magnitude word at word 5. The magnitude is value
// times scale, truncated toward zero: 12.37 at scale 10 is 123.7, sent as 1 and 123. Sign 1 covers
// zero and positives and sign 2 covers negatives, so -0.04 still sends sign 2 over magnitude 0.
// 1.15 at scale 100 must give 115, not 114, so the product's representation error is absorbed
// before truncating. A magnitude past 65535, or a NaN, is refused: the call returns false,
// OutOfRange turns on and both words stay 0.
TEST(CommandFrameCodec, SignedPairsAreTruncatedAfterTheRepresentationError)
{
    const struct {
        double value, scale;
        bool sent;
        std::uint16_t sign, magnitude;
    } cases[] = {
        {0.0, 10, true, 1, 0},           {-0.04, 10, true, 2, 0},      {12.37, 10, true, 1, 123},
        {-12.37, 10, true, 2, 123},      {1.15, 100, true, 1, 115},    {-1.15, 100, true, 2, 115},
        {0.005038, 1e7, true, 1, 50380}, {6553.5, 10, true, 1, 65535}, {-65535, 1, true, 2, 65535},
        {6553.6, 10, false, 0, 0},       {65536, 1, false, 0, 0},      {-70000, 1, false, 0, 0},
        {NAN, 1, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " x " + std::to_string(c.scale));
        // A fresh frame for each case, so a refused value has to leave both words at 0.
        CommandFrame frame;
        EXPECT_EQ(frame.SetSigned(4, c.value, c.scale), c.sent);
        EXPECT_EQ(frame.OutOfRange(), !c.sent);
        EXPECT_EQ(frame.Word(4), c.sign);
        EXPECT_EQ(frame.Word(5), c.magnitude);
    }
}

// Unsigned values take one word with the same truncation, so 5.56 and 5.57 at scale 10 both give
// 55. Any negative value is refused, even -0.1, which would truncate to 0. So is 65536. A refused
// word stays 0.
TEST(CommandFrameCodec, UnsignedWordsRefuseNegativeAndOversizedValues)
{
    const struct {
        double value, scale;
        bool sent;
        std::uint16_t word;
    } cases[] = {{5.56, 10, true, 55},    {5.57, 10, true, 55}, {12.4, 10, true, 124}, {1.15, 100, true, 115},
                 {65535, 1, true, 65535}, {65536, 1, false, 0}, {-0.1, 10, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        CommandFrame frame;
        EXPECT_EQ(frame.SetUnsigned(1, c.value, c.scale), c.sent);
        EXPECT_EQ(frame.Word(1), c.word);
    }
}

// Each sign/magnitude pair decodes by itself. Sign 1 gives plus and 2 gives minus. Any other sign
// code, here 0 and 3, gives 0 whatever its magnitude. Words 0 to 9 hold five pairs, yet
// Unsigned(1, 100) can still read word 1 alone: 123 / 100 = 1.23.
TEST(CommandFrameCodec, EachPairDecodesOnItsOwn)
{
    CommandFrame frame;
    const std::uint16_t words[] = {1, 123, 0, 55, 2, 123, 3, 9, 2, 0};
    for (int i = 0; i < 10; ++i)
        frame.SetWord(i, words[i]);
    EXPECT_DOUBLE_EQ(frame.Signed(0, 10), 12.3);
    EXPECT_EQ(frame.Signed(2, 10), 0.0) << "sign code 0 reads as 0 whatever came before";
    EXPECT_DOUBLE_EQ(frame.Signed(4, 10), -12.3);
    EXPECT_EQ(frame.Signed(6, 10), 0.0) << "sign code 3";
    EXPECT_FALSE(std::signbit(frame.Signed(8, 10))) << "minus zero would show as -0.0";
    EXPECT_EQ(frame.Unsigned(1, 100), 1.23);
}

// Read and write ids are separate spaces: 0x32 names PrintSpeedLevel when read and DefaultRVoltage
// when written. An unknown id finds no block. So does -1, which marks a direction a block lacks.
TEST(ParameterBlockTable, IdsAndLayouts)
{
    EXPECT_STREQ(FindBlockByReadId(0x32)->name, "PrintSpeedLevel");
    EXPECT_STREQ(FindBlockByWriteId(0x32)->name, "DefaultRVoltage");
    EXPECT_EQ(FindBlockByReadId(0x99), nullptr);
    EXPECT_EQ(FindBlockByWriteId(-1), nullptr);

    CommandFrame frame;
    const double ss[] = {-7};
    ASSERT_TRUE(EncodeBlock(blocks::SsCaliOffset, frame, ss));
    std::vector<std::uint16_t> words;
    for (int i = 0; i < CommandFrame::kWords; ++i)
        words.push_back(frame.Word(i));
    // The frame holds 30 words. Only the pair for -7 is set, sign 2 then magnitude 7, and every
    // other word must be 0.
    std::vector<std::uint16_t> expected(30, 0);
    expected[0] = 2;
    expected[1] = 7;
    EXPECT_EQ(words, expected);

    // 0.005038 at scale 1e7 is 50380. With sender 1 this block writes the pair twice and then the
    // sender word.
    const double r2r[] = {0.005038};
    ASSERT_TRUE(EncodeBlock(blocks::XPulseToMmR2R, frame, r2r, 0, 1));
    EXPECT_EQ((std::vector<std::uint16_t>{frame.Word(0), frame.Word(1), frame.Word(2), frame.Word(3), frame.Word(4)}),
              (std::vector<std::uint16_t>{1, 50380, 1, 50380, 1}));

    // The drive table's write frame carries the group first and the heads after it.
    std::vector<double> table(16);
    for (int i = 0; i < 16; ++i)
        table[static_cast<std::size_t>(i)] = i + 1;
    // The sixteen values are four heads of four fields each. Index 4 is the group and goes in word
    // 0, so head 4 starts at word 1. Each field uses its own scale, so the sixteenth value, 16 at
    // scale 100, lands in word 16 as 1600.
    ASSERT_TRUE(EncodeBlock(blocks::DriveTable, frame, table, 4));
    EXPECT_EQ(frame.Word(0), 4);
    EXPECT_EQ(frame.Word(1), 1);      // head 4 MaxT, scale 1
    EXPECT_EQ(frame.Word(2), 200);    // MaxTDs, scale 100
    EXPECT_EQ(frame.Word(3), 30);     // drop speed, scale 10
    EXPECT_EQ(frame.Word(16), 1600);  // head 7 MinTDs
    EXPECT_FALSE(EncodeBlock(blocks::DriveTable, frame, ss)) << "value count must match";
}

// Every block in the words its table gives, written out by hand: its ids, the write frame for values that
// differ field by field (the rest of the frame zero), and the values a reply frame gives.
TEST(ParameterBlockTable, EveryBlockInTheWordsOfItsTable)
{
    using W = std::vector<std::uint16_t>;
    using V = std::vector<double>;
    // An id of -1 means the block lacks that direction. Its written or reply list is then empty
    // and that half of the loop is skipped. Where a block takes them, index leads the write frame
    // and sender trails it. StartZeroPoint with sender 1 writes 2, 125, 1, and DefaultRVoltage
    // with sender 0 still writes its trailing 0.
    const struct {
        const ParameterBlock* block;
        int readId, writeId;
        V values;
        int index, sender;
        W written;  // -: never written
        W reply;    // -: never read
        V read;
    } cases[] = {
        {&blocks::DefaultHeadOffset,
         0x09,
         0x2B,
         {1, -2, 3, -4, 5, -6, 7, -8},
         0,
         0,
         {1, 1, 2, 2, 1, 3, 2, 4, 1, 5, 2, 6, 1, 7, 2, 8},
         {1, 1, 2, 2, 1, 3, 2, 4, 1, 5, 2, 6, 1, 7, 2, 8},
         {1, -2, 3, -4, 5, -6, 7, -8}},
        {&blocks::HeadOffsetHighSpeed,
         0x0A,
         0x2C,
         {1.5, -3, 4.5, -6, 7.5, -9, 10.5, -12},
         0,
         0,
         {1, 15, 2, 30, 1, 45, 2, 60, 1, 75, 2, 90, 1, 105, 2, 120},
         {2, 15, 1, 30, 2, 45, 1, 60, 2, 75, 1, 90, 2, 105, 1, 120},
         {-1.5, 3, -4.5, 6, -7.5, 9, -10.5, 12}},
        {&blocks::HeadBackOffsetHighSpeed,
         0x0B,
         0x2D,
         {-0.5, 1, -1.5, 2, -2.5, 3, -3.5, 4},
         0,
         0,
         {2, 5, 1, 10, 2, 15, 1, 20, 2, 25, 1, 30, 2, 35, 1, 40},
         {2, 5, 1, 10, 2, 15, 1, 20, 2, 25, 1, 30, 2, 35, 1, 40},
         {-0.5, 1, -1.5, 2, -2.5, 3, -3.5, 4}},
        {&blocks::StartZeroPoint, 0x0C, 0x2E, {-12.5}, 0, 1, {2, 125, 1}, {2, 125, 7}, {-12.5}},
        {&blocks::DefaultDropSpeed, 0x0D, 0x2F, {12.4}, 5, 0, {5, 124}, {5, 124}, {12.4}},
        {&blocks::DefaultLVoltage, 0x0E, 0x30, {20.5}, 3, 1, {3, 205, 1}, {3, 205}, {20.5}},
        {&blocks::DefaultRVoltage, 0x11, 0x32, {18.5}, 6, 0, {6, 185, 0}, {6, 185}, {18.5}},
        {&blocks::DriveTable,
         0x0F,
         0x31,
         {40, 1.25, 6.5, 0.75, 41, 1.5, 7, 0.5, 42, 2, 7.5, 0.25, 43, 2.5, 8, 1},
         4,
         0,
         {4, 40, 125, 65, 75, 41, 150, 70, 50, 42, 200, 75, 25, 43, 250, 80, 100},
         {40, 125, 65, 75, 41, 150, 70, 50, 42, 200, 75, 25, 43, 250, 80, 100},
         {40, 1.25, 6.5, 0.75, 41, 1.5, 7, 0.5, 42, 2, 7.5, 0.25, 43, 2.5, 8, 1}},
        {&blocks::VersionWords,
         0x10,
         -1,
         {},
         0,
         0,
         {},
         {11, 12, 13, 14, 15, 16, 17, 18},
         {11, 12, 13, 14, 15, 16, 17, 18}},
        {&blocks::SsCaliOffset, 0x13, 0x34, {-7}, 0, 0, {2, 7}, {2, 7}, {-7}},
        {&blocks::PhToEdgeDist, 0x14, 0x35, {305}, 0, 0, {1, 305}, {1, 305}, {305}},
        {&blocks::SingleAmcDist, -1, 0x36, {-11, 12}, 0, 0, {2, 11, 1, 12}, {}, {}},
        {&blocks::ColorOrderSetting, 0x16, 0x37, {4}, 0, 0, {4}, {1, 4}, {4}},
        {&blocks::CappingCaliOffset, 0x17, 0x38, {-13}, 0, 0, {2, 13}, {2, 13}, {-13}},
        {&blocks::KestMedia,
         0x19,
         0x3A,
         {-14, 15, 16},
         0,
         0,
         {2, 14, 1, 15, 1, 16},
         {2, 14, 1, 15, 9, 9, 16},
         {-14, 15, 16}},
        {&blocks::AmcCaliOffset, 0x1A, 0x3B, {17}, 0, 0, {1, 17}, {1, 17}, {17}},
        {&blocks::HardScale, 0x1B, 0x3C, {-18, 19}, 0, 0, {2, 18, 1, 19}, {2, 18, 1, 19}, {-18, 19}},
        {&blocks::KestOffset, 0x1C, 0x3D, {20, -21}, 0, 0, {1, 20, 2, 21}, {1, 20, 2, 21}, {20, -21}},
        {&blocks::UvLamp,
         0x1E,
         0x40,
         {22, -23, 24, -25, 26, -27, 28, -29},
         0,
         0,
         {1, 22, 2, 23, 1, 24, 2, 25, 1, 26, 2, 27, 1, 28, 2, 29},
         {1, 22, 2, 23, 1, 24, 2, 25, 1, 26, 2, 27, 1, 28, 2, 29},
         {22, -23, 24, -25, 26, -27, 28, -29}},
        {&blocks::MediaPosCali, 0x21, 0x45, {-30, 31}, 0, 0, {2, 30, 1, 31}, {2, 30, 1, 31}, {-30, 31}},
        {&blocks::MediaTable,
         0x22,
         -1,
         {},
         0,
         0,
         {},
         {500, 400, 30, 2, 15, 1, 20, 2, 25},
         {500, 400, 30, -15, 20, -25}},
        {&blocks::RotaryTable,
         0x25,
         -1,
         {},
         0,
         0,
         {},
         {600, 500, 40, 1, 16, 2, 21, 1, 26, 80},
         {600, 500, 40, 16, -21, 26, 80}},
        {&blocks::RotaryPosCali, 0x26, 0x48, {32, -33}, 0, 0, {1, 32, 2, 33}, {1, 32, 2, 33}, {32, -33}},
        {&blocks::XPulseToMmR2R, 0x27, 0x49, {0.005038}, 0, 1, {1, 50380, 1, 50380, 1}, {1, 50380}, {0.005038}},
        {&blocks::AmcLightModeDist, 0x28, 0x4A, {-34, 35}, 0, 0, {2, 34, 1, 35}, {2, 34, 1, 35}, {-34, 35}},
        {&blocks::PrintSpeedLevel, 0x32, 0x5F, {3}, 0, 0, {3}, {3}, {3}},
    };
    // The count check makes a newly added block fail here until it gains a row.
    EXPECT_EQ(std::size(cases), AllParameterBlocks().size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block->name);
        EXPECT_EQ(c.block->readId, c.readId);
        EXPECT_EQ(c.block->writeId, c.writeId);
        CommandFrame frame;
        if (c.writeId >= 0) {
            ASSERT_TRUE(EncodeBlock(*c.block, frame, c.values, c.index, c.sender));
            W words;
            for (int i = 0; i < CommandFrame::kWords; ++i)
                words.push_back(frame.Word(i));
            // The written list is padded with zeros to the frame's 30 words, so a stray word set
            // by the encoder fails the comparison.
            W expected = c.written;
            expected.resize(CommandFrame::kWords, 0);
            EXPECT_EQ(words, expected);
        }
        if (c.readId >= 0) {
            // Clear drops the words the encoder just set, so the decode sees only the reply words.
            // Reply layouts can differ from the write. ColorOrderSetting writes a bare 4 but reads
            // it from the pair 1, 4. KestMedia's reply has two extra words, 9 and 9, before its
            // third value. HeadOffsetHighSpeed's reply carries the opposite signs to its write.
            frame.Clear();
            for (std::size_t i = 0; i < c.reply.size(); ++i)
                frame.SetWord(static_cast<int>(i), c.reply[i]);
            // Values come back in order. MediaTable's nine reply words give three plain values,
            // then three signed pairs: 500, 400, 30, -15, 20, -25.
            const V values = DecodeBlock(*c.block, frame);
            ASSERT_EQ(values.size(), c.read.size());
            for (std::size_t i = 0; i < values.size(); ++i)
                EXPECT_DOUBLE_EQ(values[i], c.read[i]) << "value " << i;
        }
    }
}

class ParameterBlocksOnPrinter : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EngineOpen(), 1); }
    void TearDown() override { EngineClose(); }
    // Counts the command messages the simulator has recorded, so a test can show that a refused
    // call added none.
    std::size_t Commands()
    {
        std::size_t n = 0;
        for (const auto& r : sim.Model().Record())
            n += r.type == pr880::MsgType::Command ? 1 : 0;
        return n;
    }
    SimulatorFixture sim;
};

// Covers each block with both a read and a write id: the block is written to the simulated
// printer, then read back through a cleared frame, so the values come from the printer's reply.
TEST_F(ParameterBlocksOnPrinter, EveryBlockWrittenReadsBack)
{
    for (const ParameterBlock* block : AllParameterBlocks()) {
        if (block->readId < 0 || block->writeId < 0)
            continue;
        SCOPED_TRACE(block->name);
        std::vector<double> values;
        for (std::size_t i = 0; i < block->values.size(); ++i) {
            const BlockValue& v = block->values[i];
            // Exactly representable at the value's scale; negative where both directions are pairs.
            double value = (37.0 * static_cast<double>(i) + 11.0) / v.scale;
            // Value i is (37i + 11) / scale. At scale 10, values 0 and 1 are 1.1 and 4.8, and the
            // second becomes -4.8 when both directions use pairs.
            if (v.replyKind == WordKind::Pair && v.writeKind == WordKind::Pair && i % 2 == 1)
                value = -value;
            values.push_back(value);
        }
        // Head blocks go to head 5, group blocks to group 4 and the rest to index 0. The read uses
        // the same index, so it finds what the write stored.
        const int index = block->index == BlockIndex::Head ? 5 : block->index == BlockIndex::HeadGroup ? 4 : 0;
        CommandFrame frame;
        ASSERT_TRUE(WriteBlock(*block, frame, values, index, 1));
        // Cleared so ReadBlock cannot decode the words WriteBlock left behind.
        frame.Clear();
        const auto back = ReadBlock(*block, frame, index);
        ASSERT_TRUE(back.has_value());
        ASSERT_EQ(back->size(), values.size());
        // Near rather than exact, since each value was scaled to words and back.
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR((*back)[i], values[i], 1e-9) << "value " << i;
    }
}

TEST_F(ParameterBlocksOnPrinter, ReadOnlyBlocksComeFromThePrinter)
{
    printer::Frame media{};
    const std::uint16_t words[] = {500, 400, 30, 2, 15, 1, 20, 2, 25};
    for (int i = 0; i < 9; ++i)
        pr880::PutU16(media.data() + 2 * i, words[i]);
    // MediaTable has no write id, so its reply is planted for read id 0x22 at index 3, with word i
    // at bytes 2i and 2i+1. Reading with index 3 then yields the same six values as the table
    // test.
    sim.Model().SetParameterReply(0x22, 3, media);
    CommandFrame frame;
    const auto entry = ReadBlock(blocks::MediaTable, frame, 3);
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry, (std::vector<double>{500, 400, 30, -15, 20, -25}));
    // VersionWords gets no planted reply and must still decode to eight words.
    const auto version = ReadBlock(blocks::VersionWords, frame);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->size(), 8u);
}

TEST_F(ParameterBlocksOnPrinter, RefusedValueSendsNothing)
{
    // 70000 is more than a magnitude word holds. WriteBlock refuses it. A frame whose SetSigned
    // was refused also refuses Write. Both the command count and the last write to 0x34 show that
    // nothing reached the simulator.
    CommandFrame frame;
    const double big[] = {70000};
    const std::size_t before = Commands();
    EXPECT_FALSE(WriteBlock(blocks::SsCaliOffset, frame, big));
    frame.SetSigned(0, 70000, 1);
    EXPECT_FALSE(frame.Write(0x34)) << "a frame with a refused value must not go out";
    EXPECT_EQ(Commands(), before);
    EXPECT_FALSE(sim.Model().LastWrite(0x34).has_value());
}

TEST_F(ParameterBlocksOnPrinter, ReadWhoseRequestWasNotSentDecodesNothing)
{
    CommandFrame frame;
    const double level[] = {3};
    ASSERT_TRUE(WriteBlock(blocks::PrintSpeedLevel, frame, level));
    ASSERT_TRUE(ReadBlock(blocks::PrintSpeedLevel, frame));
    // With the engine closed, the frame still holds the earlier reply. The read must fail rather
    // than decode it again.
    EngineClose();
    EXPECT_FALSE(ReadBlock(blocks::PrintSpeedLevel, frame).has_value());
    EXPECT_FALSE(frame.Fetch()) << "the earlier reply must not be handed out again";
    // Reopened so the test ends with the engine open, as SetUp left it, before TearDown closes it.
    ASSERT_EQ(EngineOpen(), 1);
}

}  // namespace
