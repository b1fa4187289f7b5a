/*
 * Loads the print settings page from two settings files, the machine file and the default media
 * file, and writes them back on Save. OnInitDialog fills the lists and reads every value, and it
 * must run before Save or the hidden Save, because those read list selections and the channel
 * flags it sets up. DoDataExchange moves the check boxes and edit fields between controls and
 * members; the lists and channel toggles are read straight from the controls. Reset to Zero, Set
 * kPa and Read each run JobThreadProc on a worker thread, which marks the panel busy, opens the
 * engine, does its job, closes the engine and marks the panel done; the destructor joins these
 * workers because they capture the page.
 */
#include "panel/pages/CDlgColorToPrint.h"

#include "common/FooButton.h"
#include "common/SettingValue.h"
#include "engine/TolvarPR880XT.h"
#include "panel/pages/WorkerSteps.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Shell.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

using ui::Kind;
using ui::make;
using Page = CDlgColorToPrint;

// Labels left of their fields; the channel buttons take a column each, the lists and edits span several.
const ui::Template kTemplate{
    Page::IDD,
    "",
    440,
    280,
    {
        {Page::IDC_LABEL_COLOR, Kind::Label, "Color to print :", 0, {0, 0}},
        {1167, Kind::PushButton, "K", 0, {0, 1}, 0, make<FooButton>},
        {1168, Kind::PushButton, "C", 0, {0, 2}, 0, make<FooButton>},
        {1169, Kind::PushButton, "M", 0, {0, 3}, 0, make<FooButton>},
        {1170, Kind::PushButton, "Y", 0, {0, 4}, 0, make<FooButton>},
        {1171, Kind::PushButton, "V", 0, {0, 5}, 0, make<FooButton>},
        {1172, Kind::PushButton, "W", 0, {0, 6}, 0, make<FooButton>},
        {Page::IDC_LABEL_CURING, Kind::Label, "UV lamp curing mode :", 0, {1, 0}},
        {Page::IDC_CURING_MODE, Kind::DropDownList, "", 0, {1, 1, 1, 6}},
        {Page::IDC_LABEL_UV_POWER, Kind::Label, "UV Power :", 0, {2, 0}},
        {Page::IDC_UV_POWER, Kind::DropDownList, "", 0, {2, 1, 1, 3}},
        {Page::IDC_LABEL_SPEED, Kind::Label, "Print Speed Level :", 0, {3, 0}},
        {Page::IDC_SPEED_LEVEL, Kind::DropDownList, "", 0, {3, 1, 1, 3}},
        {Page::IDC_STATIC_BAR, Kind::CheckBox, "Enable static bar", 0, {4, 0, 1, 7}},
        {Page::IDC_PHGAP_CPE, Kind::CheckBox, "Enable compensate color offset by print head gap", 0, {5, 0, 1, 7}},

        // Job repeat: a number of times, or on roll media every given distance.
        {Page::IDC_JOB_REPEAT, Kind::CheckBox, "Enable job repeat function", 0, {6, 0, 1, 7}},
        {Page::IDC_LABEL_REPEAT_TIMES, Kind::Label, "Repeat times :", 0, {7, 0}},
        {Page::IDC_REPEAT_TIMES, Kind::Edit, "", 0, {7, 1, 1, 3}},
        {0, Kind::Label, "(1~999)", ui::Beside, {7, 1, 1, 3}},
        {Page::IDC_JOB_REPEAT_ROLL, Kind::CheckBox, "Enable job repeat function with roll media", 0, {8, 0, 1, 7}},
        {Page::IDC_LABEL_ROLL_TIMES, Kind::Label, "Repeat times :", 0, {9, 0}},
        {Page::IDC_ROLL_TIMES, Kind::Edit, "", 0, {9, 1, 1, 3}},
        {0, Kind::Label, "(1~999)", ui::Beside, {9, 1, 1, 3}},
        {Page::IDC_LABEL_DISTANCE, Kind::Label, "Repeat distance :", 0, {10, 0}},
        {Page::IDC_DISTANCE, Kind::Edit, "", 0, {10, 1, 1, 3}},
        {Page::IDC_LABEL_DISTANCE_MAX, Kind::Label, "(Max :500 mm)", ui::Beside, {10, 1, 1, 3}},
        {Page::IDC_MANUAL, Kind::PushButton, "Install front roller manual", 0, {11, 0}, 0, make<FooButton>},
        {Page::IDC_SAVE, Kind::PushButton, "Save", 0, {12, 0}, 0, make<FooButton>},

        // Negative pressure and the engine board version: jobs of the worker.
        {Page::IDC_GROUP_PRESSURE, Kind::GroupBox, "Negtive Pressure", 0, {13, 0, 1, 7}},
        {Page::IDC_RESET_TO_ZERO,
         Kind::PushButton,
         "Reset to Zero",
         0,
         {0, 0},
         Page::IDC_GROUP_PRESSURE,
         make<FooButton>},
        {Page::IDC_SET_KPA, Kind::PushButton, "Set kPa", 0, {0, 1}, Page::IDC_GROUP_PRESSURE, make<FooButton>},
        {Page::IDC_KPA, Kind::Edit, "", 0, {0, 2}, Page::IDC_GROUP_PRESSURE},
        {Page::IDC_GROUP_VERSION, Kind::GroupBox, "Check engine board version", 0, {14, 0, 1, 7}},
        {Page::IDC_READ_VERSION, Kind::PushButton, "Read", 0, {0, 0}, Page::IDC_GROUP_VERSION, make<FooButton>},
        {Page::IDC_VERSION, Kind::Edit, "", ui::ReadOnly, {0, 1}, Page::IDC_GROUP_VERSION},

        // Built, never shown.
        {Page::IDC_LABEL_CONNECT, Kind::Label, "Connect Port :", ui::Hidden, {15, 0}},
        {Page::IDC_CONNECT_TYPE, Kind::DropDownList, "", ui::Hidden, {15, 1, 1, 3}},
        {Page::IDC_HIDDEN_SAVE, Kind::PushButton, "Save", ui::Hidden, {15, 4, 1, 3}, 0, make<FooButton>},
    },
    {
        // The channels; the worker's jobs, one above the other in their boxes.
        {1167, 1168, 1169, 1170, 1171, 1172},
        {Page::IDC_RESET_TO_ZERO, Page::IDC_SET_KPA, Page::IDC_READ_VERSION},
    },
};

