/*
 * Runs the job page: it picks a print file, reads its resolution and size, starts it as a print or
 * a print-and-cut, and starts numbered machine commands, hardware tests and carriage limit moves.
 * Handlers run on the user-interface thread, read the fields through UpdateData, and either call
 * the engine directly or hand the work to BeginThread workers. Command and limit workers open and
 * close the engine link through OpenEngineLink and CloseEngineLink and report through ShowStatus
 * and SetWorkerStatus. m_bPrinting is set when a print starts and cleared at its end. While it is
 * set, Add Job and Send Job do nothing and command workers leave the panel status alone. Machine
 * values are kept in MachineInfo.ini and the lamp test in HardwareTest.ini.
 */
#include "panel/pages/CDlgJob.h"

#include "common/FooButton.h"
#include "common/LogMessage.h"
#include "common/SettingValue.h"
#include "engine/TolvarPR880XT.h"
#include "panel/pages/WorkerSteps.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"

#include <QComboBox>
#include <QDir>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using ui::Kind;
using ui::make;

// Column grid: labels left of their fields, Send Job and Job Stop in columns of their own right of them;
// the group boxes have grids of their own.
const ui::Template kTemplate{
    CDlgJob::IDD,
    "",
    440,
    280,
    {
        // The job.
        {CDlgJob::IDC_ADD_JOB, Kind::PushButton, "Add Job", 0, {0, 0}, 0, make<FooButton>},
        {CDlgJob::IDC_FILE_NAME, Kind::Edit, "", ui::ReadOnly, {0, 1, 1, 5}},
        {CDlgJob::IDC_SEND_JOB, Kind::PushButton, "Send Job", 0, {0, 6}, 0, make<FooButton>},
        {CDlgJob::IDC_JOB_STOP, Kind::PushButton, "Job Stop", 0, {0, 7}, 0, make<FooButton>},
        {CDlgJob::IDC_LABEL_DPI, Kind::Label, "Image DPI (W x H):", 0, {1, 0}},
        {CDlgJob::IDC_DPI_TEXT, Kind::Label, "", ui::Value, {1, 1}},
        {CDlgJob::IDC_LABEL_SIZE, Kind::Label, "Image Size(W x H):", 0, {1, 2}},
        {CDlgJob::IDC_SIZE_TEXT, Kind::Label, "", ui::Value, {1, 3, 1, 3}},
        {CDlgJob::IDC_LABEL_JOB_TYPE, Kind::Label, "Job Type", ui::Hidden, {1, 4}},
        {CDlgJob::IDC_JOB_TYPE, Kind::DropDownList, "", ui::Hidden, {1, 5}},
        {CDlgJob::IDC_LABEL_DIRECTION, Kind::Label, "Print Direction", 0, {2, 0}},
        {CDlgJob::IDC_PRINT_DIRECTION, Kind::DropDownList, "", 0, {2, 1}},
        {CDlgJob::IDC_LABEL_QUALITY, Kind::Label, "Quality", 0, {2, 2}},
        {CDlgJob::IDC_QUALITY, Kind::DropDownList, "", 0, {2, 3}},
        {CDlgJob::IDC_LABEL_OVER_PRINT, Kind::Label, "Over Print", 0, {2, 4}},
        {CDlgJob::IDC_OVER_PRINT, Kind::DropDownList, "", 0, {2, 5}},
        {CDlgJob::IDC_LABEL_POSITION, Kind::Label, "Image Position (X / Y)", 0, {3, 0}},
        {CDlgJob::IDC_POS_X, Kind::Edit, "", 0, {3, 1}},
        {CDlgJob::IDC_POS_Y, Kind::Edit, "", ui::Beside, {3, 1}},
        {CDlgJob::IDC_LABEL_COPIES, Kind::Label, "Copies", 0, {3, 4}},
        {CDlgJob::IDC_COPIES, Kind::Edit, "", 0, {3, 5}},
        {CDlgJob::IDC_LABEL_SPOT_VARNISH, Kind::Label, "Spot Varnish", 0, {4, 0}},
        {CDlgJob::IDC_SPOT_VARNISH, Kind::DropDownList, "", 0, {4, 1}},
        {CDlgJob::IDC_LABEL_SPOT_WHITE, Kind::Label, "Spot White", 0, {4, 2}},
        {CDlgJob::IDC_SPOT_WHITE, Kind::DropDownList, "", 0, {4, 3}},
        {CDlgJob::IDC_LEFT_LIMIT, Kind::PushButton, "<< Left Limit", ui::Hidden, {4, 4}, 0, make<FooButton>},
        {CDlgJob::IDC_RIGHT_LIMIT, Kind::PushButton, "Right Limit >>", ui::Hidden, {4, 5}, 0, make<FooButton>},
        {CDlgJob::IDC_PROGRESS, Kind::Label, "", 0, {5, 0, 1, 8}},

        // Numbered machine commands.
        {CDlgJob::IDC_SEND_CMD, Kind::PushButton, "Send Cmd", 0, {6, 0}, 0, make<FooButton>},
        {CDlgJob::IDC_CMD_LIST, Kind::DropDownList, "", 0, {6, 1, 1, 2}},
        {CDlgJob::IDC_AMC_START, Kind::PushButton, "AMC Start", ui::Hidden, {6, 4}},
        {CDlgJob::IDC_AMC_STOP, Kind::PushButton, "AMC Stop", ui::Hidden, {6, 5}},
        {CDlgJob::IDC_AMC_HOME, Kind::PushButton, "AMC Home", ui::Hidden, {6, 6}},

        // Hardware tests and machine values.
        {CDlgJob::IDC_GROUP_HARDWARE, Kind::GroupBox, "Hardware Test", 0, {7, 0, 1, 8}},
        {CDlgJob::IDC_UV_ON, Kind::PushButton, "UV On", 0, {0, 0}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_UV_OFF, Kind::PushButton, "UV Off", 0, {0, 1}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_LABEL_UV_POWER, Kind::Label, "UV Power (L / R) :", 0, {0, 2}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_UV_POWER_L, Kind::Edit, "", ui::Number, {0, 3}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_UV_POWER_R, Kind::Edit, "", ui::Number, {0, 4}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_MACHINE_TEST, Kind::PushButton, "Machine Test", 0, {1, 0}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_ENGINE_ENCODER, Kind::PushButton, "Engine Encoder", 0, {1, 1}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_FIBER_TEST, Kind::PushButton, "Fiber Test", 0, {1, 2}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_POLL_SIZE, Kind::PushButton, "Poll Size", 0, {1, 3}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_MEDIA_POS, Kind::PushButton, "Media Pos", 0, {1, 4}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_WRITE_HW_VERSION,
         Kind::PushButton,
         "Write Engine HW Version",
         0,
         {2, 0},
         CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_HW_VERSION_LIST, Kind::DropDownList, "", 0, {2, 1}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_WRITE_PRIMER,
         Kind::PushButton,
         "Write primer print varnish",
         0,
         {2, 2},
         CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_PRIMER_LIST, Kind::DropDownList, "", 0, {2, 3}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_READ_PRIMER, Kind::PushButton, "R", 0, {2, 4}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_DIRECT_READ,
         Kind::PushButton,
         "Direct Read",
         0,
         {3, 0},
         CDlgJob::IDC_GROUP_HARDWARE,
         make<FooButton>},
        {CDlgJob::IDC_WRITE_UV_LAMP, Kind::PushButton, "Write UV Lamp Type", 0, {3, 2}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_UV_LAMP_LIST, Kind::DropDownList, "", 0, {3, 3}, CDlgJob::IDC_GROUP_HARDWARE},
        {CDlgJob::IDC_READ_UV_LAMP, Kind::PushButton, "R", 0, {3, 4}, CDlgJob::IDC_GROUP_HARDWARE},

        {CDlgJob::IDC_STATUS, Kind::Label, "", 0, {8, 0, 1, 8}},

        // Negative pressure: built, never shown. Its controls lie over the group box's cells rather than
        // inside it, so that the disabled box does not disable them: the status word enables its buttons.
        {CDlgJob::IDC_GROUP_PRESSURE, Kind::GroupBox, "Negtive Pressure", ui::Hidden | ui::Disabled, {9, 0, 1, 4}},
        {CDlgJob::IDC_RESET_TO_ZERO,
         Kind::PushButton,
         "Reset to Zero",
         ui::Hidden | ui::Disabled,
         {9, 1},
         0,
         make<FooButton>},
        {CDlgJob::IDC_SET_KPA, Kind::PushButton, "Set kPa", ui::Hidden | ui::Disabled, {9, 2}, 0, make<FooButton>},
        {CDlgJob::IDC_KPA, Kind::Edit, "", ui::Hidden | ui::Disabled, {9, 3}},
    },
    {
        {CDlgJob::IDC_ADD_JOB, CDlgJob::IDC_SEND_JOB, CDlgJob::IDC_JOB_STOP},
        // The hardware tests stand in columns of one width, and the buttons of each column with them.
        {CDlgJob::IDC_UV_ON, CDlgJob::IDC_UV_OFF},
        {CDlgJob::IDC_MACHINE_TEST, CDlgJob::IDC_ENGINE_ENCODER, CDlgJob::IDC_FIBER_TEST, CDlgJob::IDC_POLL_SIZE,
         CDlgJob::IDC_MEDIA_POS},
        {CDlgJob::IDC_WRITE_HW_VERSION, CDlgJob::IDC_WRITE_PRIMER, CDlgJob::IDC_WRITE_UV_LAMP,
         CDlgJob::IDC_DIRECT_READ},
        {CDlgJob::IDC_READ_PRIMER, CDlgJob::IDC_READ_UV_LAMP},
    },
};

