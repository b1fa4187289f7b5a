// The print settings page: its controls, the settings it reads and writes back, Save, the repeat boxes, the
// kPa check, its worker's jobs against the simulator, the channel labels by colour order, the manual link
// and the status table.
#include "panel/pages/CDlgColorToPrint.h"

#include "common/FooButton.h"
#include "platform/profile.h"
#include "tests/support/PageFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using Page = CDlgColorToPrint;
using testsupport::Q;
using testsupport::Sequence;

// The "<missing>" default tells an absent key from an empty one, so a key the page never wrote can
// be seen as such.
std::u16string Get(const fs::path& file, const char16_t* section, const char16_t* key)
{
    return platform::profile::GetString(file, section, key, u"<missing>");
}

// A failed ASSERT in this void helper ends only the helper, as gtest fatal failures return from
// the current function.
void Set(const fs::path& file, const char16_t* section, const char16_t* key, const char16_t* value)
{
    ASSERT_TRUE(platform::profile::WriteString(file, section, key, value));
}

// Reads the whole file as raw bytes, so a comparison before and after shows that nothing at all
// changed. A missing file gives an empty string.
std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Collects a combo box's entries in list order so whole lists can be compared.
QStringList Entries(const Page& page, int id)
{
    QStringList entries;
    for (int i = 0; i < page.GetCount(id); ++i)
        entries << page.GetLBText(id, i);
    return entries;
}

class ColorToPrintTest : public testsupport::PageFixture<Page> {
protected:
    // Only the folder is made; the start-up test shows the page itself filling both files with
    // defaults.
    void PrepareFolder() override { fs::create_directories(sim->UserData() / "MediaType"); }

    fs::path MachineInfo() const { return sim->MachineInfo(); }
    // The media keys live in Default.ini under MediaType; the rest go to MachineInfo.
    fs::path Media() const { return sim->UserData() / "MediaType" / "Default.ini"; }
    // A channel button clicked with the mouse, as its toggle answers only to the mouse.
    void ClickChannel(int channel)
    {
        QTest::mouseClick(page->Item<FooButton>(Page::IDC_CHANNEL_FIRST + channel), Qt::LeftButton);
    }
    // Sets the text directly, with no keystrokes, so any check of it happens only when a handler
    // reads the field.
    void Type(int id, const char* text) { page->SetDlgItemText(id, QString::fromUtf8(text)); }
    // Any nonzero button state counts as ticked.
    bool Checked(int id) const { return page->IsDlgButtonChecked(id) != 0; }
};

// ---- the page as built

TEST_F(ColorToPrintTest, TheTemplateHoldsEveryControlWithTheHiddenOnesHidden)
{
    // The connection type list, its label and the hidden Save are built but not shown.
    const std::set<int> hidden = {Page::IDC_CONNECT_TYPE, Page::IDC_LABEL_CONNECT, Page::IDC_HIDDEN_SAVE};
    const int ids[] = {1051, 1052, 1053, 1054, 1055, 1077, 1078, 1145, 1146, 1147, 1148, 1167,
                       1168, 1169, 1170, 1171, 1172, 1178, 1179, 1180, 1181, 1182, 1183, 1184,
                       1185, 1186, 1187, 1188, 1189, 1190, 1191, 1192, 1193, 1194, 1195, 1196};
    // Each id must exist, and it is visible exactly when it is not in hidden.
    for (int id : ids) {
        ASSERT_NE(page->GetDlgItem(id), nullptr) << id;
        EXPECT_EQ(page->IsItemVisible(id), !hidden.count(id)) << id;
    }
    EXPECT_TRUE(page->Item<QLineEdit>(Page::IDC_VERSION)->isReadOnly());
    // The kPa field is editable, while the version field only displays what a read brings back.
    EXPECT_FALSE(page->Item<QLineEdit>(Page::IDC_KPA)->isReadOnly());

    struct Button {
        int id;
        int kind;
        QString tooltip;
        QString text;
    };
    // The six channel toggles carry one letter each as text and tooltip. 1077 and 1078 share the
    // IDS_SAVE tooltip, but only 1078 also takes its text from it.
    const Button buttons[] = {
        {1167, FooButton::KindToggle, "K", "K"},
        {1168, FooButton::KindToggle, "C", "C"},
        {1169, FooButton::KindToggle, "M", "M"},
        {1170, FooButton::KindToggle, "Y", "Y"},
        {1171, FooButton::KindToggle, "V", "V"},
        {1172, FooButton::KindToggle, "W", "W"},
        {1077, FooButton::KindFlat, English("IDS_SAVE"), "Save"},
        {1078, FooButton::KindFlat, English("IDS_SAVE"), English("IDS_SAVE")},
        {1192, FooButton::KindLink, English("IDS_INSTALL_FRONT_ROLLER_MANUAL"), "Install front roller manual"},
        {1051, FooButton::KindFlat, English("IDS_BTN_RESET_TO_ZERO"), English("IDS_BTN_RESET_TO_ZERO")},
        {1052, FooButton::KindFlat, English("IDS_BTN_SET_KPA"), English("IDS_BTN_SET_KPA")},
        {1054, FooButton::KindFlat, English("IDS_READ"), "Read"},
    };
    for (const Button& b : buttons) {
        const auto* button = page->Item<FooButton>(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->GetButtonKind(), b.kind) << b.id;
        EXPECT_EQ(button->toolTip(), b.tooltip) << b.id;
        EXPECT_EQ(button->text(), b.text) << b.id;
        // Every button, the hidden Save included, starts enabled.
        EXPECT_TRUE(button->isEnabled()) << b.id;
    }
}

