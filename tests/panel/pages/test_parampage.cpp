// The machine parameters page against the printer simulator: the page as built, the two questions, the
// backup's keys by file, section and format, the restore's frames, the order of requests and bar positions
// of both runs, what a failed read, an unsendable value and a printer that is not ready leave behind, and a
// backup, restore and second backup that give the same files byte for byte.
#include "common/FooButton.h"
#include "engine/TolvarPR880XT.h"
#include "kits/CProgressCtrlX.h"
#include "panel/machine/CHeadBoardLink.h"
#include "panel/pages/CDlgPa.h"
#include "panel/machine/HeadDriveCodes.h"
#include "platform/profile.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/PageFixture.h"
#include "tests/support/RenderWidget.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using P = CDlgPa;

// These two convert between UTF-8 std::string and the UTF-16 strings of the profile functions,
// going through QString.
std::u16string U(const std::string& s) { return QString::fromStdString(s).toStdU16String(); }
std::string S(const std::u16string& s) { return QString::fromStdU16String(s).toStdString(); }

std::uint16_t WordOf(const std::vector<std::uint8_t>& frame, int word)
{
    const auto at = static_cast<std::size_t>(word) * 2;
    // Reads the little-endian word at index `word`; a word that runs past the end of the frame
    // reads as 0, so short or empty recorded frames decode to zeros.
    return at + 1 < frame.size() ? static_cast<std::uint16_t>(frame[at] | (frame[at + 1] << 8)) : 0;
}

std::vector<std::uint16_t> Words(const std::vector<std::uint8_t>& frame, int count)
{
    std::vector<std::uint16_t> words;
    for (int w = 0; w < count; ++w)
        words.push_back(WordOf(frame, w));
    return words;
}

// The words of every parameter frame written with `writeId`, in the order sent.
std::vector<std::vector<std::uint16_t>> Written(const std::vector<printer::RecordedRequest>& record, int writeId,
                                                int count = 30)
{
    std::vector<std::vector<std::uint16_t>> frames;
    // Matches the write opcode and the block id in the high byte of ints[1], for example writeId
    // 0x2B against 0x2B00.
    for (const auto& r : record)
        if (r.type == pr880::MsgType::Command && r.ints[0] == OpWriteParam && r.ints[1] == writeId << 8)
            frames.push_back(Words(r.bytes, count));
    return frames;
}

// A request as a token: "W2B" a parameter write, "R09" a parameter read, "reg" a head register frame
// written, "get" one read, "commitN" a head committed; other messages by their name.
std::string Token(const printer::RecordedRequest& r)
{
    char text[32];
    // Messages that are not commands are named by the support library, and commands get the tokens
    // built below.
    if (r.type != pr880::MsgType::Command)
        return testsupport::RequestName(r.type);
    const int opcode = r.ints[0];
    if (opcode == OpWriteParam || opcode == OpReadParam) {
        // %02X gives two upper-case hex digits, so a write to block 0x2B is "W2B" and a read of
        // 0x09 is "R09".
        std::snprintf(text, sizeof text, "%c%02X", opcode == OpWriteParam ? 'W' : 'R', r.ints[1] >> 8);
        return text;
    }
    if (opcode == OpHeadRegWrite)
        return "reg";
    if (opcode == OpHeadRegRead)
        return "get";
    // Any other command opcode is counted from OpHeadCommitBase, so base + 3 gives "commit3".
    std::snprintf(text, sizeof text, "commit%d", opcode - OpHeadCommitBase);
    return text;
}

// Runs of one token counted, as "reg*45".
std::string Joined(const std::vector<std::string>& tokens)
{
    std::string out;
    // j moves to the end of the run of equal tokens, so {"R22", "R22", "R22"} becomes "R22*3"; a
    // single token stays bare, and single spaces join the runs.
    for (std::size_t i = 0; i < tokens.size();) {
        std::size_t j = i;
        while (j < tokens.size() && tokens[j] == tokens[i])
            ++j;
        if (!out.empty())
            out += ' ';
        out += tokens[i];
        if (j - i > 1)
            out += "*" + std::to_string(j - i);
        i = j;
    }
    return out;
}

// A signed pair's words.
std::vector<int> Pair(int value) { return {value < 0 ? 2 : 1, value < 0 ? -value : value}; }

