// What every page of the panel stands on: its status table, one worker at a time, Enter and Esc inside a page,
// the head-board links the main dialog opens for two pages, the main window that log lines carry, and the
// names of the printer's record.
#include "common/LogMessage.h"
#include "panel/CDlgQuen.h"
#include "panel/pages/WorkerSteps.h"
#include "platform/profile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/PrinterRecord.h"
#include "tests/support/SimulatorFixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>

namespace {

// ---- the status table

const ui::Template kButtonsTemplate{
    900,
    "",
    100,
    50,
    {
        {1, ui::Kind::PushButton, "A", 0, {0, 0}},
        {2, ui::Kind::PushButton, "B", 0, {0, 1}},
        {3, ui::Kind::PushButton, "C", 0, {0, 2}},
        {4, ui::Kind::PushButton, "D", 0, {0, 3}},
    },
};

class TablePage : public CPanelPage {
public:
    explicit TablePage(StatusTable table) : CPanelPage(kButtonsTemplate) { SetStatusTable(std::move(table)); }
    std::string Enabled() const
    {
        std::string s;
        for (int id = 1; id <= 4; ++id)
            s += IsItemEnabled(id) ? '1' : '0';
        return s;
    }
    void Set(const char* states)
    {
        for (int id = 1; id <= 4; ++id)
            EnableItem(id, states[id - 1] == '1');
    }
};

TEST(StatusTable, TheFirstRowNamingTheValueSetsItsControlsAndOtherValuesChangeNothing)
{
    // The controls in another order than their ids, so a row applied to the wrong control shows.
    TablePage page({{3, 1, 4, 2},
                    {
                        {{45, 47}, "10-0"},
                        {{58}, "0"},
                        {{59}, "1"},
                        {{47}, "1111"},       // never reached: the row above names 47 first
                        {{}, "0101", 2, 20},  // a range of values
                    }});
    page.CreateModeless();
    struct Step {
        int value;
        const char* before;
        const char* after;  // the buttons 1..4
    };
    const Step steps[] = {
        {45, "0000", "0010"},  // 3 on, 1 off, 4 left, 2 off
        {45, "1111", "0011"}, {47, "0110", "0010"}, {58, "1111", "0000"},
        {59, "0000", "1111"}, {7, "0011", "1100"},  // in the range: 3 off, 1 on, 4 off, 2 on
        {21, "1010", "1010"},                       // named by no row
        {55, "0110", "0110"}, {-1, "1001", "1001"},
    };
    for (const Step& s : steps) {
        page.Set(s.before);
        page.OnPanelStatus(s.value);
        EXPECT_EQ(page.Enabled(), s.after) << s.value << " from " << s.before;
    }
    page.DestroyWindow();
}

TEST(StatusTable, TheSharedTableDisablesWhileAJobRunsAndEnablesWhenItEnded)
{
    const std::set<int> off = {18, 22, 45, 47, 49, 55, 58, 62, 64, 65};
    const std::set<int> on = {19, 23, 46, 48, 50, 54, 56, 57, 59, 60, 63, 66};
    TablePage page(BusyStatusTable({2, 4}));
    page.CreateModeless();
    for (int value = -1; value <= 70; ++value) {
        page.Set("0101");
        page.OnPanelStatus(value);
        const std::string afterOn = page.Enabled();
        page.Set("1010");
        page.OnPanelStatus(value);
        const std::string afterOff = page.Enabled();
        if (off.count(value)) {
            EXPECT_EQ(afterOn, "0000") << value;
            EXPECT_EQ(afterOff, "1010") << value;
        } else if (on.count(value)) {
            EXPECT_EQ(afterOn, "0101") << value;
            EXPECT_EQ(afterOff, "1111") << value;
        } else {
            EXPECT_EQ(afterOn, "0101") << value;
            EXPECT_EQ(afterOff, "1010") << value;
        }
    }
    page.DestroyWindow();
}

// ---- one worker at a time

// The ended step runs on the page's user-interface thread once the work is done, with the flag already clear,
// so a start made from it is not refused; a start while the work runs is.
TEST(OneWorker, TheEndedStepRunsOnThePagesUserInterfaceThreadAfterTheWork)
{
    TablePage page({{1, 2, 3, 4}, {}});
    page.CreateModeless();
    std::atomic<bool> working{false};
    std::atomic<bool> release{false};
    std::atomic<QThread*> workThread{nullptr};
    std::atomic<QThread*> endedThread{nullptr};
    std::atomic<bool> workDoneAtEnd{false};
    std::atomic<bool> flagClearAtEnd{false};
    std::atomic<bool> restarted{false};
    ASSERT_TRUE(BeginOneWorker(
        page, working,
        [&] {
            workThread = QThread::currentThread();
            while (!release.load())
                QThread::msleep(1);
        },
        [&] {
            endedThread = QThread::currentThread();
            workDoneAtEnd = workThread.load() != nullptr;
            flagClearAtEnd = !working.load();
            restarted = BeginOneWorker(page, working, [] {});
        }));
    EXPECT_FALSE(BeginOneWorker(
        page, working, [] {}, [] {}));
    release = true;
    ASSERT_TRUE(ui::test::WaitUntil([&] { return endedThread.load() != nullptr && !page.WorkersRunning(); }));
    EXPECT_EQ(endedThread.load(), page.thread());
    EXPECT_NE(workThread.load(), page.thread());
    EXPECT_TRUE(workDoneAtEnd.load());
    EXPECT_TRUE(flagClearAtEnd.load());
    EXPECT_TRUE(restarted.load());
    page.DestroyWindow();
}

// ---- the main dialog and its pages

class PageFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::test::EnableAutoAnswers();
        ASSERT_TRUE(platform::profile::WriteString(sim.MachineInfo(), u"AdvanceSettings", u"EnableDlgJob", u"1"));
    }

    testsupport::SimulatorFixture sim;
};

