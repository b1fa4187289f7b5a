/*
 * Shows and edits one print head's parameters per channel: a setting column kept in
 * UserData/MachineICB.ini under one section per channel, and a machine column read back from the
 * head board. Field texts pass into m_settings through TakeFieldTexts and back out through
 * ShowSettings, LoadHeadSettings and ComputeDriveCodes, which derives the four D/A codes from the
 * voltages and the drop speed; m_bFilling silences the change handlers while the page writes its
 * own fields. Showing the page, changing the channel, Read and Write each start one job on a
 * worker guarded by m_bBusy, which gets a copy of the channel and of m_settings. A load asked for
 * while a job runs waits in m_owedLoad until the worker ends. The job marks the shared panel
 * status word busy and then done, unless another job's value has replaced it.
 */
#include "panel/pages/DlgKM512SH.h"

#include "common/CColorStatic.h"
#include "common/FooButton.h"
#include "common/LogFont.h"
#include "common/SettingValue.h"
#include "panel/pages/WorkerSteps.h"
#include "panel/machine/HeadDriveCodes.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

using ui::Kind;
using ui::make;
using D = DlgKM512SH;
using S = DlgKM512SH::HeadSettings;

// Fields the operator cannot type into: the machine column, the computed D/A codes and their
// volts, the heater code, and the drop speed, which only the spin button changes.
constexpr unsigned kShown = ui::ReadOnly;

// Columns: the row's label, the machine column (values read back), the setting column, the volts column
// with its unit.
const ui::Template kTemplate{
    D::IDD,
    "",
    326,
    245,
    {
        {D::IDC_LABEL_CHANNEL, Kind::Label, "Channel :", 0, {0, 0}},
        {D::IDC_CHANNEL, Kind::DropDownList, "", 0, {0, 1}},
        {D::IDC_READ, Kind::PushButton, "Read", 0, {0, 2}, 0, make<FooButton>},
        {D::IDC_WRITE, Kind::PushButton, "Write", 0, {0, 3}, 0, make<FooButton>},

        {-1, Kind::Label, "Drop speed (m/s) :", 0, {1, 0}},
        {D::IDC_MACHINE_DROP_SPEED, Kind::Edit, "", kShown, {1, 1}},
        {D::IDC_SETTING_DROP_SPEED, Kind::Edit, "", kShown, {1, 2}},
        {D::IDC_SPIN_DROP_SPEED, Kind::UpDown, "", 0, {1, 3}},
        {-1, Kind::Label, "Default L line voltage :", 0, {2, 0}},
        {D::IDC_MACHINE_L_VOLTAGE, Kind::Edit, "", kShown, {2, 1}},
        {D::IDC_SETTING_L_VOLTAGE, Kind::Edit, "", 0, {2, 2}},
        {-1, Kind::Label, "Default R line voltage :", 0, {3, 0}},
        {D::IDC_MACHINE_R_VOLTAGE, Kind::Edit, "", kShown, {3, 1}},
        {D::IDC_SETTING_R_VOLTAGE, Kind::Edit, "", 0, {3, 2}},

        {-1, Kind::Label, "D/A data for drive power voltage of LH :", 0, {4, 0}},
        {D::IDC_MACHINE_DALH, Kind::Edit, "", kShown, {4, 1}},
        {D::IDC_SETTING_DALH, Kind::Edit, "", kShown, {4, 2}},
        {D::IDC_VOLTS_DALH, Kind::Edit, "", kShown, {4, 3}},
        {-1, Kind::Label, "V", 0, {4, 4}},
        {-1, Kind::Label, "D/A data for drive power voltage of LL :", 0, {5, 0}},
        {D::IDC_MACHINE_DALL, Kind::Edit, "", kShown, {5, 1}},
        {D::IDC_SETTING_DALL, Kind::Edit, "", kShown, {5, 2}},
        {D::IDC_VOLTS_DALL, Kind::Edit, "", kShown, {5, 3}},
        {-1, Kind::Label, "V", 0, {5, 4}},
        {-1, Kind::Label, "D/A data for drive power voltage of RH :", 0, {6, 0}},
        {D::IDC_MACHINE_DARH, Kind::Edit, "", kShown, {6, 1}},
        {D::IDC_SETTING_DARH, Kind::Edit, "", kShown, {6, 2}},
        {D::IDC_VOLTS_DARH, Kind::Edit, "", kShown, {6, 3}},
        {-1, Kind::Label, "V", 0, {6, 4}},
        {-1, Kind::Label, "D/A data for drive power voltage of RL :", 0, {7, 0}},
        {D::IDC_MACHINE_DARL, Kind::Edit, "", kShown, {7, 1}},
        {D::IDC_SETTING_DARL, Kind::Edit, "", kShown, {7, 2}},
        {D::IDC_VOLTS_DARL, Kind::Edit, "", kShown, {7, 3}},
        {-1, Kind::Label, "V", 0, {7, 4}},

        {-1, Kind::Label, "Pulse width of Drive Pulse ( T2) :", 0, {8, 0}},
        {D::IDC_MACHINE_PULSE_WIDTH, Kind::Edit, "", kShown, {8, 1}},
        {D::IDC_SETTING_PULSE_WIDTH, Kind::Edit, "", 0, {8, 2}},
        {-1, Kind::Label, "Pulse width of Drive Pulse ( T1=2xT2) :", 0, {9, 0}},
        {D::IDC_MACHINE_PULSE_WIDTH_T2, Kind::Edit, "", kShown, {9, 1}},
        {D::IDC_SETTING_PULSE_WIDTH_T2, Kind::Edit, "", 0, {9, 2}},
        {-1, Kind::Label, "5T Interval offset(T3=2xT2) :", 0, {10, 0}},
        {D::IDC_MACHINE_5T_OFFSET, Kind::Edit, "", kShown, {10, 1}},
        {D::IDC_SETTING_5T_OFFSET, Kind::Edit, "", 0, {10, 2}},
        {-1, Kind::Label, "Pulse delay :", 0, {11, 0}},
        {D::IDC_MACHINE_PULSE_DELAY, Kind::Edit, "", kShown, {11, 1}},
        {D::IDC_SETTING_PULSE_DELAY, Kind::Edit, "", 0, {11, 2}},

        {-1, Kind::Label, "Temperature :", 0, {12, 0}},
        {D::IDC_MACHINE_TEMPERATURE_LEVEL, Kind::Edit, "", kShown, {12, 1}},
        {D::IDC_SETTING_TEMPERATURE, Kind::Edit, "", 0, {12, 2}},
        {-1, Kind::Label, "Temperature Level Value :", 0, {13, 0}},
        {D::IDC_MACHINE_HEATER_CODE, Kind::Edit, "", kShown, {13, 1}},
        {D::IDC_SETTING_HEATER_CODE, Kind::Edit, "", kShown, {13, 2}},
        {-1, Kind::Label, "Temperature AD Value:", 0, {14, 0}},
        {D::IDC_MACHINE_TEMPERATURE_AD, Kind::Edit, "", kShown, {14, 1}},
    },
    {{D::IDC_READ, D::IDC_WRITE}},
};

