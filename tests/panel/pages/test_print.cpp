// The print path: the job header, the slot table and the separation file names, and the print and
// print-and-cut workers through the job page against the printer simulator.
#include "panel/printing/PrintJob.h"
#include "tests/panel/pages/test_jobpage_fixture.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempFolder.h"

#include <QComboBox>
#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <thread>

namespace {

using namespace jobtest;

std::vector<std::uint8_t> HeaderBytes(const PrintJobHeader& h)
{
    std::vector<std::uint8_t> bytes(76);
    const auto* fields = reinterpret_cast<const std::int32_t*>(&h);
    for (int i = 0; i < 19; ++i)
        pr880::PutI32(bytes.data() + 4 * i, fields[i]);
    return bytes;
}

std::string Fields(const PrintJobHeader& h)
{
    std::string out;
    const auto* fields = reinterpret_cast<const std::int32_t*>(&h);
    for (int i = 0; i < 19; ++i)
        out += std::to_string(fields[i]) + (i < 18 ? " " : "");
    return out;
}

// ---- header, slots, names

TEST(PrintJobHeader, FieldsForResolutionPositionOverPrintAndJobType)
{
    struct Case {
        const char* what;
        PrintJobSource source;
        PrintJobChoices choices;
        std::int32_t qualityBefore;
        const char* fields;  // the 19 fields
    };
    auto job = [](int w, int h, int rx, int ry, double x, double y) {
        PrintJobSource s;
        s.colorMode = QStringLiteral("CMYK");
        s.rasterWidth = w;
        s.rasterHeight = h;
        s.resolutionX = rx;
        s.resolutionY = ry;
        s.posXmm = x;
        s.posYmm = y;
        return s;
    };
    const Case cases[] = {
        {"720 x 720, Quality list 1",
         job(1001, 1000, 720, 720, 10.0, 5.0),
         {0, 1, 2, 1, 2, 0},
         9,
         "4660 720 720 126 1000 1001 0 8 1 2 2 1 2 0 3 283 141 0 15"},
        {"720 x 720, Production",
         job(1001, 1000, 720, 720, 0.0, 0.0),
         {2, 0, 0, 0, 0, 0},
         9,
         "4660 720 720 126 1000 1001 0 8 1 1 2 0 0 2 1 0 0 0 15"},
        {"720 x 360 is a test pattern",
         job(8, 2, 720, 360, 0.0, 0.0),
         {2, 1, 8, 0, 0, 1},
         9,
         "4660 720 360 1 2 8 0 8 1 0 2 0 0 2 9 0 0 1 15"},
        {"360 x 720 is a test pattern",
         job(9, 2, 360, 720, 25.4, -25.4),
         {1, 0, 0, 0, 0, 2},
         9,
         "4660 360 720 2 2 9 0 8 1 0 2 0 0 1 1 360 -720 2 15"},
        {"1440 x 720 is high density",
         job(16, 2, 1440, 720, 1.0, 1.0),
         {2, 0, 0, 0, 0, 0},
         9,
         "4660 1440 720 2 2 16 0 8 1 3 2 0 0 2 1 56 28 0 15"},
        {"another resolution keeps the quality",
         job(16, 2, 1200, 1200, 0.0, 0.0),
         {2, 0, 0, 0, 0, 0},
         9,
         "4660 1200 1200 2 2 16 0 8 1 9 2 0 0 2 1 0 0 0 15"},
    };
    for (const Case& c : cases) {
        PrintJobHeader header{};
        header.Quality = c.qualityBefore;
        EXPECT_EQ(PrintJob::FillHeader(header, c.source, c.choices), QString()) << c.what;
        EXPECT_EQ(Fields(header), c.fields) << c.what;
    }
}

TEST(PrintJobHeader, UnprintableJobsAreRefusedWithTheReason)
{
    struct Case {
        std::int32_t width, height, resX, resY;
        double x, y;
        const char* mode;
        const char* reason;
    };
    const Case cases[] = {
        {0, 10, 720, 720, 0, 0, "CMYK", "Print refused: raster size 0 x 10"},
        {10, -1, 720, 720, 0, 0, "CMYK", "Print refused: raster size 10 x -1"},
        {10, 10, 0, 720, 0, 0, "CMYK", "Print refused: resolution 0 x 720"},
        {10, 10, 720, -360, 0, 0, "CMYK", "Print refused: resolution 720 x -360"},
        {10, 10, 720, 720, 1e12, 0, "CMYK", "Print refused: image position out of range"},
        {10, 10, 720, 720, 0, -1e12, "CMYK", "Print refused: image position out of range"},
        {10, 10, 720, 720, 0, 0, "CMYKV", "Print refused: color mode \"CMYKV\" has no channel slots"},
        {10, 10, 720, 720, 0, 0, "cmyk", "Print refused: color mode \"cmyk\" has no channel slots"},
        {10, 10, 720, 720, 0, 0, "", "Print refused: color mode \"\" has no channel slots"},
    };
    for (const Case& c : cases) {
        PrintJobSource source;
        source.colorMode = QString::fromLatin1(c.mode);
        source.rasterWidth = c.width;
        source.rasterHeight = c.height;
        source.resolutionX = c.resX;
        source.resolutionY = c.resY;
        source.posXmm = c.x;
        source.posYmm = c.y;
        PrintJobHeader header{};
        EXPECT_EQ(PrintJob::FillHeader(header, source, {}).toStdString(), c.reason);
    }
}

// 720 x 360 dpi, so that a resolution taken for the other shows: x by 720, y and the height by 360.
TEST(PrintJobHeader, CutStartIsThePositionAndHeightInFortiethsOfAMillimetre)
{
    PrintJobHeader header{};
    header.ResolutionX = 720;
    header.ResolutionY = 360;
    header.PosXDots = 283;
    header.PosYDots = -141;
    header.LineCount = 1000;
    header.JobType = 2;
    const PrintJob::CutStart cut = PrintJob::CutStartOf(header);
    EXPECT_EQ(cut.x, 399);
    EXPECT_EQ(cut.y, -397);
    EXPECT_EQ(cut.height, 2822);
    EXPECT_EQ(cut.type, 2);
}

TEST(PrintJobNames, SeparationAndCutFileNames)
{
    EXPECT_EQ(PrintJob::SeparationFileName(QStringLiteral("/jobs/"), QStringLiteral("poster"), "K"),
              QStringLiteral("/jobs/poster.K.tif"));
    EXPECT_EQ(PrintJob::SeparationFileName(QStringLiteral("/jobs/"), QStringLiteral("a.b"), "S1"),
              QStringLiteral("/jobs/a.b.S1.tif"));
    const std::pair<const char*, const char*> cuts[] = {
        {"/jobs/poster.pcl", "/jobs/poster.plt"},
        {"/jobs/a.b.pcl", "/jobs/a.b.plt"},
        {"/jobs/a.b/poster", "/jobs/a.b/poster.plt"},
        {"poster.pcl", "poster.plt"},
    };
    for (const auto& [job, cut] : cuts)
        EXPECT_EQ(CDlgJob::CutFilePathOf(QString::fromLatin1(job)).toStdString(), cut);
}

// ---- channel files

// The number the next open descriptor gets: the lowest free one.
int NextDescriptor()
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return fd;
}

// A TIFF of `bits` bits per sample and `samples` samples per pixel (grey, grey with alpha, RGB, CMYK) whose
// bytes are all 0x5A, as noise on the substrate if they went out as bits.
void WriteSampledTiff(const fs::path& path, std::uint32_t width, std::uint32_t rows, std::uint16_t bits,
                      std::uint16_t samples)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const std::uint16_t photometric[] = {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_RGB,
                                         PHOTOMETRIC_SEPARATED};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric[samples - 1]);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (samples == 2) {
        const std::uint16_t alpha[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, alpha);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16u);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize64(tif)), 0x5A);
    for (std::uint32_t r = 0; r < rows && !row.empty(); ++r)
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), r, 0), 1);
    TIFFClose(tif);
}