// Reset to Zero and Set kPa wait while any job runs or the printer is not connected; Read stays enabled.
const StatusTable kStatusTable{
    {Page::IDC_RESET_TO_ZERO, Page::IDC_SET_KPA, Page::IDC_READ_VERSION},
    {
        {{45, 47, 49, 55, 58}, "001"},
        {{46, 48, 50, 54, 59}, "111"},
    },
};

// Indexed by channel, matching the button ids from IDC_CHANNEL_FIRST upward; ApplyColorOrder may
// replace these labels later.
const char* const kChannelNames[Page::kChannels] = {"K", "C", "M", "Y", "V", "W"};

// Section names in the settings files: the curing mode and Tintdesk sections live in the media
// file, every other section in the machine file.
const QString kDebug = QStringLiteral("BrinkelDebug");
const QString kAdvance = QStringLiteral("AdvanceSettings");
const QString kMachineParameters = QStringLiteral("MBParameters");
const QString kPhGap = QStringLiteral("PhGapCpeSettings");
const QString kPressure = QStringLiteral("NegativePressureControl");
const QString kCuringMode = QStringLiteral("UvCuringMode");
const QString kTintdesk = QStringLiteral("TintdeskV");

// Inclusive bounds for Set kPa; for example -2.7 is sent, while -5.1 or 0.5 shows the warning with
// the range instead.
constexpr double kKpaMin = -5.0;
constexpr double kKpaMax = 0.0;

// Channel index to settings key, so channel 3 reads and writes "Ph3".
QString ChannelKey(int channel) { return QStringLiteral("Ph%1").arg(channel); }

}  // namespace

