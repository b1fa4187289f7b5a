// The band offset page, as built for the day it is shown: its controls, the band offset read, stepped and
// saved, the version read and the test print against the simulator, and a page that was handed nothing.
#include "panel/pages/CDlgBandOffset.h"

#include "common/FooButton.h"
#include "platform/profile.h"
#include "platform/ui/UpDown.h"
#include "tests/support/PageFixture.h"

#include <QLineEdit>

#include <array>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using Page = CDlgBandOffset;
using pr880::MsgType;
using testsupport::Sequence;

// The "<missing>" default tells an absent key from an empty value.
std::u16string Get(const fs::path& file, const char16_t* section, const char16_t* key)
{
    return platform::profile::GetString(file, section, key, u"<missing>");
}

class BandOffsetTest : public testsupport::PageFixture<Page> {
protected:
    // Only the folder is made, plus Default.ini when a subclass set stored. So the plain fixture
    // starts with no media file, and the page shows 0.
    void PrepareFolder() override
    {
        fs::create_directories(sim->UserData() / "MediaType");
        if (!stored.empty()) {
            // A failed ASSERT inside this void override ends only this function, as gtest fatal
            // failures return from the current function.
            ASSERT_TRUE(platform::profile::WriteString(Media(), u"Settings", u"BandOffset", stored));
        }
    }

    fs::path Media() const { return sim->UserData() / "MediaType" / "Default.ini"; }
    // One step moves the shown offset by a tenth, as the tests below trace.
    void Step(int delta) { page->Item<ui::UpDown>(Page::IDC_SPIN)->Step(delta); }

    std::u16string stored;
};

class StoredBandOffsetTest : public BandOffsetTest {
protected:
    // The spaces around the number check that the page trims what it reads; the field shows
    // -12.345678.
    StoredBandOffsetTest() { stored = u"  -12.345678 "; }
};

// The page as the main dialog leaves it: no status word; its folder handed over or not.
class BareBandOffsetTest : public BandOffsetTest {
protected:
    // With both hooks empty the page gets neither its folder nor the status pointer, yet its
    // handlers must still run.
    void HandOver(Page&) override {}
    void Connect(Page&) override {}
};

TEST_F(BandOffsetTest, TheTemplateHoldsEveryControlWithTheHiddenOnesHidden)
{
    // These eight controls are built but not shown.
    const std::set<int> hidden = {1056, 1046, 1093, 1237, 1238, 1077, 1047, 1010};
    const std::pair<int, const char*> labels[] = {
        {1133, "Motion Firmware Version :"},
        {1134, "Motion FPGA Version :"},
        {1135, "Ink ID Board 1 Version :"},
        {1147, "Ink ID Board 2 Version :"},
        {1136, "Engine Board 1 Version :"},
        {1145, "Engine Board 2 Version :"},
        {1137, "KEST Board Version :"},
        {1138, "Data Bridge Version :"},
        {1056, "Band Offset :"},
        {1046, "Adjustment :"},
        {1093, "dot / 720dpi"},
    };
    for (const auto& [id, text] : labels)
        EXPECT_EQ(Text(id), text) << id;
    // Every listed control exists, and it is visible exactly when its id is not in hidden.
    for (int id : {1133, 1134, 1135, 1147, 1136, 1145, 1137, 1138, 1139, 1140, 1141, 1148, 1142,
                   1146, 1143, 1144, 1078, 1056, 1046, 1093, 1237, 1238, 1077, 1047, 1010}) {
        ASSERT_NE(page->GetDlgItem(id), nullptr) << id;
        EXPECT_EQ(page->IsItemVisible(id), !hidden.count(id)) << id;
    }
    // The offset field is read-only, so the spin control is the only way to change the value.
    const auto* offset = page->Item<QLineEdit>(Page::IDC_BAND_OFFSET);
    EXPECT_TRUE(offset->isReadOnly());
    // The mask drops the vertical bits, so only horizontal centring is compared.
    EXPECT_EQ(offset->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(page->Item<ui::UpDown>(Page::IDC_SPIN)->Lower(), -1000);
    EXPECT_EQ(page->Item<ui::UpDown>(Page::IDC_SPIN)->Upper(), 1000);
    // Each of the three buttons is flat and uses its caption as its tooltip.
    for (const auto& [id, caption] : {std::pair{1078, "Read"}, {1077, "Save"}, {1047, "Test Print"}}) {
        const auto* button = page->Item<FooButton>(id);
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->toolTip(), caption);
        EXPECT_EQ(button->GetButtonKind(), FooButton::KindFlat);
    }
}

