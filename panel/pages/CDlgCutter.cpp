#include "panel/pages/CDlgCutter.h"

#include "common/FooButton.h"
#include "engine/TolvarPR880XT.h"
#include "panel/printing/CutFile.h"
#include "panel/pages/WorkerSteps.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"

namespace {

using ui::Kind;
using ui::make;

const ui::Template kTemplate{
    CDlgCutter::IDD,
    "",
    440,
    280,
    {
        {CDlgCutter::IDC_ADD_JOB, Kind::PushButton, "Add Job", 0, {0, 0}, 0, make<FooButton>},
        {CDlgCutter::IDC_FILE_NAME, Kind::Edit, "", ui::ReadOnly, {0, 1}},
        {CDlgCutter::IDC_LABEL_POSITION, Kind::Label, "Image Position", 0, {1, 0}},
        {CDlgCutter::IDC_POSITION, Kind::Edit, "", 0, {1, 1}},
        {CDlgCutter::IDC_LABEL_JOB_TYPE, Kind::Label, "Job Type", 0, {2, 0}},
        {CDlgCutter::IDC_JOB_TYPE, Kind::DropDownList, "", 0, {2, 1}},
        {CDlgCutter::IDC_SEND_JOB, Kind::PushButton, "Send Job", 0, {3, 0}, 0, make<FooButton>},
        {CDlgCutter::IDC_JOB_STOP, Kind::PushButton, "Job Stop", 0, {3, 1}, 0, make<FooButton>},
        {CDlgCutter::IDC_STATUS, Kind::Label, "Static", 0, {4, 0, 1, 3}},
    },
    {{CDlgCutter::IDC_SEND_JOB, CDlgCutter::IDC_JOB_STOP}},
};

// Add Job, Send Job, Job Stop.
const StatusTable kStatusTable{
    {CDlgCutter::IDC_ADD_JOB, CDlgCutter::IDC_SEND_JOB, CDlgCutter::IDC_JOB_STOP},
    {
        {{54, 60, 64}, "100"},
        {{55}, "000"},
        {{59, 61, 63, 66}, "110"},
        {{62}, "001"},
    },
};

}  // namespace

CDlgCutter::CDlgCutter(QWidget* parent) : CPanelPage(kTemplate, parent)
{
    SetStatusTable(kStatusTable);
    OnClicked(IDC_ADD_JOB, &CDlgCutter::OnBnClickedAddJob);
    OnClicked(IDC_SEND_JOB, &CDlgCutter::OnBnClickedSendJob);
    OnClicked(IDC_JOB_STOP, &CDlgCutter::OnBnClickedJobStop);
}

CDlgCutter::~CDlgCutter()
{
    // The worker uses the members below; it ends before they go.
    JoinWorkers();
}

bool CDlgCutter::OnInitDialog()
{
    SetEditReadOnly(IDC_JOB_TYPE, true);
    AddString(IDC_JOB_TYPE, QStringLiteral("Cut"));
    AddString(IDC_JOB_TYPE, QStringLiteral("KEST Cut"));
    SetCurSel(IDC_JOB_TYPE, 0);
    for (int id : {IDC_ADD_JOB, IDC_SEND_JOB, IDC_JOB_STOP}) {
        FooButton* button = Item<FooButton>(id);
        SetupPanelButton(*button, button->text());
    }
    m_dImagePos = 80.0;
    UpdateData(false);
    return true;
}

void CDlgCutter::DoDataExchange(ui::DataExchange& dx) { dx.Text(IDC_POSITION, m_dImagePos); }

void CDlgCutter::OnBnClickedAddJob()
{
    ui::FileDialog dialog(true, {}, {}, ui::OFN_READONLY | ui::OFN_NOCHANGEDIR,
                          QStringLiteral("Plt File (*.plt)|*.plt|Supports Files (*.*)|*.*||"), this);
    if (dialog.DoModal() != ui::IDOK) {
        // The earlier choice stays.
        SetPanelStatus(StatusCutFileNone);
        return;
    }
    m_strFilePath = dialog.GetPathName();
    m_strFileName = dialog.GetFileName();
    SetDlgItemText(IDC_FILE_NAME, m_strFileName);
    SetPanelStatus(StatusCutFileChosen);
}

void CDlgCutter::OnBnClickedSendJob()
{
    // While a cut job runs a press starts no second one, though the button stays enabled until the status
    // word reaches the page. Without a file there is nothing to cut; a position that is no number keeps the
    // job from starting.
    if (m_bWorking.load() || m_strFilePath.isEmpty() || !UpdateData(true))
        return;
    const int jobType = GetCurSel(IDC_JOB_TYPE) + 1;
    const int x = MmToCutUnits(m_dImagePos);
    BeginOneWorker(*this, m_bWorking, [this, path = m_strFilePath, name = m_strFileName, x, jobType] {
        CutThreadProc(path, name, x, jobType);
    });
}

// The page only raises the flag; the cut goes to the engine in one call and cannot be stopped part-way.
void CDlgCutter::OnBnClickedJobStop() { m_nStop.store(1); }

void CDlgCutter::CutThreadProc(const QString& path, const QString& name, int x, int jobType)
{
    SetPanelStatus(StatusCutBusy);
    if (EngineConnectStep(*this, m_nOpenResult, IDC_STATUS) != 1) {
        // A printer that answered, though not ready, still holds the link for us: let it go.
        EngineCloseStep(m_nOpenResult);
        SetPanelStatus(StatusCutDone);
        return;
    }
    const CutFileData file = ReadCutFile(path);
    if (file.outcome != CutFileData::Outcome::Read) {
        // Nothing is started at the printer for a file that cannot go whole.
        SetDlgItemText(IDC_STATUS, CutFileFailureText(file, name));
    } else {
        EnginePrepareJob(0);
        const int started = EngineStartCut(x, 0, 0, jobType);
        // A stop raised before this cut was started belongs to no cut: cleared whatever the printer answered.
        m_nStop.store(0);
        if (started == 0) {
            SetDlgItemText(IDC_STATUS, QStringLiteral("Start cut fail"));
        } else {
            SetDlgItemText(IDC_STATUS, QStringLiteral("Start Cutting"));
            if (EngineSendCutData(file.bytes.get(), file.length) == 0)
                SetDlgItemText(IDC_STATUS, QStringLiteral("Send cut data fail"));
        }
    }
    EngineCloseStep(m_nOpenResult);
    SetPanelStatus(StatusCutDone);
}