TEST_F(PageFrameworkTest, EnterAndEscInAPageFieldLeaveThePanelOpenAndInItsOwnFieldEndIt)
{
    CDlgQuen dlg;
    dlg.CreateModeless();
    auto* x = dlg.m_dlgJob.Item<QLineEdit>(CDlgJob::IDC_POS_X);
    x->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(x, key);
    EXPECT_EQ(dlg.Result(), -1);
    EXPECT_TRUE(dlg.isVisible());

    auto* port = dlg.Item<QLineEdit>(CDlgQuen::IDC_PORT);
    port->setFocus();
    QTest::keyClick(port, Qt::Key_Return);
    EXPECT_EQ(dlg.Result(), ui::IDOK);
    dlg.DestroyWindow();

    CDlgQuen second;
    second.CreateModeless();
    second.Item<QLineEdit>(CDlgQuen::IDC_PORT)->setFocus();
    QTest::keyClick(second.Item<QLineEdit>(CDlgQuen::IDC_PORT), Qt::Key_Escape);
    EXPECT_EQ(second.Result(), ui::IDCANCEL);
    second.DestroyWindow();
}

TEST_F(PageFrameworkTest, TheHeadAndBackupPagesGetTheirHeadBoardLinksOpenForEightHeadsUntilTheyGo)
{
    CDlgQuen dlg;
    EXPECT_FALSE(dlg.m_dlgKM512SH.HeadBoardLink().IsOpen());
    EXPECT_FALSE(dlg.m_dlgPa.HeadBoardLink().IsOpen());
    dlg.CreateModeless();
    for (CHeadBoardLink* link : {&dlg.m_dlgKM512SH.HeadBoardLink(), &dlg.m_dlgPa.HeadBoardLink()}) {
        EXPECT_TRUE(link->IsOpen());
        EXPECT_EQ(link->HeadCount(), 8);
    }
    // Two links of their own, not one shared.
    EXPECT_NE(&dlg.m_dlgKM512SH.HeadBoardLink(), &dlg.m_dlgPa.HeadBoardLink());
    dlg.DestroyWindow();
    EXPECT_FALSE(dlg.m_dlgKM512SH.HeadBoardLink().IsOpen());
    EXPECT_FALSE(dlg.m_dlgPa.HeadBoardLink().IsOpen());
}

TEST_F(PageFrameworkTest, LogLinesCarryThePanelsMainWindowWhileItIsOpen)
{
    testsupport::LogRecorder viewer;
    ASSERT_TRUE(viewer.IsOpen());
    CDlgQuen dlg;
    dlg.CreateModeless();
    const auto window = static_cast<std::uint64_t>(dlg.winId());
    ASSERT_NE(window, 0u);
    // The job page's UV lamp read sends its answer to the log from its worker.
    dlg.m_dlgJob.Item<QAbstractButton>(CDlgJob::IDC_READ_UV_LAMP)->click();
    ASSERT_TRUE(ui::test::WaitUntil([&] { return !dlg.m_dlgJob.WorkersRunning(); }));
    ASSERT_TRUE(viewer.WaitForLines(1));
    EXPECT_EQ(viewer.Messages(), QStringList{"GetUvLampType(0)"});
    EXPECT_EQ(viewer.Lines()[0].window, window);

    dlg.DestroyWindow();
    LogMessage("after the panel");
    ASSERT_TRUE(viewer.WaitForLines(2));
    EXPECT_EQ(viewer.Messages().back(), "after the panel");
    EXPECT_EQ(viewer.Lines()[1].window, 0u);
}

// ---- the printer's record

TEST(PrinterRecord, EveryMessageTypeHasANameOfItsOwn)
{
    using pr880::MsgType;
    std::set<std::string> names;
    std::vector<MsgType> types;
    for (auto t = static_cast<unsigned>(MsgType::Hello); t <= static_cast<unsigned>(MsgType::LastRequest); ++t)
        types.push_back(static_cast<MsgType>(t));
    types.push_back(MsgType::Reply);
    types.push_back(MsgType::StopRequest);
    for (MsgType type : types) {
        const std::string name = testsupport::RequestName(type);
        EXPECT_EQ(name.rfind("Type", 0), std::string::npos) << name;
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
    }
    EXPECT_EQ(testsupport::RequestName(static_cast<MsgType>(0x7000)), "Type28672");

    std::vector<printer::RecordedRequest> record(5);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i].type = i == 0 ? MsgType::Hello : i == 4 ? MsgType::FwStatus : MsgType::Line;
    EXPECT_EQ(testsupport::Sequence(record), "Hello Line*3 FwStatus");
    EXPECT_EQ(testsupport::CountOf(record, MsgType::Line), 3u);
}

}  // namespace
