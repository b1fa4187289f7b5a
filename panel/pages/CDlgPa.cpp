#include "panel/pages/CDlgPa.h"

#include "common/FooButton.h"
#include "common/LogFont.h"
#include "common/LogMessage.h"
#include "common/SettingValue.h"
#include "engine/TolvarPR880XT.h"
#include "kits/CProgressCtrlX.h"
#include "panel/machine/ParameterBlocks.h"
#include "panel/pages/WorkerSteps.h"
#include "panel/machine/HeadDriveCodes.h"
#include "platform/ui/MessageBox.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace {

using ui::Kind;
using ui::make;
using P = CDlgPa;

const ui::Template kTemplate{
    P::IDD,
    "",
    427,
    200,
    {
        {P::IDC_RESTORE, Kind::PushButton, "Write parameters to machine", 0, {0, 0}, 0, make<FooButton>},
        {P::IDC_BACKUP, Kind::PushButton, "Parameters backup from machine", 0, {1, 0}, 0, make<FooButton>},
        {P::IDC_PROGRESS, Kind::Progress, "", 0, {2, 0, 1, 2}, 0, make<CProgressCtrlX>},
    },
    {{P::IDC_RESTORE, P::IDC_BACKUP}},
};

// ---- the backup map

// The settings files, below the data folder.
enum class Ini { MachineInfo, MachineIcb, MachineIcbCpe, MediaDefault };

QString IniPath(Ini file)
{
    switch (file) {
    case Ini::MachineInfo: return QStringLiteral("UserData/MachineInfo.ini");
    case Ini::MachineIcb: return QStringLiteral("UserData/MachineICB.ini");
    case Ini::MachineIcbCpe: return QStringLiteral("UserData/MachineICBCpe.ini");
    case Ini::MediaDefault: return QStringLiteral("UserData/MediaType/Default.ini");
    }
    return {};
}

// A key's number format: "%d", or the decimals of "%.<n>f".
constexpr int kWhole = -1;

enum KeyFlag : unsigned {
    NotBackedUp = 1u << 0,  // the backup does not store the value
    SkipZero = 1u << 1,     // a 0 from the machine leaves the key's old text
    Limited = 1u << 2,      // the backup limits the value to low..high
    LeftMissing = 1u << 3,  // the restore sends `missing` for a missing key and writes nothing back
    RoundFirst = 1u << 4,   // the restore rounds the stored value to the key's format before sending it
};

// Where and how the values of a block are kept. A key counts as missing when it is absent or empty.
struct KeyRule {
    const char* key;  // the block value's key; nullptr: every key of the block
    Ini file;
    const char* section;  // "%d" stands for the head
    int format;           // how the backup writes the value and the restore reads it
    unsigned flags = 0;
    double missing = 0.0;        // what the restore sends for a missing key
    int missingFormat = kWhole;  // and how it writes that value back, unless LeftMissing
    double low = 0.0;
    double high = 0.0;
};

constexpr KeyRule kHeadOffsets[] = {{nullptr, Ini::MediaDefault, "Head%d", 1, LeftMissing}};
constexpr KeyRule kStartZeroPoint[] = {
    {nullptr, Ini::MachineInfo, "MotionSettings", 1, Limited | LeftMissing, 0.0, kWhole, 0.0, 300.0}};
constexpr KeyRule kUvLamps[] = {{nullptr, Ini::MachineInfo, "UvOpenCloseSetting", kWhole, SkipZero}};
constexpr KeyRule kMachineValues[] = {{nullptr, Ini::MachineInfo, "MBParameters", kWhole}};
constexpr KeyRule kSingleAmcDist[] = {{nullptr, Ini::MachineInfo, "MBParameters", kWhole, NotBackedUp}};
constexpr KeyRule kXPulseToMmR2R[] = {{nullptr, Ini::MediaDefault, "Settings", 7, 0, 0.00503800, 8}};
// The drive table's drop speeds are the heads' own: the restore sends them, the backup keeps the heads'.
constexpr KeyRule kDriveTable[] = {
    {"Head%dMaxT", Ini::MachineIcbCpe, "Premium", 0, 0, 0.0, 1},
    {"Head%dMaxTDs", Ini::MachineIcbCpe, "Premium", 2, 0, 0.0, 1},
    {"Head%dMinTDs", Ini::MachineIcbCpe, "Premium", 2, 0, 0.0, 1},
    {"DefaultDropSpeed", Ini::MachineIcb, "Head%d", 1, NotBackedUp, kDropSpeedDefault, 1},
};