// The quality entries a job file brings, by its resolution.
const char* const kJobQualities[] = {"Test Pattern", "Production", "Quality", "High Density"};

// The command list; an entry's index is its command code.
const char* const kCommands[] = {
    "00 KOVA",
    "01 Nozzle Check",
    "02 Head Angle",
    "03 Horizontal offset",
    "04 Bidirectional offset",
    "05 Band offset",
    "06 Print to Cut offset",
    "07 KEST offset",
    "08 Ph Connect",
    "09 Ph Disconnect",
    "10 Left Limit",
    "11 Right Limit",
    "12 SS Wipe",
    "13 SS Home",
    "14 GetBufNum",
    "15 ReadEngineEncoder",
    "16 InitEngine",
    "17 SetPhConnectValue",
};

// The picture buttons the status word sets: Add Job, Send Job, Job Stop, Send Cmd, the two limits, Reset to
// Zero and Set kPa.
const StatusTable kStatusTable{
    {CDlgJob::IDC_ADD_JOB, CDlgJob::IDC_SEND_JOB, CDlgJob::IDC_JOB_STOP, CDlgJob::IDC_SEND_CMD, CDlgJob::IDC_LEFT_LIMIT,
     CDlgJob::IDC_RIGHT_LIMIT, CDlgJob::IDC_RESET_TO_ZERO, CDlgJob::IDC_SET_KPA},
    {
        {{45, 47, 49, 55}, "00000000"},
        {{46, 48, 50, 54}, "10011111"},
        {{56}, "10010000"},
        {{57, 59, 66}, "11011111"},
        {{58}, "00100000"},
        {{64}, "10000100"},
    },
};

