// The per-head drive table page against the printer simulator: the table loaded at start with missing keys
// written back, the steps, the save frames and files, the read, and a printer that is not ready.
#include "common/FooButton.h"
#include "panel/pages/CDlgPhVCpe.h"
#include "platform/profile.h"
#include "platform/ui/UpDown.h"
#include "tests/support/ControlPlaces.h"
#include "tests/support/PageFixture.h"
#include "tests/support/TempFolder.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using P = CDlgPhVCpe;

// Converts a UTF-8 string to UTF-16 through QString, the form the profile functions and the
// expected file contents take.
std::u16string U(const std::string& s) { return QString::fromStdString(s).toStdU16String(); }

// Reads word `word` of a frame as little-endian, low byte at 2 * word, so the bytes {0x34, 0x12}
// give 0x1234. The frame must hold at least 2 * word + 2 bytes.
std::uint16_t WordOf(const std::vector<std::uint8_t>& frame, int word)
{
    const auto at = static_cast<std::size_t>(word) * 2;
    return static_cast<std::uint16_t>(frame[at] | (frame[at + 1] << 8));
}

// The words of the frames of one opcode and block, in the order they were sent.
std::vector<std::vector<std::uint16_t>> Frames(const std::vector<printer::RecordedRequest>& record, int opcode,
                                               int block)
{
    std::vector<std::vector<std::uint16_t>> frames;
    for (const auto& r : record) {
        // The block travels in the high byte of the second int, so block 0x31 matches ints[1] ==
        // 0x3100. Any other message type, opcode or block is skipped.
        if (r.type != pr880::MsgType::Command || r.ints[0] != opcode || r.ints[1] != block << 8)
            continue;
        std::vector<std::uint16_t> words;
        // Each matching request is decoded as exactly 30 words, so it must carry at least 60
        // bytes.
        for (int w = 0; w < 30; ++w)
            words.push_back(WordOf(r.bytes, w));
        frames.push_back(words);
    }
    return frames;
}

class DriveTablePageTest : public testsupport::PageFixture<CDlgPhVCpe> {
protected:
    // Both files live in the simulator's user data folder. The helpers below write them through
    // the same profile functions the tests read them back with.
    fs::path Cpe() const { return sim->UserData() / "MachineICBCpe.ini"; }
    fs::path Icb() const { return sim->UserData() / "MachineICB.ini"; }
    // Writes one key of the [Premium] section, the section that holds each head's MaxT, MaxTDs and
    // MinTDs.
    void StoreCpe(const std::string& key, const std::string& value)
    {
        ASSERT_TRUE(platform::profile::WriteString(Cpe(), u"Premium", U(key), U(value)));
    }
    // The drop speed lives in the other file, under DefaultDropSpeed in one [HeadN] section per
    // head.
    void StoreDropSpeed(int head, const std::string& value)
    {
        ASSERT_TRUE(
            platform::profile::WriteString(Icb(), U("Head" + std::to_string(head)), u"DefaultDropSpeed", U(value)));
    }
    std::string Field(int row, int head) { return Text(P::FieldId(row, head)); }
    // Each field's up-down has the field's id plus one. The test at start checks the visibility of
    // both ids.
    void Step(int row, int head, int delta) { page->Item<ui::UpDown>(P::FieldId(row, head) + 1)->Step(delta); }
    // Press only starts the job. WaitIdle lets it end before the caller asserts on the status, the
    // record or the files.
    void Run(int id)
    {
        Press(id);
        WaitIdle();
    }
};

// Every head's values distinct, each stored in another form than Save writes it.
class SeededDriveTablePageTest : public DriveTablePageTest {
protected:
    // MaxTDs and the drop speed are stored with uneven decimals such as "1.150", "3.1" and "5".
    // This lets the Save test see them rewritten as "1.15", "3.10" and "5.0".
    static constexpr const char* kMaxT[8] = {"30.0", "31.0", "32.0", "33.0", "34.0", "35.0", "36.0", "37.0"};
    static constexpr const char* kMaxTDs[8] = {"1.150", "0.45", "2.05", "3.1", "4.2", "5.35", "6.4", "7.55"};
    static constexpr const char* kMinTDs[8] = {"0.2", "0.25", "0.3", "0.35", "0.4", "0.45", "0.5", "0.55"};
    static constexpr const char* kDropSpeed[8] = {"5", "5.1", "5.2", "5.3", "5.4", "5.5", "5.6", "5.7"};