// The settings keys of a head in file order, with the default of each and its field.
struct HeadKey {
    const char* key;
    const char* def;  // nullptr: the drop speed's, which every page shares
    int field;
};
// The drop speed first, then the eleven texts in HeadSettings order.
constexpr HeadKey kDropSpeedKey{"DefaultDropSpeed", nullptr, D::IDC_SETTING_DROP_SPEED};
// Indexed by S::Text (kTextKeys[voltage].field, and texts[i] with kTextKeys[i]), so its order must
// follow the text order of HeadSettings; each key takes "0" when the file lacks it.
constexpr HeadKey kTextKeys[S::TextCount] = {
    {"DefaultLVoltage", "0", D::IDC_SETTING_L_VOLTAGE},
    {"DefaultRVoltage", "0", D::IDC_SETTING_R_VOLTAGE},
    {"DALH", "0", D::IDC_SETTING_DALH},
    {"DALL", "0", D::IDC_SETTING_DALL},
    {"DARH", "0", D::IDC_SETTING_DARH},
    {"DARL", "0", D::IDC_SETTING_DARL},
    {"HighPulseWidth", "0", D::IDC_SETTING_PULSE_WIDTH},
    {"HighPulseWidthT2", "0", D::IDC_SETTING_PULSE_WIDTH_T2},
    {"HighPulseDelay", "0", D::IDC_SETTING_PULSE_DELAY},
    {"5TOffset", "0", D::IDC_SETTING_5T_OFFSET},
    {"ThermAdDegree", "0", D::IDC_SETTING_TEMPERATURE},
};