// ---- the band offset

TEST_F(BandOffsetTest, AMissingOffsetShowsZeroAndIsWrittenOnlyBySaveWithFiveDecimals)
{
    EXPECT_EQ(Text(Page::IDC_BAND_OFFSET), "0");
    EXPECT_FALSE(fs::exists(Media()));
    // Three steps from 0 give 0.3. The file still does not exist afterwards, so stepping alone
    // never writes.
    Step(1);
    Step(1);
    Step(1);
    EXPECT_EQ(Text(Page::IDC_BAND_OFFSET), "0.3");
    EXPECT_FALSE(fs::exists(Media()));
    Press(Page::IDC_SAVE);
    // Save writes the shown value with five decimals.
    EXPECT_EQ(Get(Media(), u"Settings", u"BandOffset"), u"0.30000");
}

TEST_F(StoredBandOffsetTest, TheStoredOffsetIsShownAndStepsByATenthWithinAThousand)
{
    EXPECT_EQ(Text(Page::IDC_BAND_OFFSET), "-12.345678");
    struct Case {
        const char* before;
        int delta;
        const char* after;
    };
    // Steps clamp to plus or minus 1000. 999.95 plus a tenth gives 1000, and -1000 minus a tenth
    // stays -1000. 5000 minus a tenth is 4999.9, clamped to 1000. -0.05 plus 0.1 gives 0.05.
    const Case cases[] = {
        {"999.95", 1, "1000"}, {"-1000", -1, "-1000"}, {"1.2", -1, "1.1"}, {"-0.05", 1, "0.05"}, {"5000", -1, "1000"},
    };
    for (const Case& c : cases) {
        page->SetDlgItemText(Page::IDC_BAND_OFFSET, c.before);
        Step(c.delta);
        EXPECT_EQ(Text(Page::IDC_BAND_OFFSET), c.after) << c.before;
    }
    Press(Page::IDC_SAVE);
    // Save writes the last shown value, 1000, in the five-decimal form.
    EXPECT_EQ(Get(Media(), u"Settings", u"BandOffset"), u"1000.00000");
}

// ---- the version read