// The descriptor of a channel file is closed once whatever becomes of the file: refused as empty, as no
// TIFF or as no 1-bit raster, or opened, moved to another and closed there.
TEST(SeparationFile, NoDescriptorIsLeftOpen)
{
    testsupport::TempFolder folder;
    testsupport::WriteBytes(folder / "empty.tif", "");
    testsupport::WriteBytes(folder / "text.tif", "no TIFF header here");
    WriteSampledTiff(folder / "grey.tif", 16, 2, 8, 1);
    WriteTiff(folder / "good.tif", RandomRaster(16, 2, 5));
    const int next = NextDescriptor();
    for (const char* name : {"empty.tif", "text.tif", "grey.tif"}) {
        SeparationFile refused;
        EXPECT_FALSE(refused.Open(QString::fromStdString((folder / name).string())));
        EXPECT_FALSE(refused.Refusal().isEmpty()) << name;
        EXPECT_EQ(NextDescriptor(), next) << name;
    }
    {
        SeparationFile opened;
        ASSERT_TRUE(opened.Open(QString::fromStdString((folder / "good.tif").string())));
        EXPECT_EQ(opened.ScanlineSize(), 2u);
        EXPECT_NE(NextDescriptor(), next);
        SeparationFile moved(std::move(opened));
        EXPECT_TRUE(moved.IsOpen());
        moved.Close();
        EXPECT_EQ(NextDescriptor(), next);
    }
}

// ---- the workers against the printer

class PrintTest : public JobPageFixture {
protected:
    // The engine's limit in the tests where the printer answers too late, and the printer's delay there.
    static constexpr int kLimitMs = 1000;
    static constexpr int kLateMs = 2 * kLimitMs;

    // Presses Send Job with the printer answering the `nth` request of `type` past the engine's limit and
    // every other one at once. Returns once every worker has ended.
    void SendWithTheReplyTooLate(MsgType type, int nth)
    {
        sim->SetSwitches({.lateType = type, .lateNth = nth, .lateMs = kLateMs});
        Press(CDlgJob::IDC_SEND_JOB);
        WaitIdle();
        sim->SetSwitches({});
    }

    // Presses Send Job for a copy that is refused before its job starts: the printer sees the connect alone
    // and counts no job, the status line says `text`, and the command has ended.
    void ExpectSendRefused(const std::string& text)
    {
        sim->Model().ClearRecord();
        const int jobs = sim->Model().JobCount();
        Press(CDlgJob::IDC_SEND_JOB);
        WaitIdle();
        EXPECT_EQ(Sequence(Record()), "Hello");
        EXPECT_EQ(sim->Model().JobCount(), jobs);
        EXPECT_EQ(Text(CDlgJob::IDC_STATUS), text);
        EXPECT_EQ(status.load(), StatusCommandDone);
    }
};

// Every colour mode of the table, printed with every channel file present: each slot's lines come from the
// file of its channel, the empty slots send zeros.
TEST_F(PrintTest, EachColourModeOpensItsChannelFilesAtTheirSlots)
{
    const std::map<std::string, std::vector<std::string>> table = {
        {"CMYK", {"K", "C", "M", "Y", "", "", "", ""}},
        {"CMYKW", {"K", "C", "M", "Y", "W", "", "", ""}},
        {"CMYKS", {"K", "C", "M", "Y", "", "S1", "", ""}},
        {"CMYKcm", {"K", "C", "M", "Y", "Lc", "Lm", "", ""}},
        {"CMYKWS", {"K", "C", "M", "Y", "W", "S1", "", ""}},
        {"CMYKSS", {"K", "C", "M", "Y", "S2", "S1", "", ""}},
        {"CMYKcmW", {"K", "C", "M", "Y", "Lc", "Lm", "W", ""}},
        {"CMYKcmS", {"K", "C", "M", "Y", "Lc", "Lm", "S1", ""}},
        {"CMYKcmSS", {"K", "C", "M", "Y", "S2", "S1", "Lc", "Lm"}},
        {"CMYKSSSS", {"K", "C", "M", "Y", "S2", "S1", "S3", "S4"}},
    };
    // One byte names the channel of a file: its index in this list, plus one.
    const std::vector<std::string> channels = {"K", "C", "M", "Y", "W", "S1", "S2", "S3", "S4", "Lc", "Lm"};
    for (const auto& [mode, wanted] : table) {
        const std::string name = "mode" + mode;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            Raster raster{8, 1, {{static_cast<std::uint8_t>(i + 1)}}};
            WriteTiff(Separation(name, channels[i]), raster);
        }
        MakeJob(name, 8, 1, mode);
        sim->Model().ClearRecord();
        Press(CDlgJob::IDC_SEND_JOB);
        WaitIdle();
        std::vector<std::string> got;
        for (const auto& r : Record()) {
            if (r.type != MsgType::Line)
                continue;
            EXPECT_EQ(r.bytes.size(), 1u);
            const int byte = r.bytes.empty() ? 0 : r.bytes[0];
            got.push_back(byte == 0                                   ? ""
                          : byte <= static_cast<int>(channels.size()) ? channels[static_cast<std::size_t>(byte - 1)]
                                                                      : "?");
        }
        EXPECT_EQ(got, wanted) << mode;
        ASSERT_NE(PrintJob::ChannelsOf(QString::fromStdString(mode)), nullptr);
    }
}

// Every list of the page set to a value of its own, so that no two of them can stand in for each other on
// their way into the header: Quality "Quality" (2), Spot White 1, Spot Varnish 2, Print Direction right (1),
// Over Print 5; the position 10 mm x 5 mm at 720 dpi.
TEST_F(PrintTest, OneCopyGoesOutAsOneJobWithTheHeaderAndEightLinesPerRow)
{
    WriteTiff(Separation("poster", "K"), RandomRaster(1001, 20, 1));
    WriteTiff(Separation("poster", "C"), RandomRaster(1001, 20, 2));
    WriteTiff(Separation("poster", "Y"), RandomRaster(1001, 20, 4));
    MakeJob("poster", 1001, 20, "CMYKWS");
    page->SetDlgItemText(CDlgJob::IDC_POS_X, QStringLiteral("10"));
    page->SetDlgItemText(CDlgJob::IDC_POS_Y, QStringLiteral("5"));
    page->SetCurSel(CDlgJob::IDC_QUALITY, 1);
    page->SetCurSel(CDlgJob::IDC_SPOT_WHITE, 1);
    page->SetCurSel(CDlgJob::IDC_SPOT_VARNISH, 2);
    page->SetCurSel(CDlgJob::IDC_PRINT_DIRECTION, 1);
    page->SetCurSel(CDlgJob::IDC_OVER_PRINT, 4);
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();

    const auto record = Record();
    EXPECT_EQ(Sequence(record), "Hello Prepare Start Line*160 End");
    EXPECT_EQ(record[1].ints[0], 0);
    const PrintJobHeader& header = page->Printer().Header();
    EXPECT_EQ(Fields(header), "4660 720 720 126 20 1001 0 8 1 2 2 1 2 1 5 283 141 0 15");
    EXPECT_EQ(record[2].bytes, HeaderBytes(header));
    EXPECT_EQ(record[2].text, u"poster");
    EXPECT_EQ(status.load(), StatusCommandDone);
    EXPECT_FALSE(page->PrintRunning());
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Start Print");
    EXPECT_TRUE(WaitFor([&] { return Text(CDlgJob::IDC_PROGRESS) == "Process = 20/20, Copies = 1/1 "; }));
}

// Copies 3 with the machine answering 2 (not yet), then 1 (next copy), then 3 (stop): two copies print.
TEST_F(PrintTest, BetweenCopiesTheWorkerWaitsForTheMachinesGoAhead)
{
    WriteTiff(Separation("three", "K"), RandomRaster(64, 4, 1));
    MakeJob("three", 64, 4, "CMYK");
    page->SetDlgItemText(CDlgJob::IDC_COPIES, QStringLiteral("3"));
    sim->Model().SetMachineStatus(2, 0);
    const std::uint64_t slept = platform::clock::SleptForTests();
    Press(CDlgJob::IDC_SEND_JOB);
    ASSERT_TRUE(WaitFor([&] { return CountOf(Record(), MsgType::MachineStatus) >= 3; }));

    // The go-ahead; the next copy's start (its connect comes first) then waits on the user-interface thread
    // (it reads the lists), which this thread does not serve until the stop answer is in place.
    const std::size_t before = sim->Model().RecordSize();
    sim->Model().SetMachineStatus(1, 0);
    ASSERT_TRUE(testsupport::SimulatorFixture::WaitFor([&] {
        const auto record = Record();
        for (std::size_t i = before; i < record.size(); ++i)
            if (record[i].type == MsgType::Hello)
                return true;
        return false;
    }));
    sim->Model().SetMachineStatus(3, 0);
    WaitIdle();

    const auto record = Record();
    EXPECT_EQ(sim->Model().JobCount(), 2);
    const std::size_t polls = CountOf(record, MsgType::MachineStatus);
    const std::string sequence = Sequence(record);
    EXPECT_EQ(sequence.rfind("Hello Prepare Start Line*32 End Status*", 0), 0u) << sequence;
    EXPECT_NE(sequence.find("Status*" + std::to_string(polls - 1) + " Hello Prepare Start Line*32 End Status"),
              std::string::npos)
        << sequence;
    // Every "not yet" waited one second; the go-ahead and the stop did not.
    EXPECT_EQ(platform::clock::SleptForTests() - slept, 1000u * (polls - 2));
    EXPECT_EQ(status.load(), StatusCommandDone);
    EXPECT_TRUE(WaitFor([&] { return Text(CDlgJob::IDC_PROGRESS) == "Process = 4/4, Copies = 2/3 "; }));
}