// The registers the setting column writes, in the order they are written (the heater code goes last, after
// the head's parameters), and the machine column fields they are read back into.
struct RegisterField {
    HeadRegister reg;
    S::Text text;
    int machineField;
};
// Both directions walk this table: WriteHeadToMachine writes these eight before the commit, and
// ReadHeadFromMachine reads them back in the same order; each handles the heater code register on
// its own.
constexpr RegisterField kRegisters[] = {
    {HeadRegister::DALH, S::DALH, D::IDC_MACHINE_DALH},
    {HeadRegister::DALL, S::DALL, D::IDC_MACHINE_DALL},
    {HeadRegister::DARH, S::DARH, D::IDC_MACHINE_DARH},
    {HeadRegister::DARL, S::DARL, D::IDC_MACHINE_DARL},
    {HeadRegister::HighPulseWidth, S::HighPulseWidth, D::IDC_MACHINE_PULSE_WIDTH},
    {HeadRegister::HighPulseWidthT2, S::HighPulseWidthT2, D::IDC_MACHINE_PULSE_WIDTH_T2},
    {HeadRegister::HighPulseDelay, S::HighPulseDelay, D::IDC_MACHINE_PULSE_DELAY},
    {HeadRegister::FiveTOffset, S::FiveTOffset, D::IDC_MACHINE_5T_OFFSET},
};

// Field colours (0x00BBGGRR): machine values pale cyan, read-back registers pale yellow, what the operator
// types white, the computed codes and the drop speed the class's own.
constexpr COLORREF kPaleCyan = 0xFFFFCC;
constexpr COLORREF kPaleYellow = 0x99FFFF;
constexpr COLORREF kWhite = 0xFFFFFF;
struct FieldColour {
    int id;
    std::optional<COLORREF> background;  // none: the class's own, the system's button face
};
// Each entry also gets the Arial font of weight 700 and a width that fits kWidestValue in
// OnInitDialog; fields not listed keep the template's look.
constexpr FieldColour kFieldColours[] = {
    {D::IDC_CHANNEL, kPaleCyan},
    {D::IDC_MACHINE_DROP_SPEED, kPaleCyan},
    {D::IDC_MACHINE_L_VOLTAGE, kPaleCyan},
    {D::IDC_MACHINE_R_VOLTAGE, kPaleCyan},
    {D::IDC_MACHINE_DALH, kPaleCyan},
    {D::IDC_MACHINE_DALL, kPaleCyan},
    {D::IDC_MACHINE_DARH, kPaleCyan},
    {D::IDC_MACHINE_DARL, kPaleCyan},
    {D::IDC_VOLTS_DALH, kPaleCyan},
    {D::IDC_VOLTS_DALL, kPaleCyan},
    {D::IDC_VOLTS_DARH, kPaleCyan},
    {D::IDC_VOLTS_DARL, kPaleCyan},
    {D::IDC_SETTING_HEATER_CODE, kPaleCyan},
    {D::IDC_MACHINE_PULSE_WIDTH, kPaleYellow},
    {D::IDC_MACHINE_PULSE_WIDTH_T2, kPaleYellow},
    {D::IDC_MACHINE_5T_OFFSET, kPaleYellow},
    {D::IDC_MACHINE_PULSE_DELAY, kPaleYellow},
    {D::IDC_MACHINE_TEMPERATURE_LEVEL, kPaleYellow},
    {D::IDC_MACHINE_HEATER_CODE, kPaleYellow},
    {D::IDC_MACHINE_TEMPERATURE_AD, kPaleYellow},
    {D::IDC_SETTING_L_VOLTAGE, kWhite},
    {D::IDC_SETTING_R_VOLTAGE, kWhite},
    {D::IDC_SETTING_PULSE_WIDTH, kWhite},
    {D::IDC_SETTING_PULSE_WIDTH_T2, kWhite},
    {D::IDC_SETTING_5T_OFFSET, kWhite},
    {D::IDC_SETTING_PULSE_DELAY, kWhite},
    {D::IDC_SETTING_TEMPERATURE, kWhite},
    {D::IDC_SETTING_DROP_SPEED, std::nullopt},
    {D::IDC_SETTING_DALH, std::nullopt},
    {D::IDC_SETTING_DALL, std::nullopt},
    {D::IDC_SETTING_DARH, std::nullopt},
    {D::IDC_SETTING_DARL, std::nullopt},
};
// The widest value a field shows: a register's five digits, or a voltage's four with a decimal.
const QString kWidestValue = QStringLiteral("00000.0");

// Read, Write and the channel list: off while a job runs or the printer is not connected, and now also
// while a print or a cut runs, as on the other parameter pages.
const StatusTable kStatusTable{
    {D::IDC_READ, D::IDC_WRITE, D::IDC_CHANNEL},
    {
        {{2, 3, 4, 8, 24, 33, 35, 45, 47, 49, 55, 58, 62}, "0"},
        {{6, 12, 41, 42, 43, 44, 51, 52, 53, 56, 57, 59, 60, 61, 63}, "-"},
        {{}, "1", 2, 66},
    },
};

