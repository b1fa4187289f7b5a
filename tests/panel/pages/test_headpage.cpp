// The print-head parameter page against the printer simulator: its fields and their colours, the drive
// codes, the drop speed steps, the head parameter job in its three modes, the settings file, and what a
// Write refuses.
#include "common/CColorStatic.h"
#include "common/FooButton.h"
#include "common/LanguageContext.h"
#include "panel/pages/DlgKM512SH.h"
#include "platform/profile.h"
#include "platform/ui/UpDown.h"
#include "tests/support/PageFixture.h"
#include "tests/support/TempFolder.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using D = DlgKM512SH;
using testsupport::Q;

// One command sent to the simulator, as recorded: its opcode and its frame bytes.
struct SentCommand {
    int opcode;
    std::vector<std::uint8_t> frame;
};

// Reads a word little-endian. The register value inside a 0x212 frame is read big-endian instead,
// in the Write test.
std::uint16_t WordOf(const std::vector<std::uint8_t>& frame, int word)
{
    const auto at = static_cast<std::size_t>(word) * 2;
    return static_cast<std::uint16_t>(frame[at] | (frame[at + 1] << 8));
}

class HeadPageTest : public testsupport::PageFixture<DlgKM512SH> {
protected:
    // On top of the base connection, opens the page's head board link with 8 and applies colour
    // order 4, whose channel list ends in 4-V and 5-W. Every test on this fixture starts from this
    // state.
    void Connect(DlgKM512SH& p) override
    {
        PageFixture::Connect(p);
        p.HeadBoardLink().OpenLink(8);
        p.m_nColorOrder = 4;
        p.ApplyColorOrder();
    }

    fs::path Ini() const { return sim->UserData() / "MachineICB.ini"; }
    void Store(int head, const char16_t* key, const char16_t* value)
    {
        // The section name is "Head" followed by a single character, so only heads 0 to 9 map to a
        // digit.
        const std::u16string section = u"Head" + std::u16string(1, static_cast<char16_t>(u'0' + head));
        ASSERT_TRUE(platform::profile::WriteString(Ini(), section, key, value));
    }
    std::string Stored(int head, const char16_t* key)
    {
        const std::u16string section = u"Head" + std::u16string(1, static_cast<char16_t>(u'0' + head));
        // "<missing>" marks an absent key, so a test can tell it apart from an empty value.
        const std::u16string value = platform::profile::GetString(Ini(), section, key, u"<missing>");
        return QString::fromStdU16String(value).toStdString();
    }

    // The tab shown, and its Load waited for.
    void ShowTab()
    {
        // Showing the tab starts the page's load of the selected head's settings, and WaitIdle
        // lets the load end.
        page->OnShowWindow(true);
        WaitIdle();
    }
    // Setting the text fires the field's change handling. This is how the codes and the heater
    // code follow the typed values in the tests below.
    void Type(int id, const char* text) { page->Item<QLineEdit>(id)->setText(QString::fromUtf8(text)); }
    void Step(int delta) { page->Item<ui::UpDown>(D::IDC_SPIN_DROP_SPEED)->Step(delta); }
    void Run(int id)
    {
        Press(id);
        WaitIdle();
    }

    // Returns every Command in the record, in send order. Other message types, such as Hello, are
    // left out.
    std::vector<SentCommand> Sent()
    {
        std::vector<SentCommand> out;
        for (const auto& r : Record())
            if (r.type == pr880::MsgType::Command)
                out.push_back({r.ints[0], r.bytes});
        return out;
    }

    // Looks the key up in the KOVA_UI section of the language files under the simulator's program
    // folder. Expected texts therefore come from those files rather than from literals.
    QString English(const char* key)
    {
        LanguageContext context{0, {}, Q(sim->ProgramFolder())};
        return GetLanguageText(context, QStringLiteral("KOVA_UI"), QString::fromLatin1(key));
    }
};

// ---- the page as built

TEST_F(HeadPageTest, ChannelListFollowsTheColourOrderWithTheFirstItemSelected)
{
    struct Case {
        int order;
        const char* fourth;
        const char* fifth;
    };
    // Orders 5 and 3 give numbered pairs, while 4 and 0 give a plain V and W. Channel 3 is
    // selected before each apply, which shows that applying the order returns the selection to
    // item 0.
    for (const Case c :
         {Case{5, "4-W1", "5-W2"}, Case{3, "4-V1", "5-V2"}, Case{4, "4-V", "5-W"}, Case{0, "4-V", "5-W"}}) {
        page->m_nColorOrder = c.order;
        page->SetCurSel(D::IDC_CHANNEL, 3);
        page->ApplyColorOrder();
        QStringList items;
        for (int i = 0; i < page->GetCount(D::IDC_CHANNEL); ++i)
            items << page->GetLBText(D::IDC_CHANNEL, i);
        EXPECT_EQ(items, (QStringList{"0-K", "1-C", "2-M", "3-Y", c.fourth, c.fifth})) << c.order;
        EXPECT_EQ(page->GetCurSel(D::IDC_CHANNEL), 0) << c.order;
    }
    EXPECT_EQ(page->GetDlgItemText(D::IDC_LABEL_CHANNEL), English("IDS_CHANNEL"));
    // The button titles are fixed text, while the tooltips come from the language files.
    for (auto [id, title, tip] : {std::tuple{D::IDC_READ, "Read", "IDS_READ"}, {D::IDC_WRITE, "Write", "IDS_WRITE"}}) {
        const auto* button = page->Item<FooButton>(id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), title);
        EXPECT_EQ(button->toolTip(), English(tip));
    }
}