CDlgColorToPrint::CDlgColorToPrint(QWidget* parent) : CPanelPage(kTemplate, parent)
{
    SetStatusTable(kStatusTable);
    // The lambda captures channel by value, so each of the six buttons reports its own index to
    // OnBnClickedChannel.
    for (int channel = 0; channel < kChannels; ++channel)
        OnClicked(IDC_CHANNEL_FIRST + channel, [this, channel] { OnBnClickedChannel(channel); });
    OnClicked(IDC_JOB_REPEAT, &CDlgColorToPrint::OnBnClickedJobRepeat);
    OnClicked(IDC_JOB_REPEAT_ROLL, &CDlgColorToPrint::OnBnClickedJobRepeatRoll);
    OnClicked(IDC_MANUAL, &CDlgColorToPrint::OnBnClickedManual);
    OnClicked(IDC_SAVE, &CDlgColorToPrint::OnBnClickedSave);
    OnClicked(IDC_HIDDEN_SAVE, &CDlgColorToPrint::OnBnClickedHiddenSave);
    OnClicked(IDC_RESET_TO_ZERO, &CDlgColorToPrint::OnBnClickedResetToZero);
    OnClicked(IDC_SET_KPA, &CDlgColorToPrint::OnBnClickedSetKpa);
    OnClicked(IDC_READ_VERSION, &CDlgColorToPrint::OnBnClickedReadVersion);
}

CDlgColorToPrint::~CDlgColorToPrint()
{
    // The workers use the page; they end before it goes.
    JoinWorkers();
}

// Both paths are rebuilt on every call; the media file holds the curing mode and the extra curing
// power, the machine file holds everything else.
QString CDlgColorToPrint::MachineInfoFile() const { return DataFile(QStringLiteral("UserData/MachineInfo.ini")); }

QString CDlgColorToPrint::MediaFile() const { return DataFile(QStringLiteral("UserData/MediaType/Default.ini")); }

// ---- start

