/*
 * Runs the band offset page. It lays its controls out from a template, reads the band offset from
 * the media settings when it starts, and writes it back on Save. Read and Test Print each run a
 * worker thread, and StartWorker admits one at a time. The read worker connects, fetches eight
 * version words, formats each into its control and closes, setting a busy status before the work
 * and a done status after it. The test print worker hands the stored command to the shared test
 * pattern routine.
 */
#include "panel/pages/CDlgBandOffset.h"

#include "common/FooButton.h"
#include "common/SettingValue.h"
#include "panel/machine/CommandFrame.h"
#include "panel/pages/SpinStep.h"
#include "panel/pages/WorkerSteps.h"
#include "platform/ui/DataExchange.h"

namespace {

using ui::Kind;
using ui::make;
using Page = CDlgBandOffset;

// The eight versions, each label beside its value, and Read; the band offset controls, hidden, last.
const ui::Template kTemplate{
    Page::IDD,
    "",
    316,
    200,
    {
        {Page::IDC_LABEL_MOTION_FW, Kind::Label, "Motion Firmware Version :", 0, {0, 0}},
        {Page::IDC_MOTION_FW, Kind::Label, "", 0, {0, 1, 1, 3}},
        {Page::IDC_LABEL_MOTION_FPGA, Kind::Label, "Motion FPGA Version :", 0, {1, 0}},
        {Page::IDC_MOTION_FPGA, Kind::Label, "", 0, {1, 1, 1, 3}},
        {Page::IDC_LABEL_INK_ID_1, Kind::Label, "Ink ID Board 1 Version :", 0, {2, 0}},
        {Page::IDC_INK_ID_1, Kind::Label, "", 0, {2, 1, 1, 3}},
        {Page::IDC_LABEL_INK_ID_2, Kind::Label, "Ink ID Board 2 Version :", 0, {3, 0}},
        {Page::IDC_INK_ID_2, Kind::Label, "", 0, {3, 1, 1, 3}},
        {Page::IDC_LABEL_ENGINE_1, Kind::Label, "Engine Board 1 Version :", 0, {4, 0}},
        {Page::IDC_ENGINE_1, Kind::Label, "", 0, {4, 1, 1, 3}},
        {Page::IDC_LABEL_ENGINE_2, Kind::Label, "Engine Board 2 Version :", 0, {5, 0}},
        {Page::IDC_ENGINE_2, Kind::Label, "", 0, {5, 1, 1, 3}},
        {Page::IDC_LABEL_KEST, Kind::Label, "KEST Board Version :", 0, {6, 0}},
        {Page::IDC_KEST, Kind::Label, "", 0, {6, 1, 1, 3}},
        {Page::IDC_LABEL_DATA_BRIDGE, Kind::Label, "Data Bridge Version :", 0, {7, 0}},
        {Page::IDC_DATA_BRIDGE, Kind::Label, "", 0, {7, 1, 1, 3}},
        {Page::IDC_READ, Kind::PushButton, "Read", 0, {8, 0}, 0, make<FooButton>},

        // The band offset: built, never shown.
        {Page::IDC_LABEL_BAND_OFFSET, Kind::Label, "Band Offset :", ui::Hidden, {9, 0}},
        {Page::IDC_LABEL_ADJUSTMENT, Kind::Label, "Adjustment :", ui::Hidden, {9, 1}},
        {Page::IDC_BAND_OFFSET, Kind::Edit, "", ui::Hidden | ui::ReadOnly | ui::CenterText, {10, 0}},
        {Page::IDC_SPIN, Kind::UpDown, "", ui::Hidden, {10, 1}},
        {Page::IDC_LABEL_UNIT, Kind::Label, "dot / 720dpi", ui::Hidden, {10, 2}},
        {Page::IDC_SAVE, Kind::PushButton, "Save", ui::Hidden, {11, 0}, 0, make<FooButton>},
        {Page::IDC_TEST_PRINT, Kind::PushButton, "Test Print", ui::Hidden, {11, 1}, 0, make<FooButton>},
        {Page::IDC_STATUS, Kind::Label, "", ui::Hidden, {12, 0, 1, 4}},
    },
};

// The controls of the version words 0..7: the KEST board's word (4) comes before the engine boards'.
constexpr int kVersionControls[8] = {Page::IDC_MOTION_FW, Page::IDC_MOTION_FPGA, Page::IDC_INK_ID_1,
                                     Page::IDC_INK_ID_2,  Page::IDC_KEST,        Page::IDC_ENGINE_1,
                                     Page::IDC_ENGINE_2,  Page::IDC_DATA_BRIDGE};

// Index of the version word shown in KEST form; the other seven use FormatVersion.
constexpr int kKestWord = 4;
// Step and limit handed to BindSpinStep along with the offset.
constexpr double kStep = 0.1;
constexpr double kLimit = 1000.0;

const QString kSettings = QStringLiteral("Settings");
const QString kBandOffsetKey = QStringLiteral("BandOffset");

}  // namespace