TEST_F(HeadPageTest, FieldsAreBoldArialInTheirColumnsColourAndOnlyTheSettingsAreEditable)
{
    struct Field {
        int id;
        COLORREF background;
        bool editable;
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const Field fields[] = {
        {D::IDC_MACHINE_DROP_SPEED, 0xFFFFCC, false},
        {D::IDC_MACHINE_DALL, 0xFFFFCC, false},
        {D::IDC_VOLTS_DARL, 0xFFFFCC, false},
        {D::IDC_SETTING_HEATER_CODE, 0xFFFFCC, false},
        {D::IDC_MACHINE_PULSE_WIDTH, 0x99FFFF, false},
        {D::IDC_MACHINE_TEMPERATURE_AD, 0x99FFFF, false},
        {D::IDC_SETTING_L_VOLTAGE, 0xFFFFFF, true},
        {D::IDC_SETTING_R_VOLTAGE, 0xFFFFFF, true},
        {D::IDC_SETTING_PULSE_WIDTH, 0xFFFFFF, true},
        {D::IDC_SETTING_PULSE_WIDTH_T2, 0xFFFFFF, true},
        {D::IDC_SETTING_5T_OFFSET, 0xFFFFFF, true},
        {D::IDC_SETTING_PULSE_DELAY, 0xFFFFFF, true},
        {D::IDC_SETTING_TEMPERATURE, 0xFFFFFF, true},
        {D::IDC_SETTING_DROP_SPEED, face, false},
        {D::IDC_SETTING_DARH, face, false},
    };
    for (const Field& f : fields) {
        auto* edit = page->Item<QLineEdit>(f.id);
        ASSERT_NE(edit, nullptr) << f.id;
        // Colours are read back from the palette as COLORREF. Every field's text colour is 0,
        // which is black.
        EXPECT_EQ(ToColorRef(edit->palette().color(QPalette::Base)), f.background) << f.id;
        EXPECT_EQ(ToColorRef(edit->palette().color(QPalette::Text)), 0u) << f.id;
        EXPECT_EQ(edit->font().family(), "Arial") << f.id;
        EXPECT_TRUE(edit->font().bold()) << f.id;
        EXPECT_EQ(edit->isReadOnly(), !f.editable) << f.id;
        // Wide enough for a register's five digits in the field's own font.
        EXPECT_GE(edit->contentsRect().width(), edit->fontMetrics().horizontalAdvance("65535")) << f.id;
    }
    // The channel list uses the same colour as the first machine column.
    EXPECT_EQ(ToColorRef(page->Item<QComboBox>(D::IDC_CHANNEL)->palette().color(QPalette::Button)), 0xFFFFCCu);
    // Nothing has been loaded while the printer was not connected: the fields are empty.
    for (int id : {D::IDC_SETTING_DALH, D::IDC_VOLTS_DALH, D::IDC_SETTING_HEATER_CODE, D::IDC_SETTING_L_VOLTAGE})
        EXPECT_EQ(Text(id), "") << id;
}

TEST_F(HeadPageTest, StatusTableDisablesDuringJobsPrintsAndCutsAndEnablesAfterThem)
{
    // Values in `off` disable Read, Write and the channel list. Values in `left`, below 2 or above
    // 66 keep each control's previous state. Any other value enables them. For example, 24
    // disables, 6 leaves the state as it was, and 10 enables.
    const std::set<int> off = {2, 3, 4, 8, 24, 33, 35, 45, 47, 49, 55, 58, 62};
    const std::set<int> left = {6, 12, 41, 42, 43, 44, 51, 52, 53, 56, 57, 59, 60, 61, 63};
    const int ids[] = {D::IDC_READ, D::IDC_WRITE, D::IDC_CHANNEL};
    for (int value = -1; value <= 70; ++value) {
        // Each value is tried from both starting states, so a value that leaves the controls alone
        // is seen keeping true as well as keeping false.
        for (bool before : {false, true}) {
            for (int id : ids)
                page->EnableItem(id, before);
            page->OnPanelStatus(value);
            const bool expected = off.count(value)                               ? false
                                  : left.count(value) || value < 2 || value > 66 ? before
                                                                                 : true;
            for (int id : ids)
                EXPECT_EQ(page->IsItemEnabled(id), expected) << value << " id " << id << " from " << before;
        }
    }
}

// ---- the drive codes and the fields that follow others

TEST_F(HeadPageTest, DriveCodesFollowTheVoltagesAndTheDropSpeed)
{
    struct Case {
        const char16_t* dropSpeed;
        const char* lVoltage;
        const char* rVoltage;
        const char* dalh;
        const char* dall;
        const char* lhVolts;
        const char* llVolts;
        const char* darh;
        const char* darl;
    };
    // In every case DALL is DALH halved and rounded down, and DARL is DARH halved the same way: 53
    // gives 26, 133 gives 66. An R voltage of 0, or a text that is no number, gives DARH 0. An L
    // voltage of 0 still shows 0.10 V for both L codes.
    const Case cases[] = {
        {u"5.0", "10", "20", "53", "26", "7.58", "3.77", "106", "53"},  // 7.5 V and 15 V
        {u"6.0", "10", "0", "57", "28", "8.16", "4.05", "0", "0"},      // 8.1 V
        {u"5.0", "0", "abc", "0", "0", "0.10", "0.10", "0", "0"},
        {u"5.0", "30", "25.34", "133", "66", "18.85", "9.42", "133", "66"},     // 22.5 V and 19.005 V
        {u"5.0", "25.327", "25.2", "135", "67", "19.13", "9.55", "134", "67"},  // 18.995 V and 18.9 V
    };
    SetStatus(StatusConnected);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lVoltage);
        Store(0, u"DefaultDropSpeed", c.dropSpeed);
        // The status is connected, so showing the tab loads head 0's stored drop speed, and the
        // codes are computed against that speed.
        ShowTab();
        Type(D::IDC_SETTING_L_VOLTAGE, c.lVoltage);
        Type(D::IDC_SETTING_R_VOLTAGE, c.rVoltage);
        EXPECT_EQ(Text(D::IDC_SETTING_DALH), c.dalh);
        EXPECT_EQ(Text(D::IDC_SETTING_DALL), c.dall);
        EXPECT_EQ(Text(D::IDC_VOLTS_DALH), c.lhVolts);
        EXPECT_EQ(Text(D::IDC_VOLTS_DALL), c.llVolts);
        EXPECT_EQ(Text(D::IDC_SETTING_DARH), c.darh);
        EXPECT_EQ(Text(D::IDC_SETTING_DARL), c.darl);
        // The page's Settings() copy follows the typed fields, codes included.
        EXPECT_EQ(page->Settings().texts[D::HeadSettings::DALH].toStdString(), c.dalh);
        EXPECT_EQ(page->Settings().texts[D::HeadSettings::DARL].toStdString(), c.darl);
        // The codes never write the voltage fields back.
        EXPECT_EQ(Text(D::IDC_SETTING_R_VOLTAGE), c.rVoltage);
    }
}

