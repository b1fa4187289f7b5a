#include "panel/pages/CDlgPhVCpe.h"

#include "common/FooButton.h"
#include "common/SettingValue.h"
#include "panel/machine/ParameterBlocks.h"
#include "panel/pages/WorkerSteps.h"
#include "panel/machine/HeadDriveCodes.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

using ui::Kind;
using P = CDlgPhVCpe;

// The field ids of row MaxT skip 1077 and 1078, which are Save and Read.
constexpr int kFieldIds[P::RowCount][P::kHeads] = {
    {1065, 1067, 1069, 1071, 1073, 1075, 1079, 1081},
    {1083, 1085, 1087, 1089, 1091, 1093, 1095, 1097},
    {1099, 1101, 1103, 1105, 1107, 1109, 1111, 1113},
    {1115, 1117, 1119, 1121, 1123, 1125, 1127, 1129},
};

// What each row holds: its label, the step of its up-down controls, its range, how it is shown and the
// settings key of a head's value (MaxT, MaxTDs, MinTDs in MachineICBCpe.ini; the drop speed in
// MachineICB.ini).
struct RowRule {
    const char* label;
    double step;
    double maximum;
    int decimals;
    const char* key;
};
constexpr RowRule kRows[P::RowCount] = {
    {"1", 1.0, 50.0, 0, "Head%1MaxT"},
    {"2", 0.05, 20.0, 2, "Head%1MaxTDs"},
    {"3", 0.1, 20.0, 1, "DefaultDropSpeed"},
    {"4", 0.05, 20.0, 2, "Head%1MinTDs"},
};

// Columns: the row labels, then a field and its up-down control per head. The empty column headers share
// the mode list's row (made first, so that the list lies over them), so that the table follows the list
// without an empty row. The mode list (from the row labels' column) and each button span two heads'
// columns, wide enough for them, so that every head's column is as wide as its field and up-down.
ui::Template MakeTemplate()
{
    std::vector<ui::Control> controls;
    for (int head = 0; head < P::kHeads; ++head)
        controls.push_back({P::IDC_HEADER_FIRST + head, Kind::LabelCenter, "", 0, {0, 1 + 2 * head, 1, 2}});
    controls.push_back({P::IDC_MODE, Kind::DropDownList, "", 0, {0, 0, 1, 5}});
    controls.push_back({P::IDC_MODE_NOTE, Kind::Label, "", 0, {0, 5, 1, 4}});
    for (int row = 0; row < P::RowCount; ++row) {
        controls.push_back({P::IDC_ROW_LABEL_FIRST + row, Kind::Label, kRows[row].label, 0, {1 + row, 0}});
        for (int head = 0; head < P::kHeads; ++head) {
            const unsigned hidden = head < P::kShownHeads ? 0u : static_cast<unsigned>(ui::Hidden);
            const int id = kFieldIds[row][head];
            controls.push_back({id, Kind::Edit, "", ui::ReadOnly | ui::CenterText | hidden, {1 + row, 1 + 2 * head}});
            controls.push_back({id + 1, Kind::UpDown, "", hidden, {1 + row, 2 + 2 * head}});
        }
    }
    controls.push_back({P::IDC_READ, Kind::PushButton, "Read", 0, {5, 1, 1, 4}, 0, ui::make<FooButton>});
    controls.push_back({P::IDC_SAVE, Kind::PushButton, "Save", 0, {5, 5, 1, 4}, 0, ui::make<FooButton>});
    controls.push_back({P::IDC_STATUS, Kind::Label, "Static", 0, {6, 0, 1, 1 + 2 * P::kHeads}});
    return {P::IDD, "", 427, 200, std::move(controls)};
}

const ui::Template kTemplate = MakeTemplate();

// The widest value a field shows: "20.00".
const QString kWidestValue = QStringLiteral("00.00");

}  // namespace

int CDlgPhVCpe::FieldId(int row, int head) { return kFieldIds[row][head]; }

CDlgPhVCpe::CDlgPhVCpe(QWidget* parent) : CPanelPage(kTemplate, parent)
{
    SetStatusTable(BusyStatusTable({IDC_READ, IDC_SAVE}));
    OnClicked(IDC_READ, &CDlgPhVCpe::OnBnClickedRead);
    OnClicked(IDC_SAVE, &CDlgPhVCpe::OnBnClickedSave);
    OnCommand(IDC_MODE, ui::Notify::SelChange, &CDlgPhVCpe::OnSelChangeMode);
    for (int row = 0; row < RowCount; ++row)
        for (int head = 0; head < kHeads; ++head)
            OnDeltaPos(FieldId(row, head) + 1, [this, row, head](int, int delta) {
                OnDeltaPosField(row, head, delta);
                return false;
            });
}

