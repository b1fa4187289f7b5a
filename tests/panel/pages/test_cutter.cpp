// The cutter page: its controls, choosing the cut file, the cut job against the printer (start position,
// job type, the file's bytes), one cut job at a time, a refused start, a printer that is not ready, files
// that cannot go whole, and the status table.
#include "common/FooButton.h"
#include "engine/TolvarPR880XT.h"
#include "panel/pages/CDlgCutter.h"
#include "tests/support/PageFixture.h"
#include "tests/support/TempFolder.h"

#include <QComboBox>
#include <QLineEdit>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using pr880::MsgType;
using testsupport::Q;
using testsupport::Sequence;

class CutterPageTest : public testsupport::PageFixture<CDlgCutter> {
protected:
    void PrepareFolder() override
    {
        cuts = sim->ProgramFolder() / "cuts";
        fs::create_directories(cuts);
    }

    // Chooses a cut file through Add Job, and lets the timer hand the new status word to the page.
    void ChooseCut(const fs::path& path)
    {
        ui::test::SetNextFileName(Q(path));
        Press(CDlgCutter::IDC_ADD_JOB);
        SetStatus(status.load());
    }
    fs::path WriteCut(const std::string& name, const std::string& bytes)
    {
        testsupport::WriteBytes(cuts / name, bytes);
        return cuts / name;
    }
    // Sends the chosen file with this position and job type index, and waits for the cut job's end.
    void Send(const QString& position, int jobTypeIndex)
    {
        page->SetDlgItemText(CDlgCutter::IDC_POSITION, position);
        Choose(CDlgCutter::IDC_JOB_TYPE, jobTypeIndex);
        Press(CDlgCutter::IDC_SEND_JOB);
        WaitIdle();
    }
    const printer::RecordedRequest* Find(MsgType type)
    {
        record = Record();
        for (const auto& r : record)
            if (r.type == type)
                return &r;
        return nullptr;
    }
    bool LinkClosed()
    {
        return WaitFor([&] { return sim->Printer().ConnectionCount() == 0; });
    }

    fs::path cuts;
    std::vector<printer::RecordedRequest> record;
};

TEST_F(CutterPageTest, TheControlsAtStart)
{
    for (int id : {1010, 1011, 1012, 1013, 1018, 1021, 1022, 1035, 1036})
        ASSERT_NE(page->GetDlgItem(id), nullptr) << id;
    for (auto [id, caption] :
         {std::pair{CDlgCutter::IDC_ADD_JOB, "Add Job"}, std::pair{CDlgCutter::IDC_SEND_JOB, "Send Job"},
          std::pair{CDlgCutter::IDC_JOB_STOP, "Job Stop"}}) {
        const auto* button = page->Item<FooButton>(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->toolTip(), caption);
        EXPECT_EQ(button->GetButtonKind(), FooButton::KindFlat) << id;
    }
    EXPECT_EQ(page->GetCount(CDlgCutter::IDC_JOB_TYPE), 2);
    EXPECT_EQ(page->GetLBText(CDlgCutter::IDC_JOB_TYPE, 0), "Cut");
    EXPECT_EQ(page->GetLBText(CDlgCutter::IDC_JOB_TYPE, 1), "KEST Cut");
    EXPECT_EQ(page->GetCurSel(CDlgCutter::IDC_JOB_TYPE), 0);
    EXPECT_FALSE(page->Item<QComboBox>(CDlgCutter::IDC_JOB_TYPE)->isEditable());
    EXPECT_TRUE(page->Item<QLineEdit>(CDlgCutter::IDC_FILE_NAME)->isReadOnly());
    EXPECT_EQ(Text(CDlgCutter::IDC_POSITION), "80");
    EXPECT_EQ(Text(CDlgCutter::IDC_LABEL_POSITION), "Image Position");
    EXPECT_EQ(Text(CDlgCutter::IDC_LABEL_JOB_TYPE), "Job Type");
    EXPECT_EQ(Text(CDlgCutter::IDC_STATUS), "Static");
    EXPECT_TRUE(Record().empty());
}

TEST_F(CutterPageTest, AddJobKeepsTheChosenFileAndCancelKeepsTheEarlierOne)
{
    const fs::path first = WriteCut("first.plt", "IN;");
    ChooseCut(first);
    EXPECT_EQ(ui::test::LastFileDialogFilter(), "Plt File (*.plt)|*.plt|Supports Files (*.*)|*.*||");
    EXPECT_EQ(ui::test::LastFileDialogFolder(), "");
    EXPECT_EQ(status.load(), StatusCutFileChosen);
    EXPECT_EQ(page->FilePath(), Q(first));
    EXPECT_EQ(Text(CDlgCutter::IDC_FILE_NAME), "first.plt");

    ui::test::SetNextFileName({});
    Press(CDlgCutter::IDC_ADD_JOB);
    EXPECT_EQ(status.load(), StatusCutFileNone);
    EXPECT_EQ(page->FilePath(), Q(first));
    EXPECT_EQ(Text(CDlgCutter::IDC_FILE_NAME), "first.plt");
    SetStatus(status.load());
    EXPECT_TRUE(page->IsItemEnabled(CDlgCutter::IDC_ADD_JOB));
    EXPECT_FALSE(page->IsItemEnabled(CDlgCutter::IDC_SEND_JOB));
    EXPECT_FALSE(page->IsItemEnabled(CDlgCutter::IDC_JOB_STOP));
}

