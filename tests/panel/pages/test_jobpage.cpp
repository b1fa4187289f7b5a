// The job page: its controls, its settings, loading a job file, the status table, the command and limit
// workers, the handlers that run on the user-interface thread, and what it refuses while a print runs.
#include "common/FooButton.h"
#include "platform/profile.h"
#include "platform/winmsg_endpoint.h"
#include "tests/panel/pages/test_jobpage_fixture.h"
#include "tests/platform/test_winmsg_support.h"
#include "tests/support/TempFolder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include <set>

namespace {

using namespace jobtest;

// Returns "<missing>" when the key is absent, so an assertion against that text shows a key was
// never written, not just that it is empty.
std::u16string Get(const fs::path& file, const char16_t* section, const char16_t* key)
{
    return platform::profile::GetString(file, section, key, u"<missing>");
}

// An ASSERT inside a void helper returns only from this helper. A failed write is recorded as a
// failure, but the calling test goes on running.
void Set(const fs::path& file, const char16_t* section, const char16_t* key, const char16_t* value)
{
    ASSERT_TRUE(platform::profile::WriteString(file, section, key, value));
}

// Collects the list's entries in index order from 0 to GetCount - 1. An empty list gives an empty
// QStringList, which compares equal to an expected empty list.
QStringList Entries(const CDlgJob& page, int id)
{
    QStringList entries;
    for (int i = 0; i < page.GetCount(id); ++i)
        entries << page.GetLBText(id, i);
    return entries;
}

// Adds only the path of HardwareTest.ini in the simulator's user-data folder, which the UV On test
// reads back.
class JobPageTest : public JobPageFixture {
protected:
    fs::path HardwareTest() const { return sim->UserData() / "HardwareTest.ini"; }
};

// ---- the page as built

TEST_F(JobPageTest, TheTemplateHoldsEveryControlWithTheHiddenOnesHidden)
{
    // Controls the template must hold but keep hidden. Every other id in the table below must be
    // visible.
    const std::set<int> hidden = {
        CDlgJob::IDC_JOB_TYPE,      CDlgJob::IDC_LABEL_JOB_TYPE, CDlgJob::IDC_LEFT_LIMIT, CDlgJob::IDC_RIGHT_LIMIT,
        CDlgJob::IDC_AMC_START,     CDlgJob::IDC_AMC_STOP,       CDlgJob::IDC_AMC_HOME,   CDlgJob::IDC_GROUP_PRESSURE,
        CDlgJob::IDC_RESET_TO_ZERO, CDlgJob::IDC_SET_KPA,        CDlgJob::IDC_KPA};
    // Every control id the page must create. Each one is asserted non-null before its visibility
    // is compared, so a missing control stops the loop instead of dereferencing null.
    const int ids[] = {1002, 1008, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021,
                       1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035,
                       1036, 1037, 1038, 1039, 1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049,
                       1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057, 1168, 1169, 1170, 1190, 1191, 1192};
    for (int id : ids) {
        ASSERT_NE(page->GetDlgItem(id), nullptr) << id;
        // count() gives 0 or 1, so !hidden.count(id) is true exactly for the ids that must be
        // visible.
        EXPECT_EQ(page->IsItemVisible(id), !hidden.count(id)) << id;
    }
    EXPECT_EQ(page->Item<QGroupBox>(CDlgJob::IDC_GROUP_HARDWARE)->title(), "Hardware Test");
    EXPECT_EQ(page->Item<QGroupBox>(CDlgJob::IDC_GROUP_PRESSURE)->title(), "Negtive Pressure");
    EXPECT_FALSE(page->IsItemEnabled(CDlgJob::IDC_KPA));
    EXPECT_TRUE(page->Item<QLineEdit>(CDlgJob::IDC_FILE_NAME)->isReadOnly());

    // The picture buttons. 1049 (Direct Read) is the only toggle. Each tooltip repeats the caption
    // except on 1051, whose caption "Reset to Zero" differs in case from its tooltip "Reset to
    // zero".
    for (int id : {1002, 1013, 1011, 1018, 1019, 1020, 1049, 1051, 1052}) {
        const auto* button = page->Item<FooButton>(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->GetButtonKind(), id == 1049 ? FooButton::KindToggle : FooButton::KindFlat) << id;
        EXPECT_EQ(button->toolTip(), id == 1051 ? QStringLiteral("Reset to zero") : button->text()) << id;
    }
}

TEST_F(JobPageTest, ListsAndLabelsAtStart)
{
    // Eighteen entries numbered 00 to 17. The number is the index, which the Send Cmd cases below
    // rely on: entry 16 is sent as 16.
    EXPECT_EQ(
        Entries(*page, CDlgJob::IDC_CMD_LIST),
        QStringList({"00 KOVA", "01 Nozzle Check", "02 Head Angle", "03 Horizontal offset", "04 Bidirectional offset",
                     "05 Band offset", "06 Print to Cut offset", "07 KEST offset", "08 Ph Connect", "09 Ph Disconnect",
                     "10 Left Limit", "11 Right Limit", "12 SS Wipe", "13 SS Home", "14 GetBufNum",
                     "15 ReadEngineEncoder", "16 InitEngine", "17 SetPhConnectValue"}));
    EXPECT_EQ(page->GetCurSel(CDlgJob::IDC_CMD_LIST), 0);

    // One expected drop-down: its id, its entries in order, and the index selected at start.
    struct List {
        int id;
        QStringList entries;
        int selected;
    };
    // The direction, quality and spot lists are compared with English(...) lookups of their string
    // ids, not literals. The direction list starts on index 2, the third entry.
    const List lists[] = {
        {CDlgJob::IDC_PRINT_DIRECTION,
         {English("IDS_PRINT_LEFT"), English("IDS_PRINT_RIGHT"), English("IDS_PRINT_BIDIRECTIONAL")},
         2},
        {CDlgJob::IDC_QUALITY,
         {English("IDS_TESTPATTERN"), English("IDS_PRODUCTION"), English("IDS_QUALITY"), English("IDS_HIGH_DENSITY")},
         0},
        {CDlgJob::IDC_OVER_PRINT, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 0},
        {CDlgJob::IDC_JOB_TYPE, {"Print", "Print & Cut", "Print & KEST Cut"}, 0},
        {CDlgJob::IDC_SPOT_VARNISH, {English("IDS_NONE"), English("IDS_UNDERNEATH"), English("IDS_OVERLAY")}, 0},
        {CDlgJob::IDC_SPOT_WHITE, {English("IDS_NONE"), English("IDS_UNDERNEATH"), English("IDS_OVERLAY")}, 0},
        {CDlgJob::IDC_HW_VERSION_LIST, {"2", "3"}, 0},
        {CDlgJob::IDC_PRIMER_LIST, {"0", "1"}, 0},
        {CDlgJob::IDC_UV_LAMP_LIST, {"0", "1"}, 0},
    };
    // Each list is also checked to be non-editable, so only listed values can be chosen.
    for (const List& list : lists) {
        EXPECT_EQ(Entries(*page, list.id), list.entries) << list.id;
        EXPECT_EQ(page->GetCurSel(list.id), list.selected) << list.id;
        EXPECT_FALSE(page->Item<QComboBox>(list.id)->isEditable()) << list.id;
    }
    // These labels come from the English strings, while Copies and the UV power fields are checked
    // against literal texts.
    EXPECT_EQ(page->GetDlgItemText(CDlgJob::IDC_LABEL_POSITION), English("IDS_IMAHG_POSITION"));
    EXPECT_EQ(page->GetDlgItemText(CDlgJob::IDC_LABEL_DPI), English("IDS_IMAHG_DPI"));
    EXPECT_EQ(page->GetDlgItemText(CDlgJob::IDC_LABEL_DIRECTION), English("IDS_PRINT_DIRECTION"));
    EXPECT_EQ(Text(CDlgJob::IDC_LABEL_COPIES), "Copies");
    EXPECT_EQ(Text(CDlgJob::IDC_COPIES), "1");
    EXPECT_EQ(Text(CDlgJob::IDC_UV_POWER_L), "10");
    EXPECT_EQ(Text(CDlgJob::IDC_UV_POWER_R), "10");
    EXPECT_EQ(Text(CDlgJob::IDC_DPI_TEXT), "");
    EXPECT_EQ(Text(CDlgJob::IDC_SIZE_TEXT), "");
}

// The first file dialog opens in the user's home folder.
TEST_F(JobPageTest, TheJobFolderStartsAtTheUsersHome)
{
    // HOME must be changed before SecondPage() builds the page, because the page takes its
    // starting job folder at creation.
    testsupport::TempFolder home;
    // The old value is kept and restored right after the page exists, so no later code sees the
    // temporary home.
    const QByteArray before = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));
    const auto second = SecondPage();
    qputenv("HOME", before);
    // The folder is kept with a trailing slash, the same form the file dialog receives below.
    EXPECT_EQ(second->JobFolder(), Q(home.path()) + "/");
    // An empty next name makes the dialog end without a file. Only the folder it opened in matters
    // here.
    ui::test::SetNextFileName({});
    // Called directly rather than through Press, so the handler runs whatever the status word
    // enables.
    second->OnBnClickedAddJob();
    EXPECT_EQ(ui::test::LastFileDialogFolder(), Q(home.path()) + "/");
    second->DestroyWindow();
}

