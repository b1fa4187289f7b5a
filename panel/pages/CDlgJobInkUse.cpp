#include "panel/pages/CDlgJobInkUse.h"

#include "common/FooButton.h"
#include "common/LogMessage.h"
#include "common/SettingValue.h"
#include "engine/TolvarPR880XT.h"
#include "panel/pages/WorkerSteps.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"

#include <cstdint>
#include <cstring>

namespace {

using ui::Kind;
using ui::make;

// A column of ink use and a column of prices, a row per channel, then the totals.
const ui::Template kTemplate{
    CDlgJobInkUse::IDD,
    "",
    440,
    280,
    {
        {CDlgJobInkUse::IDC_LABEL_CC, Kind::Label, "CC :", ui::Header, {0, 1}},
        {CDlgJobInkUse::IDC_LABEL_PRICE, Kind::Label, "Price / L :", ui::Header, {0, 2}},
        {-1, Kind::Label, "K", 0, {1, 0}},
        {CDlgJobInkUse::IDC_INK_K, Kind::Edit, "", ui::ReadOnly, {1, 1}},
        {CDlgJobInkUse::IDC_PRICE_K, Kind::Edit, "", 0, {1, 2}},
        {-1, Kind::Label, "C", 0, {2, 0}},
        {CDlgJobInkUse::IDC_INK_C, Kind::Edit, "", ui::ReadOnly, {2, 1}},
        {CDlgJobInkUse::IDC_PRICE_C, Kind::Edit, "", 0, {2, 2}},
        {-1, Kind::Label, "M", 0, {3, 0}},
        {CDlgJobInkUse::IDC_INK_M, Kind::Edit, "", ui::ReadOnly, {3, 1}},
        {CDlgJobInkUse::IDC_PRICE_M, Kind::Edit, "", 0, {3, 2}},
        {-1, Kind::Label, "Y", 0, {4, 0}},
        {CDlgJobInkUse::IDC_INK_Y, Kind::Edit, "", ui::ReadOnly, {4, 1}},
        {CDlgJobInkUse::IDC_PRICE_Y, Kind::Edit, "", 0, {4, 2}},
        {-1, Kind::Label, "V", 0, {5, 0}},
        {CDlgJobInkUse::IDC_INK_V, Kind::Edit, "", ui::ReadOnly, {5, 1}},
        {CDlgJobInkUse::IDC_PRICE_V, Kind::Edit, "", 0, {5, 2}},
        {-1, Kind::Label, "W", 0, {6, 0}},
        {CDlgJobInkUse::IDC_INK_W, Kind::Edit, "", ui::ReadOnly, {6, 1}},
        {CDlgJobInkUse::IDC_PRICE_W, Kind::Edit, "", 0, {6, 2}},
        {-1, Kind::Label, "All", 0, {7, 0}},
        {CDlgJobInkUse::IDC_INK_ALL, Kind::Edit, "", ui::ReadOnly, {7, 1}},
        {CDlgJobInkUse::IDC_JOB_COST, Kind::Edit, "", ui::ReadOnly, {7, 2}},
        {CDlgJobInkUse::IDC_READ, Kind::PushButton, "Read", 0, {8, 0}, 0, make<FooButton>},
        {CDlgJobInkUse::IDC_LABEL_PRINT_TIME, Kind::Label, "Print time :", 0, {9, 0}},
        {CDlgJobInkUse::IDC_PRINT_TIME, Kind::Edit, "", ui::ReadOnly, {9, 1}},
    },
};

const QString kInkUseSection = QStringLiteral("JobInkUse");
const QString kPriceSection = QStringLiteral("JobInkPrice");

QString ChannelKey(int channel) { return QString::asprintf("Ch%d", channel); }

// A value of the ink settings: its number, 0 when it is none; `def` when the key is missing or empty.
double ReadInkValue(const QString& file, const QString& section, int channel, double def)
{
    const QString text = ReadSettingRaw(file, section, ChannelKey(channel), QString());
    return text.isEmpty() ? def : ParseRealC(text);
}

// A value as it reads back when shown with `format`.
double RoundedAs(const char* format, double value) { return ParseRealC(QString::asprintf(format, value)); }

}  // namespace

CDlgJobInkUse::CDlgJobInkUse(QWidget* parent) : CPanelPage(kTemplate, parent)
{
    SetStatusTable(BusyStatusTable({IDC_READ}));
    OnClicked(IDC_READ, &CDlgJobInkUse::OnBnClickedRead);
}