TEST_F(PrintTest, ARefusedJobSendsNothingAndTheNextSendJobOpensTheFilesAfresh)
{
    const Raster k = RandomRaster(100, 3, 7);
    WriteTiff(Separation("refused", "K"), k);
    MakeJob("refused", 100, 3, "CMYK");
    sim->SetSwitches({.notReady = true});
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();
    // The status query tells the refusal from a lost link.
    EXPECT_EQ(Sequence(Record()), "Hello Prepare Start Status");
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Machine not ready");
    EXPECT_EQ(status.load(), StatusCommandDone);

    sim->SetSwitches({});
    sim->Model().ClearRecord();
    SetStatus(status.load());
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();
    const auto record = Record();
    ASSERT_EQ(Sequence(record), "Hello Prepare Start Line*24 End");
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(record[3 + 8 * static_cast<std::size_t>(row)].bytes, LineOf(&k, row, 13)) << row;
}

// A job that does not start, with either worker: no connection and a refusal keep the connect step's text;
// a start the printer answers too late leaves it holding an open job, and the page says the link was lost.
TEST_F(PrintTest, AJobThatDoesNotStartEndsWithWhatHappened)
{
    const testsupport::EngineLimit limit(kLimitMs);
    enum class Printer { Absent, Refusing, LateToStart };
    struct Case {
        const char* what;
        Printer printer;
        const char* sequence;
        const char* text;
    };
    const Case cases[] = {
        {"no connection", Printer::Absent, "", "Machine not ready"},
        {"the printer refuses the job", Printer::Refusing, "Hello Prepare Start Status", "Machine not ready"},
        {"the start is answered too late", Printer::LateToStart, "Hello Prepare Start", "Print stopped, link lost"},
    };
    WriteTiff(Separation("unstarted", "K"), RandomRaster(16, 2, 3));
    MakeJob("unstarted", 16, 2, "CMYK");
    for (int jobType : {0, 1}) {
        page->SetCurSel(CDlgJob::IDC_JOB_TYPE, jobType);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (jobType ? ", print and cut" : ", print"));
            sim->Model().ClearRecord();
            const int jobs = sim->Model().JobCount();
            SetStatus(status.load());
            switch (c.printer) {
            case Printer::Absent:
                sim->PointAtNothing();
                Press(CDlgJob::IDC_SEND_JOB);
                WaitIdle();
                sim->PointAtPrinter();
                break;
            case Printer::Refusing:
                sim->SetSwitches({.notReady = true});
                Press(CDlgJob::IDC_SEND_JOB);
                WaitIdle();
                sim->SetSwitches({});
                break;
            case Printer::LateToStart:
                SendWithTheReplyTooLate(MsgType::StartJob, 1);
                EXPECT_EQ(sim->Model().JobCount(), jobs + 1);
                EXPECT_TRUE(sim->Model().JobRunning());
                break;
            }
            EXPECT_EQ(Sequence(Record()), c.sequence);
            EXPECT_EQ(Text(CDlgJob::IDC_STATUS), c.text);
            EXPECT_EQ(status.load(), StatusCommandDone);
        }
    }
}

