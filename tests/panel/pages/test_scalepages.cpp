// The roll-to-roll and the rotary scale pages: their defaults and keys, Calculate, Save (and for the
// roll-to-roll scale the printer block it sends), Read, and what they refuse.
#include "panel/pages/CDlgR2RScale.h"
#include "panel/pages/CDlgRotaryScale.h"
#include "platform/profile.h"
#include "tests/support/PageFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::Q;

// Reads a key from the Settings section. An absent key comes back as "<missing>", so a test can
// tell a key never written from one written empty.
std::u16string Get(const fs::path& file, const char16_t* key)
{
    return platform::profile::GetString(file, u"Settings", key, u"<missing>");
}

// ASSERT_TRUE here returns only from this helper, so a failed write is reported but the calling
// test runs on.
void Set(const fs::path& file, const char16_t* key, const char16_t* value)
{
    ASSERT_TRUE(platform::profile::WriteString(file, u"Settings", key, value));
}

// Takes the first count little-endian 16-bit words of a frame. For example, 50380 (0xC4CC) sits as
// 0xCC at the even byte and 0xC4 in the byte after it.
std::vector<int> Words(const printer::Frame& frame, int count)
{
    std::vector<int> words;
    for (int i = 0; i < count; ++i)
        words.push_back(frame[2 * i] | (frame[2 * i + 1] << 8));
    return words;
}

// Builds a read reply with the sign code as the low byte of word 0 and the magnitude in tenths as
// word 1. Sign 1 reads as plus and 2 as minus, so Reply(1, 50417) stands for 5041.7 and Reply(2,
// 700) for -70.0.
printer::Frame Reply(std::uint16_t sign, std::uint16_t magnitude)
{
    printer::Frame frame{};
    frame[0] = static_cast<std::uint8_t>(sign);
    frame[2] = static_cast<std::uint8_t>(magnitude & 0xFF);
    frame[3] = static_cast<std::uint8_t>(magnitude >> 8);
    return frame;
}

// A scale page whose media settings folder exists, with the settings a test writes before the page reads
// them.
template <class Page>
class ScalePageTest : public testsupport::PageFixture<Page> {
protected:
    // The folder must exist before the page writes its defaults. Tests that remove it later make
    // the settings write fail.
    void PrepareFolder() override { fs::create_directories(Media().parent_path()); }
    fs::path Media() const { return this->sim->UserData() / "MediaType/Default.ini"; }

    // Types the lengths and the scale into their fields.
    void Type(const char* image, const char* printed, const char* scale = nullptr)
    {
        this->page->SetDlgItemText(CScaleSettingPage::IDC_IMAGE_LENGTH, QString::fromLatin1(image));
        this->page->SetDlgItemText(CScaleSettingPage::IDC_PRINT_LENGTH, QString::fromLatin1(printed));
        if (scale)
            this->page->SetDlgItemText(CScaleSettingPage::IDC_SCALE, QString::fromLatin1(scale));
    }

    // Another page on the same settings, made as the first was.
    std::unique_ptr<Page> Another()
    {
        // HandOver gives the new page the fixture's setup, and CreateModeless makes it read the
        // settings again, so values Set after the first page was made show up here.
        auto another = std::make_unique<Page>();
        this->HandOver(*another);
        another->CreateModeless();
        return another;
    }

    // Checks both the text and the box type of the last message box shown.
    void ExpectBox(const QString& text, unsigned type)
    {
        EXPECT_EQ(ui::test::LastBox().text, text);
        EXPECT_EQ(ui::test::LastBox().type, type);
    }
};

// ---- the roll-to-roll scale

using R2RScaleTest = ScalePageTest<CDlgR2RScale>;

