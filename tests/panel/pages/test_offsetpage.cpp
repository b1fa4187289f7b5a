// The colour offset page: its settings, the save frames, the read from the printer, the test print, the
// first-connect question, the spins, the hidden media edge Save and the status table.
#include "common/FooButton.h"
#include "common/LanguageContext.h"
#include "panel/pages/CDlgUniBiOffset.h"
#include "platform/profile.h"
#include "platform/ui/UpDown.h"
#include "tests/support/PageFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Page = CDlgUniBiOffset;
using pr880::MsgType;
using testsupport::Q;

constexpr int kWriteParam = 0x412;
constexpr int kReadParam = 0x512;

// Converts UTF-8 text to the UTF-16 strings that the profile functions take, going through
// QString.
std::u16string U(const std::string& s) { return QString::fromStdString(s).toStdU16String(); }

std::string Get(const fs::path& file, const std::string& section, const std::string& key)
{
    // An absent key reads as "<missing>", so a test can tell a key the page never wrote from one
    // it wrote with any value.
    return QString::fromStdU16String(platform::profile::GetString(file, U(section), U(key), u"<missing>"))
        .toStdString();
}

void Set(const fs::path& file, const std::string& section, const std::string& key, const std::string& value)
{
    // ASSERT_TRUE in a void helper returns from this helper only, so a failed write marks the test
    // failed while the caller carries on.
    ASSERT_TRUE(platform::profile::WriteString(file, U(section), U(key), U(value)));
}

std::string Bytes(const fs::path& file)
{
    // Reads the whole file as raw bytes for before-and-after comparisons; a file that cannot be
    // opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int> Words(const printer::Frame& frame, int count)
{
    // Decodes little-endian 16-bit words from the start of the frame: word i is byte 2i plus byte
    // 2i+1 times 256, so the bytes 0xD5 0x07 give 2005.
    std::vector<int> words;
    for (int i = 0; i < count; ++i)
        words.push_back(frame[2 * i] | (frame[2 * i + 1] << 8));
    return words;
}

// A reply frame of signed pairs (sign code, magnitude) from word 0.
printer::Frame Pairs(const std::vector<std::pair<int, int>>& pairs)
{
    // Pair i fills bytes 4i to 4i+3, the sign code and then the magnitude, each with its low byte
    // first, so {2, 25} as pair 0 gives the bytes 02 00 19 00; the bytes after the last pair stay
    // zero.
    printer::Frame frame{};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const int words[2] = {pairs[i].first, pairs[i].second};
        for (int k = 0; k < 2; ++k) {
            frame[4 * i + 2 * k] = static_cast<std::uint8_t>(words[k] & 0xFF);
            frame[4 * i + 2 * k + 1] = static_cast<std::uint8_t>(words[k] >> 8);
        }
    }
    return frame;
}

std::string Head(int h) { return "Head" + std::to_string(h); }

// The page on settings in which every head and value differs from the others: head 2 lacks
// HeadOffsetHighSpeed and head 7 HeadBackOffsetHighSpeed; MediaEdgeDist and six UV lamp values are missing.
class OffsetPageTest : public testsupport::PageFixture<Page> {
protected:
    void PrepareFolder() override
    {
        // Only the folder of the media file is created here; the keys go in through Set below.
        fs::create_directories(Media().parent_path());
        for (int h = 0; h < 8; ++h) {
            const std::string s = Head(h);
            // std::to_string of a double writes six decimals, for example "-7.500000" for head 0,
            // so the one-decimal texts the tests expect come from the page's own formatting.
            Set(Media(), s, "DefaultHeadOffset", std::to_string((h - 3) * 2.5));
            Set(Media(), s, "HeadOffset", std::to_string(100 + h));
            // Head 2's colour field falls back to HeadOffset 102, as the load test shows.
            if (h != 2)
                Set(Media(), s, "HeadOffsetHighSpeed", std::to_string(200.5 + h));
            Set(Media(), s, "HeadBackOffset", std::to_string(-300 - h));
            // Head 7's bidirection field falls back in the same way, to HeadBackOffset -307.
            if (h != 7)
                Set(Media(), s, "HeadBackOffsetHighSpeed", std::to_string(-400.5 - h));
            Set(Media(), s, "HeadDelay", std::to_string(10 + h));
            Set(Media(), s, "HeadPci", std::to_string(20 + h));
            Set(Media(), s, "HeadChannel", std::to_string(7 - h));
        }
        // The X field shows 12.34 as 12.3, and the Y field shows PhToEdgeDist -123 as -12.3, so
        // the Y value is kept in tenths.
        Set(sim->MachineInfo(), "MotionSettings", "StartZeroPoint", "12.34");
        Set(sim->MachineInfo(), "MBParameters", "PhToEdgeDist", "-123");
        // These three lamp keys become pairs 1, 2 and 8 of the 0x40 frame that Save sends; each
        // lamp key not set here goes out as (1, 0).
        Set(sim->MachineInfo(), "UvOpenCloseSetting", "UvLLLampWRs", "5");
        Set(sim->MachineInfo(), "UvOpenCloseSetting", "UvLLLampWLs", "-6");
        Set(sim->MachineInfo(), "UvOpenCloseSetting", "UvRRLampWLs", "80");
    }