// These are section names inside MachineInfo.ini. OnInitDialog reads from them and the write
// handlers store into the same sections, so a value written here is the one shown at the next
// start.
const QString kMotion = QStringLiteral("MotionSettings");
const QString kPressure = QStringLiteral("NegativePressureControl");
const QString kAdvance = QStringLiteral("AdvanceSettings");
const QString kMachineParameters = QStringLiteral("MBParameters");

// Turns a UTF-8 literal from the tables above into a QString, for entries shown as they stand
// rather than looked up by a language key.
QString Text(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// Registers the status table, then ties each button to its handler. The limit, Reset to Zero and
// Set kPa buttons are hidden by the template but keep their handlers.
CDlgJob::CDlgJob(QWidget* parent) : CPanelPage(kTemplate, parent)
{
    SetStatusTable(kStatusTable);
    OnClicked(IDC_ADD_JOB, &CDlgJob::OnBnClickedAddJob);
    OnClicked(IDC_SEND_JOB, &CDlgJob::OnBnClickedSendJob);
    OnClicked(IDC_JOB_STOP, &CDlgJob::OnBnClickedJobStop);
    OnClicked(IDC_SEND_CMD, &CDlgJob::OnBnClickedSendCmd);
    OnClicked(IDC_LEFT_LIMIT, &CDlgJob::OnBnClickedLeftLimit);
    OnClicked(IDC_RIGHT_LIMIT, &CDlgJob::OnBnClickedRightLimit);
    OnClicked(IDC_AMC_STOP, &CDlgJob::OnBnClickedAmcStop);
    OnClicked(IDC_AMC_HOME, &CDlgJob::OnBnClickedAmcHome);
    OnClicked(IDC_UV_ON, &CDlgJob::OnBnClickedUvOn);
    OnClicked(IDC_UV_OFF, &CDlgJob::OnBnClickedUvOff);
    OnClicked(IDC_MACHINE_TEST, &CDlgJob::OnBnClickedMachineTest);
    OnClicked(IDC_ENGINE_ENCODER, &CDlgJob::OnBnClickedEngineEncoder);
    OnClicked(IDC_FIBER_TEST, &CDlgJob::OnBnClickedFiberTest);
    OnClicked(IDC_POLL_SIZE, &CDlgJob::OnBnClickedPollSize);
    OnClicked(IDC_MEDIA_POS, &CDlgJob::OnBnClickedMediaPos);
    OnClicked(IDC_DIRECT_READ, &CDlgJob::OnBnClickedDirectRead);
    OnClicked(IDC_WRITE_HW_VERSION, &CDlgJob::OnBnClickedWriteHwVersion);
    OnClicked(IDC_WRITE_PRIMER, &CDlgJob::OnBnClickedWritePrimer);
    OnClicked(IDC_READ_PRIMER, &CDlgJob::OnBnClickedReadPrimer);
    OnClicked(IDC_WRITE_UV_LAMP, &CDlgJob::OnBnClickedWriteUvLamp);
    OnClicked(IDC_READ_UV_LAMP, &CDlgJob::OnBnClickedReadUvLamp);
    OnClicked(IDC_RESET_TO_ZERO, &CDlgJob::OnBnClickedResetToZero);
    OnClicked(IDC_SET_KPA, &CDlgJob::OnBnClickedSetKpa);
    // AMC Start (1029) has no handler: it does nothing.
}

CDlgJob::~CDlgJob()
{
    // The workers use the members below; they end before the members go.
    JoinWorkers();
}

// Both paths are resolved through DataFile on each call. MachineInfo.ini holds the machine values
// and the image position; HardwareTest.ini holds the lamp test.
QString CDlgJob::MachineInfoFile() const { return DataFile(QStringLiteral("UserData/MachineInfo.ini")); }

QString CDlgJob::HardwareTestFile() const { return DataFile(QStringLiteral("UserData/HardwareTest.ini")); }

// ---- start

bool CDlgJob::OnInitDialog()
{
    // The drop-down lists are made read-only, so they are chosen from, not typed into.
    for (int id : {IDC_CMD_LIST, IDC_PRINT_DIRECTION, IDC_QUALITY, IDC_OVER_PRINT, IDC_JOB_TYPE, IDC_SPOT_VARNISH,
                   IDC_SPOT_WHITE, IDC_HW_VERSION_LIST, IDC_UV_LAMP_LIST, IDC_PRIMER_LIST})
        SetEditReadOnly(id, true);

    // Entries go in command-code order, so the index GetCurSel returns in OnBnClickedSendCmd is
    // the code sent; for example, entry 15 runs the encoder read.
    for (const char* command : kCommands)
        AddString(IDC_CMD_LIST, Text(command));
    SetCurSel(IDC_CMD_LIST, 0);
    for (const char* key : {"IDS_PRINT_LEFT", "IDS_PRINT_RIGHT", "IDS_PRINT_BIDIRECTIONAL"})
        AddString(IDC_PRINT_DIRECTION, LanguageText(key));
    // Index 2 selects the third key, bidirectional printing.
    SetCurSel(IDC_PRINT_DIRECTION, 2);
    // The list is as wide as the entries a job file brings as well, so that loading a job moves no control.
    auto* quality = Item<QComboBox>(IDC_QUALITY);
    quality->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const char* entry : kJobQualities)
        AddString(IDC_QUALITY, Text(entry));
    // The order matters: the list is filled with the four job-file names, their size hint becomes
    // the minimum width, and then the list is emptied and refilled with the language texts. The
    // width outlasts the refill.
    quality->setMinimumWidth(quality->sizeHint().width());
    ResetContent(IDC_QUALITY);
    for (const char* key : {"IDS_TESTPATTERN", "IDS_PRODUCTION", "IDS_QUALITY", "IDS_HIGH_DENSITY"})
        AddString(IDC_QUALITY, LanguageText(key));
    SetCurSel(IDC_QUALITY, 0);
    for (const char* type : {"Print", "Print & Cut", "Print & KEST Cut"})
        AddString(IDC_JOB_TYPE, Text(type));
    // Job type 0 is Print; OnBnClickedSendJob starts the print-and-cut worker for any other index.
    SetCurSel(IDC_JOB_TYPE, 0);
    // Both spot lists start at their first key. LoadJobFile forces them back to it when the colour
    // mode has no such channel.
    for (int list : {IDC_SPOT_VARNISH, IDC_SPOT_WHITE}) {
        for (const char* key : {"IDS_NONE", "IDS_UNDERNEATH", "IDS_OVERLAY"})
            AddString(list, LanguageText(key));
        SetCurSel(list, 0);
    }

    // The fields as wide as their widest values: a position in millimetres with its three decimals, a lamp
    // power up to 100.
    for (int id : {IDC_POS_X, IDC_POS_Y})
        SizeEditToText(id, QStringLiteral("-0000.000"));
    for (int id : {IDC_UV_POWER_L, IDC_UV_POWER_R})
        SizeEditToText(id, QStringLiteral("100"));

    SetDlgItemText(IDC_LABEL_POSITION, LanguageText("IDS_IMAHG_POSITION"));
    SetDlgItemText(IDC_LABEL_DPI, LanguageText("IDS_IMAHG_DPI"));
    SetDlgItemText(IDC_LABEL_SIZE, LanguageText("IDS_IMAGE_SIZE"));
    SetDlgItemText(IDC_LABEL_SPOT_VARNISH, LanguageText("IDS_SPOT_VARNISH"));
    SetDlgItemText(IDC_LABEL_SPOT_WHITE, LanguageText("IDS_SPOT_WHITE"));
    SetDlgItemText(IDC_LABEL_QUALITY, LanguageText("IDS_QUALITY"));
    SetDlgItemText(IDC_LABEL_DIRECTION, LanguageText("IDS_PRINT_DIRECTION"));

    // The nine picture buttons are styled as panel buttons. Each tooltip is the caption, except
    // for Reset to Zero. Only Direct Read becomes a toggle, and OnBnClickedDirectRead writes out
    // its state.
    for (int id : {IDC_SEND_CMD, IDC_ADD_JOB, IDC_SEND_JOB, IDC_JOB_STOP, IDC_LEFT_LIMIT, IDC_RIGHT_LIMIT,
                   IDC_DIRECT_READ, IDC_RESET_TO_ZERO, IDC_SET_KPA}) {
        FooButton* button = Item<FooButton>(id);
        const QString tooltip = id == IDC_RESET_TO_ZERO ? QStringLiteral("Reset to zero") : button->text();
        SetupPanelButton(*button, tooltip, id == IDC_DIRECT_READ ? FooButton::KindToggle : FooButton::KindFlat);
    }
    // Over print offers the entries 1 to 9, and index 0 selects 1.
    for (int n = 1; n <= 9; ++n)
        AddString(IDC_OVER_PRINT, QString::number(n));
    SetCurSel(IDC_OVER_PRINT, 0);

    const QString machineInfo = MachineInfoFile();
    // A missing key gives the default shown, so a fresh file shows position 0 and -3.2 kPa.
    m_dImgPosX = ReadSettingReal(machineInfo, kMotion, QStringLiteral("ImgPosX"), 0.0, 3);
    m_dImgPosY = ReadSettingReal(machineInfo, kMotion, QStringLiteral("ImgPosY"), 0.0, 3);
    m_dKpa = ReadSettingReal(machineInfo, kPressure, QStringLiteral("KPA"), -3.2, 1);
    const int hwVersion = ReadSettingInt(machineInfo, kAdvance, QStringLiteral("EngineHwVersion"), 2);
    const int primer = ReadSettingInt(machineInfo, kMachineParameters, QStringLiteral("UsePrimerPrintVarnish"), 0);
    const int lampType = ReadSettingInt(machineInfo, kMachineParameters, QStringLiteral("UvLampType"), 0);

    // Copies and lamp powers are not stored; each start resets them to 1 and 10.
    m_nCopies = 1;
    m_nUvPowerL = 10;
    m_nUvPowerR = 10;
    AddString(IDC_HW_VERSION_LIST, QStringLiteral("2"));
    AddString(IDC_HW_VERSION_LIST, QStringLiteral("3"));
    // A stored value outside the list leaves it without a selection.
    SetCurSel(IDC_HW_VERSION_LIST, hwVersion >= 2 && hwVersion <= 3 ? hwVersion - 2 : -1);
    // The stored primer and lamp values serve directly as list indexes, so 0 or 1 selects the
    // matching entry.
    AddString(IDC_PRIMER_LIST, QStringLiteral("0"));
    AddString(IDC_PRIMER_LIST, QStringLiteral("1"));
    SetCurSel(IDC_PRIMER_LIST, primer);
    ResetContent(IDC_UV_LAMP_LIST);
    AddString(IDC_UV_LAMP_LIST, QStringLiteral("0"));
    AddString(IDC_UV_LAMP_LIST, QStringLiteral("1"));
    SetCurSel(IDC_UV_LAMP_LIST, lampType);

    // The DPI and size labels stay empty until a job file is parsed. UpdateData(false) then pushes
    // every member into its field.
    m_strDpi.clear();
    m_strSize.clear();
    UpdateData(false);
    // The job files' first folder: the user's home, where an operator's files lie.
    m_strJobFolder = QDir::homePath();
    // The trailing slash keeps the folder in the same form that OnBnClickedAddJob stores, since it
    // cuts the path after its last slash.
    if (!m_strJobFolder.endsWith(u'/'))
        m_strJobFolder += u'/';
    // The hardware tests' buttons at one pitch, however wide the lists and the captions of other rows are.
    SpaceColumnsEvenly(0, 1, 5, IDC_GROUP_HARDWARE);
    return true;
}

