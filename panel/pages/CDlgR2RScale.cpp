#include "panel/pages/CDlgR2RScale.h"

#include "common/FooButton.h"
#include "common/SettingValue.h"
#include "panel/machine/ParameterBlocks.h"
#include "panel/pages/WorkerSteps.h"
#include "platform/ui/MessageBox.h"

#include <cstdint>
#include <optional>

namespace {

const ui::Template kTemplate = CScaleSettingPage::MakeTemplate(
    CDlgR2RScale::IDD, {{CDlgR2RScale::IDC_READ, ui::Kind::PushButton, "Read", 0, {2, 4}, 0, ui::make<FooButton>}});

const QString kSettings = QStringLiteral("Settings");
const QString kScaleKey = QStringLiteral("XPulseToMmR2R");
const QString kFactorKey = QStringLiteral("XPulseToMmR2R_ScaleFactor");

// The key holds millimetres per pulse; the page shows them per million pulses.
constexpr double kMultiplier = 1000000.0;

}  // namespace

CDlgR2RScale::CDlgR2RScale(QWidget* parent) : CScaleSettingPage(kTemplate, parent)
{
    SetStatusTable(BusyStatusTable({IDC_SAVE, IDC_READ}));
    OnClicked(IDC_CALCULATE, &CDlgR2RScale::OnBnClickedCalculate);
    OnClicked(IDC_SAVE, &CDlgR2RScale::OnBnClickedSave);
    OnClicked(IDC_READ, &CDlgR2RScale::OnBnClickedRead);
}

bool CDlgR2RScale::OnInitDialog()
{
    SetUpControls({{IDC_CALCULATE, "IDS_CALCULATE_SCALE"}, {IDC_SAVE, "IDS_SAVE"}, {IDC_READ, "IDS_READ"}});
    const QString stored = ReadSettingRaw(MediaSettingsFile(), kSettings, kScaleKey, {});
    if (!stored.isEmpty()) {
        SetScale(ParseRealC(stored) * kMultiplier);
    } else {
        m_dScale = 5038.0;
        m_strScale = QStringLiteral("5038");
        WriteSettingText(MediaSettingsFile(), kSettings, kScaleKey, QStringLiteral("0.00503800"));
    }
    m_strImageLength = QStringLiteral("500");
    m_strPrintLength = QStringLiteral("500");
    UpdateData(false);
    return true;
}

// No printer traffic: the scale is corrected from the two lengths.
void CDlgR2RScale::OnBnClickedCalculate()
{
    UpdateData(true);
    CorrectScale(ReadSettingReal(MediaSettingsFile(), kSettings, kFactorKey, 1.5, 1));
    UpdateData(false);
}

void CDlgR2RScale::OnBnClickedSave()
{
    UpdateData(true);
    const std::optional<double> scale = TypedScale();
    if (!scale)
        return;
    // The printer takes the scale in whole tenths, in one 16-bit word: a scale the word cannot hold, and one
    // that would go out as 0 (no scale at all), is refused before anything is stored or sent.
    const double mmPerPulse = *scale / kMultiplier;
    const std::optional<std::uint16_t> word = ScaledMagnitude(mmPerPulse, blocks::XPulseToMmR2R.values[0].scale);
    if (!word || *word == 0) {
        ui::AfxMessageBox(QStringLiteral("Enter a number from %1 to %2.").arg(kMinScale).arg(kMaxScale),
                          ui::MB_ICONWARNING);
        GetDlgItem(IDC_SCALE)->setFocus();
        return;
    }
    m_dScale = *scale;
    const QString file = MediaSettingsFile();
    const bool stored = WriteSettingReal(file, kSettings, kScaleKey, mmPerPulse, 7);

    const int openResult = EngineOpenStep(m_nOpenResult);
    bool sent = false;
    if (openResult == 1) {
        const double values[] = {mmPerPulse};
        sent = WriteBlock(blocks::XPulseToMmR2R, m_frame, values, 0, 1);
    }
    EngineCloseStep(m_nOpenResult);

    if (!stored)
        ui::AfxMessageBox(QStringLiteral("Save fail: %1").arg(file), ui::MB_ICONWARNING);
    else if (sent)
        ui::AfxMessageBox(QStringLiteral("Save OK"));
    else
        ui::AfxMessageBox(openResult == -7 ? QStringLiteral("Tcp connect fail") : QStringLiteral("Machine not ready"),
                          ui::MB_ICONWARNING);
}

void CDlgR2RScale::OnBnClickedRead()
{
    if (EngineOpenStep(m_nOpenResult) == 1) {
        // The request goes out with the frame as the last exchange left it; the block has no index word.
        const auto values = ReadBlock(blocks::XPulseToMmR2R, m_frame);
        // Only a reply with a scale above 0 is stored: a failed request, a sign code other than 1 or 2 (which
        // reads as 0), a negative scale or 0 keep the stored one.
        if (values && values->front() > 0.0) {
            SetScale(values->front() * kMultiplier);
            WriteSettingReal(MediaSettingsFile(), kSettings, kScaleKey, m_dScale / kMultiplier, 7);
            // Only the scale: the lengths keep what the operator typed.
            SetDlgItemText(IDC_SCALE, m_strScale);
        }
    }
    EngineCloseStep(m_nOpenResult);
}