    fs::path Media() const { return sim->UserData() / "MediaType/Default.ini"; }

    QString English(const char* key)
    {
        // Builds a context for language index 0 over the program folder and looks the key up in
        // the KOVA_UI section, so the expected texts follow the installed table.
        LanguageContext context{0, {}, Q(sim->ProgramFolder())};
        return GetLanguageText(context, QStringLiteral("KOVA_UI"), QString::fromLatin1(key));
    }

    // Read the text of head h's edit in the colour row and in the bidirection row, found through
    // the page's kColumns table.
    std::string Colour(int h) { return Text(Page::kColumns[static_cast<std::size_t>(h)].colourEdit); }
    std::string Bi(int h) { return Text(Page::kColumns[static_cast<std::size_t>(h)].biEdit); }

    // The block ids of the parameter requests with `opcode`, in the order they arrived.
    std::vector<int> Ids(int opcode)
    {
        std::vector<int> ids;
        // The block id sits in the high byte of ints[1], so 0x2B00 gives 0x2B.
        for (const auto& r : Record())
            if (r.type == MsgType::Command && r.ints[0] == opcode)
                ids.push_back(r.ints[1] >> 8);
        return ids;
    }

    void Run(int id)
    {
        // WaitIdle lets the page's worker finish before the test checks the status, the record and
        // the files.
        Press(id);
        WaitIdle();
    }
};

// ---- the page as built and loaded

TEST_F(OffsetPageTest, LoadShowsEveryValueWithOneDecimalAndWritesBackOnlyTheMediaEdge)
{
    // The colour row shows HeadOffsetHighSpeed, 200.5 + h, with one decimal; head 2 lacks that key
    // and shows HeadOffset 102 as "102.0".
    const std::vector<std::string> colours = {"200.5", "201.5", "102.0", "203.5", "204.5", "205.5", "206.5", "207.5"};
    // The bidirection row shows HeadBackOffsetHighSpeed, -400.5 - h; head 7 lacks that key and
    // shows HeadBackOffset -307 as "-307.0".
    const std::vector<std::string> bis = {"-400.5", "-401.5", "-402.5", "-403.5",
                                          "-404.5", "-405.5", "-406.5", "-307.0"};
    for (int h = 0; h < 8; ++h) {
        EXPECT_EQ(Colour(h), colours[static_cast<std::size_t>(h)]) << h;
        EXPECT_EQ(Bi(h), bis[static_cast<std::size_t>(h)]) << h;
        // The values with no field keep their loaded values in the page's head table:
        // DefaultHeadOffset (h - 3) * 2.5 and HeadChannel 7 - h.
        EXPECT_DOUBLE_EQ(page->Head(h).DefaultHeadOffset, (h - 3) * 2.5) << h;
        EXPECT_EQ(page->Head(h).HeadChannel, 7 - h) << h;
        // Heads 6 and 7 are hidden, with their labels.
        const auto& col = Page::kColumns[static_cast<std::size_t>(h)];
        for (int id : {col.colourEdit, col.colourSpin, col.biEdit, col.biSpin, col.colourLabel, col.biLabel})
            EXPECT_EQ(page->IsItemVisible(id), h < 6) << id;
    }
    // X shows StartZeroPoint 12.34 cut to one decimal, and Y shows PhToEdgeDist -123 divided by
    // ten.
    EXPECT_EQ(Text(Page::IDC_X), "12.3");
    EXPECT_EQ(Text(Page::IDC_Y), "-12.3");
    EXPECT_EQ(Text(Page::IDC_MEDIA_EDGE), "0.0");
    // With no MediaEdgeDist stored, the field shows 0.0 and loading writes "0.0" to the machine
    // info file, while the head keys that were not set stay missing.
    EXPECT_EQ(Get(sim->MachineInfo(), "MotionSettings", "MediaEdgeDist"), "0.0");
    // The head keys are not written back.
    EXPECT_EQ(Get(Media(), Head(2), "HeadOffsetHighSpeed"), "<missing>");
    EXPECT_EQ(Get(Media(), Head(7), "HeadBackOffsetHighSpeed"), "<missing>");

    // The test print button and the whole media edge group are hidden.
    for (int id : {Page::IDC_TEST_PRINT, Page::IDC_MEDIA_EDGE, Page::IDC_MEDIA_EDGE_SAVE, Page::IDC_LABEL_MEDIA_EDGE,
                   Page::IDC_LABEL_EDGE_DISTANCE, Page::IDC_EDGE_DISTANCE_CHECK})
        EXPECT_FALSE(page->IsItemVisible(id)) << id;
    // The labels are checked against the language table, and the Print tip and the list entries
    // against fixed text.
    EXPECT_EQ(page->GetDlgItemText(Page::IDC_LABEL_CALIBRATION), English("IDS_PH_CALIBRATION"));
    EXPECT_EQ(page->GetDlgItemText(Page::IDC_LABEL_BIDIRECTION_OFFSET), English("IDS_BIDIRECTION_OFFSET"));
    EXPECT_EQ(page->GetDlgItemText(Page::IDC_READ), English("IDS_READ"));
    EXPECT_EQ(page->GetDlgItem(Page::IDC_PRINT)->toolTip(), "Test Print");
    EXPECT_EQ(page->GetLBText(Page::IDC_PATTERN, 3), "Bidirectional Offset");
    // The pattern list starts at entry 0, and the over print list holds nine entries, the last of
    // them "9".
    EXPECT_EQ(page->GetCurSel(Page::IDC_PATTERN), 0);
    EXPECT_EQ(page->GetCount(Page::IDC_OVER_PRINT), 9);
    EXPECT_EQ(page->GetLBText(Page::IDC_OVER_PRINT, 8), "9");
}