void CDlgJob::DoDataExchange(ui::DataExchange& dx)
{
    // Positions and kPa are reals; copies and powers are integers. A field that does not parse
    // makes UpdateData(true) fail, and every handler that calls it stops there.
    dx.Text(IDC_POS_X, m_dImgPosX);
    dx.Text(IDC_POS_Y, m_dImgPosY);
    dx.Text(IDC_KPA, m_dKpa);
    dx.Text(IDC_COPIES, m_nCopies);
    // The copies must lie from 1 to 9999999 for the exchange to pass.
    dx.MinMax(IDC_COPIES, m_nCopies, 1, 9999999);
    dx.Text(IDC_UV_POWER_L, m_nUvPowerL);
    dx.Text(IDC_UV_POWER_R, m_nUvPowerR);
    // DPI and size are labels, filled from the members that LoadJobFile sets.
    dx.Text(IDC_DPI_TEXT, m_strDpi);
    dx.Text(IDC_SIZE_TEXT, m_strSize);
}

// ---- the job

QString CDlgJob::CutFilePathOf(const QString& jobPath)
{
    // Only an extension in the file name is stripped, because a dot before the last slash is
    // ignored. For example, /jobs/a.pcl gives /jobs/a.plt, while /jobs/v1.2/a gives
    // /jobs/v1.2/a.plt. With no slash, nameStart is 0.
    const qsizetype nameStart = jobPath.lastIndexOf(u'/') + 1;
    const qsizetype dot = jobPath.lastIndexOf(u'.');
    const QString stem = dot >= nameStart ? jobPath.left(dot) : jobPath;
    return stem + QStringLiteral(".plt");
}