// A value of another page's job that a tab switch must not overwrite.
bool AnotherJobRuns(int status)
{
    // True for six values, two of them the busy values this page's own jobs set, so a tab-switch
    // load that finds either leaves the status word to the job holding it. Example: during a cut
    // (StatusCutBusy), showing the page still loads the file, but the cut's value stays.
    switch (status) {
    case StatusHeadParamsLoading:
    case StatusParamJobBusy:
    case StatusHeadReadBusy:
    case StatusCommandBusy:
    case StatusCutBusy:
    case StatusLeftLimitBusy: return true;
    default: return false;
    }
}

// The drop speed's share of the drive voltage: 0.75 at 5 m/s, 0.81 at 6 m/s.
double DriveFactor(double dropSpeed) { return 0.75 + (dropSpeed - 5.0) * (0.81 - 0.75); }

// Two decimals of DaCodeVolts, for the volts column beside each D/A code.
QString Volts(int code) { return QString::asprintf("%.2f", DaCodeVolts(code)); }

}  // namespace

// Each handler is bound to one control; the spin handler ignores the position and uses only the
// sign of the delta.
DlgKM512SH::DlgKM512SH(QWidget* parent) : CPanelPage(kTemplate, parent)
{
    SetStatusTable(kStatusTable);
    OnCommand(IDC_CHANNEL, ui::Notify::SelChange, &DlgKM512SH::OnSelChangeChannel);
    OnClicked(IDC_READ, &DlgKM512SH::OnBnClickedRead);
    OnClicked(IDC_WRITE, &DlgKM512SH::OnBnClickedWrite);
    OnCommand(IDC_SETTING_L_VOLTAGE, ui::Notify::Change, &DlgKM512SH::OnChangeVoltage);
    OnCommand(IDC_SETTING_R_VOLTAGE, ui::Notify::Change, &DlgKM512SH::OnChangeVoltage);
    OnCommand(IDC_SETTING_TEMPERATURE, ui::Notify::Change, &DlgKM512SH::OnChangeTemperature);
    OnDeltaPos(IDC_SPIN_DROP_SPEED, [this](int, int delta) {
        OnDeltaPosDropSpeed(delta);
        return false;
    });
}

DlgKM512SH::~DlgKM512SH()
{
    // The workers use the link and the members below; they end before the members go.
    JoinWorkers();
}

bool DlgKM512SH::OnInitDialog()
{
    CPanelPage::OnInitDialog();
    SetEditReadOnly(IDC_CHANNEL, true);
    const QFont fieldFont = MakeLogFont(QStringLiteral("Arial"), 20, 700);
    for (const FieldColour& f : kFieldColours) {
        QWidget* field = GetDlgItem(f.id);
        field->setFont(fieldFont);
        // An entry without a colour takes the system button face; all text is black.
        CColorStatic::ColorControl(*field, f.background.value_or(GetSysColor(COLOR_BTNFACE)), 0x000000);
        SizeEditToText(f.id, kWidestValue);  // the edits; the channel list keeps its width
        field->repaint();
    }
    SetupPanelButton(*Item<FooButton>(IDC_READ), LanguageText("IDS_READ"));
    SetupPanelButton(*Item<FooButton>(IDC_WRITE), LanguageText("IDS_WRITE"));
    // This is the spin's own range; the drop speed it steps is clamped separately to 0..20 in
    // OnDeltaPosDropSpeed.
    SetRange(IDC_SPIN_DROP_SPEED, 0, 10);
    ApplyColorOrder();
    // Fills the setting column from m_settings before any load has run; a later load replaces
    // these values.
    ShowSettings();
    return true;
}

// Only closes the head board link; the workers are joined in the destructor.
void DlgKM512SH::OnDestroy() { m_headBoardLink.CloseLink(); }

// Every show loads only the channel's file settings; the machine column is read by a channel
// change or by Read.
void DlgKM512SH::OnShowWindow(bool) { StartJob(JobLoad); }

// With the owed load cleared, the end of the running job starts no further one.
void DlgKM512SH::OnStopWorkers() { m_owedLoad.reset(); }