// Every caption of the page as the template holds it, and the seven labels from the language file, here in
// German, whose texts differ from the template's English ones.
TEST_F(JobPageTest, EveryCaptionAndTheLanguageLabels)
{
    // Captions as the template holds them. 1055 and 1057 are the two "R" read buttons beside the
    // primer and lamp writes.
    const std::pair<int, const char*> captions[] = {
        {1002, "Send Cmd"},
        {1013, "Add Job"},
        {1011, "Send Job"},
        {1018, "Job Stop"},
        {1028, "Over Print"},
        {1041, "Copies"},
        {1036, "Job Type"},
        {1019, "<< Left Limit"},
        {1020, "Right Limit >>"},
        {1029, "AMC Start"},
        {1030, "AMC Stop"},
        {1033, "AMC Home"},
        {1038, "UV On"},
        {1040, "UV Off"},
        {1170, "UV Power (L / R) :"},
        {1032, "Machine Test"},
        {1037, "Engine Encoder"},
        {1031, "Fiber Test"},
        {1034, "Poll Size"},
        {1039, "Media Pos"},
        {1049, "Direct Read"},
        {1050, "Write Engine HW Version"},
        {1054, "Write primer print varnish"},
        {1055, "R"},
        {1056, "Write UV Lamp Type"},
        {1057, "R"},
        {1051, "Reset to Zero"},
        {1052, "Set kPa"},
    };
    for (const auto& [id, caption] : captions)
        EXPECT_EQ(Text(id), caption) << id;

    // A second page in language 1, German by this test's own comment. The seven labels below must
    // come from the language file, not the template.
    auto german = std::make_unique<CDlgJob>();
    german->SetProgramFolder(Q(sim->ProgramFolder()), 1);
    german->CreateModeless();
    // Each label is compared through QString::fromUtf8, because the German texts hold non-ASCII
    // letters.
    const std::pair<int, const char*> labels[] = {
        {CDlgJob::IDC_LABEL_POSITION, "Bildposition (X / Y)"}, {CDlgJob::IDC_LABEL_DPI, "Bild-DPI (B x H):"},
        {CDlgJob::IDC_LABEL_SIZE, "Bildgröße (B x H):"},       {CDlgJob::IDC_LABEL_SPOT_VARNISH, "Spotlack"},
        {CDlgJob::IDC_LABEL_SPOT_WHITE, "Spot-Weiß"},          {CDlgJob::IDC_LABEL_QUALITY, "Qualität"},
        {CDlgJob::IDC_LABEL_DIRECTION, "Druckrichtung"},
    };
    for (const auto& [id, label] : labels)
        EXPECT_EQ(german->GetDlgItemText(id), QString::fromUtf8(label)) << id;
    // Destroyed explicitly because this page is separate from the fixture's own page.
    german->DestroyWindow();
}