bool CDlgColorToPrint::OnInitDialog()
{
    // Toggle buttons keep their down state between clicks, which OnBnClickedChannel reads back
    // into the flag.
    for (int channel = 0; channel < kChannels; ++channel)
        SetupPanelButton(*Item<FooButton>(IDC_CHANNEL_FIRST + channel), QString::fromLatin1(kChannelNames[channel]),
                         FooButton::KindToggle);
    SetupPanelButton(*Item<FooButton>(IDC_HIDDEN_SAVE), LanguageText("IDS_SAVE"));
    SetupPanelButton(*Item<FooButton>(IDC_SAVE), LanguageText("IDS_SAVE"));
    SetupPanelButton(*Item<FooButton>(IDC_MANUAL), LanguageText("IDS_INSTALL_FRONT_ROLLER_MANUAL"),
                     FooButton::KindLink);
    SetupPanelButton(*Item<FooButton>(IDC_RESET_TO_ZERO), LanguageText("IDS_BTN_RESET_TO_ZERO"));
    SetupPanelButton(*Item<FooButton>(IDC_SET_KPA), LanguageText("IDS_BTN_SET_KPA"));
    SetupPanelButton(*Item<FooButton>(IDC_READ_VERSION), LanguageText("IDS_READ"));

    const QString machineInfo = MachineInfoFile();
    const QString media = MediaFile();
    // The flag keeps whatever number is stored, but the button is down only for exactly 1; a
    // stored 2 shows the button up and is written back unchanged by Save unless the button is
    // clicked first.
    for (int channel = 0; channel < kChannels; ++channel) {
        m_nChannel[channel] = ReadSettingInt(machineInfo, kDebug, ChannelKey(channel), 0);
        Item<FooButton>(IDC_CHANNEL_FIRST + channel)->SetButtonCheck(m_nChannel[channel] == 1);
    }

    for (int id : {IDC_CURING_MODE, IDC_UV_POWER, IDC_SPEED_LEVEL, IDC_CONNECT_TYPE})
        SetEditReadOnly(id, true);

    SetDlgItemText(IDC_LABEL_COLOR, LanguageText("IDS_COLOR_TO_PRINT"));
    SetDlgItemText(IDC_LABEL_CURING, LanguageText("IDS_UV_LAMP_CURING_MODE"));
    SetDlgItemText(IDC_LABEL_UV_POWER, LanguageText("IDS_UV_POWER"));
    SetDlgItemText(IDC_LABEL_SPEED, LanguageText("IDS_PRINT_SPEED_LEVEL"));
    SetDlgItemText(IDC_STATIC_BAR, LanguageText("IDS_ENABLE_STATIC_BAR"));
    SetDlgItemText(IDC_JOB_REPEAT, LanguageText("IDS_ENABLE_JOB_REPEAT"));
    SetDlgItemText(IDC_LABEL_REPEAT_TIMES, LanguageText("IDS_REPEAT_TIMES"));
    SetDlgItemText(IDC_PHGAP_CPE, LanguageText("IDS_ENABLE_PHGAP_CPE_COLOROFFSET"));
    SetDlgItemText(IDC_JOB_REPEAT_ROLL, LanguageText("IDS_ENABLE_JOB_REPEAT_ROLL_MEDIA"));
    SetDlgItemText(IDC_LABEL_ROLL_TIMES, LanguageText("IDS_REPEAT_TIMES"));
    SetDlgItemText(IDC_LABEL_DISTANCE, LanguageText("IDS_REPEAT_DISTANCE"));
    SetDlgItemText(IDC_LABEL_DISTANCE_MAX, LanguageText("IDS_REPEAT_DISTANCE_MAX"));
    SetDlgItemText(IDC_SAVE, LanguageText("IDS_SAVE"));
    SetDlgItemText(IDC_GROUP_PRESSURE, LanguageText("IDS_NEGTIVE_PRESSURE"));
    SetDlgItemText(IDC_RESET_TO_ZERO, LanguageText("IDS_BTN_RESET_TO_ZERO"));
    SetDlgItemText(IDC_SET_KPA, LanguageText("IDS_BTN_SET_KPA"));
    // The key of the language files ends in a blank.
    SetDlgItemText(IDC_GROUP_VERSION, LanguageText("IDS_CHECK_ENG_VERSION "));
    AddString(IDC_CURING_MODE, LanguageText("IDS_NORMAL_CURING"));
    AddString(IDC_CURING_MODE, LanguageText("IDS_DELAY_CURING"));
    AddString(IDC_CONNECT_TYPE, LanguageText("IDS_PORT_TCP"));
    AddString(IDC_CONNECT_TYPE, LanguageText("IDS_PORT_USB"));

    // A stored index outside a list leaves it without a selection.
    SetCurSel(IDC_CONNECT_TYPE, ReadSettingInt(machineInfo, kAdvance, QStringLiteral("MachineConnectType"), 0));
    // The curing mode is stored as the list index: 0 for normal, 1 for delay curing.
    SetCurSel(IDC_CURING_MODE, ReadSettingInt(media, kCuringMode, QStringLiteral("Color"), 0));

    // The power and the speed level select the first entry that begins with the stored number.
    for (int power = 0; power <= 100; power += 5)
        AddString(IDC_UV_POWER, QString::number(power));
    // The list holds 0, 5, … 100 (21 entries) and Save writes index × 5, so a stored 7 selects
    // "70", the first entry beginning with "7", and Save would then store 70.
    const int power = ReadSettingInt(media, kTintdesk, QStringLiteral("UvExtraCuringPower"), 100);
    SelectString(IDC_UV_POWER, QString::asprintf("%d", power));
    // The list runs from 5 down to 1, so index 0 is level 5; for that reason Save writes the
    // parsed entry text, not the index.
    for (int level = 5; level >= 1; --level)
        AddString(IDC_SPEED_LEVEL, QString::number(level));
    int speedLevel = ReadSettingInt(machineInfo, kMachineParameters, QStringLiteral("PrintSpeedLevel"), 5);
    // An out-of-range level is corrected to 5 and written to the file at once, before any Save.
    if (speedLevel < 1 || speedLevel > 5) {
        speedLevel = 5;
        WriteSettingInt(machineInfo, kMachineParameters, QStringLiteral("PrintSpeedLevel"), speedLevel);
    }
    SelectString(IDC_SPEED_LEVEL, QString::asprintf("%d", speedLevel));

    // One key holds the repeat mode: 1 ticks the times box and 2 ticks the roll box; 0 or any
    // other value leaves both unticked.
    const int repeat = ReadSettingInt(machineInfo, kAdvance, QStringLiteral("EnableJobRepeat"), 0);
    m_nJobRepeat = repeat == 1 ? 1 : 0;
    m_nJobRepeatRoll = repeat == 2 ? 1 : 0;

    m_nRepeatTimes = ReadSettingInt(machineInfo, kAdvance, QStringLiteral("EnableJobRepeatTimes"), 50);
    m_nRollRepeatTimes = ReadSettingInt(machineInfo, kAdvance, QStringLiteral("EnableJobRepeatTimesRoll"), 50);
    m_dRepeatDistance =
        ReadSettingReal(machineInfo, kAdvance, QStringLiteral("EnableJobRepeatWithRollDistance"), 100.0, 1);
    // Any nonzero stored value counts as enabled; the compensation defaults to enabled when its
    // key is absent.
    m_nStaticBar = ReadSettingInt(machineInfo, kAdvance, QStringLiteral("EnableStaticBar"), 0) != 0 ? 1 : 0;
    m_nPhGapCpe = ReadSettingInt(machineInfo, kPhGap, QStringLiteral("EnablePhGapCpeColorOffset"), 1) != 0 ? 1 : 0;
    // The coefficients of the compensation are only kept present; their reader lies outside the panel.
    const std::pair<const char*, double> coefficients[] = {
        {"ParaA", 0.4}, {"ParaB", -3.8}, {"ParaC", 15.6}, {"ParaD", -16.2}, {"ParaE", 0.846}};
    // The values read are discarded; only the read call itself is made for each coefficient.
    for (const auto& [key, def] : coefficients)
        ReadSettingReal(machineInfo, kPhGap, QString::fromLatin1(key), def, 6);
    // The stored kPa is not range-checked here; only Set kPa checks it before use.
    m_dKpa = ReadSettingReal(machineInfo, kPressure, QStringLiteral("KPA"), -2.7, 1);

    // Pushes the members just read into the check boxes and edit fields.
    UpdateData(false);
    return true;
}