TEST_F(ColorToPrintTest, LabelsAndListsInTheOperatorsLanguage)
{
    const std::pair<int, const char*> texts[] = {
        {1178, "IDS_COLOR_TO_PRINT"},
        {1179, "IDS_UV_LAMP_CURING_MODE"},
        {1182, "IDS_UV_POWER"},
        {1184, "IDS_PRINT_SPEED_LEVEL"},
        {1146, "IDS_ENABLE_STATIC_BAR"},
        {1145, "IDS_ENABLE_JOB_REPEAT"},
        {1185, "IDS_REPEAT_TIMES"},
        {1148, "IDS_ENABLE_PHGAP_CPE_COLOROFFSET"},
        {1147, "IDS_ENABLE_JOB_REPEAT_ROLL_MEDIA"},
        {1190, "IDS_REPEAT_TIMES"},
        {1187, "IDS_REPEAT_DISTANCE"},
        {1189, "IDS_REPEAT_DISTANCE_MAX"},
        {1193, "IDS_NEGTIVE_PRESSURE"},
        {1194, "IDS_CHECK_ENG_VERSION"},
    };
    for (const auto& [id, key] : texts) {
        // The non-empty check keeps an absent key from passing as two equal empty strings.
        EXPECT_FALSE(English(key).isEmpty()) << key;
        EXPECT_EQ(page->GetDlgItemText(id), English(key)) << id;
    }
    EXPECT_EQ(page->Item<QGroupBox>(Page::IDC_GROUP_VERSION)->title(), "Check engine board version");

    // Power entries run from 0 to 100 in fives, 21 in all, so index 20 is 100 and index 13 is 65.
    QStringList powers;
    for (int power = 0; power <= 100; power += 5)
        powers << QString::number(power);
    // Speed levels are listed from 5 down to 1, so index 0 is level 5 and index 3 is level 2.
    const std::pair<int, QStringList> lists[] = {
        {Page::IDC_CURING_MODE, {English("IDS_NORMAL_CURING"), English("IDS_DELAY_CURING")}},
        {Page::IDC_UV_POWER, powers},
        {Page::IDC_SPEED_LEVEL, {"5", "4", "3", "2", "1"}},
        {Page::IDC_CONNECT_TYPE, {English("IDS_PORT_TCP"), English("IDS_PORT_USB")}},
    };
    for (const auto& [id, entries] : lists) {
        EXPECT_EQ(Entries(*page, id), entries) << id;
        // None of the lists is editable, so a value can come only from its entries.
        EXPECT_FALSE(page->Item<QComboBox>(id)->isEditable()) << id;
    }

    // German, and a text as the language file holds it.
    auto german = std::make_unique<Page>();
    // Language index 1 loads the German texts.
    german->SetProgramFolder(Q(sim->ProgramFolder()), 1);
    german->CreateModeless();
    EXPECT_EQ(german->GetDlgItemText(Page::IDC_LABEL_SPEED), "Druckgeschwindigkeitsstufe:");
    // The non-ASCII characters must come through from the language file unchanged.
    EXPECT_EQ(german->GetLBText(Page::IDC_CURING_MODE, 1), "Verzögerte Aushärtung");
    german->DestroyWindow();
}

// ---- settings read at start

TEST_F(ColorToPrintTest, AnEmptyFileGetsEveryKeyWithItsDefaultInItsForm)
{
    struct Key {
        fs::path file;
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    };
    const fs::path mi = MachineInfo();
    const Key keys[] = {
        {mi, u"BrinkelDebug", u"Ph0", u"0"},
        {mi, u"BrinkelDebug", u"Ph5", u"0"},
        {Media(), u"UvCuringMode", u"Color", u"0"},
        {Media(), u"TintdeskV", u"UvExtraCuringPower", u"100"},
        {mi, u"MBParameters", u"PrintSpeedLevel", u"5"},
        {mi, u"AdvanceSettings", u"EnableJobRepeat", u"0"},
        {mi, u"AdvanceSettings", u"EnableJobRepeatTimes", u"50"},
        {mi, u"AdvanceSettings", u"EnableJobRepeatTimesRoll", u"50"},
        {mi, u"AdvanceSettings", u"EnableJobRepeatWithRollDistance", u"100.0"},
        {mi, u"AdvanceSettings", u"EnableStaticBar", u"0"},
        {mi, u"AdvanceSettings", u"MachineConnectType", u"0"},
        {mi, u"AdvanceSettings", u"MachineForceWrite", u"<missing>"},
        {mi, u"PhGapCpeSettings", u"EnablePhGapCpeColorOffset", u"1"},
        {mi, u"PhGapCpeSettings", u"ParaA", u"0.400000"},
        {mi, u"PhGapCpeSettings", u"ParaB", u"-3.800000"},
        {mi, u"PhGapCpeSettings", u"ParaC", u"15.600000"},
        {mi, u"PhGapCpeSettings", u"ParaD", u"-16.200000"},
        {mi, u"PhGapCpeSettings", u"ParaE", u"0.846000"},
        {mi, u"NegativePressureControl", u"KPA", u"-2.7"},
    };
    for (const Key& k : keys)
        EXPECT_EQ(Get(k.file, k.section, k.key), k.value)
            << std::string(k.key, k.key + std::char_traits<char16_t>::length(k.key));
    // Builds Ph1 to Ph4 from a digit, completing Ph0 to Ph5 together with the keys above.
    for (int channel = 1; channel <= 4; ++channel) {
        const std::u16string key = u"Ph" + std::u16string(1, static_cast<char16_t>(u'0' + channel));
        EXPECT_EQ(Get(mi, u"BrinkelDebug", key.c_str()), u"0");
    }

    EXPECT_EQ(page->GetCurSel(Page::IDC_CURING_MODE), 0);
    // Index 20 is 100, the stored default.
    EXPECT_EQ(page->GetCurSel(Page::IDC_UV_POWER), 20);
    EXPECT_EQ(page->GetCurSel(Page::IDC_SPEED_LEVEL), 0);
    EXPECT_EQ(page->GetCurSel(Page::IDC_CONNECT_TYPE), 0);
    EXPECT_EQ(Text(Page::IDC_REPEAT_TIMES), "50");
    EXPECT_EQ(Text(Page::IDC_ROLL_TIMES), "50");
    // The stored 100.0 is shown without its trailing zero.
    EXPECT_EQ(Text(Page::IDC_DISTANCE), "100");
    EXPECT_EQ(Text(Page::IDC_KPA), "-2.7");
    EXPECT_EQ(Text(Page::IDC_VERSION), "");
    EXPECT_TRUE(Checked(Page::IDC_PHGAP_CPE));
    for (int id : {Page::IDC_JOB_REPEAT, Page::IDC_JOB_REPEAT_ROLL, Page::IDC_STATIC_BAR})
        EXPECT_FALSE(Checked(id)) << id;

    // The coefficients are never written again: Save keeps what the file holds.
    Set(mi, u"PhGapCpeSettings", u"ParaA", u"1.25");
    Press(Page::IDC_SAVE);
    EXPECT_EQ(Get(mi, u"PhGapCpeSettings", u"ParaA"), u"1.25");
    EXPECT_EQ(Get(mi, u"PhGapCpeSettings", u"ParaE"), u"0.846000");
}