void CDlgJob::OnBnClickedAddJob()
{
    // While a print runs the click is ignored, which leaves the running job's files and paths
    // untouched.
    if (m_bPrinting.load())
        return;
    // The previous job's channel files are closed before the dialog opens, even if the user then
    // cancels.
    m_printJob.CloseChannelFiles();
    ui::FileDialog dialog(true, {}, {}, ui::OFN_READONLY | ui::OFN_NOCHANGEDIR,
                          QStringLiteral("Pcl File (*.pcl)|*.pcl|Supports Files (*.*)|*.*||"), this);
    dialog.SetInitialFolder(m_strJobFolder);
    // Cancel sets the no-file status but leaves the previous path and parsed info in the members.
    if (dialog.DoModal() != ui::IDOK) {
        CPanelPage::SetPanelStatus(StatusFileNone);
        return;
    }
    m_strJobPath = dialog.GetPathName();
    // The cut file is looked for beside the job, under the same stem with a .plt extension.
    m_strCutFilePath = CutFilePathOf(m_strJobPath);
    // The folder keeps its trailing slash: /home/op/jobs/a.pcl gives /home/op/jobs/, and the next
    // dialog opens there.
    m_strJobFolder = m_strJobPath.left(m_strJobPath.lastIndexOf(u'/') + 1);
    SetDlgItemText(IDC_FILE_NAME, dialog.GetFileName());
    LoadJobFile();
}