// The twelve settings of a head in [Head<n>] of MachineICB.ini, in file order: three parameters, eight
// registers and the heater code, which is kept as the temperature it stands for.
enum class HeadSource { Param, Register, Heater };
struct HeadKey {
    KeyRule rule;
    HeadSource source;
    HeadParam param = HeadParam::DefaultDropSpeed;
    HeadRegister reg = HeadRegister::HeaterCode;
};
constexpr KeyRule HeadRule(const char* key, int format, unsigned flags = 0, double missing = 0.0)
{
    return {key, Ini::MachineIcb, "Head%d", format, LeftMissing | flags, missing};
}
constexpr HeadKey Param(const char* key, HeadParam param, unsigned flags = 0, double missing = 0.0)
{
    return {HeadRule(key, 1, flags, missing), HeadSource::Param, param};
}
constexpr HeadKey Register(const char* key, HeadRegister reg)
{
    return {HeadRule(key, kWhole), HeadSource::Register, HeadParam::DefaultDropSpeed, reg};
}
constexpr HeadKey kHeadKeys[] = {
    Param("DefaultDropSpeed", HeadParam::DefaultDropSpeed, 0, kDropSpeedDefault),
    Param("DefaultLVoltage", HeadParam::DefaultLVoltage, RoundFirst),
    Param("DefaultRVoltage", HeadParam::DefaultRVoltage, RoundFirst),
    Register("DALH", HeadRegister::DALH),
    Register("DALL", HeadRegister::DALL),
    Register("DARH", HeadRegister::DARH),
    Register("DARL", HeadRegister::DARL),
    Register("HighPulseWidth", HeadRegister::HighPulseWidth),
    Register("HighPulseWidthT2", HeadRegister::HighPulseWidthT2),
    Register("HighPulseDelay", HeadRegister::HighPulseDelay),
    Register("5TOffset", HeadRegister::FiveTOffset),
    {HeadRule("ThermAdDegree", kWhole), HeadSource::Heater},
};
constexpr int kHeads = 8;

// One step of both runs, in the order they take them. A bar position of -1 leaves the bar where it is.
enum class StepKind {
    Block,         // a parameter block: read and stored, or read from the files and sent
    Heads,         // the twelve settings of each head
    MachineFlags,  // the backup asks for the primer varnish and UV lamp type, and keeps neither
};
struct Step {
    StepKind kind;
    const ParameterBlock* block = nullptr;
    std::span<const KeyRule> rules;
    int backupBar = -1;  // after each request, or after each key of a block with backupBarPerKey
    bool backupBarPerKey = false;
    int restoreBar = -1;       // after each frame sent
    bool logged = false;       // the backup logs the stored text and value
    int backupBarPerHead = 0;  // Heads: the bar is the position + head x this
    int restoreBarPerHead = 0;
};

Step BlockStep(const ParameterBlock& block, std::span<const KeyRule> rules, int backupBar, int restoreBar,
               bool perKey = false)
{
    return {StepKind::Block, &block, rules, backupBar, perKey, restoreBar};
}