TEST_F(OffsetPageTest, TheColourOrderRelabelsTheFifthAndSixthColumnsOfBothRows)
{
    struct Case {
        int order;
        const char* fifth;
        const char* sixth;
    };
    // The orders are applied one after another to the same page, so each case also shows that the
    // labels before it were replaced: 5 gives W1 and W2, 3 gives V1 and V2, and both 4 and 0 give
    // V and W.
    for (const Case& c : {Case{5, "W1", "W2"}, Case{3, "V1", "V2"}, Case{4, "V", "W"}, Case{0, "V", "W"}}) {
        page->ApplyColorOrder(c.order);
        for (int id : {Page::kColumns[4].colourLabel, Page::kColumns[4].biLabel})
            EXPECT_EQ(Text(id), c.fifth) << c.order;
        for (int id : {Page::kColumns[5].colourLabel, Page::kColumns[5].biLabel})
            EXPECT_EQ(Text(id), c.sixth) << c.order;
        // The bidirection label of the fourth column stays "Y" whatever the order.
        EXPECT_EQ(Text(Page::kColumns[3].biLabel), "Y");
    }
}

// ---- save

TEST_F(OffsetPageTest, SaveWritesTheSettingsThenTheSixFramesInOrder)
{
    // Head 1's colour edit becomes negative, and head 6's bidirection edit gets a value that comes
    // to zero in tenths.
    page->SetDlgItemText(Page::kColumns[1].colourEdit, QStringLiteral("-2.5"));
    page->SetDlgItemText(Page::kColumns[6].biEdit, QStringLiteral("-0.04"));
    Run(Page::IDC_SAVE);
    // Save asks one OK/Cancel question; with no answer set, the run goes on, as the frames below
    // show.
    EXPECT_EQ(ui::test::ShownMessages(), QStringList{English("IDS_SAVE_PARAMETERS")});
    EXPECT_EQ(ui::test::LastBox().type, ui::MB_OKCANCEL);
    EXPECT_EQ(status.load(), StatusParamJobDone);

    // Six blocks are written, in this order.
    EXPECT_EQ(Ids(kWriteParam), (std::vector<int>{0x40, 0x2B, 0x2C, 0x2D, 0x2E, 0x35}));
    auto frame = [&](int id) { return Words(*sim->Model().LastWrite(id), 30); };
    // Pads the expected words with zeros up to 30, so every word after the listed ones must be
    // zero as well.
    auto expect = [](std::vector<int> words) {
        words.resize(30, 0);
        return words;
    };
    // The lamp block: (1, 5) and (2, 6) come from UvLLLampWRs 5 and UvLLLampWLs -6, (1, 80) from
    // UvRRLampWLs in the last pair, and (1, 0) for each lamp key that was not stored.
    EXPECT_EQ(frame(0x40), expect({1, 5, 2, 6, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 80}));
    // DefaultHeadOffset goes out in whole units as (sign, magnitude): head 0's -7.5 becomes (2, 7)
    // and head 4's 2.5 becomes (1, 2), so the fraction is dropped; head 3's 0 becomes (1, 0).
    EXPECT_EQ(frame(0x2B), expect({2, 7, 2, 5, 2, 2, 1, 0, 1, 2, 1, 5, 1, 7, 1, 10}));
    // Colour offsets go out in tenths: head 0's 200.5 is 2005, head 1's edited -2.5 is (2, 25) and
    // head 2's fallback 102.0 is 1020.
    EXPECT_EQ(frame(0x2C), expect({1, 2005, 2, 25, 1, 1020, 1, 2035, 1, 2045, 1, 2055, 1, 2065, 1, 2075}));
    // Bidirection offsets go out in tenths: -400.5 is (2, 4005), head 6's -0.04 keeps sign code 2
    // with magnitude 0, and head 7's fallback -307.0 is 3070.
    EXPECT_EQ(frame(0x2D), expect({2, 4005, 2, 4015, 2, 4025, 2, 4035, 2, 4045, 2, 4055, 2, 0, 2, 3070}));
    // X 12.3 goes out as 123 tenths with sign code 1, followed by a third word of 1.
    EXPECT_EQ(frame(0x2E), expect({1, 123, 1}));
    // Y -12.3 goes out as (2, 123).
    EXPECT_EQ(frame(0x35), expect({2, 123}));

    // The media settings: every key of every head, the edited ones and the ones passed through.
    EXPECT_EQ(Get(Media(), Head(1), "HeadOffsetHighSpeed"), "-2.5");
    // Head 2 now holds the fallback value its field showed, so Save writes each head's key whether
    // or not it was loaded.
    EXPECT_EQ(Get(Media(), Head(2), "HeadOffsetHighSpeed"), "102.0");
    // -0.04 is stored with one decimal and keeps its sign, as "-0.0".
    EXPECT_EQ(Get(Media(), Head(6), "HeadBackOffsetHighSpeed"), "-0.0");
    EXPECT_EQ(Get(Media(), Head(7), "HeadBackOffsetHighSpeed"), "-307.0");
    // Keys that have no field pass through from the head table with one decimal, except HeadDelay,
    // HeadPci and HeadChannel, which stay whole numbers.
    EXPECT_EQ(Get(Media(), Head(0), "DefaultHeadOffset"), "-7.5");
    EXPECT_EQ(Get(Media(), Head(5), "HeadOffset"), "105.0");
    EXPECT_EQ(Get(Media(), Head(4), "HeadBackOffset"), "-304.0");
    EXPECT_EQ(Get(Media(), Head(3), "HeadDelay"), "13");
    EXPECT_EQ(Get(Media(), Head(3), "HeadPci"), "23");
    EXPECT_EQ(Get(Media(), Head(3), "HeadChannel"), "4");
    // StartZeroPoint is written back as the shown 12.3, so the stored 12.34 loses its second
    // decimal.
    EXPECT_EQ(Get(sim->MachineInfo(), "MotionSettings", "StartZeroPoint"), "12.3");
    EXPECT_EQ(Get(sim->MachineInfo(), "MBParameters", "PhToEdgeDist"), "-123");
    // A lamp key that was not stored is written as "0".
    EXPECT_EQ(Get(sim->MachineInfo(), "UvOpenCloseSetting", "UvRLLampWRs"), "0");
    // The run closes its printer connection when it ends.
    EXPECT_TRUE(WaitFor([&] { return sim->Printer().ConnectionCount() == 0; }));
}