// Copies 2 with the machine answering "not yet" after each copy until the test answers: the go-ahead after
// the first copy when the answer is due after the second, then a stop, a dropped link or Job Stop. An answer
// that ends the job while a copy is due shows why; after the last copy the job is finished whatever it is.
TEST_F(PrintTest, TheAnswerAfterACopyEndsTheJobOnlyWhenACopyWasDue)
{
    enum class Answer { Stop, DropLink, JobStop };
    struct Case {
        const char* what;
        int afterCopy;
        Answer answer;
        int jobs;
        const char* text;
    };
    const Case cases[] = {
        {"the printer says stop with a copy due", 1, Answer::Stop, 1, "Print stopped by printer"},
        {"the link drops with a copy due", 1, Answer::DropLink, 1, "Print stopped, link lost"},
        {"Job Stop with a copy due", 1, Answer::JobStop, 1, "Print stopped"},
        {"the printer says stop after the last copy", 2, Answer::Stop, 2, "Start Print"},
        {"the link drops after the last copy", 2, Answer::DropLink, 2, "Start Print"},
        {"Job Stop after the last copy", 2, Answer::JobStop, 2, "Start Print"},
    };
    WriteTiff(Separation("two", "K"), RandomRaster(64, 4, 1));
    MakeJob("two", 64, 4, "CMYK");
    page->SetDlgItemText(CDlgJob::IDC_COPIES, QStringLiteral("2"));
    // Whether the machine was asked for its status after `copy` copies had ended.
    auto polledAfter = [&](int copy) {
        int ends = 0;
        for (const auto& r : Record()) {
            ends += r.type == MsgType::EndJob ? 1 : 0;
            if (r.type == MsgType::MachineStatus && ends == copy)
                return true;
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim->Model().ClearRecord();
        const int jobs = sim->Model().JobCount();
        sim->Model().SetMachineStatus(2, 0);
        SetStatus(status.load());
        Press(CDlgJob::IDC_SEND_JOB);
        for (int copy = 1; copy < c.afterCopy; ++copy) {
            ASSERT_TRUE(WaitFor([&] { return polledAfter(copy); }));
            // The go-ahead, taken back once the next copy has connected: its start waits for this thread.
            sim->Model().SetMachineStatus(1, 0);
            ASSERT_TRUE(testsupport::SimulatorFixture::WaitFor(
                [&] { return CountOf(Record(), MsgType::Hello) > static_cast<std::size_t>(copy); }));
            sim->Model().SetMachineStatus(2, 0);
        }
        ASSERT_TRUE(WaitFor([&] { return polledAfter(c.afterCopy); }));
        switch (c.answer) {
        case Answer::Stop: sim->Model().SetMachineStatus(3, 0); break;
        case Answer::DropLink: sim->Printer().DropConnections(); break;
        case Answer::JobStop:
            SetStatus(status.load());
            Press(CDlgJob::IDC_JOB_STOP);
            break;
        }
        WaitIdle();
        EXPECT_EQ(sim->Model().JobCount() - jobs, c.jobs);
        EXPECT_EQ(Text(CDlgJob::IDC_STATUS), c.text);
        EXPECT_EQ(status.load(), StatusCommandDone);
    }
}

TEST_F(PrintTest, AnUnprintableJobIsRefusedBeforeTheEngineHearsOfIt)
{
    struct Case {
        const char* what;
        const char* mode;
        const char* posX;
        const char* text;
    };
    const Case cases[] = {
        {"colour mode outside the table", "CMYKV", "0", "Print refused: color mode \"CMYKV\" has no channel slots"},
        {"position beyond the header", "CMYK", "1e12", "Print refused: image position out of range"},
    };
    for (const Case& c : cases) {
        WriteTiff(Separation("bad", "K"), RandomRaster(16, 2, 3));
        MakeJob("bad", 16, 2, c.mode);
        page->SetDlgItemText(CDlgJob::IDC_POS_X, QString::fromLatin1(c.posX));
        sim->Model().ClearRecord();
        Press(CDlgJob::IDC_SEND_JOB);
        WaitIdle();
        const auto record = Record();
        EXPECT_EQ(CountOf(record, MsgType::PrepareJob) + CountOf(record, MsgType::StartJob) +
                      CountOf(record, MsgType::Line),
                  0u)
            << c.what;
        EXPECT_EQ(Text(CDlgJob::IDC_STATUS), c.text) << c.what;
        EXPECT_EQ(status.load(), StatusCommandDone) << c.what;
        EXPECT_TRUE(WaitFor([&] { return sim->Printer().ConnectionCount() == 0; })) << c.what;
    }
}

// Files that do not match the job: a wider file, a wider one with fewer rows than the job, a narrower one,
// one with fewer rows than the job, and a missing one. Only a line's worth of each row reaches the printer,
// and none of a row a file does not have: a file's lines beyond its end are zeros, not its last row again.
TEST_F(PrintTest, FilesOfOtherSizesGiveExactlyOneLineOfEachRow)
{
    // More rows than the reader's ring holds, so every ring row is written again.
    const int rows = static_cast<int>(RasterRowReader::MaxRingRows) + 44;
    const Raster wide = RandomRaster(2000, rows, 11);
    const Raster wideShort = RandomRaster(1500, 7, 12);
    const Raster shortRows = RandomRaster(1001, 5, 13);
    const Raster narrow = RandomRaster(500, rows, 14);
    WriteTiff(Separation("odd", "K"), wide);
    WriteTiff(Separation("odd", "C"), wideShort);
    WriteTiff(Separation("odd", "M"), shortRows, COMPRESSION_LZW);
    WriteTiff(Separation("odd", "W"), narrow);
    MakeJob("odd", 1001, rows, "CMYKW");
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();

    const auto record = Record();
    ASSERT_EQ(Sequence(record), "Hello Prepare Start Line*" + std::to_string(8 * rows) + " End");
    const Raster* slotRasters[8] = {&wide, &wideShort, &shortRows, nullptr, &narrow, nullptr, nullptr, nullptr};
    for (int row = 0; row < rows; ++row)
        for (int slot = 0; slot < 8; ++slot)
            EXPECT_EQ(record[3 + static_cast<std::size_t>(8 * row + slot)].bytes, LineOf(slotRasters[slot], row, 126))
                << "row " << row << " slot " << slot;
}

// The lines the printer got, in the order it got them.
std::vector<std::vector<std::uint8_t>> LinesOf(const std::vector<printer::RecordedRequest>& record)
{
    std::vector<std::vector<std::uint8_t>> lines;
    for (const auto& r : record)
        if (r.type == MsgType::Line)
            lines.push_back(r.bytes);
    return lines;
}

// A random 1-bit raster as a fax decoder gives it back: the bits past the last pixel of a row are zeros.
Raster FaxRaster(int width, int rows, unsigned seed)
{
    Raster raster = RandomRaster(width, rows, seed);
    if (width % 8 != 0)
        for (auto& row : raster.rows)
            row.back() &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
    return raster;
}

// Fax-coded channel files, as wide as the job (1001 pixels: one pixel and seven bits of pad in the last
// byte) and narrower (996: four pixels and four bits inside the job's width). The fax decoders write only the
// bits of a row's pixels. Each file is read into lines full of ink, as the reader's ring holds what the
// memory held before, and printed by both workers right after a job of the same size whose file is ink in
// every bit: the lines, and the printer, get the file's raster with zeros beyond, line for line.
TEST_F(PrintTest, FaxCodedFilesPrintOnlyTheirOwnBitsAfterAnInkedJob)
{
    constexpr int kWidth = 1001;
    constexpr std::size_t kBytes = 126;
    constexpr int kRows = 37;
    struct Case {
        const char* what;
        TiffLayout layout;
        int width;
    };
    const TiffLayout group3{.compression = COMPRESSION_CCITTFAX3};
    const TiffLayout group3TwoD{.compression = COMPRESSION_CCITTFAX3, .group3Options = GROUP3OPT_2DENCODING};
    const TiffLayout group4{.compression = COMPRESSION_CCITTFAX4};
    const Case cases[] = {
        {"Group 3, as wide as the job", group3, kWidth},         {"Group 3, narrower", group3, 996},
        {"2-D Group 3, as wide as the job", group3TwoD, kWidth}, {"2-D Group 3, narrower", group3TwoD, 996},
        {"Group 4, as wide as the job", group4, kWidth},         {"Group 4, narrower", group4, 996},
    };
    const Raster ink{kWidth, 1, std::vector<std::vector<std::uint8_t>>(kRows, std::vector<std::uint8_t>(kBytes, 0xFF))};
    WriteTiff(Separation("ink", "K"), ink);
    unsigned n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "fax" + std::to_string(++n);
        const Raster raster = FaxRaster(c.width, kRows, 300 + n);
        WriteTiff(Separation(name, "K"), raster, c.layout);
        // The rows whose line is not the file's, as " row/slot".
        auto wrongRows = [&](const std::vector<std::vector<std::uint8_t>>& lines, std::size_t perRow) {
            std::string wrong;
            for (int row = 0; row < kRows; ++row)
                for (std::size_t slot = 0; slot < perRow; ++slot)
                    if (lines[perRow * static_cast<std::size_t>(row) + slot] !=
                        LineOf(slot == 0 ? &raster : nullptr, row, kBytes))
                        wrong += " " + std::to_string(row) + "/" + std::to_string(slot);
            return wrong;
        };

        SeparationFile file;
        ASSERT_TRUE(file.Open(Q(Separation(name, "K"))));
        ASSERT_TRUE(file.PrepareLines(kBytes));
        std::vector<std::vector<std::uint8_t>> read(kRows, std::vector<std::uint8_t>(kBytes, 0xFF));
        for (int row = 0; row < kRows; ++row)
            file.ReadLine(static_cast<std::uint32_t>(row), read[static_cast<std::size_t>(row)].data());
        file.Close();
        EXPECT_EQ(wrongRows(read, 1), "") << "read into inked lines";

        for (int jobType : {0, 1}) {
            SCOPED_TRACE(jobType ? "print and cut" : "print");
            MakeJob("ink", kWidth, kRows, "CMYK");
            page->SetCurSel(CDlgJob::IDC_JOB_TYPE, jobType);
            Press(CDlgJob::IDC_SEND_JOB);
            WaitIdle();

            MakeJob(name, kWidth, kRows, "CMYK");
            page->SetCurSel(CDlgJob::IDC_JOB_TYPE, jobType);
            sim->Model().ClearRecord();
            Press(CDlgJob::IDC_SEND_JOB);
            WaitIdle();
            // The print worker sends the K line and seven lines of zeros per row, the print-and-cut worker
            // the K line alone.
            const std::size_t perRow = jobType == 0 ? 8 : 1;
            const auto lines = LinesOf(Record());
            ASSERT_EQ(lines.size(), perRow * kRows);
            EXPECT_EQ(wrongRows(lines, perRow), "") << "printed";
        }
    }
}

// A channel file that opens but whose first row cannot be read, beside a readable one, with either worker:
// the copy ends before its job starts, the status line names the file, the printer gets no job, and the page
// is ready for the next Send Job, which prints the job once the file is readable.
TEST_F(PrintTest, AFileWhoseRowsCannotBeReadIsRefusedBeforeTheJobStarts)
{
    struct Case {
        const char* what;
        TiffLayout layout;
    };
    const Case cases[] = {
        {"tiled", {.tileSize = 32}},
        {"LZW with a predictor on 1-bit samples", {.compression = COMPRESSION_LZW, .predictor = PREDICTOR_HORIZONTAL}},
    };
    const Raster k = RandomRaster(100, 5, 41);
    const Raster c = RandomRaster(100, 5, 42);
    int n = 0;
    for (int jobType : {0, 1}) {
        for (const Case& unreadable : cases) {
            SCOPED_TRACE(std::string(unreadable.what) + (jobType ? ", print and cut" : ", print"));
            const std::string name = "unreadable" + std::to_string(++n);
            WriteTiff(Separation(name, "K"), k);
            WriteTiff(Separation(name, "C"), c, unreadable.layout);
            MakeJob(name, 100, 5, "CMYK");
            page->SetCurSel(CDlgJob::IDC_JOB_TYPE, jobType);
            ExpectSendRefused("Print refused: cannot read the rows of " + name + ".C.tif");
            EXPECT_FALSE(page->PrintRunning());
            SetStatus(status.load());
            EXPECT_TRUE(page->IsItemEnabled(CDlgJob::IDC_SEND_JOB));
            EXPECT_FALSE(page->IsItemEnabled(CDlgJob::IDC_JOB_STOP));

            WriteTiff(Separation(name, "C"), c);
            sim->Model().ClearRecord();
            Press(CDlgJob::IDC_SEND_JOB);
            WaitIdle();
            EXPECT_EQ(Sequence(Record()), jobType == 0 ? "Hello Prepare Start Line*40 End"
                                                       : "Hello Prepare Start Line*10 End Hello Prepare Cut");
            EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Start Print");
        }
    }
}