// Blocks without a write id (the media and rotary tables) are read by the restore, missing keys written
// back, but never sent; the write-only block 0x36 is not backed up.
const Step kSteps[] = {
    BlockStep(blocks::DefaultHeadOffset, kHeadOffsets, 10, 1),
    BlockStep(blocks::HeadOffsetHighSpeed, kHeadOffsets, 15, 2),
    BlockStep(blocks::HeadBackOffsetHighSpeed, kHeadOffsets, 20, 3),
    BlockStep(blocks::StartZeroPoint, kStartZeroPoint, 25, 4),
    BlockStep(blocks::UvLamp, kUvLamps, 11, -1, true),
    {StepKind::Heads, nullptr, {}, 20, false, 10, false, 4, 1},
    BlockStep(blocks::SsCaliOffset, kMachineValues, 31, 21),
    BlockStep(blocks::PhToEdgeDist, kMachineValues, 41, 26),
    BlockStep(blocks::SingleAmcDist, kSingleAmcDist, -1, 31),
    BlockStep(blocks::ColorOrderSetting, kMachineValues, 51, 36),
    BlockStep(blocks::CappingCaliOffset, kMachineValues, 56, 41),
    BlockStep(blocks::KestMedia, kMachineValues, 61, 51, true),
    BlockStep(blocks::AmcCaliOffset, kMachineValues, 66, 56),
    BlockStep(blocks::HardScale, kMachineValues, 71, 61, true),
    BlockStep(blocks::KestOffset, kMachineValues, 76, 66, true),
    BlockStep(blocks::MediaPosCali, kMachineValues, 81, 71, true),
    BlockStep(blocks::MediaTable, kMachineValues, 86, -1, true),
    BlockStep(blocks::RotaryPosCali, kMachineValues, 89, 81, true),
    BlockStep(blocks::RotaryTable, kMachineValues, 91, -1, true),
    BlockStep(blocks::XPulseToMmR2R, kXPulseToMmR2R, -1, -1),
    BlockStep(blocks::AmcLightModeDist, kMachineValues, -1, -1),
    {StepKind::Block, &blocks::PrintSpeedLevel, kMachineValues, -1, false, -1, true},
    {StepKind::MachineFlags},
    BlockStep(blocks::DriveTable, kDriveTable, 96, 91),
};

// ---- the map's rules

QString Numbered(const char* pattern, int n)
{
    return QString::fromLatin1(pattern).replace(QLatin1String("%d"), QString::number(n));
}

QString FormatValue(double value, int format)
{
    return format == kWhole ? QString::number(static_cast<int>(value)) : QString::asprintf("%.*f", format, value);
}

const KeyRule& RuleOf(const Step& step, const BlockValue& value)
{
    for (const KeyRule& rule : step.rules)
        if (!rule.key || std::strcmp(rule.key, value.key) == 0)
            return rule;
    return step.rules.front();
}

// The requests of a block: one, or one per head group or table entry.
std::vector<int> EntriesOf(const ParameterBlock& block)
{
    switch (block.index) {
    case BlockIndex::HeadGroup: return {0, 4};
    case BlockIndex::TableEntry: return {0, 1, 2, 3};
    default: return {0};
    }
}

// What "%d" stands for in a value's key and section: its head, or the table entry.
int NumberOf(const ParameterBlock& block, const BlockValue& value, int entry)
{
    if (block.index == BlockIndex::TableEntry)
        return entry;
    if (value.head < 0)
        return 0;
    return value.head + (block.index == BlockIndex::HeadGroup ? entry : 0);
}

QString BlockName(const ParameterBlock& block, int entry, int id)
{
    switch (block.index) {
    case BlockIndex::TableEntry: return QString::asprintf("%s %d (0x%02X)", block.name, entry, id);
    case BlockIndex::HeadGroup: return QString::asprintf("%s heads %d-%d (0x%02X)", block.name, entry, entry + 3, id);
    default: return QString::asprintf("%s (0x%02X)", block.name, id);
    }
}

QString HeadName(int head) { return QStringLiteral("Head %1").arg(head); }

// ---- the runs

struct RunReport {
    QStringList failedBlocks;  // not answered (backup), not sent (restore)
    QStringList failedFiles;   // settings files that refused a write
};

// One backup or restore with the link open: the page's frame and head-board link, its data folder, and the
// bar moved through the page.
class ParameterRun {
public:
    ParameterRun(CHeadBoardLink& link, CommandFrame& frame, QString dataFolder, std::function<void(int)> bar,
                 const std::atomic<bool>& stop)
        : m_link(link), m_frame(frame), m_dataFolder(std::move(dataFolder)), m_bar(std::move(bar)), m_stop(stop)
    {}

    RunReport BackupParameters() { return RunSteps(true); }
    RunReport RestoreParameters() { return RunSteps(false); }

private:
    RunReport RunSteps(bool backup)
    {
        for (const Step& step : kSteps) {
            if (m_stop.load())
                break;
            switch (step.kind) {
            case StepKind::Block:
                if (backup)
                    BackupBlock(step);
                else
                    RestoreBlock(step);
                break;
            case StepKind::Heads:
                for (int head = 0; head < kHeads && !m_stop.load(); ++head) {
                    if (backup)
                        BackupHead(head);
                    else
                        RestoreHead(head);
                    Bar(backup ? step.backupBar + step.backupBarPerHead * head
                               : step.restoreBar + step.restoreBarPerHead * head);
                }
                break;
            case StepKind::MachineFlags:
                if (backup) {
                    GetPrimerPrintVarnish();
                    GetUvLampType();
                }
                break;
            }
        }
        return m_report;
    }