// The default 5038 is the stored 0.00503800 times 1,000,000. Creating the page writes it with
// eight decimals, and Save rewrites it with seven. The block sent is 30 words: 1, 50380, 1, 50380,
// 1, which is the scale in tenths twice, then 25 zeros.
TEST_F(R2RScaleTest, AMissingScaleShows5038AndIsStoredAndSavedAsTheBlockWords)
{
    EXPECT_EQ(Text(CDlgR2RScale::IDC_SCALE), "5038");
    EXPECT_EQ(Text(CDlgR2RScale::IDC_IMAGE_LENGTH), "500");
    EXPECT_EQ(Text(CDlgR2RScale::IDC_PRINT_LENGTH), "500");
    EXPECT_EQ(Get(Media(), u"XPulseToMmR2R"), u"0.00503800");
    EXPECT_EQ(page->GetDlgItem(CDlgR2RScale::IDC_LABEL_SCALE)->property("text").toString(), "Scale value :");
    EXPECT_EQ(page->GetDlgItem(CDlgR2RScale::IDC_READ)->toolTip(), "Read");

    Press(CDlgR2RScale::IDC_SAVE);
    EXPECT_EQ(Get(Media(), u"XPulseToMmR2R"), u"0.0050380");
    const auto frame = sim->Model().LastWrite(0x49);
    ASSERT_TRUE(frame.has_value());
    std::vector<int> expected(30, 0);
    expected[0] = 1, expected[1] = 50380, expected[2] = 1, expected[3] = 50380, expected[4] = 1;
    EXPECT_EQ(Words(*frame, 30), expected);
    ExpectBox("Save OK", ui::MB_OK);
    // The link is not held after the handler.
    EXPECT_TRUE(WaitFor([&] { return sim->Printer().ConnectionCount() == 0; }));
}

TEST_F(R2RScaleTest, CalculateCorrectsTheScaleFromTheLengthsWithoutThePrinter)
{
    Type("500", "501");
    Press(CDlgR2RScale::IDC_CALCULATE);
    // The expected values fit scale + (printed − image) × factor × 10. Here that is 5038 + (501 −
    // 500) × 1.5 × 10 = 5053.0, with the missing factor stored as 1.5.
    EXPECT_EQ(Text(CDlgR2RScale::IDC_SCALE), "5053.0");
    EXPECT_DOUBLE_EQ(page->Scale(), 5053.0);
    EXPECT_EQ(Get(Media(), u"XPulseToMmR2R_ScaleFactor"), u"1.5");

    // A stored factor is used; a shorter print lowers the scale; the lengths stay as typed.
    Set(Media(), u"XPulseToMmR2R_ScaleFactor", u"2.5");
    Type("480", "478.5", "4000");
    Press(CDlgR2RScale::IDC_CALCULATE);
    // 4000 + (478.5 − 480) × 2.5 × 10 = 3962.5, using the stored factor 2.5 rather than the 1.5
    // written before.
    EXPECT_EQ(Text(CDlgR2RScale::IDC_SCALE), "3962.5");
    EXPECT_EQ(Text(CDlgR2RScale::IDC_IMAGE_LENGTH), "480");
    EXPECT_EQ(Text(CDlgR2RScale::IDC_PRINT_LENGTH), "478.5");
    // Calculate stores no scale and sends nothing.
    EXPECT_EQ(Get(Media(), u"XPulseToMmR2R"), u"0.00503800");
    EXPECT_TRUE(Record().empty());
}

// 0.0050417 × 1,000,000 = 5041.7. Showing a stored value leaves its string as written: seven
// decimals, not the eight the default gets.
TEST_F(R2RScaleTest, AStoredScaleShowsPerMillionPulses)
{
    Set(Media(), u"XPulseToMmR2R", u"0.0050417");
    const auto another = Another();
    EXPECT_EQ(another->GetDlgItemText(CDlgR2RScale::IDC_SCALE), "5041.7");
    another->DestroyWindow();
    EXPECT_EQ(Get(Media(), u"XPulseToMmR2R"), u"0.0050417");
}

TEST_F(R2RScaleTest, ReadDecodesTheScaleAndStoresIt)
{
    // Parameter 0x27, index 0 answers with sign 1 and 50417 tenths. Read shows 5041.7, stores
    // 50417 ÷ 10,000,000 = 0.0050417, and leaves the typed lengths alone.
    sim->Model().SetParameterReply(0x27, 0, Reply(1, 50417));
    Type("510", "505");
    Press(CDlgR2RScale::IDC_READ);
    EXPECT_EQ(Text(CDlgR2RScale::IDC_SCALE), "5041.7");
    EXPECT_EQ(Get(Media(), u"XPulseToMmR2R"), u"0.0050417");
    EXPECT_EQ(Text(CDlgR2RScale::IDC_IMAGE_LENGTH), "510");

    // The smallest scale the word holds.
    sim->Model().SetParameterReply(0x27, 0, Reply(1, 1));
    Press(CDlgR2RScale::IDC_READ);
    // One tenth is stored as 0.0000001, and a good read shows no message.
    EXPECT_EQ(Text(CDlgR2RScale::IDC_SCALE), "0.1");
    EXPECT_EQ(Get(Media(), u"XPulseToMmR2R"), u"0.0000001");
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty());
    EXPECT_TRUE(WaitFor([&] { return sim->Printer().ConnectionCount() == 0; }));
}