// A channel file that is there but cannot print as 1-bit raster, beside a good one, with either worker: it
// does not open as a TIFF, or it opens with another number of bits or samples than one of one bit. The copy
// ends before its job starts, the status line names the file and says why, and the printer sees the connect
// and nothing else.
TEST_F(PrintTest, AFileThereThatCannotPrintAsOneBitRasterIsRefusedBeforeTheJobStarts)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* why;
    };
    const char* notTiff = "is not a readable TIFF file";
    const auto sampled = [](std::uint32_t width, std::uint32_t rows, std::uint16_t bits, std::uint16_t samples) {
        return [=](const fs::path& path) { WriteSampledTiff(path, width, rows, bits, samples); };
    };
    const Case cases[] = {
        {"empty", [](const fs::path& path) { testsupport::WriteBytes(path, ""); }, "is empty"},
        {"text", [](const fs::path& path) { testsupport::WriteBytes(path, "no TIFF header here"); }, notTiff},
        {"truncated",
         [](const fs::path& path) {
             WriteTiff(path, RandomRaster(100, 5, 43));
             fs::resize_file(path, fs::file_size(path) / 2);
         },
         notTiff},
        {"zero rows", sampled(100, 0, 1, 1), notTiff},
        {"zero width", sampled(0, 5, 1, 1), notTiff},
        {"a folder", [](const fs::path& path) { fs::create_directory(path); }, "is a folder"},
        {"a symbolic-link loop", [](const fs::path& path) { fs::create_symlink(path.filename(), path); },
         "is a loop of symbolic links"},
        {"8-bit grey", sampled(100, 5, 8, 1), "has 1 sample of 8 bits per pixel, not one of 1 bit"},
        {"16-bit grey", sampled(100, 5, 16, 1), "has 1 sample of 16 bits per pixel, not one of 1 bit"},
        {"32-bit grey", sampled(100, 5, 32, 1), "has 1 sample of 32 bits per pixel, not one of 1 bit"},
        {"2-bit grey", sampled(100, 5, 2, 1), "has 1 sample of 2 bits per pixel, not one of 1 bit"},
        {"4-bit grey", sampled(100, 5, 4, 1), "has 1 sample of 4 bits per pixel, not one of 1 bit"},
        {"grey with alpha", sampled(100, 5, 8, 2), "has 2 samples of 8 bits per pixel, not one of 1 bit"},
        {"RGB", sampled(100, 5, 8, 3), "has 3 samples of 8 bits per pixel, not one of 1 bit"},
        {"CMYK", sampled(100, 5, 8, 4), "has 4 samples of 8 bits per pixel, not one of 1 bit"},
        {"1-bit RGB", sampled(100, 5, 1, 3), "has 3 samples of 1 bit per pixel, not one of 1 bit"},
    };
    const Raster k = RandomRaster(100, 5, 44);
    int n = 0;
    for (int jobType : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (jobType ? ", print and cut" : ", print"));
            const std::string name = "refused" + std::to_string(++n);
            WriteTiff(Separation(name, "K"), k);
            c.make(Separation(name, "C"));
            MakeJob(name, 100, 5, "CMYK");
            page->SetCurSel(CDlgJob::IDC_JOB_TYPE, jobType);
            ExpectSendRefused("Print refused: " + name + ".C.tif " + c.why);
            EXPECT_FALSE(page->PrintRunning());
        }
    }
}

// A channel file cut short by another program while its job prints: the printer answers the job's start
// late, and the file loses its rows from the strip of row 600 on while the worker waits; the reader has read
// no further than its ring by then. The file is read, not mapped, so the panel lives: the rows the file
// still holds print as they are, the rows it lost as zeros, and the job ends at the printer.
TEST_F(PrintTest, AChannelFileCutShortWhileItsJobPrintsGivesZerosForTheRowsItLost)
{
    constexpr int kRows = 1000;
    constexpr int kKept = 592;  // the rows before the strip of row 600 (16 rows a strip)
    static_assert(kKept > static_cast<int>(RasterRowReader::MaxRingRows));
    const Raster k = RandomRaster(1001, kRows, 61);
    const fs::path file = Separation("cutshort", "K");
    WriteTiff(file, k);
    std::uint64_t keptBytes = 0;
    {
        TIFF* tif = TIFFOpen(file.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        std::uint64_t* offsets = nullptr;
        ASSERT_EQ(TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets), 1);
        keptBytes = offsets[kKept / 16];
        TIFFClose(tif);
    }
    MakeJob("cutshort", 1001, kRows, "CMYK");
    sim->SetSwitches({.lateType = MsgType::StartJob, .lateNth = 1, .lateMs = 1500});
    Press(CDlgJob::IDC_SEND_JOB);
    ASSERT_TRUE(WaitFor([&] { return CountOf(Record(), MsgType::StartJob) == 1; }));
    fs::resize_file(file, keptBytes);
    WaitIdle();
    sim->SetSwitches({});

    EXPECT_EQ(Sequence(Record()), "Hello Prepare Start Line*" + std::to_string(8 * kRows) + " End");
    EXPECT_FALSE(sim->Model().JobRunning());
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Start Print");
    EXPECT_EQ(status.load(), StatusCommandDone);
    const auto lines = LinesOf(Record());
    ASSERT_EQ(lines.size(), 8u * kRows);
    std::string wrong;
    for (int row = 0; row < kRows; ++row)
        if (lines[8 * static_cast<std::size_t>(row)] != LineOf(row < kKept ? &k : nullptr, row, 126))
            wrong += " " + std::to_string(row);
    EXPECT_EQ(wrong, "");
}

// A deflate-coded channel file whose middle strip is damaged part way: libtiff decodes the row the damage
// falls in only in part before it fails, and fails the rest of the strip. Every row whose read fails
// reaches the printer as zeros, none with the part that was decoded; the rows before the damage, and the
// strip after it, as coded.
TEST_F(PrintTest, ARowDecodedInPartBeforeItFailsGoesOutAsZeros)
{
    constexpr int kRows = 48;
    constexpr std::size_t kBytes = 126;
    // Bytes of a few values, so that the strips are coded rather than stored.
    Raster k{1001, 1, {}};
    std::mt19937 random(71);
    const std::uint8_t values[] = {0x00, 0xFF, 0x0F, 0xF0, 0x3C};
    for (int r = 0; r < kRows; ++r) {
        std::vector<std::uint8_t> row(kBytes);
        for (auto& b : row)
            b = values[random() % 5];
        k.rows.push_back(std::move(row));
    }
    const fs::path file = Separation("damaged", "K");
    WriteTiff(file, k, COMPRESSION_ADOBE_DEFLATE);
    {
        TIFF* tif = TIFFOpen(file.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        std::uint64_t* offsets = nullptr;
        std::uint64_t* counts = nullptr;
        ASSERT_EQ(TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets), 1);
        ASSERT_EQ(TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts), 1);
        const std::uint64_t at = offsets[1] + counts[1] / 2;
        TIFFClose(tif);
        std::string bytes = testsupport::ReadBytes(file);
        bytes.replace(static_cast<std::size_t>(at), 4, "\xff\xff\xff\xff");
        testsupport::WriteBytes(file, bytes);
    }
    // The row libtiff fails first, read as the print reads, and that it had decoded part of it; its message
    // is not shown.
    int failed = -1;
    {
        const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                                   TIFFOpenOptionsFree);
        TIFFOpenOptionsSetErrorHandlerExtR(
            options.get(), [](TIFF*, void*, const char*, const char*, va_list) { return 1; }, nullptr);
        TIFF* tif = TIFFOpenExt(file.c_str(), "r", options.get());
        ASSERT_NE(tif, nullptr);
        for (int row = 0; row < kRows && failed < 0; ++row) {
            std::vector<std::uint8_t> line(kBytes, 0);
            if (TIFFReadScanline(tif, line.data(), static_cast<std::uint32_t>(row), 0) < 0) {
                failed = row;
                EXPECT_NE(line, std::vector<std::uint8_t>(kBytes, 0)) << "the failing row was decoded in part";
            }
        }
        TIFFClose(tif);
    }
    ASSERT_GT(failed, 16);
    ASSERT_LT(failed, 32);

    MakeJob("damaged", 1001, kRows, "CMYK");
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();
    const auto lines = LinesOf(Record());
    ASSERT_EQ(lines.size(), 8u * kRows);
    std::string wrong;
    for (int row = 0; row < kRows; ++row) {
        const bool lost = row >= failed && row < 32;
        if (lines[8 * static_cast<std::size_t>(row)] != LineOf(lost ? nullptr : &k, row, kBytes))
            wrong += " " + std::to_string(row);
    }
    EXPECT_EQ(wrong, "") << "first failing row " << failed;
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Start Print");
}