    void Bar(int pos)
    {
        if (pos >= 0)
            m_bar(pos);
    }

    // ---- the files

    QString Path(Ini file) const { return m_dataFolder + QLatin1Char('/') + IniPath(file); }

    void Refused(Ini file)
    {
        if (!m_report.failedFiles.contains(IniPath(file)))
            m_report.failedFiles << IniPath(file);
    }

    // The backup's text of a value read from the machine; nothing for a value the key does not take.
    static std::optional<QString> BackupText(const KeyRule& rule, double value)
    {
        if (rule.flags & NotBackedUp)
            return std::nullopt;
        if (rule.flags & Limited)
            value = std::clamp(value, rule.low, rule.high);
        if ((rule.flags & SkipZero) && value == 0.0)
            return std::nullopt;
        return FormatValue(value, rule.format);
    }

    void Store(const KeyRule& rule, const QString& section, const QString& key, const QString& text)
    {
        if (!WriteSettingText(Path(rule.file), section, key, text))
            Refused(rule.file);
    }

    // The value the restore sends for a key; a missing key gets the rule's value, written back unless the
    // rule leaves it missing.
    double Stored(const KeyRule& rule, const QString& section, const QString& key)
    {
        const QString file = Path(rule.file);
        const QString text = ReadSettingRaw(file, section, key, QString());
        double value = rule.missing;
        if (text.isEmpty()) {
            if (!(rule.flags & LeftMissing) &&
                !WriteSettingText(file, section, key, FormatValue(rule.missing, rule.missingFormat)))
                Refused(rule.file);
        } else {
            value = rule.format == kWhole ? ParseIntC(text) : ParseRealC(text);
        }
        if (rule.flags & RoundFirst)
            value = ParseRealC(FormatValue(value, rule.format));
        return value;
    }

    // ---- blocks

    void BackupBlock(const Step& step)
    {
        const ParameterBlock& block = *step.block;
        if (block.readId < 0)
            return;
        for (int entry : EntriesOf(block)) {
            m_frame.Clear();
            const std::optional<std::vector<double>> values = ReadBlock(block, m_frame, entry);
            if (!values)
                m_report.failedBlocks << BlockName(block, entry, block.readId);
            for (std::size_t i = 0; i < block.values.size(); ++i) {
                const BlockValue& value = block.values[i];
                const KeyRule& rule = RuleOf(step, value);
                const int n = NumberOf(block, value, entry);
                const std::optional<QString> text = values ? BackupText(rule, (*values)[i]) : std::nullopt;
                if (text) {
                    Store(rule, Numbered(rule.section, n), Numbered(value.key, n), *text);
                    if (step.logged)
                        LogMessage("sKeyValue(%s)nValue(%d)", qUtf8Printable(*text), static_cast<int>((*values)[i]));
                }
                if (step.backupBarPerKey)
                    Bar(step.backupBar);
            }
            if (!step.backupBarPerKey)
                Bar(step.backupBar);
        }
    }

    void RestoreBlock(const Step& step)
    {
        const ParameterBlock& block = *step.block;
        for (int entry : EntriesOf(block)) {
            std::vector<double> values;
            for (const BlockValue& value : block.values) {
                const KeyRule& rule = RuleOf(step, value);
                const int n = NumberOf(block, value, entry);
                values.push_back(Stored(rule, Numbered(rule.section, n), Numbered(value.key, n)));
            }
            if (block.writeId < 0)
                continue;
            // A value out of its word's range keeps the whole frame from going out.
            if (!WriteBlock(block, m_frame, values, entry, 0))
                m_report.failedBlocks << BlockName(block, entry, block.writeId);
            Bar(step.restoreBar);
        }
    }

    // ---- heads