void DlgKM512SH::ApplyColorOrder()
{
    SetDlgItemText(IDC_LABEL_CHANNEL, LanguageText("IDS_CHANNEL"));
    // Channels 4 and 5 are named by the colour order: 5 gives W1 and W2, 3 gives V1 and V2, any
    // other V and W. For example, order 3 lists 0-K, 1-C, 2-M, 3-Y, 4-V1, 5-V2. The list index is
    // the channel, and so the number of its Head section.
    const char* fourth = m_nColorOrder == 5 ? "W1" : m_nColorOrder == 3 ? "V1" : "V";
    const char* fifth = m_nColorOrder == 5 ? "W2" : m_nColorOrder == 3 ? "V2" : "W";
    const char* const names[6] = {"K", "C", "M", "Y", fourth, fifth};
    ResetContent(IDC_CHANNEL);
    for (int i = 0; i < 6; ++i)
        AddString(IDC_CHANNEL, QString::asprintf("%d-%s", i, names[i]));
    // A selection is needed: StartJob does nothing while GetCurSel gives no channel.
    SetCurSel(IDC_CHANNEL, 0);
}

// ---- handlers

void DlgKM512SH::OnSelChangeChannel()
{
    // The typed texts go into m_settings first, but the job's load then replaces them with the
    // chosen channel's file values.
    TakeFieldTexts();
    StartJob(JobLoadAndRead);
}

// Read works as a channel change without changing the channel: it reloads the file and reads the
// machine column.
void DlgKM512SH::OnBnClickedRead() { OnSelChangeChannel(); }

void DlgKM512SH::OnBnClickedWrite()
{
    // The fields may still hold another head's settings, and the job's end reloads them: nothing is taken.
    if (m_bBusy.load()) {
        ui::AfxMessageBox(QStringLiteral("Head parameter job running: nothing written. Press Write again when it "
                                         "ends."),
                          ui::MB_ICONWARNING);
        return;
    }
    TakeFieldTexts();
    // A temperature above 60 is cut to 60 in m_settings and in the field, and nothing is written
    // until Write is pressed again.
    if (ParseIntC(m_settings.texts[S::ThermAdDegree]) > 60) {
        ui::AfxMessageBox(QStringLiteral("Temperature limit is 60"), ui::MB_OK);
        m_settings.texts[S::ThermAdDegree] = QStringLiteral("60");
        SetDlgItemText(IDC_SETTING_TEMPERATURE, m_settings.texts[S::ThermAdDegree]);
        return;
    }
    // Checks the texts in m_settings that were just taken from the fields; a refusal leaves the
    // focus on the field at fault and starts nothing.
    if (!CheckFieldNumbers())
        return;
    // The job writes a copy of m_settings taken now, so edits made after this press do not change
    // what is written.
    StartJob(JobWrite);
}

void DlgKM512SH::OnDeltaPosDropSpeed(int delta)
{
    TakeFieldTexts();
    // Steps by 0.1 in the direction of the delta within 0..20, e.g. 19.95 up gives 20.0 and 0.05
    // down gives 0.0. The codes are recomputed because the drive factor follows the drop speed.
    m_settings.dropSpeed = std::clamp(m_settings.dropSpeed + (delta > 0 ? 0.1 : -0.1), 0.0, 20.0);
    ShowSettings();
    ComputeDriveCodes();
}

void DlgKM512SH::OnChangeVoltage()
{
    // Skipped while a job runs, since the job's end reloads the fields, and while the page fills
    // its own fields.
    if (m_bBusy.load() || m_bFilling)
        return;
    TakeFieldTexts();
    ComputeDriveCodes();
}

void DlgKM512SH::OnChangeTemperature()
{
    if (m_bFilling)
        return;
    // Reads the field itself rather than m_settings, so the heater code follows each keystroke.
    const int temperature = ParseIntC(GetDlgItemText(IDC_SETTING_TEMPERATURE));
    SetDlgItemText(IDC_SETTING_HEATER_CODE, QString::number(TemperatureToHeaterCode(temperature)));
}

// ---- the page state and its fields

void DlgKM512SH::TakeFieldTexts()
{
    // Only the drop speed becomes a number; the eleven other fields are kept as their texts.
    m_settings.dropSpeed = ParseRealC(GetDlgItemText(kDropSpeedKey.field));
    for (int i = 0; i < S::TextCount; ++i)
        m_settings.texts[static_cast<std::size_t>(i)] = GetDlgItemText(kTextKeys[i].field);
}

void DlgKM512SH::ShowSettings()
{
    // m_bFilling keeps OnChangeVoltage and OnChangeTemperature from acting on these writes.
    m_bFilling = true;
    SetDlgItemText(kDropSpeedKey.field, ui::FormatExchangeDouble(m_settings.dropSpeed));
    for (int i = 0; i < S::TextCount; ++i)
        SetDlgItemText(kTextKeys[i].field, m_settings.texts[static_cast<std::size_t>(i)]);
    m_bFilling = false;
}