// Job files and their separations come from Windows, where a name is found whatever its letter case: a
// channel file named in another case prints in its slot, the exact name wins over one in another case, and
// two names that differ from the one asked for only in case stand for none, so that slot sends zeros.
TEST_F(PrintTest, AChannelFileNamedInAnotherLetterCaseIsTheFileAskedFor)
{
    const Raster k = RandomRaster(40, 3, 81);
    const Raster c = RandomRaster(40, 3, 82);
    const Raster y = RandomRaster(40, 3, 83);
    WriteTiff(jobs / "poster.K.TIF", k);
    WriteTiff(jobs / "POSTER.c.tif", c);
    WriteTiff(jobs / "poster.m.tif", RandomRaster(40, 3, 84));
    WriteTiff(jobs / "poster.M.TIF", RandomRaster(40, 3, 85));
    WriteTiff(jobs / "poster.Y.tif", y);
    WriteTiff(jobs / "poster.y.tif", RandomRaster(40, 3, 86));
    MakeJob("poster", 40, 3, "CMYK");
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();

    const auto record = Record();
    ASSERT_EQ(Sequence(record), "Hello Prepare Start Line*24 End");
    const Raster* slotRasters[8] = {&k, &c, nullptr, &y, nullptr, nullptr, nullptr, nullptr};
    for (int row = 0; row < 3; ++row)
        for (int slot = 0; slot < 8; ++slot)
            EXPECT_EQ(record[3 + static_cast<std::size_t>(8 * row + slot)].bytes, LineOf(slotRasters[slot], row, 5))
                << "row " << row << " slot " << slot;
}

// A FIFO in the place of one channel file and a device in that of another: the print neither waits on the
// FIFO (a reader of it waits for a writer that never comes, and no Job Stop or closing of the page ends that)
// nor reads the device; both slots send zeros, as for a missing file, and the file beside them prints.
TEST_F(PrintTest, AFifoOrDeviceForAChannelFileIsNoFileAndNothingWaitsOnIt)
{
    const Raster c = RandomRaster(64, 3, 21);
    const fs::path fifo = Separation("fifo", "K");
    ASSERT_TRUE(testsupport::MakeFifo(fifo));
    WriteTiff(Separation("fifo", "C"), c);
    fs::create_symlink("/dev/zero", Separation("fifo", "M"));
    MakeJob("fifo", 64, 3, "CMYK");
    EXPECT_TRUE(testsupport::EndsHereWithoutWaitingOn(fifo, [&] {
        Press(CDlgJob::IDC_SEND_JOB);
        WaitIdle();
    }));

    const auto record = Record();
    ASSERT_EQ(Sequence(record), "Hello Prepare Start Line*24 End");
    for (int row = 0; row < 3; ++row)
        for (int slot = 0; slot < 8; ++slot)
            EXPECT_EQ(record[3 + static_cast<std::size_t>(8 * row + slot)].bytes,
                      LineOf(slot == 1 ? &c : nullptr, row, 8))
                << "row " << row << " slot " << slot;
    EXPECT_EQ(status.load(), StatusCommandDone);
}

std::atomic<int> g_processWideReports{0};
void CountReport(const char*, const char*, va_list) { ++g_processWideReports; }