// A scale of 0 or below from the machine is no scale: it is kept out of the settings like a failed read.
TEST_F(R2RScaleTest, ReadKeepsTheStoredScaleWhenTheReplyCarriesNone)
{
    // failReadId names the parameter whose read fails, with -1 for none, and notReady makes the
    // machine report itself not ready.
    struct Case {
        const char* what;
        std::uint16_t sign;
        std::uint16_t magnitude;
        int failReadId;
        bool notReady;
    };
    // Sign codes 3 and 0 are neither plus nor minus, sign 2 with 700 makes -70.0, and magnitude 0
    // makes 0. Each case must leave the default both shown and stored.
    const Case cases[] = {
        {"sign code 3", 3, 700, -1, false}, {"sign code 0", 0, 700, -1, false},      {"scale 0", 1, 0, -1, false},
        {"scale -70.0", 2, 700, -1, false}, {"failed request", 1, 700, 0x27, false}, {"not ready", 1, 700, -1, true},
    };
    for (const Case& c : cases) {
        sim->Model().SetParameterReply(0x27, 0, Reply(c.sign, c.magnitude));
        printer::Switches switches;
        switches.failReadId = c.failReadId;
        switches.notReady = c.notReady;
        // A fresh Switches on each pass clears what the last case set, so each case carries only
        // its own fault.
        sim->SetSwitches(switches);
        Press(CDlgR2RScale::IDC_READ);
        EXPECT_EQ(Text(CDlgR2RScale::IDC_SCALE), "5038") << c.what;
        EXPECT_EQ(Get(Media(), u"XPulseToMmR2R"), u"0.00503800") << c.what;
        EXPECT_TRUE(WaitFor([&] { return sim->Printer().ConnectionCount() == 0; })) << c.what;
    }
    // With no printer to reach, Read keeps the scale and, unlike Save, shows no message.
    sim->PointAtNothing();
    Press(CDlgR2RScale::IDC_READ);
    EXPECT_EQ(Text(CDlgR2RScale::IDC_SCALE), "5038");
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty());

    // A failed request after a Save: the frame still holds the words written, which are no reply.
    sim->PointAtPrinter();
    sim->SetSwitches({});
    Type("500", "500", "5100");
    Press(CDlgR2RScale::IDC_SAVE);
    printer::Switches failRead;
    failRead.failReadId = 0x27;
    sim->SetSwitches(failRead);
    Type("500", "500", "4000");
    Press(CDlgR2RScale::IDC_READ);
    // The typed 4000 stays, so the 51000 words Save left in the frame are not read back as a
    // reply. The stored value is still what Save wrote.
    EXPECT_EQ(Text(CDlgR2RScale::IDC_SCALE), "4000");
    EXPECT_EQ(Get(Media(), u"XPulseToMmR2R"), u"0.0051000");
}

TEST_F(R2RScaleTest, SaveSaysOkOnlyWhenTheBlockWasSent)
{
    Type("500", "500", "5100");
    sim->PointAtNothing();
    Press(CDlgR2RScale::IDC_SAVE);
    // Without a printer, Save warns with "Tcp connect fail".
    ExpectBox("Tcp connect fail", ui::MB_ICONWARNING);
    // The settings are written first, whether or not the printer is reached.
    EXPECT_EQ(Get(Media(), u"XPulseToMmR2R"), u"0.0051000");

    sim->PointAtPrinter();
    printer::Switches notReady;
    notReady.notReady = true;
    sim->SetSwitches(notReady);
    Press(CDlgR2RScale::IDC_SAVE);
    EXPECT_EQ(ui::test::LastMessage(), "Machine not ready");
    // Not ready stops Save before the block goes out, and the link is still released afterwards.
    EXPECT_FALSE(sim->Model().LastWrite(0x49).has_value());
    EXPECT_TRUE(WaitFor([&] { return sim->Printer().ConnectionCount() == 0; }));

    sim->SetSwitches({});
    // Removing the folder makes the settings write fail. The block is still sent, so a failed
    // settings write does not stop the printer write, and the message names the file.
    fs::remove_all(Media().parent_path());
    Press(CDlgR2RScale::IDC_SAVE);
    EXPECT_EQ(ui::test::LastMessage(), "Save fail: " + Q(Media()));
    EXPECT_TRUE(sim->Model().LastWrite(0x49).has_value());
}