printer::Frame FrameOf(const std::vector<int>& words)
{
    // Words go in little-endian from byte 0, each masked to 16 bits, so 50380 fits in one word;
    // the bytes after the last word stay zero.
    printer::Frame f{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        f[2 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
        f[2 * i + 1] = static_cast<std::uint8_t>((words[i] >> 8) & 0xFF);
    }
    return f;
}

std::vector<int> Pairs(std::initializer_list<int> values)
{
    // Flattens each value into its pair from Pair, sign code 2 for a negative and 1 otherwise, so
    // {-76, 77} gives {2, 76, 1, 77} and 0 gives (1, 0).
    std::vector<int> words;
    for (int v : values)
        for (int w : Pair(v))
            words.push_back(w);
    return words;
}

// A key as a file should hold it.
struct StoredKey {
    fs::path file;
    const char* section;
    const char* key;
    // `text` is the expected stored text, or "<missing>" where the key must be absent.
    const char* text;
};

// The temperatures stored in the heads' heater codes: one per row of the code table, 56 and 60 among them.
constexpr int kTemperatures[8] = {20, 24, 25, 33, 41, 52, 56, 60};

class ParamPageTest : public testsupport::PageFixture<CDlgPa> {
protected:
    void PrepareFolder() override { fs::create_directories(sim->UserData() / "MediaType"); }
    void Connect(CDlgPa& p) override
    {
        // Besides the fixture's connection, the page's own head board link is opened with 8, the
        // same argument WriteHeadRegisters gives its own link.
        PageFixture::Connect(p);
        p.HeadBoardLink().OpenLink(8);
    }

    fs::path File(const std::string& name) const { return sim->UserData() / name; }
    fs::path Info() const { return File("MachineInfo.ini"); }
    fs::path Icb() const { return File("MachineICB.ini"); }
    fs::path Cpe() const { return File("MachineICBCpe.ini"); }
    fs::path Media() const { return File("MediaType/Default.ini"); }

    void Store(const fs::path& file, const std::string& section, const std::string& key, const std::string& value)
    {
        ASSERT_TRUE(platform::profile::WriteString(file, U(section), U(key), U(value)));
    }
    std::string Stored(const fs::path& file, const std::string& section, const std::string& key)
    {
        // An absent key reads as "<missing>".
        return S(platform::profile::GetString(file, U(section), U(key), u"<missing>"));
    }

    void ExpectStored(std::span<const StoredKey> keys)
    {
        // Each mismatch is reported with its section and key, and the loop goes on to the next
        // key.
        for (const StoredKey& k : keys)
            EXPECT_EQ(Stored(k.file, k.section, k.key), k.text) << k.section << " " << k.key;
    }

    void Reply(int readId, int index, const std::vector<int>& words)
    {
        // The simulator answers a read of block readId with these words when it is asked with
        // `index`, the head, entry or group that the page puts in word 0 of its request.
        sim->Model().SetParameterReply(readId, index, FrameOf(words));
    }

    // Every block and register of the printer distinct.
    void SeedMachine()
    {
        // Offsets alternate sign by head (head 0 -11, head 3 14), colour offsets are negative on
        // heads 0, 3 and 6 (head 0 -21, stored as -2.1), bidirection offsets are 105 + 7h (head 7
        // 154, stored as 15.4), and lamps alternate sign (lamp 1 -311, lamp 7 -377).
        std::vector<int> offsets, colour, bidi, lamps;
        for (int h = 0; h < 8; ++h) {
            for (int w : Pair(h % 2 ? 11 + h : -(11 + h)))
                offsets.push_back(w);
            for (int w : Pair(h % 3 == 0 ? -(21 + 3 * h) : 21 + 3 * h))
                colour.push_back(w);
            for (int w : Pair(105 + 7 * h))
                bidi.push_back(w);
            for (int w : Pair(h % 2 ? -(300 + 11 * h) : 300 + 11 * h))
                lamps.push_back(w);
        }
        Reply(0x09, 0, offsets);
        Reply(0x0A, 0, colour);
        Reply(0x0B, 0, bidi);
        // StartZeroPoint is 1234 tenths, stored as 123.4.
        Reply(0x0C, 0, Pair(1234));
        Reply(0x1E, 0, lamps);
        Reply(0x13, 0, Pair(-17));
        Reply(0x14, 0, Pair(2345));
        Reply(0x16, 0, Pair(5));
        Reply(0x17, 0, Pair(-41));
        // Pairs in words 0-1 and 2-3 and a bare word 6: KestMediaAdjustX 61, KestMediaAdjustY -62
        // and KestPowerStrength 63.
        Reply(0x19, 0, {1, 61, 2, 62, 0, 0, 63});
        Reply(0x1A, 0, Pair(66));
        Reply(0x1B, 0, Pairs({10071, 10072}));
        Reply(0x1C, 0, Pairs({-76, 77}));
        Reply(0x21, 0, Pairs({81, -82}));
        Reply(0x26, 0, Pairs({-89, 90}));
        // 50380 is stored as XPulseToMmR2R "0.0050380", the word divided by 10^7.
        Reply(0x27, 0, Pair(50380));
        Reply(0x28, 0, Pairs({128, -129}));
        // PrintSpeedLevel is a single word, not a pair.
        Reply(0x32, 0, {3});
        for (int n = 0; n < 4; ++n) {
            // Entry n of the media table is three plain words followed by three pairs, so entry
            // 2's first word is MediaW2 1002 and its fifth value is MediaPosX2 -52.
            std::vector<int> media{1000 + n, 2000 + n, 30 + n};
            for (int w : Pairs({40 + n, -(50 + n), 60 + n}))
                media.push_back(w);
            Reply(0x22, n, media);
            // The rotary table adds a seventh value, the plain word 110 + n, which is stored as
            // RotaryDiameter, so entry 3 gives 113.
            std::vector<int> rotary{3000 + n, 4000 + n, 70 + n};
            for (int w : Pairs({-(80 + n), 90 + n, -(100 + n)}))
                rotary.push_back(w);
            rotary.push_back(110 + n);
            Reply(0x25, n, rotary);
        }
        // Groups 0 and 4 each hold four heads of four words: the first is MaxT (head 3: 33), the
        // second is MaxTDs in hundredths (head 5: 165, stored as 1.65) and the fourth is MinTDs in
        // hundredths (head 7: 55, stored as 0.55).
        for (int group : {0, 4}) {
            std::vector<int> table;
            for (int i = 0; i < 4; ++i) {
                const int h = group + i;
                table.insert(table.end(), {30 + h, 115 + 10 * h, 90 + h, 20 + 5 * h});
            }
            Reply(0x0F, group, table);
        }
        for (int h = 0; h < 8; ++h) {
            // In each head's reply, word 0 echoes the head and word 1 holds tenths: drop speed 50
            // + h (head 7: 5.7), left voltage 120 + h (head 5: 12.5) and right voltage 130 + 2h
            // (head 6: 14.2).
            Reply(0x0D, h, {h, 50 + h});
            Reply(0x0E, h, {h, 120 + h});
            Reply(0x11, h, {h, 130 + 2 * h});
        }
        WriteHeadRegisters(true);
        // Clearing the record after the register writes leaves only the run's own requests for the
        // tests.
        sim->Model().ClearRecord();
    }

    // Every head's drive registers and heater code through a link of the test's own: distinct values when
    // `seeded`, otherwise all 0.
    void WriteHeadRegisters(bool seeded)
    {
        // The engine must open for the test's own link, and it is closed again at the end.
        ASSERT_EQ(EngineOpen(), 1);
        CHeadBoardLink link;
        link.OpenLink(8);
        const HeadRegister regs[8] = {HeadRegister::DALH,           HeadRegister::DALL,
                                      HeadRegister::DARH,           HeadRegister::DARL,
                                      HeadRegister::HighPulseWidth, HeadRegister::HighPulseWidthT2,
                                      HeadRegister::HighPulseDelay, HeadRegister::FiveTOffset};
        // Register r of head h gets 100 * (r + 1) + h, so head 2's DALL (r 1) gets 202 and head
        // 0's FiveTOffset (r 7) gets 800, and the heater code comes from kTemperatures; when not
        // seeded, every register and heater code is 0.
        const auto word = [seeded](int value) { return static_cast<std::uint16_t>(seeded ? value : 0); };
        for (int h = 0; h < 8; ++h) {
            for (int r = 0; r < 8; ++r)
                ASSERT_TRUE(link.WriteHeadRegister(h, regs[r], word(100 * (r + 1) + h)));
            ASSERT_TRUE(
                link.WriteHeadRegister(h, HeadRegister::HeaterCode, word(TemperatureToHeaterCode(kTemperatures[h]))));
        }
        link.CloseLink();
        EngineClose();
    }

    // Presses a button, answers its question with OK and waits for the run.
    void RunAnswered(int id)
    {
        // The answer is set before the press, so the question returns OK.
        ui::test::SetNextAnswer(ui::IDOK);
        Run(id);
    }

    // The run's requests with the bar's moves among them ("|25"): the bar moves on the user-interface
    // thread while the worker waits, so the record then holds every request sent before the move.
    std::string RunWithBar(int id)
    {
        auto* bar = page->Item<CProgressCtrlX>(P::IDC_PROGRESS);
        std::vector<std::pair<std::size_t, int>> moves;
        const auto connection = QObject::connect(
            bar, &QProgressBar::valueChanged, [&](int value) { moves.emplace_back(sim->Model().RecordSize(), value); });
        // Clearing first makes the move positions count from this run's first request.
        sim->Model().ClearRecord();
        RunAnswered(id);
        QObject::disconnect(connection);
        const auto record = Record();
        std::vector<std::string> tokens;
        std::size_t move = 0;
        // A move seen when the record held i requests goes before request i; letting i reach the
        // record size puts moves made after the last request at the end.
        for (std::size_t i = 0; i <= record.size(); ++i) {
            for (; move < moves.size() && moves[move].first == i; ++move)
                tokens.push_back("|" + std::to_string(moves[move].second));
            if (i < record.size())
                tokens.push_back(Token(record[i]));
        }
        return Joined(tokens);
    }

    std::map<std::string, std::string> Files()
    {
        std::map<std::string, std::string> files;
        for (const char* name : {"MachineInfo.ini", "MachineICB.ini", "MachineICBCpe.ini", "MediaType/Default.ini"})
            files[name] = fs::exists(File(name)) ? testsupport::ReadBytes(File(name)) : "<none>";
        return files;
    }
};

// ---- the page as built

TEST_F(ParamPageTest, ButtonsBarAndStatusTable)
{
    // Each caption is fixed text and each tip is the language table's entry, which is checked to
    // be non-empty so that an empty tip could not match an unknown key.
    for (auto [id, caption, tip] : {std::tuple{P::IDC_RESTORE, "Write parameters to machine", "IDS_WRITE_PARAMETERS"},
                                    {P::IDC_BACKUP, "Parameters backup from machine", "IDS_BACKUP_PARAMETERS"}}) {
        const auto* button = page->Item<FooButton>(id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), caption);
        EXPECT_FALSE(English(tip).isEmpty());
        EXPECT_EQ(button->toolTip(), English(tip));
    }
    auto* bar = page->Item<CProgressCtrlX>(P::IDC_PROGRESS);
    ASSERT_NE(bar, nullptr);
    // The bar runs from 0 to 100 and starts at 0, with "0%" in bold Arial.
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->text(), "0%");
    EXPECT_EQ(bar->font().family(), "Arial");
    EXPECT_TRUE(bar->font().bold());

    // Both buttons alike: the shared busy table; a value it does not name leaves them as they are.
    struct Case {
        int status;
        bool enabled;
    };
    // StatusCutFileChosen comes twice: after the busy word the buttons stay disabled, and after
    // StatusParamJobDone they stay enabled.
    for (const Case c : {Case{StatusParamJobBusy, false},
                         {StatusCutFileChosen, false},
                         {StatusParamJobDone, true},
                         {StatusCutFileChosen, true},
                         {StatusNotConnected, false},
                         {StatusConnected, true},
                         {StatusCommandBusy, false},
                         {StatusRightLimitDone, true},
                         {StatusHeadParamsLoading, false}}) {
        SetStatus(c.status);
        EXPECT_EQ(page->IsItemEnabled(P::IDC_RESTORE), c.enabled) << c.status;
        EXPECT_EQ(page->IsItemEnabled(P::IDC_BACKUP), c.enabled) << c.status;
    }
}