// Starting the fixture's page writes the defaults of missing keys back to the machine file.
// MachineForceWrite is the exception: it stays unwritten until Direct Read is pressed.
TEST_F(JobPageTest, MissingSettingsAreWrittenBackAndStoredOnesShown)
{
    // The fixture's page has already started, so these keys hold what it wrote back.
    const fs::path ini = sim->MachineInfo();
    EXPECT_EQ(Get(ini, u"MotionSettings", u"ImgPosX"), u"0.000");
    EXPECT_EQ(Get(ini, u"MotionSettings", u"ImgPosY"), u"0.000");
    EXPECT_EQ(Get(ini, u"NegativePressureControl", u"KPA"), u"-3.2");
    EXPECT_EQ(Get(ini, u"AdvanceSettings", u"EngineHwVersion"), u"2");
    EXPECT_EQ(Get(ini, u"MBParameters", u"UsePrimerPrintVarnish"), u"0");
    EXPECT_EQ(Get(ini, u"MBParameters", u"UvLampType"), u"0");
    // Absent, not "0": the page does not write this key at start.
    EXPECT_EQ(Get(ini, u"AdvanceSettings", u"MachineForceWrite"), u"<missing>");
    EXPECT_EQ(Text(CDlgJob::IDC_POS_X), "0");
    EXPECT_EQ(Text(CDlgJob::IDC_KPA), "-3.2");

    // Stored values are written first, and a fresh page is then built to read them.
    Set(ini, u"MotionSettings", u"ImgPosX", u"12.5");
    Set(ini, u"MotionSettings", u"ImgPosY", u"-3.25");
    Set(ini, u"AdvanceSettings", u"EngineHwVersion", u"3");
    Set(ini, u"MBParameters", u"UsePrimerPrintVarnish", u"1");
    Set(ini, u"MBParameters", u"UvLampType", u"1");
    // SetDlgItemText shows 12.5 as typed here, while the start value 0.000 is shown as "0" above.
    const auto second = SecondPage();
    EXPECT_EQ(second->GetDlgItemText(CDlgJob::IDC_POS_X), "12.5");
    EXPECT_EQ(second->GetDlgItemText(CDlgJob::IDC_POS_Y), "-3.25");
    // "3" selects index 1 of the list {"2", "3"}. The primer and lamp lists {"0", "1"} select
    // index 1 for "1".
    EXPECT_EQ(second->GetCurSel(CDlgJob::IDC_HW_VERSION_LIST), 1);
    EXPECT_EQ(second->GetCurSel(CDlgJob::IDC_PRIMER_LIST), 1);
    EXPECT_EQ(second->GetCurSel(CDlgJob::IDC_UV_LAMP_LIST), 1);
    second->DestroyWindow();
}

// A stored value outside a list leaves it without a selection; its Write button then writes nothing and
// sends nothing.
TEST_F(JobPageTest, AValueListWithoutSelectionWritesNothing)
{
    // 7 is not in {2, 3}, and 2 and -1 are not in {0, 1}, so none of the three lists can select an
    // entry.
    const fs::path ini = sim->MachineInfo();
    Set(ini, u"AdvanceSettings", u"EngineHwVersion", u"7");
    Set(ini, u"MBParameters", u"UsePrimerPrintVarnish", u"2");
    Set(ini, u"MBParameters", u"UvLampType", u"-1");
    const auto second = SecondPage();
    for (int list : {CDlgJob::IDC_HW_VERSION_LIST, CDlgJob::IDC_PRIMER_LIST, CDlgJob::IDC_UV_LAMP_LIST})
        EXPECT_EQ(second->GetCurSel(list), -1) << list;
    // The three Write handlers are called directly so that the enable state plays no part.
    second->OnBnClickedWriteHwVersion();
    second->OnBnClickedWritePrimer();
    second->OnBnClickedWriteUvLamp();
    // No worker was started, so nothing can write or send later.
    EXPECT_FALSE(second->WorkersRunning());
    second->DestroyWindow();
    // Read after DestroyWindow, so a write made while the page is torn down would show here too.
    EXPECT_EQ(Get(ini, u"AdvanceSettings", u"EngineHwVersion"), u"7");
    EXPECT_EQ(Get(ini, u"MBParameters", u"UsePrimerPrintVarnish"), u"2");
    EXPECT_EQ(Get(ini, u"MBParameters", u"UvLampType"), u"-1");
    EXPECT_TRUE(Record().empty());
}