TEST_F(OffsetPageTest, SaveStopsWhenCancelledOrAFieldHoldsNoValidValue)
{
    // A byte snapshot of the media file, to show that none of the stopped saves touches it.
    const std::string media = Bytes(Media());
    ui::test::SetNextAnswer(ui::IDCANCEL);
    // Cancelling the question starts no worker.
    Press(Page::IDC_SAVE);
    EXPECT_FALSE(page->WorkersRunning());

    struct Case {
        int id;
        const char* text;
        const char* message;
    };
    // Offsets and Y take -1000 to 1000, and X takes 0 to 300; text that is not a number gets a
    // message of its own.
    const Case cases[] = {
        {Page::kColumns[3].colourEdit, "abc", "Enter a number."},
        {Page::kColumns[0].biEdit, "1000.1", "Enter a number between -1000 and 1000."},
        {Page::kColumns[7].colourEdit, "-1001", "Enter a number between -1000 and 1000."},
        {Page::IDC_Y, "-1000.5", "Enter a number between -1000 and 1000."},
        {Page::IDC_X, "300.5", "Enter a number between 0 and 300."},
        {Page::IDC_X, "-0.1", "Enter a number between 0 and 300."},
    };
    for (const Case& c : cases) {
        const QString before = page->GetDlgItemText(c.id);
        // Each case changes one field and puts its old text back afterwards, so only that field is
        // invalid when Save is pressed.
        page->SetDlgItemText(c.id, QString::fromLatin1(c.text));
        Press(Page::IDC_SAVE);
        EXPECT_EQ(ui::test::LastMessage(), c.message) << c.text;
        EXPECT_FALSE(page->WorkersRunning()) << c.text;
        page->SetDlgItemText(c.id, before);
    }
    // No request reached the printer in any of the cases.
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(Bytes(Media()), media);
}