TEST_F(ParamPageTest, TheBarIsDrawnInItsColoursAtTheEndOfARun)
{
    RunAnswered(P::IDC_BACKUP);
    auto* bar = page->Item<CProgressCtrlX>(P::IDC_PROGRESS);
    // A finished backup leaves the bar at 100%.
    EXPECT_EQ(bar->text(), "100%");
    const QImage image = testsupport::RenderWidget(*bar, Qt::red);
    const QColor left = image.pixelColor(1, 1), right = image.pixelColor(image.width() - 2, 1);
    // The filled bar goes from full blue at its left end to about half blue at its right.
    EXPECT_LT(left.red() + left.green(), 30);
    EXPECT_NEAR(left.blue(), 255, 4);
    EXPECT_NEAR(right.blue(), 128, 4);
    // Light pixels are counted over the whole bar, for the percent text drawn on it.
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            white += image.pixelColor(x, y).lightness() > 230 ? 1 : 0;
    EXPECT_GT(white, 5);  // the percent text over the bar
}

// ---- the questions

TEST_F(ParamPageTest, EachButtonAsksItsQuestionAndCancelStartsNothing)
{
    const auto before = Files();
    for (auto [id, key] : {std::pair{P::IDC_BACKUP, "IDS_READ_PARA_FROM_M"}, {P::IDC_RESTORE, "IDS_WRITE_PARA_TO_M"}}) {
        SCOPED_TRACE(key);
        // Each round clears the messages and sets the status to connected, so the box count and
        // the status check hold for this button alone.
        ui::test::ClearMessages();
        SetStatus(StatusConnected);
        ui::test::SetNextAnswer(ui::IDCANCEL);
        Press(id);
        // Cancel leaves no worker running, sends no request, keeps the status and leaves every
        // file byte for byte.
        EXPECT_FALSE(page->WorkersRunning());
        ASSERT_EQ(ui::test::ShownBoxes().size(), 1);
        EXPECT_FALSE(English(key).isEmpty());
        EXPECT_EQ(ui::test::LastBox().text, English(key));
        EXPECT_EQ(ui::test::LastBox().type, ui::MB_OKCANCEL);
        EXPECT_EQ(status.load(), StatusConnected);
        EXPECT_TRUE(Record().empty());
        EXPECT_TRUE(Files() == before);
    }
}