// ---- the job file

TEST_F(JobPageTest, LoadingAJobShowsItsResolutionAndSizeAndFillsQualityByResolution)
{
    // Quality entries by resolution. 720 x 720 gives Production and Quality; 360 on either axis
    // gives Test Pattern; 1440 across gives High Density.
    struct Case {
        int resX, resY;
        QStringList quality;
    };
    const Case cases[] = {
        {720, 720, {"Production", "Quality"}}, {720, 360, {"Test Pattern"}},   {360, 720, {"Test Pattern"}},
        {360, 360, {"Test Pattern"}},          {1440, 1440, {"High Density"}}, {1440, 720, {"High Density"}},
    };
    for (const Case& c : cases) {
        // The same path is rewritten for every case, so each load must replace the previous job's
        // lists and texts.
        WriteJobFile(jobs / "res.pcl", 1001, 1000, c.resX, c.resY, "CMYK");
        ChooseJob(jobs / "res.pcl");
        EXPECT_EQ(status.load(), StatusFileLoaded);
        EXPECT_EQ(Entries(*page, CDlgJob::IDC_QUALITY), c.quality) << c.resX << " x " << c.resY;
        EXPECT_EQ(page->GetCurSel(CDlgJob::IDC_QUALITY), 0);
        EXPECT_EQ(Text(CDlgJob::IDC_DPI_TEXT), std::to_string(c.resX) + " x " + std::to_string(c.resY));
    }
    // 720 x 360 dpi: the width by the x resolution, the height by the y resolution.
    WriteJobFile(jobs / "poster.pcl", 1001, 1000, 720, 360, "CMYK");
    ChooseJob(jobs / "poster.pcl");
    // 25.4 / 720 x 1001 = 35.313... is shown as 35.31, and 25.4 / 360 x 1000 = 70.555... as 70.56,
    // two decimals each.
    EXPECT_EQ(Text(CDlgJob::IDC_SIZE_TEXT), "35.31 x 70.56");
    EXPECT_DOUBLE_EQ(page->ImageWidthMm(), 25.4 / 720 * 1001);
    EXPECT_DOUBLE_EQ(page->ImageHeightMm(), 25.4 / 360 * 1000);
    EXPECT_EQ(Text(CDlgJob::IDC_FILE_NAME), "poster.pcl");
    EXPECT_EQ(page->JobPath(), Q(jobs / "poster.pcl"));
    // The cut file is the job path with its extension replaced by .plt.
    EXPECT_EQ(page->CutFilePath(), Q(jobs / "poster.plt"));
    EXPECT_EQ(page->JobFolder(), Q(jobs) + "/");
    // The filter string keeps the pipe-separated form with a double pipe at the end.
    EXPECT_EQ(ui::test::LastFileDialogFilter(), "Pcl File (*.pcl)|*.pcl|Supports Files (*.*)|*.*||");
    EXPECT_EQ(ui::test::LastFileDialogFolder(), Q(jobs) + "/");
}

// Three ways a job ends up unloaded: a good load, then a cancelled dialog, then a file whose
// raster height is 0.
TEST_F(JobPageTest, ACancelledDialogOrAnUnreadableJobLeavesTheJobUnloaded)
{
    WriteJobFile(jobs / "good.pcl", 100, 100, 720, 720, "CMYK");
    ChooseJob(jobs / "good.pcl");
    ASSERT_EQ(status.load(), StatusFileLoaded);

    ui::test::SetNextFileName({});
    Press(CDlgJob::IDC_ADD_JOB);
    EXPECT_EQ(status.load(), StatusFileNone);

    // The status is put back first, so the next Add Job press is enabled.
    SetStatus(StatusConnected);
    WriteJobFile(jobs / "flat.pcl", 100, 0, 720, 720, "CMYK");
    ChooseJob(jobs / "flat.pcl");
    EXPECT_EQ(status.load(), StatusFileNone);
    EXPECT_EQ(Text(CDlgJob::IDC_DPI_TEXT), "");
    EXPECT_EQ(Text(CDlgJob::IDC_SIZE_TEXT), "");
    EXPECT_EQ(page->ImageWidthMm(), 0.0);
    // The status word is fed to the page by hand, so Send Job's enabled state follows the failed
    // load.
    page->OnPanelStatus(status.load());
    EXPECT_FALSE(page->IsItemEnabled(CDlgJob::IDC_SEND_JOB));
}

TEST_F(JobPageTest, TheSpotListsFollowTheColourMode)
{
    // Each colour mode decides which spot lists are enabled: W enables white, S or V enables
    // varnish, and both CMYKWS and CMYKcm enable both.
    struct Case {
        const char* mode;
        bool varnish, white;
    };
    const Case cases[] = {
        {"CMYK", false, false}, {"CMYKW", false, true}, {"CMYKS", true, false},
        {"CMYKV", true, false}, {"CMYKWS", true, true}, {"CMYKcm", true, true},
    };
    for (const Case& c : cases) {
        // Non-zero selections are set before each load. An enabled list keeps its selection; a
        // disabled list falls back to 0, None.
        page->SetCurSel(CDlgJob::IDC_SPOT_VARNISH, 2);
        page->SetCurSel(CDlgJob::IDC_SPOT_WHITE, 1);
        WriteJobFile(jobs / "spot.pcl", 10, 10, 720, 720, c.mode);
        ChooseJob(jobs / "spot.pcl");
        EXPECT_EQ(page->IsItemEnabled(CDlgJob::IDC_SPOT_VARNISH), c.varnish) << c.mode;
        EXPECT_EQ(page->IsItemEnabled(CDlgJob::IDC_SPOT_WHITE), c.white) << c.mode;
        EXPECT_EQ(page->GetCurSel(CDlgJob::IDC_SPOT_VARNISH), c.varnish ? 2 : 0) << c.mode;
        EXPECT_EQ(page->GetCurSel(CDlgJob::IDC_SPOT_WHITE), c.white ? 1 : 0) << c.mode;
    }
}

