/*
 * Builds the ink ID page from a layout table of two labelled lists, a value field and three
 * buttons, and turns each click into one engine call on the cartridge memory. OnInitDialog offers
 * channels 0 to 7 and positions 0 to 31 and selects 0 in both. Each handler hands RunOnLink a
 * capture-free function that receives the chosen channel, position and typed value.
 */
#include "panel/pages/CDlgInkId.h"

#include "engine/TolvarPR880XT.h"
#include "panel/pages/WorkerSteps.h"
#include "platform/ui/DataExchange.h"

namespace {

using ui::Kind;

const ui::Template kTemplate{
    CDlgInkId::IDD,
    "",
    440,
    280,
    {
        {CDlgInkId::IDC_LABEL_CHANNEL, Kind::Label, "Channel :", 0, {0, 0}},
        {CDlgInkId::IDC_CHANNEL, Kind::DropDownList, "", 0, {0, 1}},
        {CDlgInkId::IDC_LABEL_POSITION, Kind::Label, "Pos :", 0, {1, 0}},
        {CDlgInkId::IDC_POSITION, Kind::DropDownList, "", 0, {1, 1}},
        {CDlgInkId::IDC_LABEL_VALUE, Kind::Label, "Value :", 0, {2, 0}},
        {CDlgInkId::IDC_VALUE, Kind::Edit, "", 0, {2, 1}},
        {CDlgInkId::IDC_READ_EEPROM, Kind::PushButton, "Read EEPROM", 0, {3, 0}},
        {CDlgInkId::IDC_WRITE_EEPROM, Kind::PushButton, "Write EEPROM", 0, {3, 1}},
        {CDlgInkId::IDC_READ_INK_ID, Kind::PushButton, "Read Ink ID", ui::Beside, {3, 1}},
    },
    {{CDlgInkId::IDC_READ_EEPROM, CDlgInkId::IDC_WRITE_EEPROM, CDlgInkId::IDC_READ_INK_ID}},
};

// The list index is passed on as the number itself, so channel entry 3 is channel 3 and position
// entry 31 is position 31.
constexpr int kChannels = 8;
constexpr int kPositions = 32;

}  // namespace

CDlgInkId::CDlgInkId(QWidget* parent) : CPanelPage(kTemplate, parent)
{
    OnClicked(IDC_READ_EEPROM, &CDlgInkId::OnBnClickedReadEeprom);
    OnClicked(IDC_WRITE_EEPROM, &CDlgInkId::OnBnClickedWriteEeprom);
    OnClicked(IDC_READ_INK_ID, &CDlgInkId::OnBnClickedReadInkId);
}

bool CDlgInkId::OnInitDialog()
{
    SetEditReadOnly(IDC_CHANNEL, true);
    SetEditReadOnly(IDC_POSITION, true);
    for (int channel = 0; channel < kChannels; ++channel)
        AddString(IDC_CHANNEL, QString::asprintf("%d", channel));
    for (int position = 0; position < kPositions; ++position)
        AddString(IDC_POSITION, QString::asprintf("%d", position));
    SetCurSel(IDC_CHANNEL, 0);
    SetCurSel(IDC_POSITION, 0);
    m_nValue = 0;
    UpdateData(false);
    return true;
}

void CDlgInkId::DoDataExchange(ui::DataExchange& dx) { dx.Text(IDC_VALUE, m_nValue); }

void CDlgInkId::RunOnLink(void (*call)(int channel, int position, int value))
{
    if (!UpdateData(true))
        return;
    // The open step records its result in m_nOpenResult; a result of -7 returns before the call
    // and before any close.
    if (EngineOpenStep(m_nOpenResult) == -7)
        return;
    // A printer that is not ready still gets the call.
    call(GetCurSel(IDC_CHANNEL), GetCurSel(IDC_POSITION), m_nValue);
    // The close follows the call on the same thread, so the link is held for this one call only.
    EngineCloseStep(m_nOpenResult);
}

void CDlgInkId::OnBnClickedReadEeprom()
{
    // The read passes value 0 and 0 as the last argument, the write below passes the typed value
    // and 1; Read Ink ID uses only the channel.
    RunOnLink([](int channel, int position, int) { EngineInkEeprom(channel, position, 0, 0); });
}

void CDlgInkId::OnBnClickedWriteEeprom()
{
    RunOnLink([](int channel, int position, int value) { EngineInkEeprom(channel, position, value, 1); });
}

void CDlgInkId::OnBnClickedReadInkId()
{
    RunOnLink([](int channel, int, int) { EngineReadInkId(channel); });
}