    // Writes all 32 keys, four per head across the two files, before the page loads its table.
    // Tests on this fixture therefore start from these values without choosing the mode.
    void PrepareFolder() override
    {
        for (int h = 0; h < 8; ++h) {
            const std::string head = "Head" + std::to_string(h);
            StoreCpe(head + "MaxT", kMaxT[h]);
            StoreCpe(head + "MaxTDs", kMaxTDs[h]);
            StoreCpe(head + "MinTDs", kMinTDs[h]);
            StoreDropSpeed(h, kDropSpeed[h]);
        }
    }
};

TEST_F(DriveTablePageTest, AtStartMissingKeysAreWrittenBackAndShownWithoutTheMachine)
{
    // The files expected after start hold every head's keys with defaults: MaxT 0.0, both TDs rows
    // 0.00 and a drop speed of 5.5. Both are UTF-16 text with CRLF line ends.
    std::u16string cpe = u"[Premium]\r\n";
    std::u16string icb;
    for (int h = 0; h < 8; ++h) {
        const std::u16string head = U(std::to_string(h));
        cpe += u"Head" + head + u"MaxT=0.0\r\nHead" + head + u"MaxTDs=0.00\r\nHead" + head + u"MinTDs=0.00\r\n";
        icb += u"[Head" + head + u"]\r\nDefaultDropSpeed=5.5\r\n";
    }
    EXPECT_EQ(testsupport::ReadBytes(Cpe()), testsupport::Utf16File(cpe));
    EXPECT_EQ(testsupport::ReadBytes(Icb()), testsupport::Utf16File(icb));
    for (int h = 0; h < 8; ++h) {
        // MaxT shows whole numbers, so the stored 0.0 appears as 0. The TDs rows keep two decimals
        // and the drop speed one.
        EXPECT_EQ(Field(P::RowMaxT, h), "0") << h;
        EXPECT_EQ(Field(P::RowMaxTDs, h), "0.00") << h;
        EXPECT_EQ(Field(P::RowDropSpeed, h), "5.5") << h;
        EXPECT_EQ(Field(P::RowMinTDs, h), "0.00") << h;
    }
    // Filling the table and writing the missing keys back sent nothing to the simulator.
    EXPECT_TRUE(Record().empty());

    // The mode list holds a single entry, already selected. Choosing it again is how the other
    // tests reload the table.
    EXPECT_EQ(page->GetCount(P::IDC_MODE), 1);
    EXPECT_EQ(page->GetLBText(P::IDC_MODE, 0), "Preminum");
    EXPECT_EQ(page->GetCurSel(P::IDC_MODE), 0);
    EXPECT_EQ(Text(P::IDC_STATUS), "Static");
    for (int row = 0; row < P::RowCount; ++row) {
        for (int h = 0; h < 8; ++h) {
            const auto* field = page->Item<QLineEdit>(P::FieldId(row, h));
            ASSERT_NE(field, nullptr);
            EXPECT_TRUE(field->isReadOnly());
            EXPECT_TRUE(field->alignment() & Qt::AlignHCenter);
            // The table keeps eight heads, but only heads 0 to 5 are visible, field and up-down
            // alike. The hidden heads still load, step and save in the tests below.
            EXPECT_EQ(page->IsItemVisible(P::FieldId(row, h)), h < 6) << row << " " << h;
            EXPECT_EQ(page->IsItemVisible(P::FieldId(row, h) + 1), h < 6) << row << " " << h;
        }
    }
    // Each button's tooltip is its own title.
    for (auto [id, title] : {std::pair{P::IDC_READ, "Read"}, {P::IDC_SAVE, "Save"}}) {
        const auto* button = page->Item<FooButton>(id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), title);
        EXPECT_EQ(button->toolTip(), title);
    }
}