TEST_F(ColorToPrintTest, StoredValuesAreShown)
{
    const fs::path mi = MachineInfo();
    Set(mi, u"BrinkelDebug", u"Ph0", u"1");
    Set(mi, u"BrinkelDebug", u"Ph2", u"2");
    Set(mi, u"BrinkelDebug", u"Ph5", u"1");
    Set(Media(), u"UvCuringMode", u"Color", u"1");
    Set(mi, u"AdvanceSettings", u"MachineConnectType", u"1");
    Set(mi, u"AdvanceSettings", u"EnableJobRepeatTimes", u"12");
    Set(mi, u"AdvanceSettings", u"EnableJobRepeatTimesRoll", u"34");
    Set(mi, u"AdvanceSettings", u"EnableJobRepeatWithRollDistance", u"56.5");
    // A stored 4 ticks the box just as 1 would.
    Set(mi, u"AdvanceSettings", u"EnableStaticBar", u"4");
    Set(mi, u"PhGapCpeSettings", u"EnablePhGapCpeColorOffset", u"0");
    Set(mi, u"NegativePressureControl", u"KPA", u"-4.4");

    // The power and the level select the first entry beginning with the stored number.
    struct Case {
        const char16_t* power;
        int powerIndex;
        const char16_t* level;
        int levelIndex;
        const char16_t* levelAfter;
        const char16_t* repeat;
        bool job, roll;
    };
    // A level with no entry selects index 0, and the page writes 5 back in its place. A repeat of
    // 1 ticks the job box, 2 the roll box, and 0 or 3 neither. Powers with no matching entry, -5
    // and 200, leave no selection.
    const Case cases[] = {
        {u"7", 14, u"7", 0, u"5", u"1", true, false},   {u"35", 7, u"2", 3, u"2", u"2", false, true},
        {u"1", 2, u"0", 0, u"5", u"3", false, false},   {u"-5", -1, u"abc", 0, u"5", u"0", false, false},
        {u"200", -1, u"1", 4, u"1", u"1", true, false},
    };
    for (const Case& c : cases) {
        Set(Media(), u"TintdeskV", u"UvExtraCuringPower", c.power);
        Set(mi, u"MBParameters", u"PrintSpeedLevel", c.level);
        Set(mi, u"AdvanceSettings", u"EnableJobRepeat", c.repeat);
        // Each case builds a fresh page, which reads the files as it starts.
        const auto second = SecondPage();
        EXPECT_EQ(second->GetCurSel(Page::IDC_UV_POWER), c.powerIndex);
        EXPECT_EQ(second->GetCurSel(Page::IDC_SPEED_LEVEL), c.levelIndex);
        EXPECT_EQ(Get(mi, u"MBParameters", u"PrintSpeedLevel"), c.levelAfter);
        EXPECT_EQ(second->IsDlgButtonChecked(Page::IDC_JOB_REPEAT) != 0, c.job);
        EXPECT_EQ(second->IsDlgButtonChecked(Page::IDC_JOB_REPEAT_ROLL) != 0, c.roll);

        // Ph0 and Ph5 are stored as 1 and shown down. Ph2's 2 leaves its button up, while its flag
        // stays 2.
        const bool down[] = {true, false, false, false, false, true};
        for (int channel = 0; channel < Page::kChannels; ++channel)
            EXPECT_EQ(second->Item<FooButton>(Page::IDC_CHANNEL_FIRST + channel)->IsButtonDown(), down[channel]);
        EXPECT_EQ(second->ChannelFlag(2), 2);
        EXPECT_EQ(second->GetCurSel(Page::IDC_CURING_MODE), 1);
        EXPECT_EQ(second->GetCurSel(Page::IDC_CONNECT_TYPE), 1);
        EXPECT_EQ(second->GetDlgItemText(Page::IDC_REPEAT_TIMES), "12");
        EXPECT_EQ(second->GetDlgItemText(Page::IDC_ROLL_TIMES), "34");
        EXPECT_EQ(second->GetDlgItemText(Page::IDC_DISTANCE), "56.5");
        EXPECT_EQ(second->GetDlgItemText(Page::IDC_KPA), "-4.4");
        EXPECT_TRUE(second->IsDlgButtonChecked(Page::IDC_STATIC_BAR));
        EXPECT_FALSE(second->IsDlgButtonChecked(Page::IDC_PHGAP_CPE));
        // Each case's page is destroyed before the next one is built.
        second->DestroyWindow();
    }
}