// Direction follows UpdateData's argument; the lists and channel buttons are not exchanged here
// and are read from the controls by Save.
void CDlgColorToPrint::DoDataExchange(ui::DataExchange& dx)
{
    dx.Check(IDC_JOB_REPEAT, m_nJobRepeat);
    dx.Check(IDC_JOB_REPEAT_ROLL, m_nJobRepeatRoll);
    dx.Check(IDC_STATIC_BAR, m_nStaticBar);
    dx.Check(IDC_PHGAP_CPE, m_nPhGapCpe);
    dx.Text(IDC_REPEAT_TIMES, m_nRepeatTimes);
    dx.Text(IDC_ROLL_TIMES, m_nRollRepeatTimes);
    dx.Text(IDC_DISTANCE, m_dRepeatDistance);
    dx.Text(IDC_KPA, m_dKpa);
}

// The null entries keep a button's current label, so switching from order 12 to order 3 leaves
// K1..K4 on the first four buttons; only the default case restores V and W, and none restores K,
// C, M, Y.
void CDlgColorToPrint::ApplyColorOrder(int colorOrder)
{
    const char* const* labels = nullptr;
    static const char* const kVarnishes[] = {nullptr, nullptr, nullptr, nullptr, "V1", "V2"};
    static const char* const kWhites[] = {nullptr, nullptr, nullptr, nullptr, "W1", "W2"};
    static const char* const kBlacks[] = {"K1", "K2", "K3", "K4", "W1", "W2"};
    static const char* const kStandard[] = {nullptr, nullptr, nullptr, nullptr, "V", "W"};
    switch (colorOrder) {
    case 3: labels = kVarnishes; break;
    case 5: labels = kWhites; break;
    case 12: labels = kBlacks; break;
    default: labels = kStandard; break;
    }
    for (int channel = 0; channel < kChannels; ++channel)
        if (labels[channel])
            SetDlgItemText(IDC_CHANNEL_FIRST + channel, QString::fromLatin1(labels[channel]));
}

// ---- handlers on the user-interface thread

void CDlgColorToPrint::OnBnClickedChannel(int channel)
{
    // Nothing is written until Save.
    m_nChannel[channel] = Item<FooButton>(IDC_CHANNEL_FIRST + channel)->IsButtonDown() ? 1 : 0;
}

void CDlgColorToPrint::RepeatBoxClicked(int clicked, int other, int& otherMember, const char* warningKey)
{
    // A field that is no number keeps what the operator typed: the boxes change on the controls alone.
    const bool exchanged = UpdateData(true);
    // Unticking a box changes nothing else; only a box that becomes ticked clears the other box,
    // which keeps the two repeat modes exclusive.
    if (IsDlgButtonChecked(clicked)) {
        otherMember = 0;
        CheckDlgButton(other, 0);
        if (warningKey)
            ui::AfxMessageBox(LanguageText(warningKey), ui::MB_OK);
    }
    // Writing back after a successful read keeps the fields as typed and shows the cleared member;
    // after a failed read the other box has already been unticked directly on the control.
    if (exchanged)
        UpdateData(false);
}