void CDlgJob::LoadJobFile()
{
    // A result of 1 counts as a parsed file. Anything else clears the size and the labels and sets
    // the no-file status.
    if (m_jobFileInfo.ParseJobFile(m_strJobPath) == 1) {
        const auto resX = static_cast<std::uint32_t>(m_jobFileInfo.ResolutionX);
        const auto resY = static_cast<std::uint32_t>(m_jobFileInfo.ResolutionY);
        // The size in millimetres is dots divided by dots per inch, times 25.4. For example, 7200
        // dots at 720 dpi give 254.00 mm.
        m_dImageHeightMm = 25.4 / resY * static_cast<std::uint32_t>(m_jobFileInfo.RasterHeight);
        m_dImageWidthMm = 25.4 / resX * static_cast<std::uint32_t>(m_jobFileInfo.RasterWidth);
        m_strDpi = QString::asprintf("%d x %d", m_jobFileInfo.ResolutionX, m_jobFileInfo.ResolutionY);
        m_strSize = QString::asprintf("%.2f x %.2f", m_dImageWidthMm, m_dImageHeightMm);
        ResetContent(IDC_QUALITY);
        // The quality list is rebuilt from the file's resolution. A width of 360, or 720 by 360,
        // gives Test Pattern. 720 by any other height gives Production and Quality. Any other
        // width gives High Density. The first entry is then selected.
        if (resX == 360) {
            AddString(IDC_QUALITY, Text(kJobQualities[0]));
        } else if (resX == 720) {
            if (resY == 360) {
                AddString(IDC_QUALITY, Text(kJobQualities[0]));
            } else {
                AddString(IDC_QUALITY, Text(kJobQualities[1]));
                AddString(IDC_QUALITY, Text(kJobQualities[2]));
            }
        } else {
            AddString(IDC_QUALITY, Text(kJobQualities[3]));
        }
        SetCurSel(IDC_QUALITY, 0);
        CPanelPage::SetPanelStatus(StatusFileLoaded);
    } else {
        m_dImageWidthMm = 0.0;
        m_dImageHeightMm = 0.0;
        m_strDpi.clear();
        m_strSize.clear();
        CPanelPage::SetPanelStatus(StatusFileNone);
    }

    // Both spot lists are enabled first, so a mode from an earlier file cannot leave one disabled.
    EnableItem(IDC_SPOT_WHITE, true);
    EnableItem(IDC_SPOT_VARNISH, true);
    const QString& mode = m_jobFileInfo.ColorMode;
    // Plain CMYK disables both lists. CMYKV and CMYKS disable white only, and CMYKW disables
    // varnish only; a disabled list is set back to its first entry.
    const bool noWhite =
        mode == QLatin1String("CMYKV") || mode == QLatin1String("CMYKS") || mode == QLatin1String("CMYK");
    const bool noVarnish = mode == QLatin1String("CMYKW") || mode == QLatin1String("CMYK");
    if (noWhite) {
        SetCurSel(IDC_SPOT_WHITE, 0);
        EnableItem(IDC_SPOT_WHITE, false);
    }
    if (noVarnish) {
        SetCurSel(IDC_SPOT_VARNISH, 0);
        EnableItem(IDC_SPOT_VARNISH, false);
    }
    UpdateData(false);
}

void CDlgJob::OnBnClickedSendJob()
{
    if (m_bPrinting.load())
        return;
    // This reads the positions and copies from the fields; a bad value ends the click before any
    // state changes.
    if (!UpdateData(true))
        return;
    // The source carries the parsed file's facts together with the copies and position typed now,
    // the job folder and the cut file path.
    PrintJobSource source;
    source.colorMode = m_jobFileInfo.ColorMode;
    source.jobName = m_jobFileInfo.JobName;
    source.rasterWidth = m_jobFileInfo.RasterWidth;
    source.rasterHeight = m_jobFileInfo.RasterHeight;
    source.resolutionX = m_jobFileInfo.ResolutionX;
    source.resolutionY = m_jobFileInfo.ResolutionY;
    source.jobFolder = m_strJobFolder;
    source.cutFilePath = m_strCutFilePath;
    source.copies = m_nCopies;
    source.posXmm = m_dImgPosX;
    source.posYmm = m_dImgPosY;
    m_printJob.SetSource(source);
    const int jobType = GetCurSel(IDC_JOB_TYPE);
    // The flag is set before the worker starts, so a second click returns at once. The worker
    // clears it when its run returns.
    m_bPrinting.store(true);
    if (jobType != 0)
        BeginThread([this] { PrintCutThreadProc(); });
    else
        BeginThread([this] { PrintThreadProc(); });
}

// This only sets the shared stop flag; nothing here waits for the print to end.
void CDlgJob::OnBnClickedJobStop() { m_nStop.store(1); }

// Workers are asked to stop the same way as by Job Stop.
void CDlgJob::OnStopWorkers() { m_nStop.store(1); }

void CDlgJob::PrintThreadProc()
{
    m_printJob.RunPrint();
    // The flag is cleared after the run returns, whatever its outcome, so Add Job and Send Job
    // answer again.
    m_bPrinting.store(false);
}

void CDlgJob::PrintCutThreadProc()
{
    m_printJob.RunPrintCut();
    m_bPrinting.store(false);
}

// ---- the print workers' host

int CDlgJob::OpenEngineLink(int& openResult)
{
    // The connect step gets the page's own result slot and the status label. Its result goes both
    // into the caller's variable and back as the return value, and every caller treats -7 as no
    // link.
    openResult = EngineConnectStep(*this, m_nOpenResult, IDC_STATUS);
    return openResult;
}

void CDlgJob::CloseEngineLink(int& openResult)
{
    // The worker's own result decides, not the page's: a command worker beside a print opens the link too.
    if (openResult != -7)
        EngineClose();
    // Both the worker's copy and the page's slot go back to 0, so the next open starts from a
    // cleared result.
    openResult = 0;
    m_nOpenResult.store(0);
}

PrintJobChoices CDlgJob::CurrentChoices()
{
    PrintJobChoices choices;
    // All six list selections are gathered inside one RunOnUi call. The local struct is captured
    // by reference, and the function returns what that call filled in.
    RunOnUi([&] {
        choices.printDirection = GetCurSel(IDC_PRINT_DIRECTION);
        choices.quality = GetCurSel(IDC_QUALITY);
        choices.overPrint = GetCurSel(IDC_OVER_PRINT);
        choices.spotWhite = GetCurSel(IDC_SPOT_WHITE);
        choices.spotVarnish = GetCurSel(IDC_SPOT_VARNISH);
        choices.jobType = GetCurSel(IDC_JOB_TYPE);
    });
    return choices;
}

// Status text is set directly, while ShowProgress below posts its text instead. ShowStatus is also
// called from the command and limit workers.
void CDlgJob::ShowStatus(const QString& text) { SetDlgItemText(IDC_STATUS, text); }