// ---- Save

TEST_F(ColorToPrintTest, SaveWritesEveryKeyInItsForm)
{
    const fs::path mi = MachineInfo();
    struct Case {
        const char* times;
        const char* rollTimes;
        const char* distance;
        int box;  // 0 neither, or the box ticked
        const char16_t* mode;
        const char16_t* storedTimes;
        const char16_t* storedRoll;
        const char16_t* storedDistance;
    };
    // Counts are held to 1 to 999, and the distance to 0 to 500 with one decimal. So 0 becomes 1,
    // 1000 becomes 999, 600 becomes 500.0, -3 becomes 0.0 and 12.34 becomes 12.3. The mode is 0
    // with neither box, 1 with the job box and 2 with the roll box. With the roll box unticked,
    // the roll count stores the job count, so a typed 80 is stored as 30.
    const Case cases[] = {
        {"30", "80", "12.34", 0, u"0", u"30", u"30", u"12.3"},
        {"30", "80", "250", Page::IDC_JOB_REPEAT, u"1", u"30", u"80", u"250.0"},
        {"31", "81", "0", Page::IDC_JOB_REPEAT_ROLL, u"2", u"31", u"81", u"0.0"},
        {"0", "1000", "600", Page::IDC_JOB_REPEAT_ROLL, u"2", u"1", u"999", u"500.0"},
        {"-4", "0", "-3", Page::IDC_JOB_REPEAT, u"1", u"1", u"1", u"0.0"},
        {"1000", "5", "500", 0, u"0", u"999", u"999", u"500.0"},
    };
    for (const Case& c : cases) {
        Type(Page::IDC_REPEAT_TIMES, c.times);
        Type(Page::IDC_ROLL_TIMES, c.rollTimes);
        Type(Page::IDC_DISTANCE, c.distance);
        page->CheckDlgButton(Page::IDC_JOB_REPEAT, c.box == Page::IDC_JOB_REPEAT);
        page->CheckDlgButton(Page::IDC_JOB_REPEAT_ROLL, c.box == Page::IDC_JOB_REPEAT_ROLL);
        // Clearing first leaves only this Save's OK in the list.
        ui::test::ClearMessages();
        Press(Page::IDC_SAVE);
        EXPECT_EQ(ui::test::ShownMessages(), QStringList{"OK"});
        EXPECT_EQ(Get(mi, u"AdvanceSettings", u"EnableJobRepeat"), c.mode) << c.times;
        EXPECT_EQ(Get(mi, u"AdvanceSettings", u"EnableJobRepeatTimes"), c.storedTimes) << c.times;
        EXPECT_EQ(Get(mi, u"AdvanceSettings", u"EnableJobRepeatTimesRoll"), c.storedRoll) << c.times;
        EXPECT_EQ(Get(mi, u"AdvanceSettings", u"EnableJobRepeatWithRollDistance"), c.storedDistance) << c.times;
        // The limited values are not shown back.
        EXPECT_EQ(Text(Page::IDC_REPEAT_TIMES), c.times);
        EXPECT_EQ(Text(Page::IDC_DISTANCE), c.distance);
    }

    // The lists, the switches and the channels.
    Choose(Page::IDC_CURING_MODE, 1);
    // Power index 13 is 65 and speed index 3 is level 2, as the stored values below show.
    Choose(Page::IDC_UV_POWER, 13);
    Choose(Page::IDC_SPEED_LEVEL, 3);
    // The hidden connection list is set with SetCurSel.
    page->SetCurSel(Page::IDC_CONNECT_TYPE, 1);
    page->CheckDlgButton(Page::IDC_STATIC_BAR, 1);
    page->CheckDlgButton(Page::IDC_PHGAP_CPE, 0);
    // Channel 1 is clicked once and channel 4 twice, so only Ph1 turns to 1 while Ph4 ends at 0.
    ClickChannel(1);
    ClickChannel(4);
    ClickChannel(4);
    Press(Page::IDC_SAVE);
    EXPECT_EQ(Get(Media(), u"UvCuringMode", u"Color"), u"1");
    EXPECT_EQ(Get(Media(), u"TintdeskV", u"UvExtraCuringPower"), u"65");
    EXPECT_EQ(Get(mi, u"MBParameters", u"PrintSpeedLevel"), u"2");
    EXPECT_EQ(Get(mi, u"AdvanceSettings", u"MachineConnectType"), u"1");
    EXPECT_EQ(Get(mi, u"AdvanceSettings", u"EnableStaticBar"), u"1");
    EXPECT_EQ(Get(mi, u"PhGapCpeSettings", u"EnablePhGapCpeColorOffset"), u"0");
    const char16_t* channels[] = {u"0", u"1", u"0", u"0", u"0", u"0"};
    const char16_t* keys[] = {u"Ph0", u"Ph1", u"Ph2", u"Ph3", u"Ph4", u"Ph5"};
    for (int channel = 0; channel < Page::kChannels; ++channel)
        EXPECT_EQ(Get(mi, u"BrinkelDebug", keys[channel]), channels[channel]) << channel;
}