void DlgKM512SH::ComputeDriveCodes()
{
    // Example: a drop speed of 5.5 gives a factor of 0.75 + 0.5 x 0.06 = 0.78, so an L voltage of
    // 20.0 asks VoltageToDaCode for 15.6 V. A high code of 301 then gives a low code of
    // floor(150.5) = 150.
    const double factor = DriveFactor(m_settings.dropSpeed);
    struct Side {
        S::Text voltage, high, low;
        int highField, lowField, highVolts, lowVolts;
    };
    const Side sides[] = {
        {S::LVoltage, S::DALH, S::DALL, IDC_SETTING_DALH, IDC_SETTING_DALL, IDC_VOLTS_DALH, IDC_VOLTS_DALL},
        {S::RVoltage, S::DARH, S::DARL, IDC_SETTING_DARH, IDC_SETTING_DARL, IDC_VOLTS_DARH, IDC_VOLTS_DARL},
    };
    m_bFilling = true;
    for (const Side& side : sides) {
        const int high = VoltageToDaCode(ParseRealC(m_settings.texts[side.voltage]) * factor);
        const int low = static_cast<int>(std::floor(high * 0.5));
        // The codes are stored in m_settings as well as shown, so a later Write saves them to the
        // file and writes them to the head.
        m_settings.texts[side.high] = QString::asprintf("%.0f", static_cast<double>(high));
        m_settings.texts[side.low] = QString::asprintf("%.0f", static_cast<double>(low));
        SetDlgItemText(side.highField, m_settings.texts[side.high]);
        SetDlgItemText(side.lowField, m_settings.texts[side.low]);
        SetDlgItemText(side.highVolts, Volts(high));
        SetDlgItemText(side.lowVolts, Volts(low));
    }
    m_bFilling = false;
}

// Refuses at the first bad value, in this order: drop speed, L and R voltage, the four pulse
// registers, then temperature.
bool DlgKM512SH::CheckFieldNumbers()
{
    // The framework's own messages, as a failed exchange shows them.
    const auto refuse = [this](int id, const QString& message) {
        ui::AfxMessageBox(message, ui::MB_ICONWARNING);
        if (auto* edit = Item<QLineEdit>(id)) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        }
        return false;
    };
    // The drop speed only steps within 0..20; a stored one outside it is stepped back first.
    if (!(m_settings.dropSpeed >= 0.0 && m_settings.dropSpeed <= 20.0))
        return refuse(IDC_SETTING_DROP_SPEED, QStringLiteral("Enter a number between 0 and 20."));
    // Each voltage must parse and lie within 0..6553.5, that is at most 65535 tenths: 6553.5
    // passes and 6553.6 is refused.
    for (S::Text voltage : {S::LVoltage, S::RVoltage}) {
        // A voltage travels in tenths in one word.
        double value = 0.0;
        const int id = kTextKeys[voltage].field;
        if (!ui::ParseExchangeDouble(m_settings.texts[voltage], value))
            return refuse(id, QStringLiteral("Enter a number."));
        if (value < 0.0 || !ScaledMagnitude(value, 10.0))
            return refuse(id, QStringLiteral("Enter a number between 0 and 6553.5."));
    }
    // The range 0..65535 lets the 16-bit cast in WriteHeadToMachine keep each value whole.
    for (S::Text reg : {S::HighPulseWidth, S::HighPulseWidthT2, S::FiveTOffset, S::HighPulseDelay}) {
        long long value = 0;
        const int id = kTextKeys[reg].field;
        if (!ui::ParseExchangeInt(m_settings.texts[reg], value))
            return refuse(id, QStringLiteral("Enter an integer."));
        if (value < 0 || value > 65535)
            return refuse(id, QStringLiteral("Enter an integer between 0 and 65535."));
    }
    long long temperature = 0;
    // Here the temperature only needs to be an integer; OnBnClickedWrite has already capped it at
    // 60.
    if (!ui::ParseExchangeInt(m_settings.texts[S::ThermAdDegree], temperature))
        return refuse(IDC_SETTING_TEMPERATURE, QStringLiteral("Enter an integer."));
    return true;
}

// ---- the head parameter job