CDlgJobInkUse::~CDlgJobInkUse()
{
    // The worker writes into the page; it ends before the page goes.
    JoinWorkers();
}

QString CDlgJobInkUse::InkFile() const { return DataFile(QStringLiteral("UserData/MachineInk.ini")); }

bool CDlgJobInkUse::OnInitDialog()
{
    SetDlgItemText(IDC_LABEL_CC, LanguageText("IDS_CC"));
    SetDlgItemText(IDC_LABEL_PRICE, LanguageText("IDS_PRICE"));
    SetDlgItemText(IDC_LABEL_PRINT_TIME, LanguageText("IDS_PRINT_TIME"));
    SetupPanelButton(*Item<FooButton>(IDC_READ), LanguageText("IDS_READ"));
    ReadInkUse();
    ReadPrices();
    ComputeJobCost();
    UpdateData(false);
    return true;
}

void CDlgJobInkUse::DoDataExchange(ui::DataExchange& dx)
{
    for (int channel = 0; channel < kChannels; ++channel)
        dx.Text(kPriceIds[static_cast<std::size_t>(channel)], m_dPrice[static_cast<std::size_t>(channel)]);
    dx.Text(IDC_JOB_COST, m_dJobCost);
}

// ---- the ink settings

void CDlgJobInkUse::ReadInkUse()
{
    const QString file = InkFile();
    double total = 0.0;
    for (int channel = 0; channel < kChannels; ++channel) {
        const double inkUse = ReadInkValue(file, kInkUseSection, channel, 0.0);
        m_dInkUse[static_cast<std::size_t>(channel)] = inkUse;
        SetDlgItemText(IDC_INK_K + channel, QString::asprintf("%.5f", inkUse));
        total += inkUse;
    }
    SetDlgItemText(IDC_INK_ALL, QString::asprintf("%.5f", total));
}

void CDlgJobInkUse::ReadPrices()
{
    const QString file = InkFile();
    for (int channel = 0; channel < kChannels; ++channel)
        m_dPrice[static_cast<std::size_t>(channel)] =
            RoundedAs("%.1f", ReadInkValue(file, kPriceSection, channel, kDefaultPrice));
}

bool CDlgJobInkUse::WritePrices()
{
    const QString file = InkFile();
    bool written = true;
    for (int channel = 0; channel < kChannels; ++channel)
        written &=
            WriteSettingReal(file, kPriceSection, ChannelKey(channel), m_dPrice[static_cast<std::size_t>(channel)], 1);
    return written;
}

void CDlgJobInkUse::ComputeJobCost()
{
    double cost = 0.0;
    for (std::size_t channel = 0; channel < kChannels; ++channel)
        cost += m_dPrice[channel] / 1000.0 * m_dInkUse[channel];
    m_dJobCost = RoundedAs("%.2f", cost);
}

// ---- Read

void CDlgJobInkUse::OnBnClickedRead()
{
    // A price that is no number ends it here: nothing is written and the printer is not asked.
    if (!UpdateData(true))
        return;
    // The prices typed would be gone at the next start: the operator is told.
    if (!WritePrices())
        ui::AfxMessageBox(QStringLiteral("Save fail"), ui::MB_OK);
    ReadInkUse();
    // The cost of the prices as typed; the file holds them to one decimal.
    ComputeJobCost();
    UpdateData(false);
    // One print-time read at a time. The status word is shared, so another page's job that ends enables Read
    // while a read still waits on the printer: that press has stored and costed the prices, and the running
    // read is the one that shows the print time.
    BeginOneWorker(*this, m_bWorking, [this] { PrintTimeThreadProc(); });
}

void CDlgJobInkUse::PrintTimeThreadProc()
{
    SetPanelStatus(StatusParamJobBusy);
    if (EngineOpenStep(m_nOpenResult) == 1) {
        std::int32_t buffer[15] = {};  // hours, minutes, seconds, then what this page does not read
        // A printer that does not answer leaves the field as it was.
        if (GetJobPrintTime(buffer)) {
            const QString text = QString::asprintf("%02d : %02d : %02d", buffer[0], buffer[1], buffer[2]);
            LogMessage("%s", qUtf8Printable(text));
            SetDlgItemText(IDC_PRINT_TIME, text);
        }
    }
    // A printer that answered, though not ready, holds the link for us too.
    EngineCloseStep(m_nOpenResult);
    SetPanelStatus(StatusParamJobDone);
}