// A channel stored as 2 is not printed and its button is up; Save keeps the 2 until the button is clicked.
// The power stored as 7 selects 70, which Save writes.
TEST_F(ColorToPrintTest, SaveKeepsWhatWasReadUntilTheOperatorChangesIt)
{
    const fs::path mi = MachineInfo();
    Set(mi, u"BrinkelDebug", u"Ph2", u"2");
    Set(Media(), u"TintdeskV", u"UvExtraCuringPower", u"7");
    // 5 is no entry of the two-entry curing list, so that list starts with no selection.
    Set(Media(), u"UvCuringMode", u"Color", u"5");
    // The first page is replaced by one built after these values were stored.
    page->DestroyWindow();
    page = SecondPage();
    EXPECT_FALSE(page->Item<FooButton>(1169)->IsButtonDown());
    EXPECT_EQ(page->GetCurSel(Page::IDC_CURING_MODE), -1);
    SetStatus(StatusConnected);
    Press(Page::IDC_SAVE);
    EXPECT_EQ(Get(mi, u"BrinkelDebug", u"Ph2"), u"2");
    // The stored 7 selected the 70 entry, and Save writes what is selected.
    EXPECT_EQ(Get(Media(), u"TintdeskV", u"UvExtraCuringPower"), u"70");
    // A list without a selection leaves its key as it was.
    EXPECT_EQ(Get(Media(), u"UvCuringMode", u"Color"), u"5");

    ClickChannel(2);
    // Clicking turns the stored 2 into 1, and a second click turns it into 0.
    EXPECT_EQ(page->ChannelFlag(2), 1);
    ClickChannel(2);
    EXPECT_EQ(page->ChannelFlag(2), 0);
    EXPECT_EQ(Get(mi, u"BrinkelDebug", u"Ph2"), u"2");  // nothing is written before Save
    Press(Page::IDC_SAVE);
    EXPECT_EQ(Get(mi, u"BrinkelDebug", u"Ph2"), u"0");
}

TEST_F(ColorToPrintTest, AFieldThatIsNoNumberEndsSaveWithNothingWritten)
{
    // Snapshots of both files, compared byte for byte after the refused Save.
    const std::string before = Bytes(MachineInfo());
    const std::string mediaBefore = Bytes(Media());
    ClickChannel(0);
    Type(Page::IDC_REPEAT_TIMES, "12");
    // A comma is not read as a decimal point, so 1,5 is no number.
    Type(Page::IDC_DISTANCE, "1,5");
    Press(Page::IDC_SAVE);
    EXPECT_EQ(ui::test::ShownMessages(), QStringList{"Enter a number."});
    // Neither the channel click nor the valid count is written: here nothing at all reaches either
    // file.
    EXPECT_EQ(Bytes(MachineInfo()), before);
    EXPECT_EQ(Bytes(Media()), mediaBefore);
    // The field keeps the text as typed.
    EXPECT_EQ(Text(Page::IDC_DISTANCE), "1,5");
}