void CDlgColorToPrint::OnBnClickedJobRepeat()
{
    RepeatBoxClicked(IDC_JOB_REPEAT, IDC_JOB_REPEAT_ROLL, m_nJobRepeatRoll, nullptr);
}

void CDlgColorToPrint::OnBnClickedJobRepeatRoll()
{
    // Only ticking the roll box shows a warning, in the language text of the front-roller key.
    RepeatBoxClicked(IDC_JOB_REPEAT_ROLL, IDC_JOB_REPEAT, m_nJobRepeat, "IDS_FRONT_ROLLER_WARNING");
}

void CDlgColorToPrint::OnBnClickedManual()
{
    // The desktop's answer is not shown: without a viewer nothing happens.
    ui::ShellOpen(DataFile(QStringLiteral("InstallFrontRollerManual.pdf")));
}

// All six keys are written even after one write fails; once any write fails, the result stays
// false.
bool CDlgColorToPrint::WriteChannels()
{
    bool written = true;
    for (int channel = 0; channel < kChannels; ++channel)
        written &= WriteSettingInt(MachineInfoFile(), kDebug, ChannelKey(channel), m_nChannel[channel]);
    return written;
}

void CDlgColorToPrint::ShowSaved(bool written)
{
    ui::AfxMessageBox(written ? QStringLiteral("OK") : QStringLiteral("Save fail"), ui::MB_OK);
}

void CDlgColorToPrint::OnBnClickedSave()
{
    // A field that holds no number stops the whole Save with nothing written and no message.
    if (!UpdateData(true))
        return;
    // The limited values are stored, the fields keep what was typed.
    const int repeatTimes = std::clamp(m_nRepeatTimes, 1, 999);
    const int rollRepeatTimes = std::clamp(m_nRollRepeatTimes, 1, 999);
    const double distance = std::clamp(m_dRepeatDistance, 0.0, 500.0);

    const QString machineInfo = MachineInfoFile();
    const QString media = MediaFile();
    bool written = true;
    // A list without a selection leaves its key as it is.
    const auto writeIndex = [&](int list, const QString& file, const QString& section, const char* key, int scale) {
        // GetCurSel gives a negative index when nothing is selected, as after a stored index
        // outside the list.
        const int index = GetCurSel(list);
        if (index >= 0)
            written &= WriteSettingInt(file, section, QString::fromLatin1(key), index * scale);
    };
    writeIndex(IDC_CURING_MODE, media, kCuringMode, "Color", 1);
    written &= WriteChannels();
    writeIndex(IDC_CONNECT_TYPE, machineInfo, kAdvance, "MachineConnectType", 1);

    int repeatMode = 0;
    int rollTimes = repeatTimes;  // with neither box ticked both keys take the repeat times
    // The times box is tested first, so if both boxes were ticked, mode 1 would be stored.
    if (IsDlgButtonChecked(IDC_JOB_REPEAT)) {
        repeatMode = 1;
        rollTimes = rollRepeatTimes;
    } else if (IsDlgButtonChecked(IDC_JOB_REPEAT_ROLL)) {
        repeatMode = 2;
        rollTimes = rollRepeatTimes;
    }
    written &= WriteSettingInt(machineInfo, kAdvance, QStringLiteral("EnableJobRepeat"), repeatMode);
    written &= WriteSettingInt(machineInfo, kAdvance, QStringLiteral("EnableJobRepeatTimes"), repeatTimes);
    written &= WriteSettingInt(machineInfo, kAdvance, QStringLiteral("EnableJobRepeatTimesRoll"), rollTimes);
    written &= WriteSettingReal(machineInfo, kAdvance, QStringLiteral("EnableJobRepeatWithRollDistance"), distance, 1);

    written &= WriteSettingInt(machineInfo, kPhGap, QStringLiteral("EnablePhGapCpeColorOffset"),
                               IsDlgButtonChecked(IDC_PHGAP_CPE) ? 1 : 0);
    written &= WriteSettingInt(machineInfo, kAdvance, QStringLiteral("EnableStaticBar"),
                               IsDlgButtonChecked(IDC_STATIC_BAR) ? 1 : 0);
    // A scale of 5 turns the list index back into the power, so index 20 is stored as 100.
    writeIndex(IDC_UV_POWER, media, kTintdesk, "UvExtraCuringPower", 5);
    // The selected entry's text is parsed, so index 0 stores level 5 and index 4 stores level 1.
    if (const int level = GetCurSel(IDC_SPEED_LEVEL); level >= 0)
        written &= WriteSettingInt(machineInfo, kMachineParameters, QStringLiteral("PrintSpeedLevel"),
                                   ParseIntC(GetLBText(IDC_SPEED_LEVEL, level)));
    // One message covers every write; any single failure shows "Save fail".
    ShowSaved(written);
}