    void BackupHead(int head)
    {
        std::array<std::optional<QString>, std::size(kHeadKeys)> texts;
        for (std::size_t i = 0; i < std::size(kHeadKeys); ++i) {
            const HeadKey& k = kHeadKeys[i];
            std::optional<double> value;
            if (k.source == HeadSource::Param) {
                value = m_link.GetHeadParam(k.param, head);
            } else {
                const HeadRegister reg = k.source == HeadSource::Heater ? HeadRegister::HeaterCode : k.reg;
                if (const std::optional<std::uint16_t> word = m_link.ReadHeadRegister(head, reg))
                    value = k.source == HeadSource::Heater ? HeaterCodeToTemperature(*word) : *word;
            }
            if (value)
                texts[i] = BackupText(k.rule, *value);
        }
        if (std::any_of(texts.begin(), texts.end(), [](const auto& t) { return !t; }))
            m_report.failedBlocks << HeadName(head);
        for (std::size_t i = 0; i < std::size(kHeadKeys); ++i)
            if (texts[i])
                Store(kHeadKeys[i].rule, Numbered(kHeadKeys[i].rule.section, head),
                      QString::fromLatin1(kHeadKeys[i].rule.key), *texts[i]);
    }

    // The heater code a stored temperature goes back as: its own over the temperatures a head can be set
    // to, that of the lowest one (163) for any other and for a missing key, so that no head gets code 0.
    static int RestoredHeaterCode(int temperature)
    {
        constexpr int kLowest = 20;
        constexpr int kHighest = 60;
        return TemperatureToHeaterCode(temperature >= kLowest && temperature <= kHighest ? temperature : kLowest);
    }

    bool WriteRegister(int head, HeadRegister reg, double value)
    {
        if (!(value >= 0.0 && value <= 65535.0))
            return false;
        return m_link.WriteHeadRegister(head, reg, static_cast<std::uint16_t>(value));
    }

    void RestoreHead(int head)
    {
        std::array<double, std::size(kHeadKeys)> values{};
        for (std::size_t i = 0; i < std::size(kHeadKeys); ++i) {
            const KeyRule& rule = kHeadKeys[i].rule;
            values[i] = Stored(rule, Numbered(rule.section, head), QString::fromLatin1(rule.key));
        }
        // The registers in file order, the heater code last; then the head's parameters.
        bool sent = true;
        for (std::size_t i = 0; i < std::size(kHeadKeys); ++i) {
            const HeadKey& k = kHeadKeys[i];
            if (k.source == HeadSource::Register)
                sent = WriteRegister(head, k.reg, values[i]) && sent;
            else if (k.source == HeadSource::Heater)
                sent = WriteRegister(head, HeadRegister::HeaterCode, RestoredHeaterCode(static_cast<int>(values[i]))) &&
                       sent;
        }
        sent = m_link.OpHeadCommit(head) && sent;
        for (std::size_t i = 0; i < std::size(kHeadKeys); ++i)
            if (kHeadKeys[i].source == HeadSource::Param)
                sent = m_link.SetHeadParam(kHeadKeys[i].param, head, values[i], 0) && sent;
        if (!sent)
            m_report.failedBlocks << HeadName(head);
    }

    CHeadBoardLink& m_link;
    CommandFrame& m_frame;
    QString m_dataFolder;
    std::function<void(int)> m_bar;
    const std::atomic<bool>& m_stop;
    RunReport m_report;
};

QString ReportText(bool backup, const RunReport& report)
{
    if (report.failedBlocks.isEmpty() && report.failedFiles.isEmpty())
        return {};
    QString text =
        backup ? QStringLiteral("Parameters backup incomplete.") : QStringLiteral("Writing parameters incomplete.");
    if (!report.failedBlocks.isEmpty())
        text += (backup ? QStringLiteral("\nNot answered by the machine, settings kept: ")
                        : QStringLiteral("\nNot sent to the machine: ")) +
                report.failedBlocks.join(QStringLiteral(", "));
    if (!report.failedFiles.isEmpty())
        text += QStringLiteral("\nCould not be written: ") + report.failedFiles.join(QStringLiteral(", "));
    return text;
}

}  // namespace

CDlgPa::CDlgPa(QWidget* parent) : CPanelPage(kTemplate, parent)
{
    SetStatusTable(BusyStatusTable({IDC_RESTORE, IDC_BACKUP}));
    OnClicked(IDC_BACKUP, &CDlgPa::OnBnClickedBackup);
    OnClicked(IDC_RESTORE, &CDlgPa::OnBnClickedRestore);
}