CDlgPhVCpe::~CDlgPhVCpe()
{
    // The workers use the members below; they end before the members go.
    JoinWorkers();
}

bool CDlgPhVCpe::OnInitDialog()
{
    CPanelPage::OnInitDialog();
    SetEditReadOnly(IDC_MODE, true);
    AddString(IDC_MODE, QStringLiteral("Preminum"));
    SetCurSel(IDC_MODE, 0);
    for (int row = 0; row < RowCount; ++row) {
        for (int head = 0; head < kHeads; ++head) {
            const int id = FieldId(row, head);
            SetRange(id + 1, 0, row == RowMaxT || row == RowDropSpeed ? 50 : 20);
            SizeEditToText(id, kWidestValue);
        }
    }
    SetupPanelButton(*Item<FooButton>(IDC_READ), QStringLiteral("Read"));
    SetupPanelButton(*Item<FooButton>(IDC_SAVE), QStringLiteral("Save"));
    m_nMode = GetCurSel(IDC_MODE);
    LoadDriveTable();
    return true;
}

QString CDlgPhVCpe::ModeSection(int mode) const
{
    return mode == 1 ? QStringLiteral("Plus") : QStringLiteral("Premium");
}

// ---- handlers

void CDlgPhVCpe::OnDeltaPosField(int row, int head, int delta)
{
    // The step starts from the value as shown.
    TakeFieldTexts();
    double& value = m_table[static_cast<std::size_t>(Index(row, head))];
    value += delta > 0 ? kRows[row].step : -kRows[row].step;
    value = std::clamp(value, 0.0, kRows[row].maximum);
    ShowDriveTable();
}

void CDlgPhVCpe::OnBnClickedRead()
{
    TakeFieldTexts();
    m_nMode = GetCurSel(IDC_MODE);
    BeginThread([this] { ReadThreadProc(); });
}

void CDlgPhVCpe::OnBnClickedSave()
{
    TakeFieldTexts();
    m_nMode = GetCurSel(IDC_MODE);
    BeginThread([this, table = m_table, mode = m_nMode] { SaveThreadProc(table, mode); });
}

void CDlgPhVCpe::OnSelChangeMode()
{
    m_nMode = GetCurSel(IDC_MODE);
    LoadDriveTable();
}

// ---- the table and its fields

void CDlgPhVCpe::TakeFieldTexts()
{
    for (int row = 0; row < RowCount; ++row)
        for (int head = 0; head < kHeads; ++head)
            m_table[static_cast<std::size_t>(Index(row, head))] = ParseRealC(GetDlgItemText(FieldId(row, head)));
}

void CDlgPhVCpe::ShowDriveTable()
{
    for (int row = 0; row < RowCount; ++row)
        for (int head = 0; head < kHeads; ++head)
            SetDlgItemText(FieldId(row, head), QString::asprintf("%.*f", kRows[row].decimals,
                                                                 m_table[static_cast<std::size_t>(Index(row, head))]));
}

void CDlgPhVCpe::LoadDriveTable()
{
    // A missing key is written back at once: MaxT with one decimal here, though Save stores it whole.
    const QString table = DataFile(QStringLiteral("UserData/MachineICBCpe.ini"));
    const QString section = ModeSection(m_nMode);
    for (int head = 0; head < kHeads; ++head)
        for (int row : {RowMaxT, RowMaxTDs, RowMinTDs})
            m_table[static_cast<std::size_t>(Index(row, head))] = ReadSettingReal(
                table, section, QString::fromLatin1(kRows[row].key).arg(head), 0.0, row == RowMaxT ? 1 : 2);
    const QString heads = DataFile(QStringLiteral("UserData/MachineICB.ini"));
    for (int head = 0; head < kHeads; ++head)
        m_table[static_cast<std::size_t>(Index(RowDropSpeed, head))] =
            ReadSettingReal(heads, QStringLiteral("Head%1").arg(head), QString::fromLatin1(kRows[RowDropSpeed].key),
                            kDropSpeedDefault, 1);
    ShowDriveTable();
}

