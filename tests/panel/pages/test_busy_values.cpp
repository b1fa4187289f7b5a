// The busy value of every page's worker while it runs, and what other pages do with it: each worker is held
// in its work by a printer that answers one of its requests late, and while it waits the status word goes to
// the job page and the cutter page as the main dialog's timer hands it over.
#include "panel/pages/CDlgBandOffset.h"
#include "panel/pages/CDlgColorToPrint.h"
#include "panel/pages/CDlgCutter.h"
#include "panel/pages/CDlgJob.h"
#include "panel/pages/CDlgJobInkUse.h"
#include "panel/pages/CDlgPa.h"
#include "panel/pages/CDlgPhVCpe.h"
#include "panel/pages/CDlgUniBiOffset.h"
#include "panel/pages/DlgKM512SH.h"
#include "tests/support/PageFixture.h"
#include "tests/support/TempFolder.h"

#include <QAbstractButton>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pr880::MsgType;
using testsupport::Q;

// Every page with a worker on one status word, made as the main dialog makes them; the fixture's own page is
// the job page, which with the cutter page shows what other pages do with a value.
class BusyValueTest : public testsupport::PageFixture<CDlgJob> {
protected:
    // Long enough to look at the held worker, well within the engine's limit of a call.
    static constexpr int kLateMs = 1000;

    void SetUp() override
    {
        PageFixture::SetUp();
        fs::create_directories(sim->UserData() / "MediaType");
        cutFile = sim->ProgramFolder() / "cut.plt";
        testsupport::WriteBytes(cutFile, "IN;PU0,0;PD400,0;");
        cutter = Make<CDlgCutter>();
        colorToPrint = Make<CDlgColorToPrint>();
        inkUse = Make<CDlgJobInkUse>();
        headPage = Make<DlgKM512SH>();
        driveTable = Make<CDlgPhVCpe>();
        offsetPage = Make<CDlgUniBiOffset>();
        paramPage = Make<CDlgPa>();
        bandOffset = Make<CDlgBandOffset>();
        // The head page's fields hold their settings once its tab was shown.
        headPage->m_nColorOrder = 4;
        headPage->ApplyColorOrder();
        headPage->OnShowWindow(true);
        WaitAllIdle();
    }

    void TearDown() override
    {
        for (ui::Dialog* p : Others())
            if (p)
                p->DestroyWindow();
        cutter.reset();
        colorToPrint.reset();
        inkUse.reset();
        headPage.reset();
        driveTable.reset();
        offsetPage.reset();
        paramPage.reset();
        bandOffset.reset();
        PageFixture::TearDown();
    }

    template <class P>
    std::unique_ptr<P> Make()
    {
        auto p = std::make_unique<P>();
        p->SetProgramFolder(Q(sim->ProgramFolder()), 0);
        p->SetAddressString(QStringLiteral("127.0.0.1:18767"));
        EXPECT_TRUE(p->CreateModeless());
        p->SetPanelStatusPointer(&status);
        if constexpr (requires { p->HeadBoardLink().OpenLink(8); })
            p->HeadBoardLink().OpenLink(8);
        return p;
    }

    std::vector<ui::Dialog*> Others()
    {
        return {cutter.get(),     colorToPrint.get(), inkUse.get(),    headPage.get(),
                driveTable.get(), offsetPage.get(),   paramPage.get(), bandOffset.get()};
    }

    void WaitAllIdle()
    {
        ASSERT_TRUE(WaitFor(
            [&] {
                for (ui::Dialog* p : Others())
                    if (p && p->WorkersRunning())
                        return false;
                return !page->WorkersRunning();
            },
            60000));
    }

    static void Click(ui::Dialog& p, int id)
    {
        auto* button = p.Item<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
    }

    // '1' for each enabled control, '0' for each disabled one, in the order given.
    static std::string States(const ui::Dialog& p, std::initializer_list<int> ids)
    {
        std::string states;
        for (int id : ids)
            states += p.IsItemEnabled(id) ? '1' : '0';
        return states;
    }
    std::string JobPageStates()
    {
        return States(*page,
                      {CDlgJob::IDC_ADD_JOB, CDlgJob::IDC_SEND_JOB, CDlgJob::IDC_JOB_STOP, CDlgJob::IDC_SEND_CMD});
    }
    std::string CutterStates()
    {
        return States(*cutter, {CDlgCutter::IDC_ADD_JOB, CDlgCutter::IDC_SEND_JOB, CDlgCutter::IDC_JOB_STOP});
    }