// ---- the status table

TEST_F(JobPageTest, TheStatusWordEnablesThePictureButtons)
{
    // Add Job, Send Job, Job Stop, Send Cmd, Left Limit, Right Limit, Reset to Zero, Set kPa.
    const int buttons[] = {1013, 1011, 1018, 1002, 1019, 1020, 1051, 1052};
    // One character per button in the order above, '1' for enabled. For example, 58 gives
    // "00100000", where only Send Job is enabled.
    struct Case {
        std::vector<int> values;
        const char* on;
    };
    const Case cases[] = {
        {{45, 47, 49, 55}, "00000000"},
        {{46, 48, 50, 54}, "10011111"},
        {{56}, "10010000"},
        {{57, 59, 66}, "11011111"},
        {{58}, "00100000"},
        {{64}, "10000100"},
    };
    for (const Case& c : cases) {
        // Every value in a row must give the same pattern. 46, 48, 50 and 54, for instance, all
        // leave Send Job disabled.
        for (int value : c.values) {
            page->OnPanelStatus(value);
            std::string got;
            for (int id : buttons)
                got += page->IsItemEnabled(id) ? '1' : '0';
            EXPECT_EQ(got, c.on) << value;
            // Values outside the table change nothing.
            for (int other : {0, 51, 60, 61, 62, 63, 65, 67})
                page->OnPanelStatus(other);
            std::string after;
            for (int id : buttons)
                after += page->IsItemEnabled(id) ? '1' : '0';
            EXPECT_EQ(after, c.on) << value;
        }
    }
    // The hardware-test and value buttons stay enabled in every state.
    page->OnPanelStatus(StatusNotConnected);
    for (int id : {1038, 1040, 1032, 1037, 1031, 1034, 1039, 1049, 1050, 1054, 1055, 1056, 1057})
        EXPECT_TRUE(page->IsItemEnabled(id)) << id;
}

// ---- numbered commands

TEST_F(JobPageTest, CommandsSendTheirEngineCallsAndShowTheirTexts)
{
    // The encoder words come back as eight upper-case hex digits each; 0x42 shows as 0x00000042.
    sim->Model().SetEncoder(0xDEADBEEF, 0x00000042);
    struct Case {
        const char* what;
        std::function<void()> start;
        const char* text;
        const char* sequence;
    };
    // The inner lambda captures index and this by value. The closure outlives the call to list,
    // whose parameter would otherwise dangle.
    auto list = [&](int index) {
        return [this, index] {
            page->SetCurSel(CDlgJob::IDC_CMD_LIST, index);
            Press(CDlgJob::IDC_SEND_CMD);
        };
    };
    auto button = [&](int id) { return [this, id] { Press(id); }; };
    // Entry 0 fails without ever sending a Hello. Machine Test, UV Off and AMC Stop send commands
    // 21, 27 and 19. Fiber Test sends fifty Fiber requests after one Hello.
    const Case cases[] = {
        {"entry 0 runs without a link", list(0), "Send cmd(0), fail", ""},
        {"entry 5", list(5), "Send cmd(5), success", "Hello Run"},
        {"entry 15 reads the encoder", list(15), "Engine01(0xDEADBEEF) Engine02(0x00000042)", "Hello Encoder"},
        {"Engine Encoder", button(CDlgJob::IDC_ENGINE_ENCODER), "Engine01(0xDEADBEEF) Engine02(0x00000042)",
         "Hello Encoder"},
        {"Machine Test", button(CDlgJob::IDC_MACHINE_TEST), "Send cmd(21), success", "Hello Run"},
        {"UV Off", button(CDlgJob::IDC_UV_OFF), "Send cmd(27), success", "Hello Run"},
        {"AMC Stop", button(CDlgJob::IDC_AMC_STOP), "Send cmd(19), success", "Hello Run"},
        {"AMC Home", button(CDlgJob::IDC_AMC_HOME), "Write Engine Hardware Version OK", "Hello WriteHw"},
        {"R primer", button(CDlgJob::IDC_READ_PRIMER), "UsePrimerPrintVarnish(0)", "Hello GetPrimer"},
        {"R lamp", button(CDlgJob::IDC_READ_UV_LAMP), "GetUvLampType(0)", "Hello GetLamp"},
        {"Fiber Test", button(CDlgJob::IDC_FIBER_TEST),
         "Test(50) OK(50) Error(0), Send packets(1000) Received packets(1000), CRC Error(0)", "Hello Fiber*50"},
    };
    // Each case starts on a cleared record and waits for the worker before checking. The status
    // word is then put back so the next button is enabled.
    for (const Case& c : cases) {
        sim->Model().ClearRecord();
        c.start();
        WaitIdle();
        EXPECT_EQ(Text(CDlgJob::IDC_STATUS), c.text) << c.what;
        EXPECT_EQ(Sequence(Record()), c.sequence) << c.what;
        EXPECT_EQ(status.load(), StatusCommandDone) << c.what;
        SetStatus(StatusConnected);
    }
    // Entry 16 makes exactly two requests, and the second carries 16 as its first value.
    sim->Model().ClearRecord();
    list(16)();
    WaitIdle();
    const auto record = Record();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[1].ints[0], 16);
}