TEST_F(SeededDriveTablePageTest, StepsStartFromTheShownValueAndStayWithinTheirRow)
{
    struct Case {
        int row;
        int head;
        const char* key;  // of head `head`, or the drop speed
        const char* stored;
        int delta;
        const char* shown;
        double value;
    };
    // MaxT runs from 0 to 50 in whole steps, and the upper end is 20 for the other rows. A step
    // starts from the shown value: 10.6, shown as 11, goes to 12, and 0.447, shown as 0.45, goes
    // to 0.50. At a bound the step holds or clamps: 50 + 1 stays 50, and 0.03 - 0.05 gives 0.00.
    const Case cases[] = {
        {P::RowMaxT, 0, "Head0MaxT", "50", +1, "50", 50},
        {P::RowMaxT, 1, "Head1MaxT", "0", -1, "0", 0},
        {P::RowMaxT, 2, "Head2MaxT", "10.6", +1, "12", 12},  // shown as 11
        {P::RowMaxTDs, 3, "Head3MaxTDs", "0.45", +1, "0.50", 0.5},
        {P::RowMaxTDs, 4, "Head4MaxTDs", "0.447", +1, "0.50", 0.5},
        {P::RowMaxTDs, 5, "Head5MaxTDs", "20", +1, "20.00", 20},
        {P::RowDropSpeed, 4, nullptr, "20", +1, "20.0", 20},
        {P::RowDropSpeed, 1, nullptr, "5.5", -1, "5.4", 5.4},
        {P::RowMinTDs, 5, "Head5MinTDs", "0.03", -1, "0.00", 0},
        {P::RowMinTDs, 0, "Head0MinTDs", "19.99", +1, "20.00", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The key is in the Cpe file, or the case has no key and the drop speed goes in the other
        // file.
        if (c.key)
            StoreCpe(c.key, c.stored);
        else
            StoreDropSpeed(c.head, c.stored);
        Choose(P::IDC_MODE, 0);  // reloads the table
        Step(c.row, c.head, c.delta);
        EXPECT_EQ(Field(c.row, c.head), c.shown);
        // Table() holds the numbers behind the fields, read at Index(row, head), so the value must
        // change together with the text.
        EXPECT_NEAR(page->Table()[P::Index(c.row, c.head)], c.value, 1e-9);
    }
    // A step touches its own field only; choosing the mode again drops what was stepped.
    EXPECT_EQ(Field(P::RowMaxTDs, 0), "1.15");
    // The last case stepped head 0's MinTDs from 19.99 to 20.00 without writing the file, so
    // reloading brings back 19.99.
    Choose(P::IDC_MODE, 0);
    EXPECT_EQ(Field(P::RowMinTDs, 0), "19.99");
}

// From a value inside its row's range a step shows the row's own step size, up and down, hidden heads too.
TEST_F(SeededDriveTablePageTest, AStepInsideTheRangeMovesByItsRowsStep)
{
    struct Case {
        int row;
        int head;
        int delta;
        const char* shown;
        double value;
    };
    // From the seeded values: MaxT 30 + head, MaxTDs 1.15, 0.45, 2.05 ..., DropSpeed 5 + head / 10, MinTDs
    // 0.2 + head / 20.
    const Case cases[] = {
        {P::RowMaxT, 3, +1, "34", 34},      {P::RowMaxT, 6, -1, "35", 35},        {P::RowMaxTDs, 0, +1, "1.20", 1.2},
        {P::RowMaxTDs, 2, -1, "2.00", 2.0}, {P::RowDropSpeed, 2, +1, "5.3", 5.3}, {P::RowDropSpeed, 7, -1, "5.6", 5.6},
        {P::RowMinTDs, 1, +1, "0.30", 0.3}, {P::RowMinTDs, 4, -1, "0.35", 0.35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " head " << c.head << " delta " << c.delta);
        // There is no reload between cases. Every case names a different row and head, so each
        // starts from its seeded value.
        Step(c.row, c.head, c.delta);
        EXPECT_EQ(Field(c.row, c.head), c.shown);
        EXPECT_NEAR(page->Table()[P::Index(c.row, c.head)], c.value, 1e-9);
    }
}

TEST_F(SeededDriveTablePageTest, SaveWritesBothFilesAndSendsBothHeadGroupsHiddenHeadsIncluded)
{
    Run(P::IDC_SAVE);
    EXPECT_EQ(status.load(), StatusParamJobDone);
    // Save sends its table as opcode 0x412 to block 0x31, one frame per group of four heads.
    // Exactly two frames are expected, so hidden heads 6 and 7 travel in the second.
    const auto frames = Frames(Record(), 0x412, 0x31);
    ASSERT_EQ(frames.size(), 2u);
    // Per head: MaxT, MaxTDs x 100, DropSpeed x 10, MinTDs x 100.
    const std::uint16_t heads[8][4] = {{30, 115, 50, 20}, {31, 45, 51, 25},  {32, 205, 52, 30}, {33, 310, 53, 35},
                                       {34, 420, 54, 40}, {35, 535, 55, 45}, {36, 640, 56, 50}, {37, 755, 57, 55}};
    for (int group = 0; group < 2; ++group) {
        SCOPED_TRACE(group);
        std::vector<std::uint16_t> expected(30, 0);
        // Word 0 names the group's first head, 0 or 4. Words 1 to 16 hold four values for each of
        // the group's heads, and words 17 to 29 stay zero. For head 0 that is 30, 1.15 x 100 =
        // 115, 5 x 10 = 50 and 0.2 x 100 = 20.
        expected[0] = static_cast<std::uint16_t>(4 * group);
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                expected[static_cast<std::size_t>(1 + 4 * i + k)] = heads[4 * group + i][k];
        EXPECT_EQ(frames[static_cast<std::size_t>(group)], expected);
        // What the machine keeps reads back without the group word.
        const auto reply = sim->Model().ParameterReply(0x0F, 4 * group);
        ASSERT_TRUE(reply.has_value());
        const std::vector<std::uint8_t> bytes(reply->begin(), reply->end());
        for (int w = 0; w < 16; ++w)
            EXPECT_EQ(WordOf(bytes, w), expected[static_cast<std::size_t>(w + 1)]) << w;
    }

    std::u16string cpe = u"[Premium]\r\n";
    std::u16string icb;
    // Save rewrites both files in its own forms: MaxT as a whole number, the TDs rows with two
    // decimals and the drop speed with one. So "30.0" becomes "30", "3.1" becomes "3.10" and "5"
    // becomes "5.0".
    const char* const maxT[8] = {"30", "31", "32", "33", "34", "35", "36", "37"};
    const char* const maxTDs[8] = {"1.15", "0.45", "2.05", "3.10", "4.20", "5.35", "6.40", "7.55"};
    const char* const minTDs[8] = {"0.20", "0.25", "0.30", "0.35", "0.40", "0.45", "0.50", "0.55"};
    const char* const dropSpeed[8] = {"5.0", "5.1", "5.2", "5.3", "5.4", "5.5", "5.6", "5.7"};
    for (int h = 0; h < 8; ++h) {
        const std::string head = std::to_string(h);
        cpe += U("Head" + head + "MaxT=" + maxT[h] + "\r\nHead" + head + "MaxTDs=" + maxTDs[h] + "\r\nHead" + head +
                 "MinTDs=" + minTDs[h] + "\r\n");
        icb += U("[Head" + head + "]\r\nDefaultDropSpeed=" + dropSpeed[h] + "\r\n");
    }
    EXPECT_EQ(testsupport::ReadBytes(Cpe()), testsupport::Utf16File(cpe));
    EXPECT_EQ(testsupport::ReadBytes(Icb()), testsupport::Utf16File(icb));
}

TEST_F(SeededDriveTablePageTest, SaveSendsTheTableAsItWasWhenSaveWasPressed)
{
    printer::Switches slow;
    // The simulator's slowMs switch is set to 50 so that Save's job is still waiting when the step
    // below lands.
    slow.slowMs = 50;
    sim->SetSwitches(slow);
    Press(P::IDC_SAVE);
    // The job waits for the printer's answer while the operator steps on.
    Step(P::RowMaxT, 0, +1);
    WaitIdle();
    // The field shows the step, 30 + 1 = 31. The frame's first MaxT word and the stored Head0MaxT
    // both keep the 30 that was current when Save was pressed.
    EXPECT_EQ(Field(P::RowMaxT, 0), "31");
    const auto frames = Frames(Record(), 0x412, 0x31);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0][1], 30);
    EXPECT_EQ(platform::profile::GetString(Cpe(), u"Premium", u"Head0MaxT", u""), u"30");
}