TEST_F(OffsetPageTest, ALinkThatDoesNotOpenWritesNothing)
{
    // A snapshot to show that a run whose printer is not ready leaves the media file as it was.
    const std::string media = Bytes(Media());
    printer::Switches notReady;
    notReady.notReady = true;
    sim->SetSwitches(notReady);
    Run(Page::IDC_SAVE);
    // The status still ends at StatusParamJobDone, although nothing was written.
    EXPECT_EQ(Text(Page::IDC_STATUS), "Machine not ready");
    EXPECT_EQ(status.load(), StatusParamJobDone);
    EXPECT_TRUE(Ids(kWriteParam).empty());
    EXPECT_EQ(Bytes(Media()), media);
    EXPECT_TRUE(WaitFor([&] { return sim->Printer().ConnectionCount() == 0; }));

    // With no printer to point at, Read fails with the same text and changes no file.
    sim->PointAtNothing();
    Run(Page::IDC_READ);
    EXPECT_EQ(Text(Page::IDC_STATUS), "Machine not ready");
    EXPECT_EQ(Bytes(Media()), media);
}

// ---- read

TEST_F(OffsetPageTest, ReadDecodesEveryBlockIntoTheFieldsAndSettingsAndTheNextSaveSendsIt)
{
    auto& model = sim->Model();
    // 0x09 is read in whole units: (2, 25) becomes DefaultHeadOffset -25.0, and head 1's sign code
    // 3 is read as 0.0.
    model.SetParameterReply(0x09, 0, Pairs({{2, 25}, {3, 40}, {1, 7}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 8}}));
    // 0x0A fills the colour row in tenths: (2, 25) is -2.5 and 9999 is 999.9, and head 3's sign
    // code 0 is read as 0.0.
    model.SetParameterReply(0x0A, 0, Pairs({{2, 25}, {1, 9999}, {1, 20}, {0, 50}, {1, 40}, {1, 50}, {1, 60}, {1, 70}}));
    // 0x0B fills the bidirection row in tenths: head 5's (2, 1234) is -123.4 and head 7's 77 is
    // 7.7.
    model.SetParameterReply(0x0B, 0, Pairs({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 1234}, {1, 6}, {1, 77}}));
    // X 3500 tenths is 350, above the 0 to 300 range, so X shows 300 and StartZeroPoint stores
    // 300.0.
    model.SetParameterReply(0x0C, 0, Pairs({{1, 3500}}));
    // Y 45 tenths shows as 4.5, while PhToEdgeDist stores the raw 45.
    model.SetParameterReply(0x14, 0, Pairs({{1, 45}}));
    Run(Page::IDC_READ);
    // The Read button asks nothing.
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty());
    EXPECT_EQ(status.load(), StatusParamJobDone);

    // Each request goes out with the frame as the step before left it.
    std::vector<printer::RecordedRequest> reads;
    for (const auto& r : Record())
        if (r.type == MsgType::Command && r.ints[0] == kReadParam)
            reads.push_back(r);
    ASSERT_EQ(Ids(kReadParam), (std::vector<int>{0x09, 0x0A, 0x0B, 0x0C, 0x14}));
    // The first request is 60 zero bytes, and request i + 1 carries the reply of block i byte for
    // byte.
    EXPECT_EQ(reads[0].bytes, std::vector<std::uint8_t>(60, 0));
    const int ids[] = {0x09, 0x0A, 0x0B, 0x0C};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto reply = *model.ParameterReply(ids[i]);
        EXPECT_EQ(reads[i + 1].bytes, std::vector<std::uint8_t>(reply.begin(), reply.end())) << i;
    }

    EXPECT_EQ(Colour(0), "-2.5");
    EXPECT_EQ(Colour(1), "999.9");
    EXPECT_EQ(Colour(3), "0.0");
    EXPECT_EQ(Bi(5), "-123.4");
    EXPECT_EQ(Bi(7), "7.7");
    EXPECT_EQ(Text(Page::IDC_X), "300");
    EXPECT_EQ(Text(Page::IDC_Y), "4.5");
    // The read also stores what it decoded, while keys it does not read, such as HeadBackOffset
    // and HeadPci, keep what was there.
    EXPECT_EQ(Get(Media(), Head(0), "DefaultHeadOffset"), "-25.0");
    EXPECT_EQ(Get(Media(), Head(1), "DefaultHeadOffset"), "0.0");
    EXPECT_EQ(Get(Media(), Head(0), "HeadOffsetHighSpeed"), "-2.5");
    EXPECT_EQ(Get(Media(), Head(7), "HeadBackOffsetHighSpeed"), "7.7");
    EXPECT_EQ(Get(Media(), Head(7), "HeadBackOffset"), "-307.0");
    EXPECT_EQ(Get(Media(), Head(6), "HeadPci"), "26");
    EXPECT_EQ(Get(sim->MachineInfo(), "MotionSettings", "StartZeroPoint"), "300.0");
    EXPECT_EQ(Get(sim->MachineInfo(), "MBParameters", "PhToEdgeDist"), "45");
    // Reading sends no parameter writes.
    EXPECT_TRUE(Ids(kWriteParam).empty());

    // The next save sends what the read put into the page: X 300 as 3000, heads 0 and 1 of 0x2B as
    // (2, 25) and (1, 0), and Y 4.5 as (1, 45).
    Run(Page::IDC_SAVE);
    EXPECT_EQ(Words(*model.LastWrite(0x2E), 3), (std::vector<int>{1, 3000, 1}));
    EXPECT_EQ(Words(*model.LastWrite(0x2B), 4), (std::vector<int>{2, 25, 1, 0}));
    EXPECT_EQ(Words(*model.LastWrite(0x35), 2), (std::vector<int>{1, 45}));
}