// Handlers are bound here; OnInitDialog sets the spin range and loads the value.
CDlgBandOffset::CDlgBandOffset(QWidget* parent) : CPanelPage(kTemplate, parent)
{
    OnClicked(IDC_TEST_PRINT, &CDlgBandOffset::OnBnClickedTestPrint);
    OnClicked(IDC_SAVE, &CDlgBandOffset::OnBnClickedSave);
    OnClicked(IDC_READ, &CDlgBandOffset::OnBnClickedRead);
    BindSpinStep(*this, IDC_SPIN, m_dBandOffset, kStep, kLimit);
}

CDlgBandOffset::~CDlgBandOffset()
{
    // The workers use the page; they end before it goes.
    JoinWorkers();
}

QString CDlgBandOffset::MediaFile() const
{
    return m_strProgramFolder.isEmpty() ? QString() : DataFile(QStringLiteral("UserData/MediaType/Default.ini"));
}

QString CDlgBandOffset::FormatVersion(std::uint16_t word)
{
    // Each group is a decimal quotient printed in hex: 10312 gives 1, 3 and 12, so "1.03-0C". The
    // top group is at most 6 for a 16-bit word.
    return QString::asprintf("%01X.%02X-%02X", word / 10000, word % 10000 / 100, word % 100);
}

QString CDlgBandOffset::FormatKestVersion(std::uint16_t word)
{
    // The first group is not capped at one digit: 1234 gives "12.3.4".
    return QString::asprintf("%d.%d.%d", word / 100, word % 100 / 10, word % 10);
}

// 0 for an index outside 0..7.
int CDlgBandOffset::VersionControl(int index) { return index >= 0 && index < 8 ? kVersionControls[index] : 0; }

// ---- start

bool CDlgBandOffset::OnInitDialog()
{
    SetRange(IDC_SPIN, -1000, 1000);
    for (int id : {IDC_TEST_PRINT, IDC_SAVE, IDC_READ}) {
        FooButton* button = Item<FooButton>(id);
        SetupPanelButton(*button, button->text());
    }
    // A missing key reads as 0 and is not written back.
    const QString media = MediaFile();
    m_dBandOffset = media.isEmpty() ? 0.0 : ParseRealC(ReadSettingRaw(media, kSettings, kBandOffsetKey, {}));
    // Pushes the loaded value into the read-only edit.
    UpdateData(false);
    return true;
}

void CDlgBandOffset::DoDataExchange(ui::DataExchange& dx) { dx.Text(IDC_BAND_OFFSET, m_dBandOffset); }

// ---- handlers

void CDlgBandOffset::OnBnClickedSave()
{
    // Pulls the edit into m_dBandOffset; when that fails, nothing is written.
    if (!UpdateData(true))
        return;
    // Without a folder the value stays only in memory.
    if (const QString media = MediaFile(); !media.isEmpty())
        WriteSettingReal(media, kSettings, kBandOffsetKey, m_dBandOffset, 5);
}

bool CDlgBandOffset::StartWorker(std::function<void()> work)
{
    return BeginOneWorker(*this, m_bWorking, std::move(work));
}

void CDlgBandOffset::OnBnClickedTestPrint()
{
    // Checked before the status line is cleared, so a click during either worker leaves the status
    // text as it is.
    if (m_bWorking.load())
        return;
    SetDlgItemText(IDC_STATUS, QString());
    // The command is stored before the worker starts, and the worker passes it to the test pattern
    // routine.
    m_nCommand = kTestPrintCommand;
    StartWorker([this] { TestPrintThreadProc(); });
}

void CDlgBandOffset::OnBnClickedRead()
{
    // No guard of its own: StartWorker alone turns away a click while a worker runs.
    StartWorker([this] { ReadThreadProc(); });
}

// ---- the workers

int CDlgBandOffset::ConnectStep() { return EngineConnectStep(*this, m_nOpenResult, IDC_STATUS); }

void CDlgBandOffset::CloseStep() { EngineCloseStep(m_nOpenResult); }

void CDlgBandOffset::TestPrintThreadProc() { TestPatternThreadProc(*this, m_nOpenResult, IDC_STATUS, m_nCommand); }

void CDlgBandOffset::ReadThreadProc()
{
    // Without the status word there is no connection state to wait for.
    if (m_pPanelStatus && m_pPanelStatus->load() == StatusNotConnected)
        return;
    // Busy is set only after the not-connected check, so an early return sets no status at all.
    SetPanelStatus(StatusHeadReadBusy);
    // A printer that is not ready may still answer the read; without a connection there is nothing to read,
    // and words that did not come are not shown.
    CommandFrame frame;
    // The read is tried only when ConnectStep does not return -7, and frame.Read uses 0x10, the
    // read id of blocks::VersionWords.
    if (ConnectStep() != -7 && frame.Read(kVersionBlock)) {
        for (int index = 0; index < 8; ++index) {
            const std::uint16_t word = frame.Word(index);
            // Word 4 goes to the KEST control in its own format; kVersionControls puts the engine
            // boards after it.
            SetDlgItemText(kVersionControls[index], index == kKestWord ? FormatKestVersion(word) : FormatVersion(word));
        }
    }
    // Closing and the done status follow whether or not the read took place, so every busy set
    // here is followed by done.
    CloseStep();
    SetPanelStatus(StatusHeadReadDone);
}