void CDlgJob::ShowProgress(const QString& text) { PostDlgItemText(IDC_PROGRESS, text); }

void CDlgJob::SetPanelStatus(int value)
{
    // The print's end: Add Job and Send Job answer again from here on.
    if (value == StatusCommandDone)
        m_bPrinting.store(false);
    CPanelPage::SetPanelStatus(value);
}

void CDlgJob::SetWorkerStatus(int value)
{
    // While a print runs, command and limit workers leave the panel status to the print; otherwise
    // their value goes straight to the panel.
    if (!m_bPrinting.load())
        CPanelPage::SetPanelStatus(value);
}

// ---- numbered commands

void CDlgJob::StartCommand(int code, double kpa)
{
    // The code is recorded in m_nCmdCode before the worker starts. kpa travels by value into the
    // worker, and only codes 101 and 102 use it.
    m_nCmdCode.store(code);
    BeginThread([this, code, kpa] { CommandThreadProc(code, kpa); });
}

void CDlgJob::OnBnClickedSendCmd()
{
    if (!UpdateData(true))
        return;
    const QString machineInfo = MachineInfoFile();
    // The typed position is saved to MachineInfo.ini on every command, so the next start shows it.
    WriteSettingReal(machineInfo, kMotion, QStringLiteral("ImgPosX"), m_dImgPosX, 3);
    WriteSettingReal(machineInfo, kMotion, QStringLiteral("ImgPosY"), m_dImgPosY, 3);
    // The list index is the command code, since kCommands is in code order.
    StartCommand(GetCurSel(IDC_CMD_LIST));
}

void CDlgJob::CommandThreadProc(int code, double kpa)
{
    // The worker sets Busy at its start and Done at its end, both through SetWorkerStatus, so a
    // running print keeps its own status.
    SetWorkerStatus(StatusCommandBusy);
    ShowStatus(QStringLiteral("Start send cmd"));
    const auto runCommand = [this](int command) {
        const int result = EngineRunCommand(command);
        ShowStatus(result == 1 ? QString::asprintf("Send cmd(%d), success", command)
                               : QString::asprintf("Send cmd(%d), fail", command));
    };
    // Code 0 runs without opening the link. Every other code opens it, and CloseEngineLink runs
    // even when the open gave -7.
    if (code == 0) {
        runCommand(0);
    } else {
        int openResult = 0;
        if (OpenEngineLink(openResult) != -7) {
            switch (code) {
            case 15: {
                unsigned char buffer[60] = {};
                // The encoder buffer holds 60 bytes. The first eight are shown as two 32-bit words
                // in host byte order, copied out with memcpy so the buffer's alignment does not
                // matter.
                GetEngineEncoder(buffer);
                std::uint32_t first = 0;
                std::uint32_t second = 0;
                std::memcpy(&first, buffer, 4);
                std::memcpy(&second, buffer + 4, 4);
                ShowStatus(QString::asprintf("Engine01(0x%08X) Engine02(0x%08X)", first, second));
                break;
            }
            case 20: {
                std::uint16_t counts[3] = {};  // packets sent, received, CRC errors
                int ok = 0;
                int errors = 0;
                // The fibre status is queried in fifty rounds. A round counts as OK when the sent
                // and received counts match, whatever the CRC count, and each round's totals
                // replace the status text.
                for (int test = 1; test <= 50; ++test) {
                    GetZaduRodiruOpticalFiberStatus(test, counts);
                    if (counts[0] == counts[1])
                        ++ok;
                    else
                        ++errors;
                    ShowStatus(QString::asprintf(
                        "Test(%d) OK(%d) Error(%d), Send packets(%d) Received packets(%d), CRC Error(%d)", test, ok,
                        errors, counts[0], counts[1], counts[2]));
                }
                break;
            }
            // Codes 22 to 26 are the machine-value writes and reads started by the hardware-test
            // buttons. The write codes run after WriteListValue or OnBnClickedUvOn has stored the
            // values in a settings file.
            case 22:
                WriteEngineHwVersion();
                ShowStatus(QStringLiteral("Write Engine Hardware Version OK"));
                break;
            case 23:
                WritePrimerPrintVarnish();
                ShowStatus(QStringLiteral("DbWrPrimerPrintVarnish OK"));
                break;
            case 24: ShowStatus(QString::asprintf("UsePrimerPrintVarnish(%d)", GetPrimerPrintVarnish())); break;
            case 25: {
                const QString text = QString::asprintf("GetUvLampType(%d)", GetUvLampType());
                ShowStatus(text);
                LogMessage("%s", qUtf8Printable(text));
                break;
            }
            case 26:
                WriteUvLampType();
                ShowStatus(QStringLiteral("DbWUvLampType OK"));
                break;
            case 101:
            // Code 101 comes from Reset to Zero with the default kpa, and 102 from Set kPa with
            // the typed value.
            case 102: NegativePressureJob(MachineInfoFile(), code, kpa, -10.0, 10.0); break;
            // Any other code, such as 21 from Machine Test or 27 from UV Off, goes to
            // EngineRunCommand with the link open.
            default: runCommand(code); break;
            }
        }
        CloseEngineLink(openResult);
    }
    SetWorkerStatus(StatusCommandDone);
}

// ---- hardware tests and machine values

void CDlgJob::WriteListValue(int listId, const QString& section, const char* key, int offset, int code)
{
    // A list without a selection writes nothing and sends nothing.
    const int index = GetCurSel(listId);
    if (index < 0)
        return;
    // The stored value is the index plus the offset, so index 1 of the hardware list stores
    // version 3. The primer and lamp lists store their index as it is.
    WriteSettingInt(MachineInfoFile(), section, QString::fromLatin1(key), index + offset);
    StartCommand(code);
}