TEST_F(OffsetPageTest, AFailedRequestEndsTheReadAndKeepsEverything)
{
    // 0x09 and 0x0A answer before 0x0B fails, so any change that is seen would have come from
    // them.
    sim->Model().SetParameterReply(0x09, 0, Pairs({{1, 99}, {1, 99}}));
    printer::Switches failRead;
    failRead.failReadId = 0x0B;
    sim->SetSwitches(failRead);
    const std::string media = Bytes(Media());
    const std::string machine = Bytes(sim->MachineInfo());
    Run(Page::IDC_READ);
    // The read stops at the failed block, and 0x0C and 0x14 are never asked for.
    EXPECT_EQ(Ids(kReadParam), (std::vector<int>{0x09, 0x0A, 0x0B}));
    EXPECT_EQ(Text(Page::IDC_STATUS), "Read parameter fail");
    EXPECT_EQ(status.load(), StatusParamJobDone);
    // The fields and both files stay as loaded, although two blocks had already answered.
    EXPECT_EQ(Colour(0), "200.5");
    EXPECT_EQ(Text(Page::IDC_X), "12.3");
    EXPECT_EQ(Bytes(Media()), media);
    EXPECT_EQ(Bytes(sim->MachineInfo()), machine);
    // Nothing of the read reaches the head table either, so the next save sends the values it had.
    EXPECT_DOUBLE_EQ(page->Head(0).DefaultHeadOffset, -7.5);
    EXPECT_TRUE(WaitFor([&] { return sim->Printer().ConnectionCount() == 0; }));
}

// ---- the first connection