TEST_F(BandOffsetTest, TheVersionWordsAreReadIntoAZeroedFrameAndShownEachInItsForm)
{
    // Distinct words, so that a word shown in another's control or in the other form tells.
    const std::array<std::uint16_t, 8> words = {20815, 65535, 10203, 0, 123, 305, 40000, 12345};
    // The frame is zeroed so bytes past the eight words hold 0. Each word is stored low byte first
    // at offset 2*i.
    printer::Frame reply{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        reply[2 * i] = static_cast<std::uint8_t>(words[i]);
        reply[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
    }
    // Byte 20 lies past the 16 bytes that the eight words fill.
    reply[20] = 0x77;  // a word past the eight is not shown
    sim->Model().SetParameterReply(Page::kVersionBlock, 0, reply);
    Run(Page::IDC_READ);

    // Word i lands in its own control, with word 4 in 1143 and word 5 in 1142. A word w shows as
    // w/10000, then (w/100)%100 and w%100, each as two hex digits. For example, 12345 gives 1, 23
    // (hex 17) and 45 (hex 2D), so "1.17-2D". The KEST word 123 shows instead as its digits joined
    // by dots.
    const std::pair<int, const char*> shown[] = {
        {1139, "2.08-0F"}, {1140, "6.37-23"}, {1141, "1.02-03"}, {1148, "0.00-00"},
        {1143, "1.2.3"},   {1142, "0.03-05"}, {1146, "4.00-00"}, {1144, "1.17-2D"},
    };
    for (const auto& [id, text] : shown)
        EXPECT_EQ(Text(id), text) << id;
    // Once the read ends, the status word holds StatusHeadReadDone.
    EXPECT_EQ(status.load(), StatusHeadReadDone);
    const auto record = Record();
    ASSERT_EQ(Sequence(record), "Hello Command");
    // The command's first argument is 0x512 and its second carries the version block in its high
    // byte. Its 60 data bytes are all zero.
    EXPECT_EQ(record[1].ints[0], 0x512);
    EXPECT_EQ(record[1].ints[1], Page::kVersionBlock << 8);
    EXPECT_EQ(record[1].bytes, std::vector<std::uint8_t>(60, 0));
    // 999 gives 9.9.9, one decimal digit per place.
    EXPECT_EQ(Page::FormatKestVersion(999), "9.9.9");
}

// The read waits while the printer is not connected, and shows no words that did not come.
TEST_F(BandOffsetTest, NoWordsAreShownWithoutAConnectionOrAReply)
{
    SetStatus(StatusNotConnected);
    Run(Page::IDC_READ);
    // Nothing is sent, and the status word is left at StatusNotConnected.
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(status.load(), StatusNotConnected);

    SetStatus(StatusConnected);
    // With no printer to reach, the status text says the machine is not ready, the read still ends
    // with StatusHeadReadDone, and nothing is sent.
    sim->PointAtNothing();
    Run(Page::IDC_READ);
    EXPECT_EQ(Text(Page::IDC_STATUS), "Machine not ready");
    EXPECT_EQ(status.load(), StatusHeadReadDone);
    EXPECT_TRUE(Record().empty());

    sim->PointAtPrinter();
    // A failed reply to the version block leaves OpenResult at 0 and all eight controls empty,
    // although Hello and the command were both sent.
    sim->SetSwitches({.failReadId = Page::kVersionBlock});
    Run(Page::IDC_READ);
    EXPECT_EQ(Sequence(Record()), "Hello Command");
    EXPECT_EQ(page->OpenResult(), 0);
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(Text(Page::VersionControl(index)), "") << index;

    // Not ready: the printer still answers the read.
    sim->SetSwitches({.notReady = true});
    // The simulator's reply fills the controls, e.g. the motion firmware control shows 0.00-01.
    Run(Page::IDC_READ);
    EXPECT_EQ(Text(Page::IDC_MOTION_FW), "0.00-01");
    EXPECT_EQ(Text(Page::IDC_ENGINE_2), "0.00-03");
}

// ---- the test print

TEST_F(BandOffsetTest, TheTestPrintSendsCommandFive)
{
    struct Case {
        const char* what;
        printer::Switches switches;
        bool reachable;
        const char* text;
        const char* sequence;
    };
    // The status text reports success or failure from the printer's reply. With no connection
    // nothing is sent, yet every case still ends in StatusCommandDone.
    const Case cases[] = {
        {"ready", {}, true, "Send test pattern = 05, success", "Hello Run"},
        {"not ready", {.notReady = true}, true, "Send test pattern = 05, fail", "Hello Run"},
        {"no connection", {}, false, "Tcp connect fail", ""},
    };
    for (const Case& c : cases) {
        sim->SetSwitches(c.switches);
        if (c.reachable)
            sim->PointAtPrinter();
        else
            sim->PointAtNothing();
        // Clearing the record gives each case a sequence of its own.
        sim->Model().ClearRecord();
        Run(Page::IDC_TEST_PRINT);
        EXPECT_EQ(Text(Page::IDC_STATUS), c.text) << c.what;
        EXPECT_EQ(Sequence(Record()), c.sequence) << c.what;
        EXPECT_EQ(status.load(), StatusCommandDone) << c.what;
        if (c.reachable) {
            // The command carries 5, the pattern number named in the status text.
            EXPECT_EQ(Record().at(1).ints[0], 5) << c.what;
        }
    }
}

// As the main dialog leaves the page: no folder, no status word. Every handler still runs, and none touches
// a file or the status word.
TEST_F(BareBandOffsetTest, APageHandedNothingTouchesNoFileAndNoStatus)
{
    // Without a folder, stepping and Save create no file. Test print and read still reach the
    // simulator and show their results, and the status word stays at StatusConnected.
    EXPECT_EQ(Text(Page::IDC_BAND_OFFSET), "0");
    Step(1);
    Press(Page::IDC_SAVE);
    Run(Page::IDC_TEST_PRINT);
    EXPECT_EQ(Text(Page::IDC_STATUS), "Send test pattern = 05, success");
    Run(Page::IDC_READ);
    EXPECT_EQ(Text(Page::IDC_MOTION_FW), "0.00-01");
    EXPECT_EQ(status.load(), StatusConnected);
    EXPECT_FALSE(fs::exists(Media()));
}

}  // namespace