// Entry 3 runs in the command worker. StatusCommandBusy must appear before the final
// StatusCommandDone.
TEST_F(JobPageTest, TheCommandWorkerHoldsTheBusyValueWhileItRuns)
{
    page->SetCurSel(CDlgJob::IDC_CMD_LIST, 3);
    Press(CDlgJob::IDC_SEND_CMD);
    // The worker's first status text waits for this thread, so the busy value is there to be seen.
    EXPECT_TRUE(testsupport::SimulatorFixture::WaitFor([&] { return status.load() == StatusCommandBusy; }));
    WaitIdle();
    EXPECT_EQ(status.load(), StatusCommandDone);
}

// With no printer reachable, nothing is recorded and the text reads "Machine not ready", yet the
// status still ends as done. A not-ready printer still gets the call, and it is reported as fail.
TEST_F(JobPageTest, AFailedConnectionSkipsTheWorkAndNotReadyDoesNot)
{
    sim->PointAtNothing();
    Run(CDlgJob::IDC_ENGINE_ENCODER);
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Machine not ready");
    EXPECT_EQ(status.load(), StatusCommandDone);
    EXPECT_TRUE(Record().empty());

    sim->PointAtPrinter();
    sim->SetSwitches({.notReady = true});
    Run(CDlgJob::IDC_MACHINE_TEST);
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Send cmd(21), fail");
    EXPECT_EQ(Sequence(Record()), "Hello Run");
}

// With 1000 packets sent but 998 received and 3 CRC errors, every pass counts as an error: OK(0)
// Error(50).
TEST_F(JobPageTest, TheFibreTestCountsEachPass)
{
    sim->Model().SetFiberCounts(1000, 998, 3);
    Run(CDlgJob::IDC_FIBER_TEST);
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS),
              "Test(50) OK(0) Error(50), Send packets(1000) Received packets(998), CRC Error(3)");
    const auto record = Record();
    // record[0] is the Hello. Records 1 to 50 carry their pass number as the first value.
    for (int pass = 1; pass <= 50; ++pass)
        EXPECT_EQ(record[static_cast<std::size_t>(pass)].ints[0], pass);
}

// 12.34567 is stored to three decimals as 12.346, and -1 as -1.000.
TEST_F(JobPageTest, SendCmdStoresTheImagePositionAndAFailedExchangeEndsTheHandler)
{
    page->SetDlgItemText(CDlgJob::IDC_POS_X, QStringLiteral("12.34567"));
    page->SetDlgItemText(CDlgJob::IDC_POS_Y, QStringLiteral("-1"));
    page->SetCurSel(CDlgJob::IDC_CMD_LIST, 1);
    Run(CDlgJob::IDC_SEND_CMD);
    EXPECT_EQ(Get(sim->MachineInfo(), u"MotionSettings", u"ImgPosX"), u"12.346");
    EXPECT_EQ(Get(sim->MachineInfo(), u"MotionSettings", u"ImgPosY"), u"-1.000");

    SetStatus(StatusConnected);
    sim->Model().ClearRecord();
    // A position that is no number shows the prompt before any worker starts, and the stored
    // 12.346 stays.
    page->SetDlgItemText(CDlgJob::IDC_POS_X, QStringLiteral("abc"));
    Press(CDlgJob::IDC_SEND_CMD);
    EXPECT_EQ(ui::test::LastMessage(), "Enter a number.");
    EXPECT_FALSE(page->WorkersRunning());
    EXPECT_EQ(Get(sim->MachineInfo(), u"MotionSettings", u"ImgPosX"), u"12.346");

    WriteJobFile(jobs / "copies.pcl", 10, 10, 720, 720, "CMYK");
    ChooseJob(jobs / "copies.pcl");
    // The current status word is pushed to the page again, so Send Job is enabled for the loaded
    // file.
    SetStatus(status.load());
    page->SetDlgItemText(CDlgJob::IDC_POS_X, QStringLiteral("1"));
    // 0 copies is out of the range 1 to 9999999. The press ends with the prompt, and nothing
    // reaches the printer.
    page->SetDlgItemText(CDlgJob::IDC_COPIES, QStringLiteral("0"));
    Press(CDlgJob::IDC_SEND_JOB);
    EXPECT_EQ(ui::test::LastMessage(), "Enter an integer between 1 and 9999999.");
    EXPECT_FALSE(page->WorkersRunning());
    EXPECT_TRUE(Record().empty());
}

// ---- hardware tests and machine values