TEST_F(SeededDriveTablePageTest, ReadShowsTheMachinesTableAskingForTheSecondGroupInTheFirstReply)
{
    std::array<std::uint8_t, 60> first{};
    std::array<std::uint8_t, 60> second{};
    const auto put = [](std::array<std::uint8_t, 60>& frame, int word, std::uint16_t value) {
        frame[static_cast<std::size_t>(2 * word)] = static_cast<std::uint8_t>(value & 0xFF);
        frame[static_cast<std::size_t>(2 * word + 1)] = static_cast<std::uint8_t>(value >> 8);
    };
    // The filler words 100 + w and 200 + w show each field's source word. Head 3's MaxT is
    // first-reply word 12, shown as 112. Head 5's MaxTDs is second-reply word 5, 205 hundredths =
    // 2.05. Head 4's drop speed is word 2, 202 tenths = 20.2, and head 7's MinTDs is word 15,
    // 2.15.
    for (int w = 0; w < 16; ++w) {
        put(first, w, static_cast<std::uint16_t>(100 + w));
        put(second, w, static_cast<std::uint16_t>(200 + w));
    }
    // Head 0's four words are then overwritten with values inside their rows: 30, 45 hundredths,
    // 55 tenths and 20 hundredths.
    for (int w = 0; w < 4; ++w)
        put(first, w, std::array<std::uint16_t, 4>{30, 45, 55, 20}[static_cast<std::size_t>(w)]);
    put(first, 20, 77);  // past the table: travels back in the second request
    sim->Model().SetParameterReply(0x0F, 0, first);
    sim->Model().SetParameterReply(0x0F, 4, second);
    const std::string cpeBefore = testsupport::ReadBytes(Cpe());
    const std::string icbBefore = testsupport::ReadBytes(Icb());
    // Clearing the record leaves only Read's own requests to count.
    sim->Model().ClearRecord();

    Run(P::IDC_READ);
    EXPECT_EQ(status.load(), StatusParamJobDone);
    EXPECT_EQ(Field(P::RowMaxT, 0), "30");
    EXPECT_EQ(Field(P::RowMaxTDs, 0), "0.45");
    EXPECT_EQ(Field(P::RowDropSpeed, 0), "5.5");
    EXPECT_EQ(Field(P::RowMinTDs, 0), "0.20");
    EXPECT_EQ(Field(P::RowMaxT, 3), "112");  // outside the row's range: shown as it came
    EXPECT_EQ(Field(P::RowMaxTDs, 5), "2.05");
    EXPECT_EQ(Field(P::RowDropSpeed, 4), "20.2");
    EXPECT_DOUBLE_EQ(page->Table()[P::Index(P::RowMinTDs, 7)], 2.15);

    // Read asks with opcode 0x512 on block 0x0F. The first request is all zero words. The second
    // is the whole first reply with word 0 set to 4, the second group's first head.
    const auto requests = Frames(Record(), 0x512, 0x0F);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], std::vector<std::uint16_t>(30, 0));
    const std::vector<std::uint8_t> firstBytes(first.begin(), first.end());
    std::vector<std::uint16_t> expected;
    for (int w = 0; w < 30; ++w)
        expected.push_back(WordOf(firstBytes, w));
    expected[0] = 4;
    EXPECT_EQ(requests[1], expected);
    // Read shows the machine's table; only Save stores one.
    EXPECT_EQ(testsupport::ReadBytes(Cpe()), cpeBefore);
    EXPECT_EQ(testsupport::ReadBytes(Icb()), icbBefore);
}