    fs::path cutFile;
    std::unique_ptr<CDlgCutter> cutter;
    std::unique_ptr<CDlgColorToPrint> colorToPrint;
    std::unique_ptr<CDlgJobInkUse> inkUse;
    std::unique_ptr<DlgKM512SH> headPage;
    std::unique_ptr<CDlgPhVCpe> driveTable;
    std::unique_ptr<CDlgUniBiOffset> offsetPage;
    std::unique_ptr<CDlgPa> paramPage;
    std::unique_ptr<CDlgBandOffset> bandOffset;
};

TEST_F(BusyValueTest, EachWorkerHoldsItsBusyValueWhileItRunsAndTheOtherPagesFollowIt)
{
    struct Row {
        const char* worker;
        std::function<void()> start;
        MsgType held;  // the request the printer answers late
        int busy;
        int done;
        // With the busy value: the job page's Add Job, Send Job, Job Stop, Send Cmd, which showed 1101 (a job
        // loaded) before, and the cutter's Add Job, Send Job, Job Stop, which showed 110 (a file chosen).
        const char* jobPage;
        const char* cutterPage;
    };
    const auto click = [](ui::Dialog* p, int id) { return [p, id] { Click(*p, id); }; };
    const Row rows[] = {
        {"print settings, Reset to Zero", click(colorToPrint.get(), CDlgColorToPrint::IDC_RESET_TO_ZERO),
         MsgType::NPressureZero, 58, 59, "0010", "110"},
        {"ink use, Read", click(inkUse.get(), CDlgJobInkUse::IDC_READ), MsgType::JobPrintTime, 47, 48, "0000", "110"},
        {"cutter, Send Job",
         [&] {
             ui::test::SetNextFileName(Q(cutFile));
             Click(*cutter, CDlgCutter::IDC_ADD_JOB);
             Click(*cutter, CDlgCutter::IDC_SEND_JOB);
         },
         MsgType::CutData, 62, 63, "1101", "001"},
        {"head page, Write", click(headPage.get(), DlgKM512SH::IDC_WRITE), MsgType::Command, 47, 48, "0000", "110"},
        {"head page, Read", click(headPage.get(), DlgKM512SH::IDC_READ), MsgType::Command, 45, 46, "0000", "110"},
        {"drive table, Save", click(driveTable.get(), CDlgPhVCpe::IDC_SAVE), MsgType::Command, 47, 48, "0000", "110"},
        {"drive table, Read", click(driveTable.get(), CDlgPhVCpe::IDC_READ), MsgType::Command, 47, 48, "0000", "110"},
        {"colour offset, Save", click(offsetPage.get(), CDlgUniBiOffset::IDC_SAVE), MsgType::Command, 47, 48, "0000",
         "110"},
        {"colour offset, Read", click(offsetPage.get(), CDlgUniBiOffset::IDC_READ), MsgType::Command, 47, 48, "0000",
         "110"},
        {"parameter backup", click(paramPage.get(), CDlgPa::IDC_BACKUP), MsgType::Command, 47, 48, "0000", "110"},
        {"parameter restore", click(paramPage.get(), CDlgPa::IDC_RESTORE), MsgType::Command, 47, 48, "0000", "110"},
        {"band offset, Read", click(bandOffset.get(), CDlgBandOffset::IDC_READ), MsgType::Command, 49, 50, "0000",
         "110"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.worker);
        status.store(StatusConnected);
        page->OnPanelStatus(StatusFileLoaded);
        cutter->OnPanelStatus(StatusCutFileChosen);
        ASSERT_EQ(JobPageStates(), "1101");
        ASSERT_EQ(CutterStates(), "110");
        sim->Model().ClearRecord();
        sim->SetSwitches({.lateType = row.held, .lateNth = 1, .lateMs = kLateMs});
        row.start();
        // The request has arrived and its answer is on its way: the worker waits in the middle of its work.
        ASSERT_TRUE(WaitFor([&] { return testsupport::CountOf(Record(), row.held) >= 1; }, 20000));
        const int busy = status.load();
        EXPECT_EQ(busy, row.busy);
        page->OnPanelStatus(busy);
        cutter->OnPanelStatus(busy);
        EXPECT_EQ(JobPageStates(), row.jobPage);
        EXPECT_EQ(CutterStates(), row.cutterPage);
        WaitAllIdle();
        EXPECT_EQ(status.load(), row.done);
        sim->SetSwitches({});
    }
}

}  // namespace