TEST_F(JobPageTest, TheValueButtonsWriteTheirKeyAndThenSendIt)
{
    // read is 0 and readBack is nullptr for the hardware version, which has no read button.
    // machine is the printer model's value after the write.
    struct Case {
        int list, write, read;
        const char16_t* section;
        const char16_t* key;
        const char16_t* stored;
        std::function<int()> machine;
        const char* written;
        const char* readBack;
    };
    // A reference taken once, so the lambdas in the table read the live model.
    printer::PrinterModel& model = sim->Model();
    const Case cases[] = {
        {CDlgJob::IDC_HW_VERSION_LIST, CDlgJob::IDC_WRITE_HW_VERSION, 0, u"AdvanceSettings", u"EngineHwVersion", u"3",
         [&] { return model.HwVersion(); }, "Write Engine Hardware Version OK", nullptr},
        {CDlgJob::IDC_PRIMER_LIST, CDlgJob::IDC_WRITE_PRIMER, CDlgJob::IDC_READ_PRIMER, u"MBParameters",
         u"UsePrimerPrintVarnish", u"1", [&] { return model.PrimerVarnish(); }, "DbWrPrimerPrintVarnish OK",
         "UsePrimerPrintVarnish(1)"},
        {CDlgJob::IDC_UV_LAMP_LIST, CDlgJob::IDC_WRITE_UV_LAMP, CDlgJob::IDC_READ_UV_LAMP, u"MBParameters",
         u"UvLampType", u"1", [&] { return model.UvLampType(); }, "DbWUvLampType OK", "GetUvLampType(1)"},
    };
    // Index 1 stores "3" for the hardware version, whose list is {"2", "3"}, and "1" for the other
    // two. The machine values are checked to match.
    for (const Case& c : cases) {
        page->SetCurSel(c.list, 1);
        Run(c.write);
        EXPECT_EQ(Get(sim->MachineInfo(), c.section, c.key), c.stored) << c.written;
        EXPECT_EQ(c.machine(), c.list == CDlgJob::IDC_HW_VERSION_LIST ? 3 : 1) << c.written;
        EXPECT_EQ(Text(CDlgJob::IDC_STATUS), c.written);
        if (c.readBack) {
            Run(c.read);
            EXPECT_EQ(Text(CDlgJob::IDC_STATUS), c.readBack);
        }
    }
}

// The lamp type read back is the page's one log line.
TEST_F(JobPageTest, TheLampTypeReadBackGoesToTheLogViewerToo)
{
    // Windows are kept in a private folder for this test. The endpoint named TolvarLog collects
    // the text of each copy-data message it gets and answers 0.
    winmsgtest::PrivateWindowFolder windows;
    QStringList lines;
    platform::winmsg::WindowEndpoint viewer(QStringLiteral("TolvarLog"), [&](const platform::winmsg::CopyData& m) {
        lines << m.Text();
        return std::int64_t{0};
    });
    ASSERT_TRUE(viewer.isOpen());
    page->SetCurSel(CDlgJob::IDC_UV_LAMP_LIST, 1);
    Run(CDlgJob::IDC_WRITE_UV_LAMP);
    SetStatus(StatusConnected);
    Run(CDlgJob::IDC_READ_UV_LAMP);
    // Only one line arrives across both the write and the read, so the write logs nothing.
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
    // Only the tail after ']' is compared. The text before it is not checked.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("] GetUvLampType(1)\r\n"))) << lines[0].toStdString();
}

// 150 is clamped to 100 and -5 to 0, both in HardwareTest.ini and in the printer model. The only
// call sent is the lamp write, whose text ends the run.
TEST_F(JobPageTest, UvOnClampsThePowersAndEndsInTheLampTypeWrite)
{
    page->SetDlgItemText(CDlgJob::IDC_UV_POWER_L, QStringLiteral("150"));
    page->SetDlgItemText(CDlgJob::IDC_UV_POWER_R, QStringLiteral("-5"));
    Run(CDlgJob::IDC_UV_ON);
    EXPECT_EQ(Get(HardwareTest(), u"TestUvLed", u"UvOnOff"), u"1");
    EXPECT_EQ(Get(HardwareTest(), u"TestUvLed", u"LLampUvPower"), u"100");
    EXPECT_EQ(Get(HardwareTest(), u"TestUvLed", u"RLampUvPower"), u"0");
    EXPECT_EQ(Sequence(Record()), "Hello WriteLamp");
    EXPECT_TRUE(sim->Model().UvOn());
    EXPECT_EQ(sim->Model().UvPower(), std::make_pair(100, 0));
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "DbWUvLampType OK");

    Run(CDlgJob::IDC_UV_OFF);
    EXPECT_FALSE(sim->Model().UvOn());
}

// SleptForTests is a running total, so differences are taken. Reset to zero waits 6000 ms, and Set
// kPa waits 1000 ms more, giving 7000.
TEST_F(JobPageTest, NegativePressureCommandsClampAndWait)
{
    const std::uint64_t slept = platform::clock::SleptForTests();
    Run(CDlgJob::IDC_RESET_TO_ZERO);
    EXPECT_EQ(sim->Model().PressureZeroCount(), 1);
    EXPECT_EQ(platform::clock::SleptForTests() - slept, 6000u);

    SetStatus(StatusConnected);
    // -12.5 is clamped to -10.0 and stored with one decimal.
    page->SetDlgItemText(CDlgJob::IDC_KPA, QStringLiteral("-12.5"));
    Run(CDlgJob::IDC_SET_KPA);
    EXPECT_EQ(Get(sim->MachineInfo(), u"NegativePressureControl", u"KPA"), u"-10.0");
    EXPECT_DOUBLE_EQ(sim->Model().Kpa(), -10.0);
    EXPECT_EQ(platform::clock::SleptForTests() - slept, 7000u);
}