CDlgPa::~CDlgPa()
{
    // The workers use the frame and the link; they end before the members go.
    JoinWorkers();
}

bool CDlgPa::OnInitDialog()
{
    CPanelPage::OnInitDialog();
    auto* bar = Item<CProgressCtrlX>(IDC_PROGRESS);
    bar->setFont(MakeLogFont(QStringLiteral("Arial"), 0, 700));
    bar->SetTextFormat(QStringLiteral("%d%%"));
    bar->SetTextColor(QColor(255, 255, 255), QColor(0, 0, 0));
    bar->SetGradientColors(QColor(0, 0, 255), QColor(0, 0, 128));
    // The bar keeps its length; its text is at most "100%".
    bar->setFixedSize(MapDialogUnits(343, 20));
    SetProgressRange(IDC_PROGRESS, 0, 100);
    SetProgressPos(IDC_PROGRESS, 0);
    auto* backup = Item<FooButton>(IDC_BACKUP);
    auto* restore = Item<FooButton>(IDC_RESTORE);
    SetupPanelButton(*backup, LanguageText("IDS_BACKUP_PARAMETERS"));
    SetupPanelButton(*restore, LanguageText("IDS_WRITE_PARAMETERS"));
    // One above the other, both as wide as the wider caption needs.
    const int width = std::max(backup->sizeHint().width(), restore->sizeHint().width());
    for (FooButton* button : {backup, restore}) {
        button->setFixedWidth(width);
        button->setSizePolicy(QSizePolicy::Fixed, button->sizePolicy().verticalPolicy());
    }
    return true;
}

void CDlgPa::OnDestroy() { m_headBoardLink.CloseLink(); }

void CDlgPa::OnStopWorkers() { m_bStop.store(true); }

// ---- handlers

// The language keys of both questions end in a blank.
void CDlgPa::OnBnClickedBackup() { StartRun(Run::Backup, "IDS_READ_PARA_FROM_M "); }

void CDlgPa::OnBnClickedRestore() { StartRun(Run::Restore, "IDS_WRITE_PARA_TO_M "); }

void CDlgPa::StartRun(Run run, const char* questionKey)
{
    // One run at a time: a second click before the status word disables the buttons asks nothing.
    if (m_bRunning.load())
        return;
    if (ui::AfxMessageBox(LanguageText(questionKey), ui::MB_OKCANCEL) == ui::IDCANCEL)
        return;
    // A run started while the question waited keeps its stop flag.
    if (m_bRunning.load())
        return;
    m_bStop.store(false);
    BeginOneWorker(*this, m_bRunning,
                   [this, run, notReady = LanguageText("IDS_MACHINE_NOT_READY")] { RunThreadProc(run, notReady); });
}

// ---- the worker

void CDlgPa::SetBar(int pos) { SetProgressPos(IDC_PROGRESS, pos); }

void CDlgPa::RunThreadProc(Run run, const QString& notReadyText)
{
    SetPanelStatus(StatusParamJobBusy);
    SetProgressRange(IDC_PROGRESS, 0, 100);
    SetBar(0);

    if (EngineOpenStep(m_nOpenResult) != 1) {
        // Nothing read, written or sent. The engine library counts every open that reached the printer.
        EngineCloseStep(m_nOpenResult);
        if (!m_bStop.load())
            ui::AfxMessageBox(notReadyText, ui::MB_OK | ui::MB_ICONWARNING);
        SetPanelStatus(StatusParamJobDone);
        return;
    }

    ParameterRun work(
        m_headBoardLink, m_frame, DataFolder(), [this](int pos) { SetBar(pos); }, m_bStop);
    const RunReport report = run == Run::Backup ? work.BackupParameters() : work.RestoreParameters();
    if (!m_bStop.load())
        SetBar(100);
    EngineCloseStep(m_nOpenResult);

    const QString text = ReportText(run == Run::Backup, report);
    if (!text.isEmpty() && !m_bStop.load())
        ui::AfxMessageBox(text, ui::MB_OK | ui::MB_ICONWARNING);
    SetPanelStatus(StatusParamJobDone);
}