// The position goes in 1/40 mm, truncated toward zero; the job type is the list's index + 1; the file's
// bytes reach the printer as they stand.
TEST_F(CutterPageTest, SendJobStartsTheCutAtThePositionWithTheJobTypeAndSendsTheFileByteForByte)
{
    const std::string plt = std::string("IN;SP1;PU0,0;PD400,0,400,400;\0\x01\xfe\xff\r\n", 36);
    ChooseCut(WriteCut("shape.plt", plt));
    struct Case {
        const char* position;
        int jobTypeIndex;
        int x;
        int type;
    };
    const Case cases[] = {
        {"80.0", 1, 3200, CDlgCutter::JobTypeKestCut},
        {"12.345", 0, 493, CDlgCutter::JobTypeCut},
        {"-0.049", 1, -1, CDlgCutter::JobTypeKestCut},
    };
    for (const Case& c : cases) {
        sim->Model().ClearRecord();
        Send(QString::fromLatin1(c.position), c.jobTypeIndex);
        const auto* start = Find(MsgType::StartCut);
        ASSERT_NE(start, nullptr) << c.position;
        EXPECT_EQ(Sequence(record), "Hello Prepare Cut CutData") << c.position;
        EXPECT_EQ(record[1].ints[0], 0) << "EnginePrepareJob(0)";
        EXPECT_EQ(start->ints, (std::array<std::int32_t, 4>{c.x, 0, 0, c.type})) << c.position;
        const auto* data = Find(MsgType::CutData);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::string(data->bytes.begin(), data->bytes.end()), plt) << c.position;
        EXPECT_EQ(Text(CDlgCutter::IDC_STATUS), "Start Cutting");
        EXPECT_EQ(status.load(), StatusCutDone);
        EXPECT_EQ(page->OpenResult(), 0);
        EXPECT_TRUE(LinkClosed());
        SetStatus(status.load());
    }
}

TEST_F(CutterPageTest, AnEmptyCutFileGoesOutAsZeroBytes)
{
    ChooseCut(WriteCut("empty.plt", ""));
    Send(QStringLiteral("80"), 0);
    const auto* data = Find(MsgType::CutData);
    ASSERT_NE(data, nullptr) << Sequence(record);
    EXPECT_TRUE(data->bytes.empty());
    EXPECT_EQ(Sequence(record), "Hello Prepare Cut CutData");
}

// Send Job stays enabled until the timer hands the busy status word to the page: a second press meanwhile
// starts no second cut.
TEST_F(CutterPageTest, ASecondSendJobWhileACutRunsStartsNothing)
{
    ChooseCut(WriteCut("a.plt", "IN;PD;"));
    sim->SetSwitches({.slowMs = 100});
    Press(CDlgCutter::IDC_SEND_JOB);
    Press(CDlgCutter::IDC_SEND_JOB);
    WaitIdle();
    EXPECT_EQ(Sequence(Record()), "Hello Prepare Cut CutData");
    EXPECT_EQ(status.load(), StatusCutDone);
    EXPECT_TRUE(LinkClosed());
    // Once it ended, Send Job starts the next cut.
    sim->Model().ClearRecord();
    Send(QStringLiteral("80"), 0);
    EXPECT_EQ(Sequence(Record()), "Hello Prepare Cut CutData");
}

// While the cut runs only Job Stop answers; it raises the flag, which the next cut job clears.
TEST_F(CutterPageTest, JobStopRaisesTheFlagThatTheNextCutClears)
{
    ChooseCut(WriteCut("a.plt", "IN;"));
    SetStatus(StatusCutBusy);
    Press(CDlgCutter::IDC_JOB_STOP);
    EXPECT_EQ(page->StopFlagValue(), 1);
    SetStatus(StatusCutDone);
    Send(QStringLiteral("10"), 0);
    EXPECT_EQ(page->StopFlagValue(), 0);
}