void DlgKM512SH::StartJob(JobMode mode)
{
    // No job starts without an open link, a status word, or a connected printer.
    if (!m_headBoardLink.IsOpen() || !m_pPanelStatus || m_pPanelStatus->load() == StatusNotConnected)
        return;
    // A Write asked for during a job is dropped, while a load is owed. JobLoadAndRead replaces an
    // owed JobLoad but not the reverse, so a pending read survives a tab switch.
    if (m_bBusy.load()) {
        // The running job may load a channel the list has left since: the chosen one is loaded after it.
        if (mode != JobWrite && (!m_owedLoad || mode == JobLoadAndRead))
            m_owedLoad = mode;
        return;
    }
    const int channel = GetCurSel(IDC_CHANNEL);
    if (channel < 0)
        return;
    // The worker gets copies of mode, channel and m_settings, so changes on the page while it runs
    // do not reach it; StartOwedLoad runs after it ends.
    BeginOneWorker(
        *this, m_bBusy, [this, mode, channel, settings = m_settings] { JobThreadProc(mode, channel, settings); },
        [this] { StartOwedLoad(); });
}

void DlgKM512SH::StartOwedLoad()
{
    if (!m_owedLoad)
        return;
    // The owed mode is cleared before StartJob so that, if a job is running again, StartJob can
    // owe it anew.
    const JobMode mode = *m_owedLoad;
    m_owedLoad.reset();
    StartJob(mode);
}

void DlgKM512SH::JobThreadProc(JobMode mode, int channel, const HeadSettings& settings)
{
    // A tab switch loads the settings whatever runs, but leaves the status word of another page's job alone.
    const bool ownsStatus = mode != JobLoad || !AnotherJobRuns(m_pPanelStatus->load());
    // A Write reports StatusParamJobBusy and then StatusParamJobDone; both loads report
    // StatusHeadParamsLoading and then StatusHeadParamsLoaded.
    const int busy = mode == JobWrite ? StatusParamJobBusy : StatusHeadParamsLoading;
    const int done = mode == JobWrite ? StatusParamJobDone : StatusHeadParamsLoaded;
    if (ownsStatus)
        SetPanelStatus(busy);

    if (mode == JobWrite)
        SaveHeadSettings(channel, settings);
    else
        LoadHeadSettings(channel);
    // A tab-switch load touches only the file. The other modes open the engine, talk to the head
    // only when the open step returns 1, and always run the close step.
    if (mode != JobLoad) {
        std::atomic<int> openResult{0};
        if (EngineOpenStep(openResult) == 1) {
            if (mode == JobWrite)
                WriteHeadToMachine(channel, settings);
            else
                ReadHeadFromMachine(channel);
        }
        EngineCloseStep(openResult);
    }

    if (ownsStatus) {
        // A job another page started meanwhile keeps its value.
        int expected = busy;
        // Example: if a cut set StatusCutBusy while this job ran, the exchange finds no busy value
        // and writes nothing.
        m_pPanelStatus->compare_exchange_strong(expected, done);
    }
}

QString DlgKM512SH::HeadSettingsFile() const { return DataFile(QStringLiteral("UserData/MachineICB.ini")); }

void DlgKM512SH::LoadHeadSettings(int channel)
{
    const QString file = HeadSettingsFile();
    // Channel 2 reads section Head2; a missing drop speed key takes kDropSpeedDefault, and any
    // other missing key takes "0".
    const QString section = QStringLiteral("Head%1").arg(channel);
    const auto read = [&](const HeadKey& key) {
        const QString def = key.def ? QString::fromLatin1(key.def) : QString::number(kDropSpeedDefault);
        return ReadSettingRaw(file, section, QString::fromLatin1(key.key), def);
    };
    HeadSettings loaded;
    loaded.dropSpeed = ParseRealC(read(kDropSpeedKey));
    for (int i = 0; i < S::TextCount; ++i)
        loaded.texts[static_cast<std::size_t>(i)] = read(kTextKeys[i]);
    // Voltages are normalised to one decimal, so a stored "12" shows as "12.0".
    for (S::Text voltage : {S::LVoltage, S::RVoltage})
        loaded.texts[voltage] = QString::asprintf("%.1f", ParseRealC(loaded.texts[voltage]));

    // On the UI thread the loaded values replace m_settings and the fields. ComputeDriveCodes then
    // recomputes the four D/A codes from the loaded voltages and drop speed, so the fields show
    // the computed codes, not the file's.
    RunOnUi([&] {
        m_settings = loaded;
        m_bFilling = true;
        SetDlgItemText(kDropSpeedKey.field, QString::asprintf("%.1f", m_settings.dropSpeed));
        for (int i = 0; i < S::TextCount; ++i)
            SetDlgItemText(kTextKeys[i].field, m_settings.texts[static_cast<std::size_t>(i)]);
        SetDlgItemText(IDC_SETTING_HEATER_CODE,
                       QString::number(TemperatureToHeaterCode(ParseIntC(m_settings.texts[S::ThermAdDegree]))));
        m_bFilling = false;
        ComputeDriveCodes();
    });
}