TEST_F(ParamPageTest, ASecondClickWhileARunGoesAsksNothingAndStartsNothing)
{
    ui::test::SetNextAnswer(ui::IDOK);
    Press(P::IDC_RESTORE);
    // The worker waits for this thread to move the bar, so it still runs.
    ASSERT_TRUE(page->RunBusy());
    // Both presses come while the restore is still running, and neither shows a question or sends
    // anything.
    Press(P::IDC_BACKUP);
    Press(P::IDC_RESTORE);
    WaitIdle();
    EXPECT_EQ(ui::test::ShownBoxes().size(), 1);
    // One Hello and one 0x2B frame: only the first run reached the printer.
    EXPECT_EQ(testsupport::CountOf(Record(), pr880::MsgType::Hello), 1u);
    EXPECT_EQ(Written(Record(), 0x2B).size(), 1u);
    EXPECT_FALSE(page->RunBusy());
}

// ---- the backup

TEST_F(ParamPageTest, BackupStoresEveryValueInItsFileSectionAndFormat)
{
    SeedMachine();
    testsupport::LogRecorder viewer;
    ASSERT_TRUE(viewer.IsOpen());
    RunAnswered(P::IDC_BACKUP);
    EXPECT_EQ(status.load(), StatusParamJobDone);
    // Only the question box is shown, so a backup with every block answered reports nothing.
    EXPECT_EQ(page->OpenResult(), 0);
    EXPECT_TRUE(ui::test::ShownBoxes().size() == 1) << ui::test::LastBox().text.toStdString();

    // Each value traces to SeedMachine: head 0's offset of -11 whole units is "-11.0", its colour
    // -21 tenths is "-2.1", head 1's DALH register holds 101 and lamp 0 holds 300.
    const StoredKey keys[] = {
        {Media(), "Head0", "DefaultHeadOffset", "-11.0"},
        {Media(), "Head3", "DefaultHeadOffset", "14.0"},
        {Media(), "Head0", "HeadOffsetHighSpeed", "-2.1"},
        {Media(), "Head4", "HeadOffsetHighSpeed", "3.3"},
        {Media(), "Head7", "HeadBackOffsetHighSpeed", "15.4"},
        {Info(), "MotionSettings", "StartZeroPoint", "123.4"},
        {Info(), "UvOpenCloseSetting", "UvLLLampWRs", "300"},
        {Info(), "UvOpenCloseSetting", "UvLLLampWLs", "-311"},
        {Info(), "UvOpenCloseSetting", "UvRRLampWLs", "-377"},
        {Icb(), "Head0", "DefaultDropSpeed", "5.0"},
        {Icb(), "Head7", "DefaultDropSpeed", "5.7"},
        {Icb(), "Head5", "DefaultLVoltage", "12.5"},
        {Icb(), "Head6", "DefaultRVoltage", "14.2"},
        {Icb(), "Head1", "DALH", "101"},
        {Icb(), "Head2", "DALL", "202"},
        {Icb(), "Head3", "DARH", "303"},
        {Icb(), "Head4", "DARL", "404"},
        {Icb(), "Head5", "HighPulseWidth", "505"},
        {Icb(), "Head6", "HighPulseWidthT2", "606"},
        {Icb(), "Head7", "HighPulseDelay", "707"},
        {Icb(), "Head0", "5TOffset", "800"},
        {Info(), "MBParameters", "SsCaliOffset", "-17"},
        {Info(), "MBParameters", "PhToEdgeDist", "2345"},
        {Info(), "MBParameters", "ColorOrderSetting", "5"},
        {Info(), "MBParameters", "CappingCaliOffset", "-41"},
        {Info(), "MBParameters", "KestMediaAdjustX", "61"},
        {Info(), "MBParameters", "KestMediaAdjustY", "-62"},
        {Info(), "MBParameters", "KestPowerStrength", "63"},
        {Info(), "MBParameters", "AmcCaliOffset", "66"},
        {Info(), "MBParameters", "HardScaleX", "10071"},
        {Info(), "MBParameters", "HardScaleY", "10072"},
        {Info(), "MBParameters", "KestOffsetX", "-76"},
        {Info(), "MBParameters", "KestOffsetY", "77"},
        {Info(), "MBParameters", "MediaPosCaliX", "81"},
        {Info(), "MBParameters", "MediaPosCaliY", "-82"},
        {Info(), "MBParameters", "MediaW2", "1002"},
        {Info(), "MBParameters", "MediaL3", "2003"},
        {Info(), "MBParameters", "MediaH0", "30"},
        {Info(), "MBParameters", "MediaPhGap1", "41"},
        {Info(), "MBParameters", "MediaPosX2", "-52"},
        {Info(), "MBParameters", "MediaPosY3", "63"},
        {Info(), "MBParameters", "RotaryPosCaliX", "-89"},
        {Info(), "MBParameters", "RotaryPosCaliY", "90"},
        {Info(), "MBParameters", "RotaryW0", "3000"},
        {Info(), "MBParameters", "RotaryL1", "4001"},
        {Info(), "MBParameters", "RotaryH2", "72"},
        {Info(), "MBParameters", "RotaryPhGap3", "-83"},
        {Info(), "MBParameters", "RotaryPosX0", "90"},
        {Info(), "MBParameters", "RotaryPosY1", "-101"},
        {Info(), "MBParameters", "RotaryDiameter3", "113"},
        {Info(), "MBParameters", "AmcLightModeDistX", "128"},
        {Info(), "MBParameters", "AmcLightModeDistY", "-129"},
        {Info(), "MBParameters", "PrintSpeedLevel", "3"},
        {Media(), "Settings", "XPulseToMmR2R", "0.0050380"},
        {Cpe(), "Premium", "Head0MaxT", "30"},
        {Cpe(), "Premium", "Head3MaxT", "33"},
        {Cpe(), "Premium", "Head5MaxTDs", "1.65"},
        {Cpe(), "Premium", "Head7MinTDs", "0.55"},
        // Never backed up: the write-only block, the drive table's drop speeds in the wrong file.
        {Info(), "MBParameters", "SingleAmcDistX", "<missing>"},
        {Cpe(), "Premium", "Head0DropSpeed", "<missing>"},
        {Cpe(), "Premium", "DefaultDropSpeed", "<missing>"},
    };
    ExpectStored(keys);
    // The heater codes as the temperatures they stand for, up to 60 degrees.
    for (int h = 0; h < 8; ++h)
        EXPECT_EQ(Stored(Icb(), "Head" + std::to_string(h), "ThermAdDegree"), std::to_string(kTemperatures[h])) << h;

    // Exactly one line, with this text, reaches the log viewer.
    ASSERT_TRUE(viewer.WaitForLines(1));
    EXPECT_EQ(viewer.Messages(), QStringList{"sKeyValue(3)nValue(3)"});
}