// Writes only the six channel flags, with the same message as Save.
void CDlgColorToPrint::OnBnClickedHiddenSave() { ShowSaved(WriteChannels()); }

// The kPa argument defaults to 0.0 and is passed on unchanged to the reset job.
void CDlgColorToPrint::OnBnClickedResetToZero() { StartJob(101); }

void CDlgColorToPrint::OnBnClickedSetKpa()
{
    if (!UpdateData(true))
        return;
    // The range check uses the value just exchanged, so the typed value is what gets sent, not the
    // stored one.
    if (m_dKpa >= kKpaMin && m_dKpa <= kKpaMax) {
        StartJob(102, m_dKpa);
        return;
    }
    // The language text is an argument, never the format.
    const QString text =
        QString::asprintf("%s \n(%.1f ~ %.1f)", qUtf8Printable(LanguageText("IDS_WARM_KPA")), kKpaMin, kKpaMax);
    ui::MessageBox(this, text, QStringLiteral("Warning"), ui::MB_ICONWARNING | ui::MB_OK);
}

void CDlgColorToPrint::OnBnClickedReadVersion()
{
    // Read stays enabled while jobs run, but a second version read would find MachineForceWrite cleared by
    // the first while it still talks to the printer: a press during a version read starts nothing.
    BeginOneWorker(*this, m_bReadingVersion, [this] { JobThreadProc(103, 0.0); });
}

// ---- the worker

void CDlgColorToPrint::StartJob(int jobCode, double kpa)
{
    // Each press starts a new thread; the job code and kPa are copied into the lambda, so later
    // edits of the field do not reach a running job.
    BeginThread([this, jobCode, kpa] { JobThreadProc(jobCode, kpa); });
}

void CDlgColorToPrint::JobThreadProc(int jobCode, double kpa)
{
    // Busy is set before the engine is touched; each path below ends by setting done.
    SetPanelStatus(StatusCommandBusy);
    const QString machineInfo = MachineInfoFile();
    const QString forceWrite = QStringLiteral("MachineForceWrite");
    // MachineForceWrite is raised only for the version read and cleared again on both the success
    // path and the failed-connection path.
    if (jobCode == 103)
        WriteSettingInt(machineInfo, kAdvance, forceWrite, 1);
    // A not-ready answer lets the job go on; only a failed connection ends it.
    std::atomic<int> openResult{0};
    // Only -7 skips the job; any other open result runs it and is followed by a close, and the
    // local openResult keeps a concurrent job's link untouched.
    if (EngineOpenStep(openResult) != -7) {
        switch (jobCode) {
        case 101:
        // The pressure job receives the same range that Set kPa checked against.
        case 102: NegativePressureJob(machineInfo, jobCode, kpa, kKpaMin, kKpaMax); break;
        case 103: {
            const int version = GetEngineHwVersion();
            WriteEngineHwVersion();
            // The version is shown as a decimal integer in the read-only field.
            SetDlgItemText(IDC_VERSION, QString::asprintf("%d", version));
            WriteSettingInt(machineInfo, kAdvance, forceWrite, 0);
            break;
        }
        default: break;
        }
        EngineCloseStep(openResult);
    } else if (jobCode == 103) {
        WriteSettingInt(machineInfo, kAdvance, forceWrite, 0);
    }
    SetPanelStatus(StatusCommandDone);
}