void CDlgJob::OnBnClickedWriteHwVersion() { WriteListValue(IDC_HW_VERSION_LIST, kAdvance, "EngineHwVersion", 2, 22); }

void CDlgJob::OnBnClickedWritePrimer()
{
    WriteListValue(IDC_PRIMER_LIST, kMachineParameters, "UsePrimerPrintVarnish", 0, 23);
}

void CDlgJob::OnBnClickedWriteUvLamp() { WriteListValue(IDC_UV_LAMP_LIST, kMachineParameters, "UvLampType", 0, 26); }

void CDlgJob::OnBnClickedUvOn()
{
    if (!UpdateData(true))
        return;
    // Powers are held to 0..100 before writing, so 150 stores 100. The field keeps the typed text,
    // as UpdateData(false) is not called.
    m_nUvPowerL = std::clamp(m_nUvPowerL, 0, 100);
    m_nUvPowerR = std::clamp(m_nUvPowerR, 0, 100);
    const QString file = HardwareTestFile();
    const QString section = QStringLiteral("TestUvLed");
    WriteSettingInt(file, section, QStringLiteral("UvOnOff"), 1);
    WriteSettingInt(file, section, QStringLiteral("LLampUvPower"), m_nUvPowerL);
    WriteSettingInt(file, section, QStringLiteral("RLampUvPower"), m_nUvPowerR);
    // The lamp values go to the machine with the lamp type.
    StartCommand(26);
}

// Each of these buttons only starts a command worker with a fixed code. The code is either handled
// in the worker's switch or passed to EngineRunCommand.
void CDlgJob::OnBnClickedUvOff() { StartCommand(27); }
void CDlgJob::OnBnClickedMachineTest() { StartCommand(21); }
void CDlgJob::OnBnClickedEngineEncoder() { StartCommand(15); }
void CDlgJob::OnBnClickedFiberTest() { StartCommand(20); }
void CDlgJob::OnBnClickedReadPrimer() { StartCommand(24); }
void CDlgJob::OnBnClickedReadUvLamp() { StartCommand(25); }
void CDlgJob::OnBnClickedAmcStop() { StartCommand(19); }
void CDlgJob::OnBnClickedAmcHome() { StartCommand(22); }
void CDlgJob::OnBnClickedResetToZero() { StartCommand(101); }

void CDlgJob::OnBnClickedSetKpa()
{
    if (!UpdateData(true))
        return;
    // Set kPa passes the typed value; a bad value ends the click before any command.
    StartCommand(102, m_dKpa);
}

void CDlgJob::OnBnClickedDirectRead()
{
    // The setting follows the toggle: 1 while it is down, 0 when it is up or the button is not
    // found.
    const FooButton* button = Item<FooButton>(IDC_DIRECT_READ);
    WriteSettingInt(MachineInfoFile(), kAdvance, QStringLiteral("MachineForceWrite"),
                    button && button->IsButtonDown() ? 1 : 0);
}

// When the page is destroyed, the force-write setting goes back to 0, whatever the toggle shows.
void CDlgJob::OnDestroy() { WriteSettingInt(MachineInfoFile(), kAdvance, QStringLiteral("MachineForceWrite"), 0); }

// Media size and position are read in the handler, on the user-interface thread.
void CDlgJob::OnBnClickedPollSize()
{
    int openResult = 0;
    if (OpenEngineLink(openResult) != -7) {
        const unsigned a = EngineGetMediaSize(0);
        const unsigned b = EngineGetMediaSize(1);
        // Query 1 is shown first and query 0 second, each divided by 40, so a reading of 8000
        // shows as 200.00.
        ShowStatus(QString::asprintf("%.2f x %.2f mm", b / 40.0, a / 40.0));
    }
    // The close runs even after a failed open; CloseEngineLink then skips EngineClose.
    CloseEngineLink(openResult);
}

void CDlgJob::OnBnClickedMediaPos()
{
    int openResult = 0;
    if (OpenEngineLink(openResult) != -7)
        ShowStatus(QString::asprintf("%.2f mm", EngineGetMediaPos() / 40.0));
    CloseEngineLink(openResult);
}

// ---- carriage limits

void CDlgJob::OnBnClickedLeftLimit()
{
    // Each limit button records its code in m_nLimitCode and runs the limit worker with it.
    m_nLimitCode.store(19);
    BeginThread([this] { LimitThreadProc(19); });
}

void CDlgJob::OnBnClickedRightLimit()
{
    m_nLimitCode.store(22);
    BeginThread([this] { LimitThreadProc(22); });
}

void CDlgJob::LimitThreadProc(int limitCode)
{
    // Code 19 is left and any other value is right. Left sends machine command 10 and right sends
    // 11, the Left Limit and Right Limit entries of kCommands.
    const bool left = limitCode == 19;
    // The left move sets no value at its end: 64 stays until another value is set.
    if (left)
        SetWorkerStatus(StatusLeftLimitBusy);
    int openResult = 0;
    if (OpenEngineLink(openResult) != -7) {
        EngineRunCommand(left ? 10 : 11);
        ShowStatus(left ? QStringLiteral("Carriage to Left Limit") : QStringLiteral("Carriage to Right Limit"));
    }
    CloseEngineLink(openResult);
    // Only the right move sets a status at its end, and only when no print is running.
    if (!left)
        SetWorkerStatus(StatusRightLimitDone);
}