// A refused start sends no cut data; a printer that is not ready gets no cut. Either way the link the
// printer holds for the job is let go.
TEST_F(CutterPageTest, ARefusedCutStartOrAPrinterThatIsNotReadyGetsNoCutData)
{
    ChooseCut(WriteCut("a.plt", "IN;PD;"));
    printer::Switches refuse;
    refuse.refuseCut = true;
    printer::Switches notReady;
    notReady.notReady = true;
    struct Case {
        printer::Switches switches;
        const char* sequence;
        const char* text;
    };
    const Case cases[] = {
        {refuse, "Hello Prepare Cut", "Start cut fail"},
        {notReady, "Hello", "Machine not ready"},
    };
    for (const Case& c : cases) {
        sim->Model().ClearRecord();
        sim->SetSwitches(c.switches);
        Send(QStringLiteral("80"), 0);
        EXPECT_EQ(Sequence(Record()), c.sequence);
        EXPECT_EQ(Text(CDlgCutter::IDC_STATUS), c.text);
        EXPECT_EQ(status.load(), StatusCutDone);
        EXPECT_EQ(page->OpenResult(), 0);
        EXPECT_TRUE(LinkClosed());
        SetStatus(status.load());
    }
}

TEST_F(CutterPageTest, NoPrinterReachableGetsNoCall)
{
    ChooseCut(WriteCut("a.plt", "IN;"));
    sim->PointAtNothing();
    Send(QStringLiteral("80"), 0);
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(Text(CDlgCutter::IDC_STATUS), "Machine not ready");
    EXPECT_EQ(status.load(), StatusCutDone);
}

// Another page's status word enables Send Job before any file was chosen: it then does nothing.
TEST_F(CutterPageTest, SendJobWithoutAChosenFileDoesNothing)
{
    SetStatus(StatusCommandDone);
    Press(CDlgCutter::IDC_SEND_JOB);
    EXPECT_FALSE(page->WorkersRunning());
    WaitIdle();
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(status.load(), StatusCommandDone);
}

TEST_F(CutterPageTest, APositionThatIsNoNumberShowsThePromptAndStartsNothing)
{
    ChooseCut(WriteCut("a.plt", "IN;"));
    page->SetDlgItemText(CDlgCutter::IDC_POSITION, QStringLiteral("8O"));
    Press(CDlgCutter::IDC_SEND_JOB);
    EXPECT_EQ(ui::test::LastMessage(), "Enter a number.");
    EXPECT_FALSE(page->WorkersRunning());
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(status.load(), StatusCutFileChosen);
}

// A file that cannot go whole is not sent at all, and nothing is started at the printer; the open never
// waits on a FIFO or a device.
TEST_F(CutterPageTest, AFileThatCannotGoWholeStartsNoCutAndTheStatusLineSaysWhy)
{
    const fs::path gone = WriteCut("gone.plt", "IN;");
    const fs::path fifo = cuts / "pipe.plt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = cuts / "folder.plt";
    fs::create_directory(folder);
    // Longer than the engine takes in one call; sparse, so it takes no room.
    const fs::path large = cuts / "large.plt";
    testsupport::WriteBytes(large, "");
    fs::resize_file(large, std::uintmax_t{TOLVAR_ENGINE_MAX_DATA} + 1);

    struct Case {
        fs::path path;
        std::string text;
    };
    const Case cases[] = {
        {gone, "Open cut file fail: gone.plt"},
        {fifo, "pipe.plt is a FIFO, not a cut file"},
        {folder, "folder.plt is a folder, not a cut file"},
        {"/dev/null", "null is a character device, not a cut file"},
        {large, "Cut file too large: 268435457 bytes, at most 268435456"},
    };
    for (const Case& c : cases) {
        ChooseCut(c.path);
        if (c.path == gone)
            fs::remove(gone);
        sim->Model().ClearRecord();
        Send(QStringLiteral("80"), 0);
        EXPECT_EQ(Text(CDlgCutter::IDC_STATUS), c.text);
        EXPECT_EQ(Sequence(Record()), "Hello") << c.text;
        EXPECT_EQ(status.load(), StatusCutDone);
        EXPECT_TRUE(LinkClosed());
        SetStatus(status.load());
    }
}

TEST_F(CutterPageTest, TheStatusTableSetsAddSendAndStop)
{
    struct Row {
        int value;
        const char* states;  // Add Job, Send Job, Job Stop; '-' unchanged
    };
    const Row rows[] = {
        {54, "100"}, {60, "100"}, {64, "100"}, {55, "000"}, {59, "110"}, {61, "110"},
        {63, "110"}, {66, "110"}, {62, "001"}, {58, "---"}, {47, "---"}, {65, "---"},
    };
    const int ids[] = {CDlgCutter::IDC_ADD_JOB, CDlgCutter::IDC_SEND_JOB, CDlgCutter::IDC_JOB_STOP};
    for (const Row& row : rows) {
        for (bool before : {false, true}) {
            for (int id : ids)
                page->EnableItem(id, before);
            page->OnPanelStatus(row.value);
            for (int i = 0; i < 3; ++i) {
                const bool expected = row.states[i] == '-' ? before : row.states[i] == '1';
                EXPECT_EQ(page->IsItemEnabled(ids[i]), expected) << row.value << " control " << ids[i];
            }
        }
    }
}

}  // namespace