TEST_F(OffsetPageTest, TheFirstConnectQuestionIsAskedOnceAndOkReads)
{
    // With no answer set, the question lets the read go on, and it sends all five block requests.
    page->OnFirstConnect();
    EXPECT_EQ(ui::test::ShownMessages(), QStringList{English("IDS_READ_PARAMETERS")});
    EXPECT_EQ(ui::test::LastBox().type, ui::MB_OKCANCEL);
    WaitIdle();
    EXPECT_EQ(Ids(kReadParam).size(), 5u);

    // The second call asks nothing and reads nothing, but the page still counts it.
    page->OnFirstConnect();
    WaitIdle();
    EXPECT_EQ(ui::test::ShownMessages().size(), 1);
    EXPECT_EQ(Ids(kReadParam).size(), 5u);
    EXPECT_EQ(page->FirstConnectCount(), 2);
}

TEST_F(OffsetPageTest, ACancelledFirstConnectQuestionReadsNothingAndIsNotAskedAgain)
{
    // Cancelling the first question reads nothing, and the second call does not ask again.
    ui::test::SetNextAnswer(ui::IDCANCEL);
    page->OnFirstConnect();
    page->OnFirstConnect();
    WaitIdle();
    EXPECT_EQ(ui::test::ShownMessages().size(), 1);
    EXPECT_TRUE(Record().empty());
}

// ---- test print

TEST_F(OffsetPageTest, TestPrintSendsThePatternAndOverPrintAndShowsTheResult)
{
    // The hidden Test Print before Print was used: pattern 4, over print 1.
    page->Item<FooButton>(Page::IDC_TEST_PRINT)->click();
    WaitIdle();
    // The hidden button sends pattern 4 with over print 1, which the status shows as "04".
    EXPECT_EQ(Text(Page::IDC_STATUS), "Send test pattern = 04, success");

    // Entry 2 of the pattern list and entry 4 of the over print list go out as pattern 3 and over
    // print 5, so each value sent is its entry index plus one.
    Choose(Page::IDC_PATTERN, 2);
    Choose(Page::IDC_OVER_PRINT, 4);
    Run(Page::IDC_PRINT);
    EXPECT_EQ(Text(Page::IDC_STATUS), "Send test pattern = 03, success");
    EXPECT_EQ(status.load(), StatusCommandDone);

    // The hidden button again sends pattern 4, now with the over print 5 that was chosen for
    // Print.
    page->Item<FooButton>(Page::IDC_TEST_PRINT)->click();
    WaitIdle();
    std::vector<std::pair<int, int>> prints;
    // Each TestPrint request carries the pattern in ints[0] and the over print in ints[1].
    for (const auto& r : Record())
        if (r.type == MsgType::TestPrint)
            prints.emplace_back(r.ints[0], r.ints[1]);
    EXPECT_EQ(prints, (std::vector<std::pair<int, int>>{{4, 1}, {3, 5}, {4, 5}}));
    EXPECT_TRUE(WaitFor([&] { return sim->Printer().ConnectionCount() == 0; }));
}

TEST_F(OffsetPageTest, TestPrintGoesOnAfterANotReadyOpenAndStopsOnlyWithoutALink)
{
    printer::Switches notReady;
    notReady.notReady = true;
    sim->SetSwitches(notReady);
    // A printer that is not ready still gets the test print, and the status reports it as failed.
    Run(Page::IDC_PRINT);
    EXPECT_EQ(Text(Page::IDC_STATUS), "Send test pattern = 01, fail");
    EXPECT_EQ(testsupport::CountOf(Record(), MsgType::TestPrint), 1u);
    EXPECT_TRUE(WaitFor([&] { return sim->Printer().ConnectionCount() == 0; }));

    // With no printer at all the link does not open, no test print is sent and the count stays at
    // 1.
    sim->PointAtNothing();
    Run(Page::IDC_PRINT);
    EXPECT_EQ(Text(Page::IDC_STATUS), "Tcp connect fail");
    EXPECT_EQ(status.load(), StatusCommandDone);
    EXPECT_EQ(testsupport::CountOf(Record(), MsgType::TestPrint), 1u);
}

// ---- the spins and the hidden media edge Save