// A channel file with a tag the reader does not know (a warning at open) and fewer rows than the job (an
// error for every row beyond it): the print reports neither, and the process-wide handlers, which other
// threads may be using, are neither called nor replaced.
TEST_F(PrintTest, ChannelFileWarningsAndErrorsStayOffTheProcessWideHandlers)
{
    {
        TIFF* tif = TIFFOpen(Separation("noisy", "K").c_str(), "w");
        ASSERT_NE(tif, nullptr);
        static const TIFFFieldInfo extra[] = {
            {65000, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("Extra")}};
        TIFFMergeFieldInfo(tif, extra, 1);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 16u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(1));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, 65000, "note");
        std::uint8_t row[2] = {0xA5, 0x5A};
        TIFFWriteScanline(tif, row, 0, 0);
        TIFFClose(tif);
    }
    const TIFFErrorHandler oldWarning = TIFFSetWarningHandler(CountReport);
    const TIFFErrorHandler oldError = TIFFSetErrorHandler(CountReport);
    // The file does warn when opened the ordinary way.
    g_processWideReports = 0;
    TIFFClose(TIFFOpen(Separation("noisy", "K").c_str(), "r"));
    EXPECT_GT(g_processWideReports.load(), 0);

    g_processWideReports = 0;
    MakeJob("noisy", 16, 3, "CMYK");
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();
    const auto record = Record();
    ASSERT_EQ(Sequence(record), "Hello Prepare Start Line*24 End");
    EXPECT_EQ(record[3].bytes, (std::vector<std::uint8_t>{0xA5, 0x5A}));
    EXPECT_EQ(record[11].bytes, (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(g_processWideReports.load(), 0);
    EXPECT_EQ(TIFFSetWarningHandler(oldWarning), CountReport);
    EXPECT_EQ(TIFFSetErrorHandler(oldError), CountReport);
}

// A long job whose rows beyond the files are zeros; the lines are counted, not recorded.
class LongPrintTest : public PrintTest {
protected:
    static constexpr int kRows = 1000000;
    void MakeLongJob(int copies, const std::string& mode = "CMYK")
    {
        sim->Model().SetRecordLines(false);
        WriteTiff(Separation("long", "K"), RandomRaster(64, 10, 5));
        MakeJob("long", 64, kRows, mode);
        page->SetDlgItemText(CDlgJob::IDC_COPIES, QString::number(copies));
    }
    // The row the progress line shows, once the texts posted so far are in; -1 when it shows none.
    int ShownRow()
    {
        QCoreApplication::processEvents();
        int row = -1;
        return std::sscanf(Text(CDlgJob::IDC_PROGRESS).c_str(), "Process = %d/1000000, ", &row) == 1 ? row : -1;
    }
};

TEST_F(LongPrintTest, AStopAskedByThePrinterCancelsTheCopyAndNoFurtherCopyFollows)
{
    MakeLongJob(3);
    sim->SetSwitches({.stopAfterLines = 80});
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();
    EXPECT_EQ(Sequence(Record()), "Hello Prepare Start Cancel End Status");
    EXPECT_GE(sim->Model().LineCount(), 80u);
    EXPECT_LT(sim->Model().LineCount(), 8u * kRows);
    EXPECT_EQ(sim->Model().JobCount(), 1);
    EXPECT_EQ(status.load(), StatusCommandDone);
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Print stopped by printer");
    // The row the stop came in counts: every row before it reached the printer whole, and part of it.
    const int row = ShownRow();
    EXPECT_GE(row, 10);
    EXPECT_GE(sim->Model().LineCount(), 8u * static_cast<std::uint64_t>(row - 1));
    EXPECT_LT(sim->Model().LineCount(), 8u * static_cast<std::uint64_t>(row));
    EXPECT_NE(Text(CDlgJob::IDC_PROGRESS).find("Copies = 1/3 "), std::string::npos);
}

TEST_F(PrintTest, AStopBeforeTheFirstLineEndsTheCopyAfterItsFirstRow)
{
    WriteTiff(Separation("stop0", "K"), RandomRaster(64, 10, 5));
    MakeJob("stop0", 64, 10, "CMYK");
    sim->SetSwitches({.stopAfterLines = 0});
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();
    EXPECT_EQ(Sequence(Record()), "Hello Prepare Start Cancel End");
    EXPECT_TRUE(WaitFor([&] { return Text(CDlgJob::IDC_PROGRESS) == "Process = 1/10, Copies = 1/1 "; }));
}

TEST_F(LongPrintTest, JobStopCancelsTheCopyAndThePollBetweenCopiesWaitsOnceAtMost)
{
    MakeLongJob(2);
    sim->Model().SetMachineStatus(2, 0);
    const std::uint64_t slept = platform::clock::SleptForTests();
    Press(CDlgJob::IDC_SEND_JOB);
    ASSERT_TRUE(WaitFor([&] { return sim->Model().LineCount() > 1000; }));
    SetStatus(status.load());
    Press(CDlgJob::IDC_JOB_STOP);
    EXPECT_EQ(page->StopFlagValue(), 1);
    WaitIdle();
    EXPECT_EQ(Sequence(Record()), "Hello Prepare Start Cancel End Status");
    EXPECT_EQ(platform::clock::SleptForTests() - slept, 1000u);
    EXPECT_LT(sim->Model().LineCount(), 8u * kRows);
    EXPECT_EQ(status.load(), StatusCommandDone);
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Print stopped");
    // The stop ends the copy after a whole row: the count is exactly what the printer got.
    EXPECT_EQ(sim->Model().LineCount(), 8u * static_cast<std::uint64_t>(ShownRow()));
}

TEST_F(LongPrintTest, ALinkDroppedMidJobEndsTheWorker)
{
    MakeLongJob(2);
    sim->SetSwitches({.dropAfterLines = 80});
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle(30000);
    EXPECT_EQ(sim->Model().JobCount(), 1);
    EXPECT_EQ(status.load(), StatusCommandDone);
    EXPECT_FALSE(page->PrintRunning());
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Print stopped, link lost");
    // At least the ten rows that arrived; more only by what was under way in the sockets when it dropped.
    const int row = ShownRow();
    EXPECT_GE(row, 10);
    EXPECT_LT(row, kRows);
}

// The printer stops answering while the job runs: Job Stop's cancel gets no answer within the engine's limit,
// the printer is left holding an open job, and the page says the link was lost.
TEST_F(LongPrintTest, ACancelLeftUnansweredShowsTheLinkLost)
{
    const testsupport::EngineLimit limit(700);
    MakeLongJob(1);
    Press(CDlgJob::IDC_SEND_JOB);
    ASSERT_TRUE(WaitFor([&] { return sim->Model().LineCount() > 1000; }));
    sim->SetSwitches({.slowMs = 1500});
    SetStatus(status.load());
    Press(CDlgJob::IDC_JOB_STOP);
    WaitIdle();
    // The end finds the link lost and goes no further.
    EXPECT_EQ(Sequence(Record()), "Hello Prepare Start Cancel");
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Print stopped, link lost");
    EXPECT_EQ(status.load(), StatusCommandDone);
}

TEST_F(LongPrintTest, ClosingThePageStopsARunningPrint)
{
    MakeLongJob(2);
    Press(CDlgJob::IDC_SEND_JOB);
    ASSERT_TRUE(WaitFor([&] { return sim->Model().LineCount() > 1000; }));
    page->DestroyWindow();
    EXPECT_FALSE(page->WorkersRunning());
    EXPECT_EQ(Sequence(Record()), "Hello Prepare Start Cancel End Status");
    EXPECT_EQ(status.load(), StatusCommandDone);
}

// ---- print and cut

class PrintCutTest : public PrintTest {
protected:
    // A mode of eight used slots, "K" "C" "M" "Y" "S2" "S1" "Lc" "Lm", with files for slots 0, 3, 6 and 7:
    // the lines of K and Y go out, those of Lc and Lm, beyond the first six slots, do not.
    void MakeCutJob(const std::string& name, int rows, int copies)
    {
        k = RandomRaster(1001, rows, 21);
        y = RandomRaster(1001, rows, 22);
        WriteTiff(Separation(name, "K"), k);
        WriteTiff(Separation(name, "Y"), y);
        WriteTiff(Separation(name, "Lc"), RandomRaster(1001, rows, 23));
        WriteTiff(Separation(name, "Lm"), RandomRaster(1001, rows, 24));
        MakeJob(name, 1001, rows, "CMYKcmSS");
        page->SetCurSel(CDlgJob::IDC_JOB_TYPE, 1);
        page->SetDlgItemText(CDlgJob::IDC_POS_X, QStringLiteral("10"));
        page->SetDlgItemText(CDlgJob::IDC_COPIES, QString::number(copies));
    }
    // Starts a print-and-cut job of 10 rows with a cut file; once the job has started, the printer answers
    // "not ready" from then on. Its replies are slowed, so the job has not ended before that.
    void PrintAndLoseThePrinter(const std::string& name, int copies)
    {
        MakeCutJob(name, 10, copies);
        testsupport::WriteBytes(jobs / (name + ".plt"), "IN;PD;");
        sim->SetSwitches({.slowMs = 300});
        Press(CDlgJob::IDC_SEND_JOB);
        ASSERT_TRUE(WaitFor([&] { return CountOf(Record(), MsgType::StartJob) == 1; }));
        sim->SetSwitches({.notReady = true});
    }
    Raster k, y;
};

TEST_F(PrintCutTest, EachCopyIsFollowedByItsCutWithTheCutFileBytes)
{
    MakeCutJob("cutjob", 1000, 2);
    const std::string plt = std::string("IN;SP1;PU0,0;PD100,0,100,100;\0\x01\xff", 33);
    testsupport::WriteBytes(jobs / "cutjob.plt", plt);
    EXPECT_FALSE(page->IsItemVisible(CDlgJob::IDC_JOB_TYPE));
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();

    const auto record = Record();
    // Each copy: the print, the reconnect and the cut, then the wait for the printer between copies.
    ASSERT_EQ(Sequence(record), "Hello Prepare Start Line*2000 End Hello Prepare Cut CutData Hello*2 "
                                "Prepare Start Line*2000 End Hello Prepare Cut CutData Hello");
    for (const auto& r : record) {
        if (r.type == MsgType::StartCut) {
            EXPECT_EQ(r.ints[0], 399);
            EXPECT_EQ(r.ints[1], 0);
            EXPECT_EQ(r.ints[2], 1411);
            EXPECT_EQ(r.ints[3], 1);
        }
        if (r.type == MsgType::CutData) {
            EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), plt);
        }
    }
    // The header says print and cut; only the slots with a file send lines, K then Y.
    EXPECT_EQ(page->Printer().Header().JobType, 1);
    EXPECT_EQ(page->Printer().Header().SlotCount, 8);
    EXPECT_EQ(record[3].bytes, LineOf(&k, 0, 126));
    EXPECT_EQ(record[4].bytes, LineOf(&y, 0, 126));
    EXPECT_EQ(record[5].bytes, LineOf(&k, 1, 126));
    EXPECT_EQ(status.load(), StatusCommandDone);
}

TEST_F(PrintCutTest, WithoutACutFileTheCutStartsAndNothingIsSent)
{
    MakeCutJob("nocut", 10, 1);
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();
    EXPECT_EQ(Sequence(Record()), "Hello Prepare Start Line*20 End Hello Prepare Cut");
    EXPECT_EQ(status.load(), StatusCommandDone);
}

// The cut file beside the job named in another letter case is the one sent; two such names stand for none,
// and the cut then starts with nothing sent.
TEST_F(PrintCutTest, ACutFileNamedInAnotherLetterCaseIsSentAndTwoSuchAreNone)
{
    MakeCutJob("poster", 10, 1);
    testsupport::WriteBytes(jobs / "poster.PLT", "IN;PD;");
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();
    auto record = Record();
    ASSERT_EQ(Sequence(record), "Hello Prepare Start Line*20 End Hello Prepare Cut CutData");
    EXPECT_EQ(std::string(record.back().bytes.begin(), record.back().bytes.end()), "IN;PD;");

    MakeCutJob("pair", 10, 1);
    testsupport::WriteBytes(jobs / "pair.Plt", "IN;PU;");
    testsupport::WriteBytes(jobs / "PAIR.plt", "IN;PD;");
    sim->Model().ClearRecord();
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();
    EXPECT_EQ(Sequence(Record()), "Hello Prepare Start Line*20 End Hello Prepare Cut");
    EXPECT_EQ(status.load(), StatusCommandDone);
}