TEST_F(SeededDriveTablePageTest, WithThePrinterNotReadyNothingIsStoredOrSentAndTheNextJobClearsTheMessage)
{
    const std::string cpeBefore = testsupport::ReadBytes(Cpe());
    const std::string icbBefore = testsupport::ReadBytes(Icb());
    // The two rounds cover both ways the printer cannot take the job: first it answers but is not
    // ready, then it cannot be reached at all.
    for (bool unreachable : {false, true}) {
        SCOPED_TRACE(unreachable);
        printer::Switches switches;
        switches.notReady = !unreachable;
        sim->SetSwitches(switches);
        if (unreachable)
            sim->PointAtNothing();
        // The step comes first, so any Save that stored something would move the Cpe file away
        // from its seeded bytes.
        Step(P::RowMaxT, 1, +1);
        SetStatus(StatusConnected);
        Run(P::IDC_SAVE);
        // Each round still ends in StatusParamJobDone, even though nothing was saved.
        EXPECT_EQ(status.load(), StatusParamJobDone);
        EXPECT_EQ(Text(P::IDC_STATUS), "Machine not ready");
        EXPECT_EQ(testsupport::ReadBytes(Cpe()), cpeBefore);
        EXPECT_EQ(testsupport::ReadBytes(Icb()), icbBefore);
        EXPECT_TRUE(Frames(Record(), 0x412, 0x31).empty());
    }
    // With the simulator reachable again and all switches cleared, a Read succeeds and empties the
    // status text the failed Saves left.
    sim->PointAtPrinter();
    sim->SetSwitches({});
    Run(P::IDC_READ);
    EXPECT_EQ(Text(P::IDC_STATUS), "");
}