TEST_F(HeadPageTest, HeaterCodeFieldFollowsTheTemperatureOnEveryChange)
{
    // A code exists only from 20 to 60 degrees, so 19 and 61 give 0. Zero and a text that is no
    // number also give 0, while "30x" reads its leading 30 and gives 140.
    const std::pair<const char*, const char*> cases[] = {{"60", "77"}, {"45", "107"}, {"20", "163"}, {"19", "0"},
                                                         {"0", "0"},   {"61", "0"},   {"abc", "0"},  {"30x", "140"}};
    for (const auto& [temperature, code] : cases) {
        Type(D::IDC_SETTING_TEMPERATURE, temperature);
        EXPECT_EQ(Text(D::IDC_SETTING_HEATER_CODE), code) << temperature;
    }
}

TEST_F(HeadPageTest, DropSpeedStepsByATenthWithinZeroToTwentyAndRecomputesTheCodes)
{
    struct Case {
        const char16_t* stored;
        int delta;
        const char* shown;
        const char* dalh;  // with an L line voltage of 12
    };
    // Each step is a tenth, clamped between 0 and 20: 19.95 + 0.1 shows 20, and 0.05 - 0.1 shows
    // 0. With L at 12, DALH follows the stepped speed: 5.6 gives 67, 5.4 gives 66, 20 gives 133
    // and 0 gives 38.
    const Case cases[] = {
        {u"5.5", +1, "5.6", "67"},   {u"5.5", -1, "5.4", "66"}, {u"20", +1, "20", "133"},
        {u"19.95", +1, "20", "133"}, {u"0", -1, "0", "38"},     {u"0.05", -1, "0", "38"},
    };
    SetStatus(StatusConnected);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Store(0, u"DefaultDropSpeed", c.stored);
        // Both keys are written before the tab is shown, so a single load brings the speed and the
        // L voltage together.
        Store(0, u"DefaultLVoltage", u"12");
        ShowTab();
        Step(c.delta);
        EXPECT_EQ(Text(D::IDC_SETTING_DROP_SPEED), c.shown);
        EXPECT_EQ(Text(D::IDC_SETTING_DALH), c.dalh);
    }
}

// ---- the head parameter job