// After the print the printer is not ready: the worker retries once a second until Job Stop ends the wait,
// and no cut is made.
TEST_F(PrintCutTest, JobStopEndsTheReconnectWaitAndEveryRetryWaitedOneSecond)
{
    PrintAndLoseThePrinter("retry", 1);
    const std::uint64_t slept = platform::clock::SleptForTests();
    auto retries = [&] {
        const auto record = Record();
        std::size_t n = 0;
        bool ended = false;
        for (const auto& r : record) {
            ended = ended || r.type == MsgType::EndJob;
            n += ended && r.type == MsgType::Hello ? 1 : 0;
        }
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return retries() >= 3; }));
    SetStatus(status.load());
    Press(CDlgJob::IDC_JOB_STOP);
    WaitIdle();
    const auto record = Record();
    EXPECT_EQ(CountOf(record, MsgType::StartCut), 0u);
    EXPECT_EQ(platform::clock::SleptForTests() - slept, 1000u * retries());
    EXPECT_EQ(status.load(), StatusCommandDone);
    EXPECT_EQ(Text(CDlgJob::IDC_STATUS), "Print stopped") << "the job's last cut was not made";
}

// Job Stop while the worker waits for the printer before the cut of copy 1: copy 1 gets no cut, copy 2 is
// printed and cut. The waits are real here, so the stop lands inside one.
TEST_F(PrintCutTest, AStopDuringTheCutWaitSkipsThatCutOnlyAndTheNextCopyPrints)
{
    platform::clock::SetInstantSleepForTests(false);
    PrintAndLoseThePrinter("skip", 2);
    ASSERT_TRUE(WaitFor([&] {
        const std::string s = Sequence(Record());
        return s.find("End Hello") != std::string::npos;
    }));
    SetStatus(status.load());
    Press(CDlgJob::IDC_JOB_STOP);
    sim->SetSwitches({});
    WaitIdle();
    const auto record = Record();
    EXPECT_EQ(sim->Model().JobCount(), 2);
    EXPECT_EQ(CountOf(record, MsgType::StartCut), 1u);
    // Copy 1: the print, failed reconnects (no cut), the wait between copies; copy 2: print and cut.
    const std::string sequence = Sequence(record);
    EXPECT_EQ(sequence.rfind("Hello Prepare Start Line*20 End Hello*", 0), 0u) << sequence;
    const std::string tail = " Prepare Start Line*20 End Hello Prepare Cut CutData Hello";
    EXPECT_EQ(sequence.substr(sequence.size() - std::min(sequence.size(), tail.size())), tail) << sequence;
    EXPECT_EQ(status.load(), StatusCommandDone);
}

// The cut of a job's last copy: a cut the printer refuses leaves the job finished; a cut start or cut data
// that the printer answers too late shows the link lost. A first copy's cut answered too late does not end
// the job: the worker connects afresh and prints and cuts the second copy.
TEST_F(PrintCutTest, ALinkLostDuringTheLastCutShowsAndARefusedCutDoesNot)
{
    const testsupport::EngineLimit limit(kLimitMs);
    struct Case {
        const char* what;
        int copies;
        bool refuse;
        MsgType late;  // the printer answers this request too late
        int nth;       // of its kind
        const char* sequence;
        const char* text;
    };
    const Case cases[] = {
        {"the printer refuses the cut",
         1,
         true,
         {},
         0,
         "Hello Prepare Start Line*20 End Hello Prepare Cut Status",
         "Start Print"},
        {"the cut start is answered too late", 1, false, MsgType::StartCut, 1,
         "Hello Prepare Start Line*20 End Hello Prepare Cut", "Print stopped, link lost"},
        {"the cut data is answered too late", 1, false, MsgType::CutData, 1,
         "Hello Prepare Start Line*20 End Hello Prepare Cut CutData", "Print stopped, link lost"},
        {"the first copy's cut start is answered too late", 2, false, MsgType::StartCut, 1,
         "Hello Prepare Start Line*20 End Hello Prepare Cut Hello*2 "
         "Prepare Start Line*20 End Hello Prepare Cut CutData Hello",
         "Start Print"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "lastcut" + std::to_string(++n);
        MakeCutJob(name, 10, c.copies);
        testsupport::WriteBytes(jobs / (name + ".plt"), "IN;PD;");
        sim->Model().ClearRecord();
        if (c.refuse) {
            sim->SetSwitches({.refuseCut = true});
            Press(CDlgJob::IDC_SEND_JOB);
            WaitIdle();
            sim->SetSwitches({});
        } else {
            SendWithTheReplyTooLate(c.late, c.nth);
        }
        EXPECT_EQ(Sequence(Record()), c.sequence);
        EXPECT_EQ(Text(CDlgJob::IDC_STATUS), c.text);
        EXPECT_EQ(status.load(), StatusCommandDone);
    }
}

// ---- end to end

class PrintDumpTest : public PrintTest {
protected:
    printer::PrinterSimulator::Options SimulatorOptions() override
    {
        printer::PrinterSimulator::Options options;
        options.dumpFolder = dump.path();
        return options;
    }
    testsupport::TempFolder dump;
};

// What the printer took in, per slot, as 1-bit rows: width, height and the row bytes.
struct Pbm {
    unsigned width = 0;
    unsigned height = 0;
    std::string rows;
};

Pbm ReadPbm(const fs::path& file)
{
    const std::string bytes = testsupport::ReadBytes(file);
    Pbm pbm;
    int consumed = 0;
    if (std::sscanf(bytes.c_str(), "P4\n%u %u\n%n", &pbm.width, &pbm.height, &consumed) == 2)
        pbm.rows = bytes.substr(static_cast<std::size_t>(consumed));
    return pbm;
}

// A multi-channel job with a missing channel file and a compressed one, three copies, chosen and sent
// through the page: each copy's dumped raster is the files' raster, row by row and slot by slot.
TEST_F(PrintDumpTest, ThreeCopiesReachThePrinterWithTheFilesRasterIntact)
{
    const int width = 1001;
    const int rows = 57;
    const std::vector<std::string> channels = {"K", "C", "M", "Y", "Lc", "Lm", "W"};
    std::map<std::string, Raster> files;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (channels[i] == "M")
            continue;  // missing
        files[channels[i]] = RandomRaster(width, rows, 100 + static_cast<unsigned>(i));
        WriteTiff(Separation("poster", channels[i]), files[channels[i]],
                  channels[i] == "Lc" ? COMPRESSION_LZW : COMPRESSION_NONE);
    }
    WriteJobFile(jobs / "poster.pcl", width, rows, 720, 720, "CMYKcmW");
    ChooseJob(jobs / "poster.pcl");
    ASSERT_EQ(status.load(), StatusFileLoaded);
    EXPECT_EQ(Text(CDlgJob::IDC_FILE_NAME), "poster.pcl");
    SetStatus(status.load());
    page->SetDlgItemText(CDlgJob::IDC_COPIES, QStringLiteral("3"));
    Press(CDlgJob::IDC_SEND_JOB);
    WaitIdle();
    ASSERT_EQ(sim->Model().JobCount(), 3);
    // The machine's go-ahead is asked for after every copy, the last included.
    EXPECT_EQ(CountOf(Record(), MsgType::MachineStatus), 3u);
    EXPECT_EQ(Sequence(Record()).substr(Sequence(Record()).size() - 11), " End Status");

    for (int job = 1; job <= 3; ++job) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "job%04d", job);
        const std::string header = testsupport::ReadBytes(dump.path() / (std::string(prefix) + ".header.txt"));
        EXPECT_NE(header.find("Name=poster\n"), std::string::npos);
        EXPECT_NE(header.find("PixelWidth=1001\nReserved6=0\nSlotCount=8\n"), std::string::npos);
        EXPECT_NE(header.find("Lines=456\nEnd=complete\n"), std::string::npos) << header;
        for (int slot = 0; slot < 8; ++slot) {
            const Pbm pbm = ReadPbm(dump.path() / (std::string(prefix) + ".ch" + std::to_string(slot) + ".pbm"));
            ASSERT_EQ(pbm.width, 1001u);
            ASSERT_EQ(pbm.height, static_cast<unsigned>(rows));
            const std::string channel = slot < 7 ? channels[static_cast<std::size_t>(slot)] : "";
            const auto it = files.find(channel);
            const Raster* raster = it == files.end() ? nullptr : &it->second;
            for (int row = 0; row < rows; ++row) {
                const std::vector<std::uint8_t> want = LineOf(raster, row, 126);
                EXPECT_EQ(pbm.rows.substr(static_cast<std::size_t>(row) * 126, 126),
                          std::string(want.begin(), want.end()))
                    << prefix << " slot " << slot << " row " << row;
            }
        }
    }
    EXPECT_TRUE(WaitFor([&] { return Text(CDlgJob::IDC_PROGRESS) == "Process = 57/57, Copies = 3/3 "; }));
}

}  // namespace