TEST_F(ParamPageTest, BackupRequestsInOrderWithTheBarBetween)
{
    std::string heads;
    // Each head reads drop speed, left voltage and right voltage, then nine registers, and the bar
    // moves to 20 + 4h, from 20 for head 0 to 48 for head 7.
    for (int h = 0; h < 8; ++h)
        heads += " R0D R0E R11 get*9 |" + std::to_string(20 + 4 * h);
    // 0x22 and 0x25 move the bar only after their first entry, and GetPrimer and GetLamp come
    // before the two drive table groups, which end the run at 100.
    EXPECT_EQ(RunWithBar(P::IDC_BACKUP),
              "Hello R09 |10 R0A |15 R0B |20 R0C |25 R1E |11" + heads +
                  " R13 |31 R14 |41 R16 |51 R17 |56 R19 |61 R1A |66 R1B |71 R1C |76 R21 |81 R22 |86 R22*3 R26 |89"
                  " R25 |91 R25*3 R27 R28 R32 GetPrimer GetLamp R0F |96 R0F |100");
    // Every request of the head groups, tables and heads carries its index.
    const auto record = Record();
    std::vector<int> groups, entries, heads0D;
    for (const auto& r : record) {
        if (r.type != pr880::MsgType::Command || r.ints[0] != OpReadParam)
            continue;
        // The index that a request carries is its word 0.
        const int id = r.ints[1] >> 8;
        if (id == 0x0F)
            groups.push_back(WordOf(r.bytes, 0));
        if (id == 0x22 || id == 0x25)
            entries.push_back(WordOf(r.bytes, 0));
        if (id == 0x0D)
            heads0D.push_back(WordOf(r.bytes, 0));
    }
    EXPECT_EQ(groups, (std::vector<int>{0, 4}));
    EXPECT_EQ(entries, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
    EXPECT_EQ(heads0D, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ParamPageTest, BackupLimitsStartZeroPointKeepsUvLampsOfZeroAndReadsBadSignCodesAsZero)
{
    struct Case {
        std::vector<int> zeroPoint;
        const char* stored;
    };
    // Three replies for StartZeroPoint: -30 is stored as 0.0, 3124 tenths as 300.0, and sign code
    // 3 as 0.0.
    for (const Case& c : {Case{Pair(-30), "0.0"}, Case{Pair(3124), "300.0"}, Case{{3, 1234}, "0.0"}}) {
        // The keys are stored again in each round, so every case starts from the same values.
        Store(Info(), "UvOpenCloseSetting", "UvLLLampWRs", "77");
        Store(Info(), "UvOpenCloseSetting", "UvLRLampWLs", "-5");
        Store(Info(), "MBParameters", "SsCaliOffset", "12");
        Reply(0x0C, 0, c.zeroPoint);
        // Lamp 0 is 0 and lamp 3 has sign code 3, after a pair that holds a value; the others are stored.
        Reply(0x1E, 0, {1, 0, 1, 44, 2, 45, 3, 46, 1, 47, 1, 48, 1, 49, 1, 50});
        Reply(0x13, 0, {0, 99});
        RunAnswered(P::IDC_BACKUP);
        EXPECT_EQ(Stored(Info(), "MotionSettings", "StartZeroPoint"), c.stored);
        // Lamp 0's zero leaves the stored 77 and lamp 3's sign code 3 leaves -5, while lamps 1, 2
        // and 4 overwrite with 44, -45 and 47.
        EXPECT_EQ(Stored(Info(), "UvOpenCloseSetting", "UvLLLampWRs"), "77");
        EXPECT_EQ(Stored(Info(), "UvOpenCloseSetting", "UvLLLampWLs"), "44");
        EXPECT_EQ(Stored(Info(), "UvOpenCloseSetting", "UvLRLampWRs"), "-45");
        EXPECT_EQ(Stored(Info(), "UvOpenCloseSetting", "UvLRLampWLs"), "-5");
        EXPECT_EQ(Stored(Info(), "UvOpenCloseSetting", "UvRLLampWRs"), "47");
        // SsCaliOffset with sign code 0 is stored as 0 and overwrites 12, unlike the lamps.
        EXPECT_EQ(Stored(Info(), "MBParameters", "SsCaliOffset"), "0");
    }
}

TEST_F(ParamPageTest, ABlockThatIsNotAnsweredKeepsItsKeysAndIsReported)
{
    SeedMachine();
    // A different high-speed offset for each head, to show that the failed block 0x0A keeps every
    // one of them.
    for (int h = 0; h < 8; ++h)
        Store(Media(), "Head" + std::to_string(h), "HeadOffsetHighSpeed", "7." + std::to_string(h));
    Store(Cpe(), "Premium", "Head6MaxT", "41");
    printer::Switches failing;
    failing.failReadId = 0x0A;
    sim->SetSwitches(failing);
    RunAnswered(P::IDC_BACKUP);

    for (int h = 0; h < 8; ++h) {
        EXPECT_EQ(Stored(Media(), "Head" + std::to_string(h), "HeadOffsetHighSpeed"), "7." + std::to_string(h));
        // DefaultHeadOffset comes from 0x09, which answered, so it is written.
        EXPECT_NE(Stored(Media(), "Head" + std::to_string(h), "DefaultHeadOffset"), "<missing>");
    }
    // Head6MaxT goes from 41 to 36 from the drive table, so the blocks after the failure are still
    // read and stored.
    EXPECT_EQ(Stored(Cpe(), "Premium", "Head6MaxT"), "36");
    EXPECT_EQ(Stored(Info(), "MBParameters", "PrintSpeedLevel"), "3");
    EXPECT_EQ(page->Item<CProgressCtrlX>(P::IDC_PROGRESS)->value(), 100);
    EXPECT_EQ(status.load(), StatusParamJobDone);
    // Two boxes: the question, and a warning that names the failed key with its block id and no
    // key that was read.
    ASSERT_EQ(ui::test::ShownBoxes().size(), 2);
    const QString report = ui::test::LastBox().text;
    EXPECT_TRUE(report.contains("HeadOffsetHighSpeed (0x0A)")) << report.toStdString();
    EXPECT_FALSE(report.contains("DefaultHeadOffset")) << report.toStdString();
    EXPECT_EQ(ui::test::LastBox().type, ui::MB_OK | ui::MB_ICONWARNING);

    // One head's drive table group, and a settings file that cannot be written, the same way.
    failing.failReadId = 0x0F;
    sim->SetSwitches(failing);
    // 0x0A answers this time, and with the MediaType folder removed the media file cannot be
    // written, so the report names its path instead of the high-speed offsets.
    fs::remove_all(sim->UserData() / "MediaType");
    RunAnswered(P::IDC_BACKUP);
    const QString second = ui::test::LastBox().text;
    EXPECT_TRUE(second.contains("DriveTable heads 0-3 (0x0F)")) << second.toStdString();
    EXPECT_TRUE(second.contains("DriveTable heads 4-7 (0x0F)")) << second.toStdString();
    EXPECT_TRUE(second.contains("UserData/MediaType/Default.ini")) << second.toStdString();
    EXPECT_FALSE(second.contains("HeadOffsetHighSpeed")) << second.toStdString();
    // With both groups failed, Head6MaxT keeps the 36 from the run before.
    EXPECT_EQ(Stored(Cpe(), "Premium", "Head6MaxT"), "36");

    // A head parameter that does not come back: every head is reported, that key alone kept.
    Store(Icb(), "Head5", "DefaultLVoltage", "9.9");
    Store(Icb(), "Head5", "DALH", "1");
    // With 0x0E failing for every head, each head is reported and DefaultLVoltage keeps 9.9, while
    // head 5's other values are stored: DALH 105 and DefaultRVoltage 14.0.
    failing.failReadId = 0x0E;
    sim->SetSwitches(failing);
    RunAnswered(P::IDC_BACKUP);
    const QString third = ui::test::LastBox().text;
    EXPECT_TRUE(third.contains("Head 0") && third.contains("Head 7")) << third.toStdString();
    EXPECT_EQ(Stored(Icb(), "Head5", "DefaultLVoltage"), "9.9");
    EXPECT_EQ(Stored(Icb(), "Head5", "DALH"), "105");
    EXPECT_EQ(Stored(Icb(), "Head5", "DefaultRVoltage"), "14.0");
}

// ---- the restore

TEST_F(ParamPageTest, RestoreRequestsInOrderWithTheBarBetween)
{
    std::string heads;
    // For each head: 45 register writes, a commit, then drop speed and both voltages, with the bar
    // at 10 + h.
    for (int h = 0; h < 8; ++h)
        heads += " reg*45 commit" + std::to_string(h) + " W2F W30 W32 |" + std::to_string(10 + h);
    // The first four blocks move the bar one step each, and the two 0x31 drive table frames end
    // the run at 100.
    EXPECT_EQ(RunWithBar(P::IDC_RESTORE),
              "Hello W2B |1 W2C |2 W2D |3 W2E |4 W40" + heads +
                  " W34 |21 W35 |26 W36 |31 W37 |36 W38 |41 W3A |51 W3B |56 W3C |61 W3D |66 W45 |71 W48 |81"
                  " W49 W4A W5F W31 |91 W31 |100");
    // And the next run starts the bar from 0.
    EXPECT_EQ(RunWithBar(P::IDC_RESTORE).substr(0, 15), "|0 Hello W2B |1");
}

TEST_F(ParamPageTest, RestoreFramesFromTheStoredTexts)
{
    // Head 2's voltages and drop speed with two decimals, to show how each one is turned into
    // tenths.
    Store(Icb(), "Head2", "DefaultLVoltage", "12.36");
    Store(Icb(), "Head2", "DefaultRVoltage", "7.06");
    Store(Icb(), "Head2", "DefaultDropSpeed", "5.57");
    Store(Icb(), "Head5", "DALL", "4660");
    Store(Media(), "Head1", "HeadOffsetHighSpeed", "-12.37");
    Store(Info(), "MotionSettings", "StartZeroPoint", "250.5");
    Store(Info(), "MBParameters", "KestPowerStrength", "70");
    Store(Info(), "MBParameters", "ColorOrderSetting", "4");
    Store(Info(), "MBParameters", "SingleAmcDistY", "-9");
    RunAnswered(P::IDC_RESTORE);
    EXPECT_EQ(ui::test::ShownBoxes().size(), 1) << ui::test::LastBox().text.toStdString();
    const auto record = Record();

    // Per head: word 0 the head, word 1 the value in tenths, word 2 the side: 0 for both voltages.
    const auto head2 = [&](int writeId) { return Written(record, writeId, 3).at(2); };
    // 12.36 goes out as 124 and 7.06 as 71, while the drop speed 5.57 goes out as 55.
    EXPECT_EQ(head2(0x30), (std::vector<std::uint16_t>{2, 124, 0}));
    EXPECT_EQ(head2(0x32), (std::vector<std::uint16_t>{2, 71, 0}));
    EXPECT_EQ(head2(0x2F), (std::vector<std::uint16_t>{2, 55, 0}));
    // Missing: the drop speed 5.5, the voltages 0.
    EXPECT_EQ(Written(record, 0x2F, 3).at(6), (std::vector<std::uint16_t>{6, 55, 0}));
    EXPECT_EQ(Written(record, 0x30, 3).at(6), (std::vector<std::uint16_t>{6, 0, 0}));

    // The registers as stored (the heater codes below).
    EXPECT_EQ(sim->Model().HeadRegister(5, 0x04), 4660);

    // Head 0 has no stored offset and goes out as (1, 0); head 1's -12.37 goes out as (2, 123).
    EXPECT_EQ(Written(record, 0x2C, 4).at(0), (std::vector<std::uint16_t>{1, 0, 2, 123}));
    // StartZeroPoint 250.5 goes out as 2505 tenths.
    EXPECT_EQ(Written(record, 0x2E, 4).at(0), (std::vector<std::uint16_t>{1, 2505, 0, 0}));
    // KestPowerStrength 70 is the third pair, and the adjustments that were not stored go out as
    // (1, 0).
    EXPECT_EQ(Written(record, 0x3A, 7).at(0), (std::vector<std::uint16_t>{1, 0, 1, 0, 1, 70, 0}));
    // ColorOrderSetting 4 goes out as a plain word.
    EXPECT_EQ(Written(record, 0x37, 2).at(0), (std::vector<std::uint16_t>{4, 0}));
    // SingleAmcDistX, not stored, goes out as (1, 0), and SingleAmcDistY -9 as (2, 9).
    EXPECT_EQ(Written(record, 0x36, 5).at(0), (std::vector<std::uint16_t>{1, 0, 2, 9, 0}));
    // A missing roll-to-roll scale: 0.00503800 written and sent, the sender word 0.
    EXPECT_EQ(Written(record, 0x49, 6).at(0), (std::vector<std::uint16_t>{1, 50380, 1, 50380, 0, 0}));
    EXPECT_EQ(Stored(Media(), "Settings", "XPulseToMmR2R"), "0.00503800");
    // The drive table: head 2's drop speed as stored, head 6's default, written back.
    const auto groups = Written(record, 0x31, 17);
    // Word 0 of each 0x31 frame is the group, followed by four words per head, the third being the
    // drop speed in tenths, so word 11 is head 2 in group 0 and head 6 in group 4.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0][0], 0);
    EXPECT_EQ(groups[1][0], 4);
    EXPECT_EQ(groups[0][1 + 4 * 2 + 2], 55);
    EXPECT_EQ(groups[1][1 + 4 * 2 + 2], 55);
    // A drop speed key that is absent gets the default written back, and a stored one is left as
    // it was typed.
    EXPECT_EQ(Stored(Icb(), "Head6", "DefaultDropSpeed"), "5.5");
    EXPECT_EQ(Stored(Icb(), "Head2", "DefaultDropSpeed"), "5.57");
}

// The heater code of a stored temperature: the code table over 20..60, the code of 20 degrees (163) below
// and above it and for a missing key, never 0. Eight heads a run, every code 0 before it.
TEST_F(ParamPageTest, RestoreSendsTheHeaterCodeOfTheTemperatureAnd163OutsideTheBand)
{
    struct Row {
        const char* stored;  // nullptr: no key
        int code;
    };
    // Ten rows take two runs: heads 0-7 first, then heads 0-1 for the last two rows.
    const Row rows[] = {{nullptr, 163}, {"", 163},  {"12", 163}, {"19", 163}, {"20", 163},
                        {"30", 140},    {"55", 87}, {"58", 81},  {"60", 77},  {"61", 163}};
    for (std::size_t first = 0; first < std::size(rows); first += 8) {
        // Every register and heater code is set to 0 before each run, so each code checked comes
        // from the restore.
        WriteHeadRegisters(false);
        const std::size_t count = std::min<std::size_t>(8, std::size(rows) - first);
        for (std::size_t h = 0; h < count; ++h)
            if (rows[first + h].stored)
                Store(Icb(), "Head" + std::to_string(h), "ThermAdDegree", rows[first + h].stored);
        RunAnswered(P::IDC_RESTORE);
        for (std::size_t h = 0; h < count; ++h) {
            // The heater code lands in register 0x0C of the head.
            const Row& row = rows[first + h];
            EXPECT_EQ(sim->Model().HeadRegister(static_cast<int>(h), 0x0C), row.code)
                << (row.stored ? row.stored : "missing");
        }
    }
}

TEST_F(ParamPageTest, RestoreFromEmptyFilesWritesBackOnlyTheKeysThatTakeADefault)
{
    // No key is stored before this restore.
    RunAnswered(P::IDC_RESTORE);
    EXPECT_EQ(status.load(), StatusParamJobDone);

    // Left missing: the head offsets, the start point, the heads' own settings.
    EXPECT_FALSE(fs::exists(Media()) &&
                 platform::profile::GetString(Media(), u"Head0", u"DefaultHeadOffset", u"-") != u"-");
    EXPECT_EQ(Stored(Info(), "MotionSettings", "StartZeroPoint"), "<missing>");
    for (const char* key : {"DefaultLVoltage", "DALH", "5TOffset", "ThermAdDegree"})
        EXPECT_EQ(Stored(Icb(), "Head3", key), "<missing>") << key;
    // Written back: "0" for the machine values, the tables and the lamps, "0.0" for the drive table, 5.5
    // for the drop speed, the scale with eight decimals.
    const StoredKey keys[] = {
        {Info(), "MBParameters", "SsCaliOffset", "0"},      {Info(), "MBParameters", "SingleAmcDistY", "0"},
        {Info(), "MBParameters", "KestPowerStrength", "0"}, {Info(), "MBParameters", "MediaPosY3", "0"},
        {Info(), "MBParameters", "RotaryDiameter2", "0"},   {Info(), "MBParameters", "PrintSpeedLevel", "0"},
        {Info(), "UvOpenCloseSetting", "UvRRLampWLs", "0"}, {Cpe(), "Premium", "Head7MaxT", "0.0"},
        {Cpe(), "Premium", "Head0MaxTDs", "0.0"},           {Cpe(), "Premium", "Head4MinTDs", "0.0"},
        {Icb(), "Head7", "DefaultDropSpeed", "5.5"},        {Media(), "Settings", "XPulseToMmR2R", "0.00503800"},
    };
    ExpectStored(keys);
    // The tables are read, never sent.
    const auto record = Record();
    // The 0x22 and 0x25 tables are never written to the printer.
    for (const auto& r : record) {
        if (r.type == pr880::MsgType::Command && r.ints[0] == OpWriteParam) {
            EXPECT_NE(r.ints[1] >> 8, 0x22);
            EXPECT_NE(r.ints[1] >> 8, 0x25);
        }
    }
}

TEST_F(ParamPageTest, AValueThatCannotBeSentIsReportedAndTheRestGoesOut)
{
    // With -1 stored, block 0x37 never goes out, while 0x38 after it still does.
    Store(Info(), "MBParameters", "ColorOrderSetting", "-1");
    // 70000 is more than a 16-bit word holds: head 2's DALH register stays 0, while DALL 33 of the
    // same head is written.
    Store(Icb(), "Head2", "DALH", "70000");
    Store(Icb(), "Head2", "DALL", "33");
    RunAnswered(P::IDC_RESTORE);
    const auto record = Record();
    EXPECT_TRUE(Written(record, 0x37).empty());
    EXPECT_EQ(Written(record, 0x38).size(), 1u);
    EXPECT_EQ(sim->Model().HeadRegister(2, 0x02), 0);
    EXPECT_EQ(sim->Model().HeadRegister(2, 0x04), 33);
    // Every head's 0x2F frame still goes out.
    EXPECT_EQ(Written(record, 0x2F).size(), 8u);
    // The report names the block and the head that could not be sent, and no other head.
    ASSERT_EQ(ui::test::ShownBoxes().size(), 2);
    const QString report = ui::test::LastBox().text;
    EXPECT_TRUE(report.contains("ColorOrderSetting (0x37)")) << report.toStdString();
    EXPECT_TRUE(report.contains("Head 2")) << report.toStdString();
    EXPECT_FALSE(report.contains("Head 1")) << report.toStdString();
    EXPECT_EQ(page->Item<CProgressCtrlX>(P::IDC_PROGRESS)->value(), 100);
}

// ---- both runs

TEST_F(ParamPageTest, APrinterThatIsNotReadyIsShownAndChangesNoFile)
{
    // A first backup leaves the bar at 100, so its reset to 0 can be seen.
    RunAnswered(P::IDC_BACKUP);
    ASSERT_EQ(page->Item<CProgressCtrlX>(P::IDC_PROGRESS)->value(), 100);
    for (bool reachable : {true, false}) {
        if (reachable) {
            printer::Switches notReady;
            notReady.notReady = true;
            sim->SetSwitches(notReady);
        } else {
            sim->PointAtNothing();
        }
        for (int id : {P::IDC_BACKUP, P::IDC_RESTORE}) {
            SCOPED_TRACE(std::to_string(id) + (reachable ? " not ready" : " no connection"));
            const auto before = Files();
            // Setting the status to connected enables the buttons for the press.
            SetStatus(StatusConnected);
            sim->Model().ClearRecord();
            RunAnswered(id);
            EXPECT_EQ(status.load(), StatusParamJobDone);
            EXPECT_EQ(page->OpenResult(), 0);
            EXPECT_FALSE(English("IDS_MACHINE_NOT_READY").isEmpty());
            EXPECT_EQ(ui::test::LastBox().text, English("IDS_MACHINE_NOT_READY"));
            // A reachable printer that is not ready receives only the Hello, and with no printer
            // nothing is recorded.
            EXPECT_EQ(testsupport::Sequence(Record()), reachable ? "Hello" : "");
            for (const auto& [name, bytes] : Files())
                EXPECT_TRUE(bytes == before.at(name)) << name;
            // The bar starts every run from 0.
            EXPECT_EQ(page->Item<CProgressCtrlX>(P::IDC_PROGRESS)->value(), 0);
            EXPECT_TRUE(sim->WaitFor([&] { return sim->Printer().ConnectionCount() == 0; }));
            // Puts the bar back at 100 so that the next run shows its reset again.
            page->SetProgressPos(P::IDC_PROGRESS, 100);
        }
    }
}

TEST_F(ParamPageTest, BackupRestoreAndASecondBackupGiveTheSameFiles)
{
    SeedMachine();
    // What no backup writes and the restore writes back, and the section neither touches.
    Store(Info(), "MBParameters", "SingleAmcDistX", "0");
    // SingleAmcDistX and SingleAmcDistY are stored as 0 beforehand, so the restore's write-back of
    // them changes no byte.
    Store(Info(), "MBParameters", "SingleAmcDistY", "0");
    Store(Cpe(), "Plus", "Head0MaxT", "44.0");
    Store(Cpe(), "Plus", "Head3MinTDs", "0.123");

    RunAnswered(P::IDC_BACKUP);
    // The backup's files are the reference for the rest of the test.
    const auto first = Files();
    // Every settings key and register changed from what the machine holds, so the machine must get them
    // from the files.
    WriteHeadRegisters(false);
    for (int h = 0; h < 8; ++h) {
        Reply(0x0D, h, {h, 0});
        Reply(0x0E, h, {h, 0});
        Reply(0x11, h, {h, 0});
    }
    for (int id :
         {0x09, 0x0A, 0x0B, 0x0C, 0x1E, 0x13, 0x14, 0x16, 0x17, 0x19, 0x1A, 0x1B, 0x1C, 0x21, 0x26, 0x27, 0x28, 0x32})
        Reply(id, 0, {});
    Reply(0x0F, 0, {});
    Reply(0x0F, 4, {});
    RunAnswered(P::IDC_RESTORE);
    // Two boxes so far, both of them questions: the restore reports nothing.
    EXPECT_EQ(ui::test::ShownBoxes().size(), 2) << ui::test::LastBox().text.toStdString();
    for (const auto& [name, bytes] : Files())
        EXPECT_TRUE(bytes == first.at(name)) << name;

    // The second backup reads what the restore sent, so equal files show that each value made the
    // round trip.
    RunAnswered(P::IDC_BACKUP);
    EXPECT_EQ(ui::test::ShownBoxes().size(), 3) << ui::test::LastBox().text.toStdString();
    const auto second = Files();
    for (const auto& [name, bytes] : first)
        EXPECT_TRUE(second.at(name) == bytes) << name;
    // The Plus section, which neither run touches, keeps its values.
    EXPECT_EQ(Stored(Cpe(), "Plus", "Head0MaxT"), "44.0");
    EXPECT_EQ(Stored(Cpe(), "Plus", "Head3MinTDs"), "0.123");
}

}  // namespace