TEST_F(ColorToPrintTest, ASaveThatCouldNotWriteSaysSo)
{
    // Removing the owner's write permission makes the writes to MachineInfo fail.
    fs::permissions(MachineInfo(), fs::perms::owner_write, fs::perm_options::remove);
    Press(Page::IDC_SAVE);
    EXPECT_EQ(ui::test::LastMessage(), "Save fail");
    Press(Page::IDC_HIDDEN_SAVE);
    EXPECT_EQ(ui::test::LastMessage(), "Save fail");
    // The permission is restored so that later steps can write the file again.
    fs::permissions(MachineInfo(), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(ColorToPrintTest, TheHiddenSaveWritesOnlyTheChannels)
{
    const fs::path mi = MachineInfo();
    ClickChannel(3);
    Type(Page::IDC_REPEAT_TIMES, "77");
    // Only the channels are written: Ph3 becomes 1, while the typed 77 leaves the stored count at
    // 50.
    Press(Page::IDC_HIDDEN_SAVE);
    EXPECT_EQ(ui::test::ShownMessages(), QStringList{"OK"});
    EXPECT_EQ(Get(mi, u"BrinkelDebug", u"Ph3"), u"1");
    EXPECT_EQ(Get(mi, u"BrinkelDebug", u"Ph4"), u"0");
    EXPECT_EQ(Get(mi, u"AdvanceSettings", u"EnableJobRepeatTimes"), u"50");
}

// ---- the repeat boxes

TEST_F(ColorToPrintTest, EachRepeatBoxUnchecksTheOtherAndTheRollBoxWarns)
{
    const QString warning = English("IDS_FRONT_ROLLER_WARNING");
    ASSERT_FALSE(warning.isEmpty());
    // Ticking the job box shows no message.
    Press(Page::IDC_JOB_REPEAT);
    EXPECT_TRUE(Checked(Page::IDC_JOB_REPEAT));
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty());

    // Ticking the roll box unticks the job box and shows the front roller warning with an OK
    // button.
    Press(Page::IDC_JOB_REPEAT_ROLL);
    EXPECT_TRUE(Checked(Page::IDC_JOB_REPEAT_ROLL));
    EXPECT_FALSE(Checked(Page::IDC_JOB_REPEAT));
    EXPECT_EQ(ui::test::ShownMessages(), QStringList{warning});
    EXPECT_EQ(ui::test::LastBox().type, ui::MB_OK);

    // Ticking the job box again unticks the roll box and adds no message.
    Press(Page::IDC_JOB_REPEAT);
    EXPECT_TRUE(Checked(Page::IDC_JOB_REPEAT));
    EXPECT_FALSE(Checked(Page::IDC_JOB_REPEAT_ROLL));
    EXPECT_EQ(ui::test::ShownMessages().size(), 1);

    // Unticking warns of nothing and leaves the other box alone.
    Press(Page::IDC_JOB_REPEAT);
    EXPECT_FALSE(Checked(Page::IDC_JOB_REPEAT));
    // This tick warns once more, bringing the count to two; the untick that follows adds none.
    Press(Page::IDC_JOB_REPEAT_ROLL);
    Press(Page::IDC_JOB_REPEAT_ROLL);
    EXPECT_FALSE(Checked(Page::IDC_JOB_REPEAT_ROLL));
    EXPECT_EQ(ui::test::ShownMessages().size(), 2);
}

// A field that is no number brings the framework's prompt; the boxes still exclude each other and no field
// loses what the operator typed.
TEST_F(ColorToPrintTest, ARepeatBoxBesideAFieldThatIsNoNumberKeepsTheFields)
{
    Press(Page::IDC_JOB_REPEAT);
    Type(Page::IDC_REPEAT_TIMES, "x");
    Type(Page::IDC_ROLL_TIMES, "123");
    Type(Page::IDC_KPA, "-1.25");
    Press(Page::IDC_JOB_REPEAT_ROLL);
    // The framework's prompt for the bad count comes first, then the roll warning.
    EXPECT_EQ(ui::test::ShownMessages(), (QStringList{"Enter an integer.", English("IDS_FRONT_ROLLER_WARNING")}));
    EXPECT_FALSE(Checked(Page::IDC_JOB_REPEAT));
    EXPECT_TRUE(Checked(Page::IDC_JOB_REPEAT_ROLL));
    EXPECT_EQ(Text(Page::IDC_REPEAT_TIMES), "x");
    EXPECT_EQ(Text(Page::IDC_ROLL_TIMES), "123");
    EXPECT_EQ(Text(Page::IDC_KPA), "-1.25");
}

// ---- negative pressure and the engine board version

TEST_F(ColorToPrintTest, SetKpaAcceptsTheRangeAndWarnsOutsideIt)
{
    struct Case {
        const char* typed;
        bool accepted;
        const char16_t* stored;
    };
    // The accepted range is -5.0 to 0.0 inclusive, with no rounding before the check, so -5.0001
    // is refused. An accepted value is stored with one decimal, -2.26 as -2.3, while the printer
    // receives it unrounded.
    const Case cases[] = {
        {"-5.0", true, u"-5.0"},  {"0.0", true, u"0.0"},   {"-2.26", true, u"-2.3"},
        {"-5.1", false, nullptr}, {"0.1", false, nullptr}, {"-5.0001", false, nullptr},
    };
    const QString warning = English("IDS_WARM_KPA") + " \n(-5.0 ~ 0.0)";
    for (const Case& c : cases) {
        SetStatus(StatusConnected);
        // Setting the key to -9.9 before each case shows that a refused value writes nothing.
        Set(MachineInfo(), u"NegativePressureControl", u"KPA", u"-9.9");
        sim->Model().ClearRecord();
        ui::test::ClearMessages();
        // The clock counts the sleeps asked for, so the difference is the pause this job took:
        // 1000 ms after an accepted set.
        const std::uint64_t slept = platform::clock::SleptForTests();
        Type(Page::IDC_KPA, c.typed);
        Run(Page::IDC_SET_KPA);
        if (c.accepted) {
            EXPECT_TRUE(ui::test::ShownMessages().isEmpty()) << c.typed;
            EXPECT_EQ(Sequence(Record()), "Hello Kpa") << c.typed;
            EXPECT_EQ(Get(MachineInfo(), u"NegativePressureControl", u"KPA"), c.stored) << c.typed;
            EXPECT_DOUBLE_EQ(sim->Model().Kpa(), std::stod(c.typed)) << c.typed;
            EXPECT_EQ(platform::clock::SleptForTests() - slept, 1000u) << c.typed;
            EXPECT_EQ(status.load(), StatusCommandDone) << c.typed;
        } else {
            // The box joins the language text and the range, with a warning icon and an OK button.
            EXPECT_EQ(ui::test::LastBox(), (ui::test::ShownBox{warning, "Warning", ui::MB_ICONWARNING | ui::MB_OK}))
                << c.typed;
            EXPECT_TRUE(Record().empty()) << c.typed;
            EXPECT_EQ(Get(MachineInfo(), u"NegativePressureControl", u"KPA"), u"-9.9") << c.typed;
            // A refused value starts no job, so the status word stays at StatusConnected.
            EXPECT_EQ(status.load(), StatusConnected) << c.typed;
        }
    }

    // The field is no number, so the framework's prompt appears and no worker starts.
    Type(Page::IDC_KPA, "-1x");
    ui::test::ClearMessages();
    Press(Page::IDC_SET_KPA);
    EXPECT_EQ(ui::test::ShownMessages(), QStringList{"Enter a number."});
    EXPECT_FALSE(page->WorkersRunning());
}

// The language text is the warning's argument: its own % signs stay as they are.
TEST_F(ColorToPrintTest, TheKpaWarningNeverFormatsTheLanguageText)
{
    Set(sim->DataFolder() / "Language" / "LangENU.ini", u"KOVA_UI", u"IDS_WARM_KPA", u"100% of %s %d");
    // 3 is out of range, so the warning appears.
    Type(Page::IDC_KPA, "3");
    Press(Page::IDC_SET_KPA);
    EXPECT_EQ(ui::test::LastMessage(), "100% of %s %d \n(-5.0 ~ 0.0)");
}

TEST_F(ColorToPrintTest, TheWorkerJobsAgainstThePrinter)
{
    const fs::path mi = MachineInfo();
    const std::uint64_t slept = platform::clock::SleptForTests();
    // Reset to zero sends Hello and the zero request, and pauses 6000 ms in total.
    Run(Page::IDC_RESET_TO_ZERO);
    EXPECT_EQ(Sequence(Record()), "Hello Zero");
    EXPECT_EQ(sim->Model().PressureZeroCount(), 1);
    EXPECT_EQ(platform::clock::SleptForTests() - slept, 6000u);
    EXPECT_EQ(status.load(), StatusCommandDone);

    // The version read shows what the printer holds, then writes the version of the settings.
    Set(mi, u"AdvanceSettings", u"EngineHwVersion", u"3");
    sim->Model().ClearRecord();
    // The version read asks for the version, shows the printer's 2, then writes the settings' 3
    // and sets MachineForceWrite to 0.
    Run(Page::IDC_READ_VERSION);
    EXPECT_EQ(Sequence(Record()), "Hello GetHw WriteHw");
    EXPECT_EQ(Text(Page::IDC_VERSION), "2");
    EXPECT_EQ(sim->Model().HwVersion(), 3);
    EXPECT_EQ(Get(mi, u"AdvanceSettings", u"MachineForceWrite"), u"0");
    // A second read shows the 3 that the first one wrote.
    Run(Page::IDC_READ_VERSION);
    EXPECT_EQ(Text(Page::IDC_VERSION), "3");
    EXPECT_EQ(Get(mi, u"AdvanceSettings", u"EngineHwVersion"), u"3");  // the page never writes it
    // The version reads add no pause to the reset's 6000 ms.
    EXPECT_EQ(platform::clock::SleptForTests() - slept, 6000u);

    // A printer that is not ready still gets the job.
    sim->SetSwitches({.notReady = true});
    sim->Model().ClearRecord();
    Run(Page::IDC_RESET_TO_ZERO);
    EXPECT_EQ(Sequence(Record()), "Hello Zero");
}

TEST_F(ColorToPrintTest, AFailedConnectionEndsEachJobAndClearsTheForceWrite)
{
    const fs::path mi = MachineInfo();
    sim->PointAtNothing();
    const std::uint64_t slept = platform::clock::SleptForTests();
    // Each job ends in StatusCommandDone with nothing sent. Only the version read sets
    // MachineForceWrite back to 0; the other two leave the 7.
    for (int id : {Page::IDC_RESET_TO_ZERO, Page::IDC_SET_KPA, Page::IDC_READ_VERSION}) {
        Type(Page::IDC_KPA, "-1.5");
        Set(mi, u"AdvanceSettings", u"MachineForceWrite", u"7");
        Run(id);
        EXPECT_EQ(status.load(), StatusCommandDone) << id;
        EXPECT_EQ(Get(mi, u"AdvanceSettings", u"MachineForceWrite"), id == Page::IDC_READ_VERSION ? u"0" : u"7") << id;
    }
    EXPECT_TRUE(Record().empty());
    // The pressure set never reached the printer, so the stored kPa keeps its default.
    EXPECT_EQ(Get(mi, u"NegativePressureControl", u"KPA"), u"-2.7");
    EXPECT_EQ(Text(Page::IDC_VERSION), "");
    // No job paused, since none got past connecting.
    EXPECT_EQ(platform::clock::SleptForTests() - slept, 0u);
}

// Read stays enabled while a pressure job runs: each worker runs its own job and closes its own link.
TEST_F(ColorToPrintTest, AVersionReadBesideAPressureJobRunsBothJobs)
{
    // Slowing the simulator keeps the pressure job running while Read is pressed.
    sim->SetSwitches({.slowMs = 30});
    Type(Page::IDC_KPA, "-3.5");
    Press(Page::IDC_SET_KPA);
    // The busy status word disables both pressure buttons but not Read.
    SetStatus(StatusCommandBusy);
    EXPECT_FALSE(page->IsItemEnabled(Page::IDC_SET_KPA));
    EXPECT_FALSE(page->IsItemEnabled(Page::IDC_RESET_TO_ZERO));
    Press(Page::IDC_READ_VERSION);
    WaitIdle();
    const auto record = Record();
    // Each request reached the printer exactly once, so neither job cut the other short.
    EXPECT_EQ(testsupport::CountOf(record, pr880::MsgType::NPressureKpa), 1u);
    EXPECT_EQ(testsupport::CountOf(record, pr880::MsgType::GetHwVersion), 1u);
    EXPECT_EQ(testsupport::CountOf(record, pr880::MsgType::WriteHwVersion), 1u);
    EXPECT_DOUBLE_EQ(sim->Model().Kpa(), -3.5);
    EXPECT_EQ(Text(Page::IDC_VERSION), "2");
    EXPECT_EQ(status.load(), StatusCommandDone);

    // The link was closed by both: the next job opens it afresh.
    sim->SetSwitches({});
    sim->Model().ClearRecord();
    SetStatus(StatusConnected);
    Run(Page::IDC_RESET_TO_ZERO);
    EXPECT_EQ(Sequence(Record()), "Hello Zero");
}

// Each worker keeps its own open result: a version read that gets no link while a pressure job holds one
// leaves the pressure job to close the link it opened.
TEST_F(ColorToPrintTest, AVersionReadWithoutALinkLeavesThePressureJobItsClose)
{
    // The printer takes its time over the reset, well within the engine's limit of a call.
    sim->SetSwitches({.lateType = pr880::MsgType::NPressureZero, .lateMs = 2500});
    Press(Page::IDC_RESET_TO_ZERO);
    // Waits until the reset request is at the printer, with the link held by that job.
    ASSERT_TRUE(WaitFor([&] { return testsupport::CountOf(Record(), pr880::MsgType::NPressureZero) == 1; }));
    // Under a short limit the version read does not get its turn on the link in time: no connection (-7).
    const testsupport::EngineLimit limit(200);
    Press(Page::IDC_READ_VERSION);
    WaitIdle();
    // Only the reset's requests were recorded; the version read sent nothing.
    EXPECT_EQ(Sequence(Record()), "Hello Zero");
    EXPECT_EQ(Text(Page::IDC_VERSION), "");
    EXPECT_EQ(status.load(), StatusCommandDone);
    // The connection count falls to 0 once the reset ends, so the link the reset opened was
    // closed.
    EXPECT_TRUE(WaitFor([&] { return sim->Printer().ConnectionCount() == 0; }, 5000));
}

// A version read held at the printer: a second press starts no second read, and MachineForceWrite holds 1
// whenever a read has asked for the version and not yet written it back; "0" once the one read ended.
TEST_F(ColorToPrintTest, OneVersionReadAtATime)
{
    const fs::path mi = MachineInfo();
    // Only the first GetHwVersion is answered late, by 2000 ms.
    const printer::Switches late{.lateType = pr880::MsgType::GetHwVersion, .lateNth = 1, .lateMs = 2000};
    const auto forceWrite = [&] { return Get(mi, u"AdvanceSettings", u"MachineForceWrite"); };
    sim->SetSwitches(late);
    Press(Page::IDC_READ_VERSION);
    ASSERT_TRUE(WaitFor([&] { return testsupport::CountOf(Record(), pr880::MsgType::GetHwVersion) == 1; }));
    // While the read is held, the status word is busy and the key already reads 1.
    EXPECT_EQ(status.load(), StatusCommandBusy);
    EXPECT_EQ(forceWrite(), u"1");

    sim->SetSwitches(late);  // a second read, were one started, would be held at the printer too
    Press(Page::IDC_READ_VERSION);
    bool clearedDuringRead = false;
    ASSERT_TRUE(WaitFor([&] {
        // The key first: a "0" written after the version write back is then seen with that write recorded.
        const std::u16string force = forceWrite();
        const auto record = Record();
        // The flag is set if a read has asked for the version without writing it back while the
        // key is not 1.
        if (testsupport::CountOf(record, pr880::MsgType::GetHwVersion) >
                testsupport::CountOf(record, pr880::MsgType::WriteHwVersion) &&
            force != u"1")
            clearedDuringRead = true;
        // The wait ends when the page's workers have stopped.
        return !page->WorkersRunning();
    }));
    EXPECT_FALSE(clearedDuringRead);
    // A single GetHw in the record shows that the second press started no read.
    EXPECT_EQ(Sequence(Record()), "Hello GetHw WriteHw");
    EXPECT_EQ(forceWrite(), u"0");
    EXPECT_EQ(Text(Page::IDC_VERSION), "2");
    EXPECT_EQ(status.load(), StatusCommandDone);
}

// ---- channel labels, the manual, the status table

TEST_F(ColorToPrintTest, TheColourOrderRelabelsTheChannelButtons)
{
    struct Case {
        int order;
        const char* labels[6];
    };
    // Order 3 renames the last two channels V1 and V2, order 5 renames them W1 and W2, and order
    // 12 renames all six. Orders 4 and 0 keep the plain letters.
    const Case cases[] = {
        {3, {"K", "C", "M", "Y", "V1", "V2"}},      {5, {"K", "C", "M", "Y", "W1", "W2"}},
        {12, {"K1", "K2", "K3", "K4", "W1", "W2"}}, {4, {"K", "C", "M", "Y", "V", "W"}},
        {0, {"K", "C", "M", "Y", "V", "W"}},
    };
    for (const Case& c : cases) {
        const auto second = SecondPage();
        second->ApplyColorOrder(c.order);
        for (int channel = 0; channel < Page::kChannels; ++channel) {
            const auto* button = second->Item<FooButton>(Page::IDC_CHANNEL_FIRST + channel);
            EXPECT_EQ(button->text(), c.labels[channel]) << c.order << " " << channel;
            // The tooltip keeps the plain letter whatever the order.
            EXPECT_EQ(button->toolTip(), QString("KCMYVW"[channel])) << c.order;
        }
        second->DestroyWindow();
    }
    // A page relabelled for 12 and then for 5 keeps its K1..K4.
    page->ApplyColorOrder(12);
    page->ApplyColorOrder(5);
    EXPECT_EQ(Text(1167), "K1");
    EXPECT_EQ(Text(1172), "W2");
}

TEST_F(ColorToPrintTest, TheManualLinkOpensTheInstalledManual)
{
    // The manual must be present in the data folder before the press.
    const fs::path manual = sim->DataFolder() / "InstallFrontRollerManual.pdf";
    ASSERT_TRUE(fs::exists(manual));
    Press(Page::IDC_MANUAL);
    EXPECT_EQ(ui::test::OpenedDocuments(), QStringList{Q(manual)});
    EXPECT_TRUE(ui::test::ShownMessages().isEmpty());
    // Opening the document starts no worker.
    EXPECT_FALSE(page->WorkersRunning());
}

TEST_F(ColorToPrintTest, TheStatusWordEnablesThePressureButtonsAndReadStaysEnabled)
{
    const int buttons[] = {Page::IDC_RESET_TO_ZERO, Page::IDC_SET_KPA, Page::IDC_READ_VERSION};
    const auto state = [&] {
        std::string s;
        for (int id : buttons)
            s += page->IsItemEnabled(id) ? '1' : '0';
        return s;
    };
    struct Case {
        std::vector<int> values;
        const char* on;
    };
    // The values of the first list leave only Read enabled; those of the second enable all three
    // buttons.
    const Case cases[] = {{{45, 47, 49, 55, 58}, "001"}, {{46, 48, 50, 54, 59}, "111"}};
    for (const Case& c : cases) {
        for (int value : c.values) {
            // Each value starts from pressure buttons on and Read off, a state neither outcome
            // has, so every result shows the handler acted.
            for (int id : buttons)
                page->EnableItem(id, id != Page::IDC_READ_VERSION);
            page->OnPanelStatus(value);
            EXPECT_EQ(state(), c.on) << value;
            // These other values change nothing: the state set by the listed value stays.
            for (int other : {0, 51, 56, 57, 60, 62, 63, 64, 66})
                page->OnPanelStatus(other);
            EXPECT_EQ(state(), c.on) << value;
        }
    }
}

}  // namespace