TEST_F(JobPageTest, PollSizeAndMediaPosRunInTheHandler)
{
    // The expected texts fit the counts divided by 40: 16001 / 40 = 400.025 shown as 400.02, 24000
    // / 40 = 600.00, 1234 / 40 = 30.85. The second count is shown first.
    sim->Model().SetMediaSize(24000, 16001);
    sim->Model().SetMediaPos(1234);
    Press(CDlgJob::IDC_POLL_SIZE);
    // No worker runs: both queries finish inside the handler. Poll Size sends MediaSize twice, and
    // the status word stays StatusConnected.
    EXPECT_FALSE(page->WorkersRunning());
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "400.02 x 600.00 mm");
    Press(CDlgJob::IDC_MEDIA_POS);
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "30.85 mm");
    EXPECT_EQ(Sequence(Record()), "Hello MediaSize*2 Hello MediaPos");
    EXPECT_EQ(status.load(), StatusConnected);

    sim->PointAtNothing();
    Press(CDlgJob::IDC_MEDIA_POS);
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Machine not ready");
}

// Each click flips the toggle and writes MachineForceWrite as 1 or 0. Destroying the page writes 0
// even though the button was left down.
TEST_F(JobPageTest, DirectReadWritesTheForceWriteKeyAndTheDestroyedPageClearsIt)
{
    auto* button = page->Item<FooButton>(CDlgJob::IDC_DIRECT_READ);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->IsButtonDown());
    EXPECT_EQ(Get(sim->MachineInfo(), u"AdvanceSettings", u"MachineForceWrite"), u"1");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Get(sim->MachineInfo(), u"AdvanceSettings", u"MachineForceWrite"), u"0");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Get(sim->MachineInfo(), u"AdvanceSettings", u"MachineForceWrite"), u"1");
    page->DestroyWindow();
    EXPECT_EQ(Get(sim->MachineInfo(), u"AdvanceSettings", u"MachineForceWrite"), u"0");
}

// ---- carriage limits

TEST_F(JobPageTest, TheLimitWorkersSetTheirStatusValues)
{
    // After the run the status reads StatusLeftLimitBusy. The second record carries 10, the same
    // number as the list's "10 Left Limit".
    Run(CDlgJob::IDC_LEFT_LIMIT);
    EXPECT_EQ(status.load(), StatusLeftLimitBusy);
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Carriage to Left Limit");
    ASSERT_EQ(Sequence(Record()), "Hello Run");
    EXPECT_EQ(Record()[1].ints[0], 10);

    // With no printer, Right Limit sends nothing, but it still ends in StatusRightLimitDone.
    SetStatus(StatusLeftLimitBusy);
    sim->Model().ClearRecord();
    sim->PointAtNothing();
    Run(CDlgJob::IDC_RIGHT_LIMIT);
    EXPECT_EQ(status.load(), StatusRightLimitDone);
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Machine not ready");
    EXPECT_TRUE(Record().empty());
}

// ---- beside a running print

// While the print worker runs, Add Job and Send Job do nothing, and a hardware test runs beside it without
// touching the status word.
TEST_F(JobPageTest, APrintOwnsItsJobAndAHardwareTestRunsBesideIt)
{
    // Lines are not recorded one by one. The 20000000-row raster keeps the print worker running
    // while the presses below are tried.
    sim->Model().SetRecordLines(false);
    WriteTiff(Separation("busy", "K"), RandomRaster(64, 4, 1));
    WriteJobFile(jobs / "busy.pcl", 64, 20000000, 720, 720, "CMYK");
    ChooseJob(jobs / "busy.pcl");
    SetStatus(StatusFileLoaded);
    Press(CDlgJob::IDC_SEND_JOB);
    // The print has reached the printer once the first line is counted.
    ASSERT_TRUE(WaitFor([&] { return sim->Model().LineCount() > 0; }));

    // Within the timer's period the buttons are still enabled.
    WriteJobFile(jobs / "other.pcl", 32, 32, 360, 360, "CMYKW");
    // The name is queued for the next dialog. While the print runs, Add Job takes nothing from it.
    ui::test::SetNextFileName(Q(jobs / "other.pcl"));
    Press(CDlgJob::IDC_ADD_JOB);
    Press(CDlgJob::IDC_SEND_JOB);
    // The job and its raster height are still the busy print's.
    EXPECT_EQ(page->JobPath(), Q(jobs / "busy.pcl"));
    EXPECT_EQ(page->JobFileInfo().RasterHeight, 20000000);

    // The encoder read runs beside the print. After its text shows, the print is still running and
    // the status word reads StatusCommandBusy.
    Press(CDlgJob::IDC_ENGINE_ENCODER);
    ASSERT_TRUE(WaitFor([&] { return Text(CDlgJob::IDC_STATUS).rfind("Engine01", 0) == 0; }));
    EXPECT_TRUE(page->PrintRunning());
    EXPECT_EQ(status.load(), StatusCommandBusy);

    SetStatus(status.load());
    Press(CDlgJob::IDC_JOB_STOP);
    WaitIdle();
    // Only one job reached the printer, so the ignored Send Job press sent nothing.
    EXPECT_EQ(sim->Model().JobCount(), 1);
    EXPECT_EQ(status.load(), StatusCommandDone);
    // The answer meant for Add Job is still waiting: no file dialog was shown.
    SetStatus(StatusConnected);
    // With the print stopped, Add Job takes the queued other.pcl.
    Press(CDlgJob::IDC_ADD_JOB);
    EXPECT_EQ(page->JobPath(), Q(jobs / "other.pcl"));
}

}  // namespace