TEST_F(OffsetPageTest, ASpinStepsItsValueWithinItsRangeAndRewritesEveryField)
{
    auto step = [&](int spin, int delta) { page->Item<ui::UpDown>(spin)->Step(delta); };
    const int cSpin = Page::kColumns[1].colourSpin;
    const int cEdit = Page::kColumns[1].colourEdit;
    // 1000 is the top of the offset range, so a step up leaves it at 1000.0.
    page->SetDlgItemText(cEdit, QStringLiteral("1000"));
    page->SetDlgItemText(Page::kColumns[4].biEdit, QStringLiteral("-3.27"));
    step(cSpin, +1);
    EXPECT_EQ(Text(cEdit), "1000.0");
    EXPECT_EQ(Bi(4), "-3.3");  // the typed value, exchanged and shown again
    step(cSpin, -1);
    // A step moves an offset by 1.0, so the spin takes 1000.0 to 999.0, and head 2's bidirection
    // spin takes -402.5 to -403.5.
    EXPECT_EQ(Text(cEdit), "999.0");
    step(Page::kColumns[2].biSpin, -1);
    EXPECT_EQ(Bi(2), "-403.5");

    page->SetDlgItemText(Page::IDC_X, QStringLiteral("0.05"));
    // X stops at 0: 0.05 stepped down shows 0.0, and one step up from there gives 0.1.
    step(Page::IDC_X_SPIN, -1);
    EXPECT_EQ(Text(Page::IDC_X), "0.0");
    step(Page::IDC_X_SPIN, +1);
    EXPECT_EQ(Text(Page::IDC_X), "0.1");
    page->SetDlgItemText(Page::IDC_Y, QStringLiteral("-999.95"));
    // Y stops at -1000, so a step down from -999.95 shows -1000.0.
    step(Page::IDC_Y_SPIN, -1);
    EXPECT_EQ(Text(Page::IDC_Y), "-1000.0");
    // The hidden media edge spin steps from 0.0 to 0.1.
    step(Page::IDC_MEDIA_EDGE_SPIN, +1);
    EXPECT_EQ(Text(Page::IDC_MEDIA_EDGE), "0.1");

    // A field without a number keeps what was typed, everywhere.
    page->SetDlgItemText(Page::kColumns[0].colourEdit, QStringLiteral("12x"));
    page->SetDlgItemText(Page::kColumns[5].colourEdit, QStringLiteral("7.77"));
    // With head 0's text not a number, the step shows the message and rewrites nothing: head 5
    // keeps "7.77" unformatted and head 1 keeps 999.0.
    step(cSpin, -1);
    EXPECT_EQ(ui::test::LastMessage(), "Enter a number.");
    EXPECT_EQ(Colour(0), "12x");
    EXPECT_EQ(Colour(5), "7.77");
    EXPECT_EQ(Text(cEdit), "999.0");
}

TEST_F(OffsetPageTest, TheMediaEdgeSaveClampsToPlusMinus100AndWritesOnlyTheSetting)
{
    struct Case {
        const char* typed;
        const char* shown;
        const char* stored;
    };
    // Values beyond ±100 are clamped in the field and stored with one decimal: -150 shows -100 and
    // is stored as -100.0, while 100 itself is kept.
    for (const Case& c : {Case{"-150", "-100", "-100.0"}, Case{"150", "100", "100.0"}, Case{"-42.3", "-42.3", "-42.3"},
                          Case{"100", "100", "100.0"}}) {
        page->SetDlgItemText(Page::IDC_MEDIA_EDGE, QString::fromLatin1(c.typed));
        page->Item<FooButton>(Page::IDC_MEDIA_EDGE_SAVE)->click();
        EXPECT_EQ(Text(Page::IDC_MEDIA_EDGE), c.shown) << c.typed;
        EXPECT_EQ(Get(sim->MachineInfo(), "MotionSettings", "MediaEdgeDist"), c.stored) << c.typed;
    }
    // The media edge Save starts no worker and sends nothing to the printer.
    EXPECT_FALSE(page->WorkersRunning());
    EXPECT_TRUE(Record().empty());
}

// ---- the status table

TEST_F(OffsetPageTest, TheStatusWordSetsTheFiveButtonsTogether)
{
    const int buttons[] = {Page::IDC_PRINT, Page::IDC_TEST_PRINT, Page::IDC_SAVE, Page::IDC_READ,
                           Page::IDC_MEDIA_EDGE_SAVE};
    // A busy word disables all five buttons but leaves the spins enabled.
    SetStatus(StatusCommandBusy);
    for (int id : buttons)
        EXPECT_FALSE(page->IsItemEnabled(id)) << id;
    EXPECT_TRUE(page->IsItemEnabled(Page::kColumns[0].colourSpin));
    // 61 comes after the busy word, and the five buttons stay disabled.
    SetStatus(61);  // named by no row
    for (int id : buttons)
        EXPECT_FALSE(page->IsItemEnabled(id)) << id;
    // StatusCutDone enables all five together.
    SetStatus(StatusCutDone);
    for (int id : buttons)
        EXPECT_TRUE(page->IsItemEnabled(id)) << id;
}

}  // namespace