void CDlgPhVCpe::SaveDriveTable(const DriveTable& values, int mode)
{
    const QString table = DataFile(QStringLiteral("UserData/MachineICBCpe.ini"));
    const QString section = ModeSection(mode);
    for (int head = 0; head < kHeads; ++head)
        for (int row : {RowMaxT, RowMaxTDs, RowMinTDs})
            WriteSettingReal(table, section, QString::fromLatin1(kRows[row].key).arg(head),
                             values[static_cast<std::size_t>(Index(row, head))], kRows[row].decimals);
    const QString heads = DataFile(QStringLiteral("UserData/MachineICB.ini"));
    for (int head = 0; head < kHeads; ++head)
        WriteSettingReal(heads, QStringLiteral("Head%1").arg(head), QString::fromLatin1(kRows[RowDropSpeed].key),
                         values[static_cast<std::size_t>(Index(RowDropSpeed, head))], 1);
}

// ---- the machine's table

bool CDlgPhVCpe::EncodeDriveTable(const DriveTable& table, CommandFrame& first, CommandFrame& second)
{
    // Per head of a group, in the block's order: MaxT, MaxTDs, DropSpeed, MinTDs.
    const auto encode = [&](CommandFrame& frame, int group) {
        std::array<double, 16> values{};
        for (int i = 0; i < 4; ++i)
            for (int row : {RowMaxT, RowMaxTDs, RowDropSpeed, RowMinTDs})
                values[static_cast<std::size_t>(4 * i + row)] = table[static_cast<std::size_t>(Index(row, group + i))];
        return EncodeBlock(blocks::DriveTable, frame, values, group);
    };
    const bool firstFits = encode(first, 0);
    const bool secondFits = encode(second, 4);
    return firstFits && secondFits;
}

void CDlgPhVCpe::SendDriveTable(CommandFrame& first, CommandFrame& second)
{
    first.Write(blocks::DriveTable.writeId);
    second.Write(blocks::DriveTable.writeId);
}

std::optional<CDlgPhVCpe::DriveTable> CDlgPhVCpe::ReadDriveTable()
{
    // The second request goes out in the frame that holds the first reply, with only its group word changed.
    CommandFrame frame;
    DriveTable table{};
    for (int group : {0, 4}) {
        const std::optional<std::vector<double>> values = ReadBlock(blocks::DriveTable, frame, group);
        if (!values)
            return std::nullopt;
        for (int i = 0; i < 4; ++i)
            for (int row : {RowMaxT, RowMaxTDs, RowDropSpeed, RowMinTDs})
                table[static_cast<std::size_t>(Index(row, group + i))] =
                    (*values)[static_cast<std::size_t>(4 * i + row)];
    }
    return table;
}

// ---- the jobs

int CDlgPhVCpe::OpenMachine(std::atomic<int>& openResult)
{
    // A new job clears what an earlier one reported.
    SetDlgItemText(IDC_STATUS, QString());
    return EngineConnectStep(*this, openResult, IDC_STATUS);
}

void CDlgPhVCpe::ReadThreadProc()
{
    SetPanelStatus(StatusParamJobBusy);
    // Each job keeps its own open result: a read beside a save never closes the other's link.
    std::atomic<int> openResult{0};
    if (OpenMachine(openResult) == 1) {
        // The table is taken from the machine's reply on the user-interface thread.
        const std::optional<DriveTable> table = ReadDriveTable();
        if (table) {
            RunOnUi([&] {
                m_table = *table;
                ShowDriveTable();
            });
        } else {
            SetDlgItemText(IDC_STATUS, QStringLiteral("Read fail"));
        }
    }
    // The engine library counts every open that reached the printer, ready or not.
    EngineCloseStep(openResult);
    SetPanelStatus(StatusParamJobDone);
}

void CDlgPhVCpe::SaveThreadProc(const DriveTable& table, int mode)
{
    SetPanelStatus(StatusParamJobBusy);
    std::atomic<int> openResult{0};
    if (OpenMachine(openResult) == 1) {
        CommandFrame first;
        CommandFrame second;
        if (EncodeDriveTable(table, first, second)) {
            SaveDriveTable(table, mode);
            SendDriveTable(first, second);
        } else {
            // Neither the files nor the machine get a table the machine cannot hold.
            SetDlgItemText(IDC_STATUS, QStringLiteral("Value out of range, nothing saved"));
        }
    }
    EngineCloseStep(openResult);
    SetPanelStatus(StatusParamJobDone);
}