TEST_F(R2RScaleTest, SaveRefusesAScaleTheWordCannotHoldOrNoNumber)
{
    struct Case {
        const char* scale;
        const char* message;
    };
    // A scale below one tenth would go out as 0.
    const char* const outOfRange = "Enter a number from 0.1 to 6553.5.";
    // Partial numbers such as "12abc" and an empty field count as no number. The range is 0.1 to
    // 6553.5 because the scale goes out in tenths in a 16-bit word: 6553.5 × 10 = 65535.
    const Case refused[] = {{"abc", "Enter a number."}, {"12abc", "Enter a number."}, {"", "Enter a number."},
                            {"0", outOfRange},          {"0.05", outOfRange},         {"0.09", outOfRange},
                            {"-5038", outOfRange},      {"6553.6", outOfRange}};
    for (const Case& c : refused) {
        Type("500", "500", c.scale);
        Press(CDlgR2RScale::IDC_SAVE);
        EXPECT_EQ(ui::test::LastMessage(), c.message) << c.scale;
        EXPECT_EQ(Get(Media(), u"XPulseToMmR2R"), u"0.00503800") << c.scale;
    }
    // No refused value reached the printer, and none reached the settings.
    EXPECT_FALSE(sim->Model().LastWrite(0x49).has_value());

    // Both bounds are accepted. 6553.5 goes out as 65535 and is stored as 0.0065535; 0.1 goes out
    // as 1 and is stored as 0.0000001.
    Type("500", "500", "6553.5");
    Press(CDlgR2RScale::IDC_SAVE);
    EXPECT_EQ(ui::test::LastMessage(), "Save OK");
    EXPECT_EQ(Words(*sim->Model().LastWrite(0x49), 5), (std::vector<int>{1, 65535, 1, 65535, 1}));
    EXPECT_EQ(Get(Media(), u"XPulseToMmR2R"), u"0.0065535");
    Type("500", "500", "0.1");
    Press(CDlgR2RScale::IDC_SAVE);
    EXPECT_EQ(ui::test::LastMessage(), "Save OK");
    EXPECT_EQ(Words(*sim->Model().LastWrite(0x49), 5), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(Get(Media(), u"XPulseToMmR2R"), u"0.0000001");
}

TEST_F(R2RScaleTest, TheStatusWordSetsSaveAndReadButNeverCalculate)
{
    // A busy status turns off the two buttons that reach the printer. Calculate needs no printer
    // and stays on.
    SetStatus(StatusParamJobBusy);
    EXPECT_FALSE(page->IsItemEnabled(CDlgR2RScale::IDC_SAVE));
    EXPECT_FALSE(page->IsItemEnabled(CDlgR2RScale::IDC_READ));
    EXPECT_TRUE(page->IsItemEnabled(CDlgR2RScale::IDC_CALCULATE));
    SetStatus(StatusParamJobDone);
    EXPECT_TRUE(page->IsItemEnabled(CDlgR2RScale::IDC_SAVE));
    EXPECT_TRUE(page->IsItemEnabled(CDlgR2RScale::IDC_READ));
    // The page sets no status word of its own.
    Press(CDlgR2RScale::IDC_SAVE);
    Press(CDlgR2RScale::IDC_READ);
    EXPECT_EQ(status.load(), StatusParamJobDone);
}

// ---- the rotary scale

using RotaryScaleTest = ScalePageTest<CDlgRotaryScale>;

TEST_F(RotaryScaleTest, EachTypeHasItsDefaultKeyAndMultiplier)
{
    // The type box is hidden yet holds both types. The rotary scale is its stored value times
    // 1,000,000 (0.0088125 → 8812.5), and the chuck key is not written until that type is chosen.
    EXPECT_FALSE(page->IsItemVisible(CDlgRotaryScale::IDC_ROTARY_TYPE));
    EXPECT_EQ(page->GetCount(CDlgRotaryScale::IDC_ROTARY_TYPE), 2);
    EXPECT_EQ(page->GetLBText(CDlgRotaryScale::IDC_ROTARY_TYPE, 1), "Chuck rotary");
    EXPECT_EQ(Text(CDlgRotaryScale::IDC_SCALE), "8812.5");
    EXPECT_EQ(Get(Media(), u"XPulseToMmRotary"), u"0.0088125");
    EXPECT_EQ(Get(Media(), u"XPulseToMmRotaryChuck"), u"<missing>");
    Press(CDlgRotaryScale::IDC_SAVE);
    EXPECT_EQ(Get(Media(), u"XPulseToMmRotary"), u"0.0088125");
    ExpectBox("Save OK", ui::MB_OK);

    // The chuck rotary: its own key, the multiplier 100,000; the lengths start again at 200.
    Type("150", "151");
    // Choosing the chuck type resets both lengths to 200, dropping the typed 150 and 151. It shows
    // its default 0.875862 × 100,000 = 87586.2.
    Choose(CDlgRotaryScale::IDC_ROTARY_TYPE, 1);
    EXPECT_EQ(Text(CDlgRotaryScale::IDC_SCALE), "87586.2");
    EXPECT_EQ(Text(CDlgRotaryScale::IDC_IMAGE_LENGTH), "200");
    EXPECT_EQ(Text(CDlgRotaryScale::IDC_PRINT_LENGTH), "200");
    EXPECT_EQ(Get(Media(), u"XPulseToMmRotaryChuck"), u"0.875862");
    Type("200", "200", "87590.4");
    Press(CDlgRotaryScale::IDC_SAVE);
    // 87590.4 ÷ 100,000 is stored with seven decimals, and the rotary key is left as it was.
    EXPECT_EQ(Get(Media(), u"XPulseToMmRotaryChuck"), u"0.8759040");
    EXPECT_EQ(Get(Media(), u"XPulseToMmRotary"), u"0.0088125");

    // Each type keeps its own value, so switching back and forth shows each type's last saved
    // scale.
    Choose(CDlgRotaryScale::IDC_ROTARY_TYPE, 0);
    EXPECT_EQ(Text(CDlgRotaryScale::IDC_SCALE), "8812.5");
    Choose(CDlgRotaryScale::IDC_ROTARY_TYPE, 1);
    EXPECT_EQ(Text(CDlgRotaryScale::IDC_SCALE), "87590.4");
    // Nothing was recorded in the whole test, Saves included, so the rotary page's Save sends no
    // block.
    EXPECT_TRUE(Record().empty());
}

TEST_F(RotaryScaleTest, CalculateUsesTheFactorOfTheChosenType)
{
    Type("200", "199");
    Press(CDlgRotaryScale::IDC_CALCULATE);
    // 8812.5 + (199 − 200) × 1.5 × 10 = 8797.5, with the rotary factor key defaulting to 1.5.
    // Calculate leaves the stored scale alone.
    EXPECT_EQ(Text(CDlgRotaryScale::IDC_SCALE), "8797.5");
    EXPECT_EQ(Get(Media(), u"XPulseToMmRotary_ScaleFactor"), u"1.5");
    EXPECT_EQ(Get(Media(), u"XPulseToMmRotary"), u"0.0088125");

    Choose(CDlgRotaryScale::IDC_ROTARY_TYPE, 1);
    Type("200", "201");
    Press(CDlgRotaryScale::IDC_CALCULATE);
    // The chuck factor has its own key and defaults to 1.0: 87586.2 + (201 − 200) × 1.0 × 10 =
    // 87596.2.
    EXPECT_EQ(Text(CDlgRotaryScale::IDC_SCALE), "87596.2");
    EXPECT_EQ(Get(Media(), u"XPulseToMmRotaryChuck_ScaleFactor"), u"1.0");
}

TEST_F(RotaryScaleTest, AStoredScaleIsShownByItsTypesMultiplier)
{
    Set(Media(), u"XPulseToMmRotary", u"0.0088300");
    Set(Media(), u"XPulseToMmRotaryChuck", u"0.875862");
    const auto another = Another();
    // 0.0088300 × 1,000,000 = 8830.0. After choosing the chuck type, 0.875862 × 100,000 = 87586.2.
    EXPECT_EQ(another->GetDlgItemText(CDlgRotaryScale::IDC_SCALE), "8830.0");
    ASSERT_TRUE(ui::test::ChooseComboEntry(*another, CDlgRotaryScale::IDC_ROTARY_TYPE, 1));
    EXPECT_EQ(another->GetDlgItemText(CDlgRotaryScale::IDC_SCALE), "87586.2");
    another->DestroyWindow();
}

TEST_F(RotaryScaleTest, SaveSaysOkOnlyForAWrittenNumber)
{
    Type("200", "200", "88x");
    Press(CDlgRotaryScale::IDC_SAVE);
    EXPECT_EQ(ui::test::LastMessage(), "Enter a number.");
    EXPECT_EQ(Get(Media(), u"XPulseToMmRotary"), u"0.0088125");

    Type("200", "200", "8850");
    fs::remove_all(Media().parent_path());
    Press(CDlgRotaryScale::IDC_SAVE);
    // A failed settings write on the rotary page shows a warning box that names the file.
    ExpectBox("Save fail: " + Q(Media()), ui::MB_ICONWARNING);
}

}  // namespace