TEST_F(SeededDriveTablePageTest, AValueTheMachineCannotHoldIsReportedAndNothingIsStoredOrSent)
{
    StoreCpe("Head6MaxTDs", "700");  // 70000 hundredths, on a head that is not shown
    Choose(P::IDC_MODE, 0);
    // The snapshot is taken after the reload, so it already holds the 700 that Save must not
    // rewrite.
    const std::string cpeBefore = testsupport::ReadBytes(Cpe());
    Run(P::IDC_SAVE);
    EXPECT_EQ(status.load(), StatusParamJobDone);
    EXPECT_EQ(Text(P::IDC_STATUS), "Value out of range, nothing saved");
    EXPECT_EQ(testsupport::ReadBytes(Cpe()), cpeBefore);
    // 70000 is above a 16-bit word's 65535. The check stops the whole Save before any frame is
    // sent, not just head 6's value.
    EXPECT_TRUE(Frames(Record(), 0x412, 0x31).empty());
}

// Each head's column as wide as its field and up-down, whatever the mode list and the buttons below need; the
// table right under the mode list, whose row the empty column headers share without covering the list.
TEST_F(DriveTablePageTest, TheHeadColumnsStepEvenlyAndTheTableFollowsTheModeList)
{
    testsupport::SettleLayout();
    const auto place = [&](int id) { return testsupport::PlaceIn(*page, *page->GetDlgItem(id)); };
    const auto centre = [&](int id) { return testsupport::CentreX(*page, *page->GetDlgItem(id)); };
    // The column pitch is measured between heads 0 and 1 of the MaxT row. Because it is wider than
    // a field, there is room beside each field for its up-down.
    const double step = centre(P::FieldId(P::RowMaxT, 1)) - centre(P::FieldId(P::RowMaxT, 0));
    EXPECT_GT(step, place(P::FieldId(P::RowMaxT, 0)).width());
    // Every pair of adjacent shown heads, in every row, must keep that pitch within one pixel.
    for (int row = 0; row < P::RowCount; ++row)
        for (int h = 0; h + 1 < P::kShownHeads; ++h)
            EXPECT_NEAR(centre(P::FieldId(row, h + 1)) - centre(P::FieldId(row, h)), step, 1.0)
                << "row " << row << ", heads " << h << " and " << h + 1;

    const QRect mode = place(P::IDC_MODE);
    const QRect first = place(P::FieldId(P::RowMaxT, 0));
    const QRect second = place(P::FieldId(P::RowMaxTDs, 0));
    // The gap from the mode list down to the first row must match the gap between the first two
    // rows, within 2 pixels.
    EXPECT_NEAR(first.top() - mode.bottom(), second.top() - first.bottom(), 2) << "an empty row above the table";
    // The point at the list's centre must hit the list itself or one of its children, not a header
    // laid over it.
    QWidget* clicked = page->childAt(mode.center());
    EXPECT_TRUE(clicked == page->GetDlgItem(P::IDC_MODE) || page->GetDlgItem(P::IDC_MODE)->isAncestorOf(clicked));
}

TEST_F(DriveTablePageTest, TheStatusWordSetsReadAndSaveOnly)
{
    // A busy parameter job, a busy command and no connection each turn Read and Save off. The mode
    // list and the first field's up-down stay enabled.
    for (int value : {StatusParamJobBusy, StatusCommandBusy, StatusNotConnected}) {
        SetStatus(value);
        EXPECT_FALSE(page->IsItemEnabled(P::IDC_READ)) << value;
        EXPECT_FALSE(page->IsItemEnabled(P::IDC_SAVE)) << value;
        EXPECT_TRUE(page->IsItemEnabled(P::IDC_MODE)) << value;
        EXPECT_TRUE(page->IsItemEnabled(P::FieldId(P::RowMaxT, 0) + 1)) << value;
    }
    // StatusParamJobDone turns both buttons back on.
    SetStatus(StatusParamJobDone);
    EXPECT_TRUE(page->IsItemEnabled(P::IDC_READ));
    EXPECT_TRUE(page->IsItemEnabled(P::IDC_SAVE));
}

}  // namespace