TEST_F(HeadPageTest, LoadWithoutSettingsShowsTheDefaultsAndCreatesNoFile)
{
    SetStatus(StatusConnected);
    ShowTab();
    EXPECT_EQ(status.load(), StatusHeadParamsLoaded);
    // With nothing stored, the page shows a drop speed of 5.5, voltages of 0.0 and codes of 0, and
    // the L code's voltage reads 0.10. None of these defaults is written to a file.
    EXPECT_EQ(Text(D::IDC_SETTING_DROP_SPEED), "5.5");
    EXPECT_EQ(Text(D::IDC_SETTING_L_VOLTAGE), "0.0");
    EXPECT_EQ(Text(D::IDC_SETTING_R_VOLTAGE), "0.0");
    for (int id : {D::IDC_SETTING_DALH, D::IDC_SETTING_DALL, D::IDC_SETTING_DARH, D::IDC_SETTING_DARL,
                   D::IDC_SETTING_PULSE_WIDTH, D::IDC_SETTING_TEMPERATURE, D::IDC_SETTING_HEATER_CODE})
        EXPECT_EQ(Text(id), "0") << id;
    EXPECT_EQ(Text(D::IDC_VOLTS_DALH), "0.10");
    EXPECT_FALSE(fs::exists(Ini()));
    // Load reads the settings only.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(HeadPageTest, LoadShowsTheStoredTextsOfTheSelectedHeadAndRecomputesTheStoredCodes)
{
    struct Key {
        const char16_t* key;
        const char16_t* value;
        int field;
        const char* shown;
    };
    const Key keys[] = {
        {u"DefaultDropSpeed", u"5.04", D::IDC_SETTING_DROP_SPEED, "5.0"},
        {u"DefaultLVoltage", u"10.04", D::IDC_SETTING_L_VOLTAGE, "10.0"},
        {u"DefaultRVoltage", u"12x", D::IDC_SETTING_R_VOLTAGE, "12.0"},
        {u"DALH", u"99", D::IDC_SETTING_DALH, "53"},
        {u"HighPulseWidth", u"11", D::IDC_SETTING_PULSE_WIDTH, "11"},
        {u"HighPulseWidthT2", u"22", D::IDC_SETTING_PULSE_WIDTH_T2, "22"},
        {u"HighPulseDelay", u"33", D::IDC_SETTING_PULSE_DELAY, "33"},
        {u"5TOffset", u"44", D::IDC_SETTING_5T_OFFSET, "44"},
        {u"ThermAdDegree", u"35", D::IDC_SETTING_TEMPERATURE, "35"},
    };
    // Head 2 gets every key. Head 1 gets a different pulse width that must not appear, because
    // channel 2 selects head 2.
    for (const Key& k : keys)
        Store(2, k.key, k.value);
    Store(1, u"HighPulseWidth", u"777");
    Choose(D::IDC_CHANNEL, 2);
    WaitIdle();
    // Texts are shown reformatted: 5.04 as 5.0, 10.04 as 10.0 and "12x" as 12.0. The stored DALH
    // of 99 is replaced by 53, the code that L 10 at speed 5.0 gives in the drive code cases.
    for (const Key& k : keys)
        EXPECT_EQ(Text(k.field), k.shown) << k.field;
    // The stored temperature of 35 gives heater code 129.
    EXPECT_EQ(Text(D::IDC_SETTING_HEATER_CODE), "129");
    // Settings() keeps the stored 5.04 even though the field shows 5.0.
    EXPECT_EQ(page->Settings().dropSpeed, 5.04);
}

TEST_F(HeadPageTest, WriteStoresTheHeadSendsItsRegistersParametersAndHeaterAndReadsThemBack)
{
    Store(5, u"DefaultDropSpeed", u"5.0");
    Choose(D::IDC_CHANNEL, 5);
    WaitIdle();
    Type(D::IDC_SETTING_L_VOLTAGE, "10");
    Type(D::IDC_SETTING_R_VOLTAGE, "20.5");
    Type(D::IDC_SETTING_PULSE_WIDTH, "11");
    Type(D::IDC_SETTING_PULSE_WIDTH_T2, "22");
    Type(D::IDC_SETTING_5T_OFFSET, "33");
    Type(D::IDC_SETTING_PULSE_DELAY, "44");
    Type(D::IDC_SETTING_TEMPERATURE, "45");
    // Clearing the record after typing leaves only the Write's commands to check.
    sim->Model().ClearRecord();
    // The test clock adds up the time the job asks to sleep, so the waits can be checked without
    // actually taking them.
    const std::uint64_t slept = platform::clock::SleptForTests();
    SetStatus(StatusHeadParamsLoaded);
    Run(D::IDC_WRITE);
    EXPECT_EQ(status.load(), StatusParamJobDone);

    // Nine latched register writes, each owing its 225 ms.
    EXPECT_EQ(platform::clock::SleptForTests() - slept, 9u * 225u);
    const std::vector<SentCommand> sent = Sent();
    // There are 49 commands. Eight registers are each sent with four latches (40 commands), then
    // one command with opcode 995, three 0x412 parameter frames, and finally the heater register
    // with its four latches.
    ASSERT_EQ(sent.size(), 9u * 5u + 1u + 3u);
    struct Write {
        std::uint8_t address;
        std::uint16_t value;
    };
    // Head 5 sits at 0x20 on the second board: DALH, DALL, DARH, DARL, T2, T1, delay, 5T offset.
    const Write registers[] = {{0x22, 53}, {0x24, 26}, {0x32, 109}, {0x34, 54},
                               {0x26, 11}, {0x20, 22}, {0x28, 44},  {0x2A, 33}};
    // A register write carries 0x18 at byte 19, its address at byte 20, and its value big-endian
    // in bytes 26 and 27. Its four latches follow it: two with 0xD5 and the address, then two with
    // 0xD7 and 1.
    const auto checkRegister = [&](std::size_t at, const Write& w) {
        SCOPED_TRACE(at);
        ASSERT_EQ(sent[at].opcode, 0x212);
        EXPECT_EQ(sent[at].frame[19], 0x18);
        EXPECT_EQ(sent[at].frame[20], w.address);
        EXPECT_EQ((sent[at].frame[26] << 8) | sent[at].frame[27], w.value);
        for (std::size_t latch = 1; latch <= 4; ++latch) {
            EXPECT_EQ(sent[at + latch].opcode, 0x212);
            EXPECT_EQ(sent[at + latch].frame[20], latch <= 2 ? 0xD5 : 0xD7);
            EXPECT_EQ(sent[at + latch].frame[27], latch <= 2 ? w.address : 1);
        }
    };
    for (std::size_t i = 0; i < 8; ++i)
        checkRegister(i * 5, registers[i]);
    EXPECT_EQ(sent[40].opcode, 995);
    // The three parameter frames go to ids 0x2F, 0x30 and 0x32. Word 0 is the head, 5, and word 1
    // is the drop speed or a voltage in tenths: 5.0 -> 50, 10 -> 100 and 20.5 -> 205.
    const int ids[] = {0x2F, 0x30, 0x32};
    const std::uint16_t words[3][3] = {{5, 50, 0}, {5, 100, 0}, {5, 205, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[41 + i].opcode, 0x412) << i;
        const auto frame = sim->Model().LastWrite(ids[i]);
        ASSERT_TRUE(frame.has_value());
        const std::vector<std::uint8_t> bytes(frame->begin(), frame->end());
        // Each sent frame is, byte for byte, what the simulator keeps as that id's last write.
        EXPECT_EQ(sent[41 + i].frame, bytes);
        for (int w = 0; w < 3; ++w)
            EXPECT_EQ(WordOf(bytes, w), words[i][w]) << i << " word " << w;
    }
    // The heater register comes last: 45 degrees gives code 107 at 0x2C.
    checkRegister(44, {0x2C, 107});
    EXPECT_EQ(Text(D::IDC_SETTING_HEATER_CODE), "107");

    // The head's twelve keys in file order, as the fields held them.
    EXPECT_EQ(testsupport::ReadBytes(Ini()),
              testsupport::Utf16File(u"[Head5]\r\nDefaultDropSpeed=5.0\r\nDefaultLVoltage=10\r\n"
                                     u"DefaultRVoltage=20.5\r\nDALH=53\r\nDALL=26\r\nDARH=109\r\nDARL=54\r\n"
                                     u"HighPulseWidth=11\r\nHighPulseWidthT2=22\r\nHighPulseDelay=44\r\n"
                                     u"5TOffset=33\r\nThermAdDegree=45\r\n"));

    // Read brings every value back from the head boards, with the head's temperature.
    sim->Model().SetTemperatureAd(5, 600);
    // The status is set so the Read can start after the Write's job. The Read ends in
    // StatusHeadParamsLoaded.
    SetStatus(StatusParamJobDone);
    Run(D::IDC_READ);
    EXPECT_EQ(status.load(), StatusHeadParamsLoaded);
    const std::pair<int, const char*> machine[] = {
        {D::IDC_MACHINE_DROP_SPEED, "5.0"},
        {D::IDC_MACHINE_L_VOLTAGE, "10.0"},
        {D::IDC_MACHINE_R_VOLTAGE, "20.5"},
        {D::IDC_MACHINE_DALH, "53"},
        {D::IDC_MACHINE_DALL, "26"},
        {D::IDC_MACHINE_DARH, "109"},
        {D::IDC_MACHINE_DARL, "54"},
        {D::IDC_MACHINE_PULSE_WIDTH, "11"},
        {D::IDC_MACHINE_PULSE_WIDTH_T2, "22"},
        {D::IDC_MACHINE_PULSE_DELAY, "44"},
        {D::IDC_MACHINE_5T_OFFSET, "33"},
        {D::IDC_MACHINE_HEATER_CODE, "107"},
        {D::IDC_MACHINE_TEMPERATURE_LEVEL, "26"},
        {D::IDC_MACHINE_TEMPERATURE_AD, "600"},
    };
    for (const auto& [id, text] : machine)
        EXPECT_EQ(Text(id), text) << id;
    // Read reloaded the setting column from the file first.
    EXPECT_EQ(Text(D::IDC_SETTING_L_VOLTAGE), "10.0");
}

TEST_F(HeadPageTest, WriteWhileThePrinterCannotTakeItStoresTheFileAndSendsNothing)
{
    for (bool unreachable : {false, true}) {
        SCOPED_TRACE(unreachable);
        // Each round starts without a file, so the stored value can only come from this round's
        // Write.
        fs::remove(Ini());
        if (unreachable) {
            sim->SetSwitches({});
            sim->PointAtNothing();
        } else {
            printer::Switches switches;
            switches.notReady = true;
            sim->SetSwitches(switches);
        }
        SetStatus(StatusConnected);
        ShowTab();
        // The value differs per round, which shows the file was written again in the second round.
        Type(D::IDC_SETTING_PULSE_DELAY, unreachable ? "7" : "8");
        sim->Model().ClearRecord();
        SetStatus(StatusConnected);
        Run(D::IDC_WRITE);
        EXPECT_EQ(status.load(), StatusParamJobDone);
        // Unlike the drive table page's Save, this Write stores the file even when nothing can be
        // sent.
        EXPECT_EQ(Stored(0, u"HighPulseDelay"), unreachable ? "7" : "8");
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(HeadPageTest, ATemperatureAboveSixtyIsRefusedAndSetToSixtyWhichIsWritten)
{
    SetStatus(StatusConnected);
    ShowTab();
    Type(D::IDC_SETTING_TEMPERATURE, "61");
    ui::test::ClearMessages();
    sim->Model().ClearRecord();
    // Press is not followed by a wait, because the refusal happens before any worker starts.
    Press(D::IDC_WRITE);
    EXPECT_FALSE(page->WorkersRunning());
    ASSERT_EQ(ui::test::ShownBoxes().size(), 1);
    EXPECT_EQ(ui::test::LastBox().text, "Temperature limit is 60");
    EXPECT_EQ(ui::test::LastBox().type, ui::MB_OK);
    // The field is set to 60 and the heater code follows to 77. Still, this press stores and sends
    // nothing.
    EXPECT_EQ(Text(D::IDC_SETTING_TEMPERATURE), "60");
    EXPECT_EQ(Text(D::IDC_SETTING_HEATER_CODE), "77");
    EXPECT_FALSE(fs::exists(Ini()));
    EXPECT_TRUE(Sent().empty());

    // The second Write takes the 60 without another box, stores it and puts code 77 in head 0's
    // register 0x0C.
    Run(D::IDC_WRITE);
    EXPECT_EQ(ui::test::ShownBoxes().size(), 1);
    EXPECT_EQ(Stored(0, u"ThermAdDegree"), "60");
    EXPECT_EQ(sim->Model().HeadRegister(0, 0x0C), 77);
}

TEST_F(HeadPageTest, AWriteOfATextThatIsNoNumberOrDoesNotFitIsRefusedWithNothingStoredOrSent)
{
    struct Case {
        int field;
        const char* text;
        const char* message;
    };
    // Voltages accept decimals from 0 to 6553.5, which is at most 65535 in tenths. The other
    // fields take whole numbers from 0 to 65535. Trailing text, a fraction or an empty field is
    // refused as not an integer.
    const Case cases[] = {
        {D::IDC_SETTING_L_VOLTAGE, "abc", "Enter a number."},
        {D::IDC_SETTING_R_VOLTAGE, "-1", "Enter a number between 0 and 6553.5."},
        {D::IDC_SETTING_R_VOLTAGE, "6553.6", "Enter a number between 0 and 6553.5."},
        {D::IDC_SETTING_PULSE_WIDTH, "65536", "Enter an integer between 0 and 65535."},
        {D::IDC_SETTING_5T_OFFSET, "-1", "Enter an integer between 0 and 65535."},
        {D::IDC_SETTING_PULSE_WIDTH_T2, "12abc", "Enter an integer."},
        {D::IDC_SETTING_PULSE_DELAY, "1.5", "Enter an integer."},
        {D::IDC_SETTING_TEMPERATURE, "", "Enter an integer."},
    };
    SetStatus(StatusConnected);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ShowTab();
        Type(c.field, c.text);
        ui::test::ClearMessages();
        sim->Model().ClearRecord();
        SetStatus(StatusHeadParamsLoaded);
        Press(D::IDC_WRITE);
        // The check runs before any worker starts, so no file is created and no command is sent.
        EXPECT_FALSE(page->WorkersRunning());
        EXPECT_EQ(ui::test::LastMessage(), c.message);
        EXPECT_FALSE(fs::exists(Ini()));
        EXPECT_TRUE(Sent().empty());
    }
    // A stored drop speed outside what the steps reach is refused until it is stepped back.
    Store(0, u"DefaultDropSpeed", u"25");
    ShowTab();
    ui::test::ClearMessages();
    Press(D::IDC_WRITE);
    EXPECT_EQ(ui::test::LastMessage(), "Enter a number between 0 and 20.");
    // The step from 25 clamps to 20, after which the Write goes through and stores 20.0.
    Step(-1);
    Run(D::IDC_WRITE);
    EXPECT_EQ(Stored(0, u"DefaultDropSpeed"), "20.0");
}

TEST_F(HeadPageTest, ATabSwitchDuringAPrintLoadsTheFieldsAndLeavesTheStatusWordAlone)
{
    Store(0, u"HighPulseWidth", u"12");
    // During a print, a cut or a running parameter job, the tab switch still loads the settings.
    // It keeps that job's status word both on showing and on hiding.
    for (int running : {StatusCommandBusy, StatusCutBusy, StatusParamJobBusy}) {
        SetStatus(running);
        ShowTab();
        EXPECT_EQ(status.load(), running);
        EXPECT_EQ(Text(D::IDC_SETTING_PULSE_WIDTH), "12");
        page->OnShowWindow(false);
        WaitIdle();
        EXPECT_EQ(status.load(), running);
    }
    // After the print the tab switch reports its load as before.
    SetStatus(StatusCommandDone);
    ShowTab();
    EXPECT_EQ(status.load(), StatusHeadParamsLoaded);
}

TEST_F(HeadPageTest, WhileNotConnectedOrWithTheLinkClosedTheJobDoesNothing)
{
    Store(0, u"HighPulseWidth", u"12");
    SetStatus(StatusNotConnected);
    page->OnShowWindow(true);
    // While not connected, the read starts no job and Write stays disabled. The field keeps the
    // empty text of the page as built.
    page->OnBnClickedRead();
    EXPECT_FALSE(page->IsItemEnabled(D::IDC_WRITE));
    EXPECT_FALSE(page->WorkersRunning());
    EXPECT_EQ(status.load(), StatusNotConnected);
    EXPECT_EQ(Text(D::IDC_SETTING_PULSE_WIDTH), "");

    SetStatus(StatusConnected);
    // Connected but with the link closed, showing the tab and reading again start nothing, and the
    // status stays as set.
    page->HeadBoardLink().CloseLink();
    page->OnShowWindow(true);
    page->OnBnClickedRead();
    EXPECT_FALSE(page->WorkersRunning());
    EXPECT_EQ(status.load(), StatusConnected);
    EXPECT_EQ(Text(D::IDC_SETTING_PULSE_WIDTH), "");
    EXPECT_TRUE(Sent().empty());
}

// ---- a job held busy by a late answer, and what is asked of the page meanwhile

class HeldHeadPageTest : public HeadPageTest {
protected:
    // Long enough for the test to act while the job waits; the engine's limit is far above it.
    static constexpr int kHoldMs = 600;

    // Heads 1 to 3 with settings and a temperature of their own, so a head shown or stored for another shows.
    struct Head {
        // Each head's stored texts, and the temperature AD the simulator reports for that head.
        const char* pulseWidth;
        const char* lVoltage;
        const char* delay;
        const char* temperature;
        std::uint16_t ad;
    };
    // Index 0 is empty so that kHeads[h] is both head h and channel h.
    static constexpr Head kHeads[4] = {
        {},
        {"111", "11", "41", "31", 601},
        {"222", "12", "42", "32", 602},
        {"333", "13", "43", "33", 603},
    };
    void SetUp() override
    {
        HeadPageTest::SetUp();
        const auto u16 = [](const char* text) { return QString::fromLatin1(text).toStdU16String(); };
        // Only heads 1 to 3 get settings; head 0 keeps none.
        for (int h = 1; h <= 3; ++h) {
            Store(h, u"HighPulseWidth", u16(kHeads[h].pulseWidth).c_str());
            Store(h, u"DefaultLVoltage", u16(kHeads[h].lVoltage).c_str());
            Store(h, u"HighPulseDelay", u16(kHeads[h].delay).c_str());
            Store(h, u"ThermAdDegree", u16(kHeads[h].temperature).c_str());
            sim->Model().SetTemperatureAd(h, kHeads[h].ad);
        }
    }

    // Runs `start` with the printer answering the next EngineOpen late; returns once the job waits for it.
    void StartHeld(const std::function<void()>& start)
    {
        sim->Model().ClearRecord();
        // The first Hello is answered kHoldMs late; the other answers are not delayed by these
        // switches.
        sim->SetSwitches({.lateType = pr880::MsgType::Hello, .lateNth = 1, .lateMs = kHoldMs});
        start();
        // Returns once that Hello is recorded. The job is then waiting for its answer and counts
        // as busy.
        ASSERT_TRUE(WaitFor([&] { return testsupport::CountOf(Record(), pr880::MsgType::Hello) == 1; }));
    }

    // The setting column and the machine's temperature are those of `head`, and the list shows it.
    void ExpectShowing(int head)
    {
        SCOPED_TRACE(head);
        const Head& h = kHeads[head];
        EXPECT_EQ(page->GetCurSel(D::IDC_CHANNEL), head);
        EXPECT_EQ(Text(D::IDC_SETTING_PULSE_WIDTH), h.pulseWidth);
        // Voltages are shown with one decimal, so a stored "11" appears as 11.0.
        EXPECT_EQ(Text(D::IDC_SETTING_L_VOLTAGE), std::string(h.lVoltage) + ".0");
        EXPECT_EQ(Text(D::IDC_SETTING_PULSE_DELAY), h.delay);
        EXPECT_EQ(Text(D::IDC_SETTING_TEMPERATURE), h.temperature);
        EXPECT_EQ(Text(D::IDC_MACHINE_TEMPERATURE_AD), std::to_string(h.ad));
        EXPECT_EQ(page->Settings().texts[D::HeadSettings::HighPulseWidth].toStdString(), h.pulseWidth);
    }

    // Register writes (latches included) sent since the record was cleared.
    std::size_t RegisterWrites()
    {
        // Each register counts as five writes: the write itself and its four latches.
        const std::vector<SentCommand> sent = Sent();
        return static_cast<std::size_t>(
            std::count_if(sent.begin(), sent.end(), [](const SentCommand& c) { return c.opcode == 0x212; }));
    }
};

// The list moves before the status timer disables it: the page ends showing the channel chosen last, loaded
// and read after the job that ran, and a Write then stores and sends that head's own settings. A tab switch
// owed before the choice (a load of the settings alone) gives way to it: the new head is read from the
// machine too.
TEST_F(HeldHeadPageTest, AChannelChosenWhileALoadRunsIsLoadedWhenItEnds)
{
    struct Case {
        bool tabSwitchFirst;      // the operator leaves the tab and comes back before choosing
        std::vector<int> chosen;  // while the load of channel 1 waits for the printer
        int shown;
    };
    // The last of several choices wins: choosing 2 then 3 shows 3, and choosing 3 then 2 shows 2.
    const Case cases[] = {{false, {2}, 2}, {false, {2, 3}, 3}, {false, {3, 2}, 2}, {true, {2}, 2}, {true, {3}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shown) + (c.tabSwitchFirst ? " after a tab switch" : ""));
        SetStatus(StatusConnected);
        // The held job loads channel 1, and the choices below arrive while it waits.
        StartHeld([&] { Choose(D::IDC_CHANNEL, 1); });
        EXPECT_EQ(status.load(), StatusHeadParamsLoading);
        EXPECT_TRUE(page->JobBusy());
        if (c.tabSwitchFirst) {
            page->OnShowWindow(false);
            page->OnShowWindow(true);
        }
        for (int channel : c.chosen)
            Choose(D::IDC_CHANNEL, channel);
        WaitIdle();
        EXPECT_EQ(status.load(), StatusHeadParamsLoaded);
        ExpectShowing(c.shown);
        // The job that ran and one more for the latest choice.
        EXPECT_EQ(testsupport::CountOf(Record(), pr880::MsgType::Hello), 2u);

        // With the switches cleared the Write is answered at once. It must store and send the
        // shown head's own texts, while head 1's pulse width stays 111.
        sim->SetSwitches({});
        Run(D::IDC_WRITE);
        const Head& head = kHeads[c.shown];
        EXPECT_EQ(Stored(c.shown, u"HighPulseWidth"), head.pulseWidth);
        EXPECT_EQ(Stored(c.shown, u"ThermAdDegree"), head.temperature);
        EXPECT_EQ(sim->Model().HeadRegister(c.shown, 0x06), std::stoi(head.pulseWidth));
        EXPECT_EQ(sim->Model().HeadRegister(c.shown, 0x08), std::stoi(head.delay));
        EXPECT_EQ(Stored(1, u"HighPulseWidth"), "111");
    }
}

// A Write pressed while a job runs would take fields the job is about to replace: it stores and sends nothing
// and says why, and the job goes on to its end.
TEST_F(HeldHeadPageTest, AWriteWhileAJobRunsWritesNothingAndSaysSo)
{
    const char* const refused = "Head parameter job running: nothing written. Press Write again when it ends.";
    // During a load: the list already shows channel 2, the fields still channel 1.
    StartHeld([&] { Choose(D::IDC_CHANNEL, 1); });
    Choose(D::IDC_CHANNEL, 2);
    ui::test::ClearMessages();
    // The Write is refused with a warning box. The load then goes on to show channel 2, leaves
    // head 2's file as stored, and writes no register.
    Press(D::IDC_WRITE);
    EXPECT_EQ(ui::test::LastMessage(), refused);
    EXPECT_EQ(ui::test::LastBox().type, ui::MB_ICONWARNING);
    WaitIdle();
    ExpectShowing(2);
    EXPECT_EQ(Stored(2, u"HighPulseWidth"), "222");
    EXPECT_EQ(RegisterWrites(), 0u);

    // During a Write of head 2: a second Write is refused, channel 3 chosen meanwhile is loaded after it.
    Type(D::IDC_SETTING_PULSE_WIDTH, "250");
    // This Write of head 2 is held at its first Hello. What it writes is the 250 typed before it.
    StartHeld([&] { Press(D::IDC_WRITE); });
    EXPECT_EQ(status.load(), StatusParamJobBusy);
    EXPECT_TRUE(page->JobBusy());
    Choose(D::IDC_CHANNEL, 3);
    // The 260 typed during the job belongs to no write. The later load of channel 3 replaces it
    // with 333.
    Type(D::IDC_SETTING_PULSE_WIDTH, "260");
    ui::test::ClearMessages();
    Press(D::IDC_WRITE);
    EXPECT_EQ(ui::test::LastMessage(), refused);
    WaitIdle();
    EXPECT_EQ(Stored(2, u"HighPulseWidth"), "250");
    EXPECT_EQ(sim->Model().HeadRegister(2, 0x06), 250);
    EXPECT_EQ(Stored(3, u"HighPulseWidth"), "333");
    // Head 3 was loaded but never written, so its register 0x06 is still 0.
    EXPECT_EQ(sim->Model().HeadRegister(3, 0x06), 0);
    // One Write's nine latched registers, then the load and read of channel 3.
    EXPECT_EQ(RegisterWrites(), 9u * 5u);
    EXPECT_EQ(status.load(), StatusHeadParamsLoaded);
    ExpectShowing(3);
}

// The page closing waits for the job that runs and makes none of the loads it still owes.
TEST_F(HeldHeadPageTest, ClosingThePageWhileALoadIsOwedStartsNoOtherJob)
{
    // A load of channel 1 is held while channel 2 is chosen, which leaves one load owed.
    StartHeld([&] { Choose(D::IDC_CHANNEL, 1); });
    Choose(D::IDC_CHANNEL, 2);
    // DestroyWindow returns with no worker left. It has waited for the held load, so only that
    // load's single Hello was sent and its loaded status remains.
    page->DestroyWindow();
    EXPECT_FALSE(page->WorkersRunning());
    EXPECT_EQ(testsupport::CountOf(Record(), pr880::MsgType::Hello), 1u);
    EXPECT_EQ(status.load(), StatusHeadParamsLoaded);
}

}  // namespace