void DlgKM512SH::SaveHeadSettings(int channel, const HeadSettings& settings)
{
    const QString file = HeadSettingsFile();
    const QString section = QStringLiteral("Head%1").arg(channel);
    // Written under the same Head section and keys that LoadHeadSettings reads, including the
    // computed D/A codes.
    WriteSettingReal(file, section, QString::fromLatin1(kDropSpeedKey.key), settings.dropSpeed, 1);
    for (int i = 0; i < S::TextCount; ++i)
        WriteSettingText(file, section, QString::fromLatin1(kTextKeys[i].key),
                         settings.texts[static_cast<std::size_t>(i)]);
}

void DlgKM512SH::ReadHeadFromMachine(int channel)
{
    // A value that did not come back shows nothing rather than a stale one.
    const auto param = [&](HeadParam p, int field) {
        const std::optional<double> value = m_headBoardLink.GetHeadParam(p, channel);
        SetDlgItemText(field, value ? QString::asprintf("%.1f", *value) : QString());
    };
    param(HeadParam::DefaultDropSpeed, IDC_MACHINE_DROP_SPEED);
    param(HeadParam::DefaultLVoltage, IDC_MACHINE_L_VOLTAGE);
    param(HeadParam::DefaultRVoltage, IDC_MACHINE_R_VOLTAGE);
    const auto reg = [&](HeadRegister r, int field) {
        const std::optional<std::uint16_t> value = m_headBoardLink.ReadHeadRegister(channel, r);
        SetDlgItemText(field, value ? QString::number(*value) : QString());
    };
    // The eight registers of kRegisters come first, then the heater code.
    for (const RegisterField& r : kRegisters)
        reg(r.reg, r.machineField);
    reg(HeadRegister::HeaterCode, IDC_MACHINE_HEATER_CODE);
    // The temperature AD register fills two fields: its level text and its raw value.
    const std::optional<std::uint16_t> ad = m_headBoardLink.ReadHeadRegister(channel, HeadRegister::TemperatureAd);
    SetDlgItemText(IDC_MACHINE_TEMPERATURE_LEVEL, ad ? TemperatureLevelText(*ad) : QString());
    SetDlgItemText(IDC_MACHINE_TEMPERATURE_AD, ad ? QString::number(*ad) : QString());
    // The heater code in the setting column is recomputed from the temperature that
    // LoadHeadSettings put into m_settings earlier in the same job.
    RunOnUi([this] {
        SetDlgItemText(IDC_SETTING_HEATER_CODE,
                       QString::number(TemperatureToHeaterCode(ParseIntC(m_settings.texts[S::ThermAdDegree]))));
    });
}

void DlgKM512SH::WriteHeadToMachine(int channel, const HeadSettings& settings)
{
    // Checked before the job started: every register value fits its word, every voltage its tenths.
    const auto value = [&](S::Text text) { return static_cast<std::uint16_t>(ParseIntC(settings.texts[text])); };
    // Order on the head: the eight registers, the commit, the three parameters, then the heater
    // code.
    for (const RegisterField& r : kRegisters)
        m_headBoardLink.WriteHeadRegister(channel, r.reg, value(r.text));
    m_headBoardLink.OpHeadCommit(channel);
    m_headBoardLink.SetHeadParam(HeadParam::DefaultDropSpeed, channel, settings.dropSpeed);
    m_headBoardLink.SetHeadParam(HeadParam::DefaultLVoltage, channel, ParseRealC(settings.texts[S::LVoltage]), 0);
    m_headBoardLink.SetHeadParam(HeadParam::DefaultRVoltage, channel, ParseRealC(settings.texts[S::RVoltage]), 1);
    // The heater code comes from the temperature text, at most the 60 that Write allows, and is
    // shown in the setting column.
    const int heaterCode = TemperatureToHeaterCode(ParseIntC(settings.texts[S::ThermAdDegree]));
    m_headBoardLink.WriteHeadRegister(channel, HeadRegister::HeaterCode, static_cast<std::uint16_t>(heaterCode));
    SetDlgItemText(IDC_SETTING_HEATER_CODE, QString::number(heaterCode));
}
