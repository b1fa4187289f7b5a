// The machine parameters page against the printer simulator on loopback, with the head boards' latch waits
// at their real length: a full backup and a full restore, each run several times beside its floor.
//   backup floor:  the backup's requests x the median round trip of one parameter request
//   restore floor: its 72 latched register writes x 225 ms
// Prints each case's median run with the spread (min-max) and its ratio to the floor, and the round trip
// (the median of five batches' median request, with their spread). Target: the median run within 1.05 x its
// floor + 0.5 s. A case that ran nothing, or a floor that could not be measured, is reported and the
// benchmark fails.
//
// bench_params [--runs N] [benchmark flags]: N runs of each case (by default 5 backups and 3 restores; a
// restore takes about 17 s).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/Figures.h"
#include "engine/TolvarPR880XT.h"
#include "panel/machine/PanelStatus.h"
#include "panel/pages/CDlgPa.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"
#include "tests/support/SimulatorFixture.h"

namespace {

constexpr int kLatchedWrites = 72;  // nine registers of eight heads
constexpr double kLatchSeconds = 0.225;

struct Figures {
    std::vector<double> seconds;  // one a run
    std::size_t requests = 0;     // requests of one run
};
Figures g_backup;
Figures g_restore;
std::vector<double> g_roundTripSeconds;  // one a batch: its median request
int g_backupRuns = 5;
int g_restoreRuns = 3;

// The page as the main dialog makes it, over a simulator of its own.
struct Page {
    Page()
    {
        std::filesystem::create_directories(sim.UserData() / "MediaType");
        page.SetProgramFolder(QString::fromStdString(sim.ProgramFolder().string()), 0);
        page.CreateModeless();
        page.HeadBoardLink().OpenLink(8);
        page.SetPanelStatusPointer(&status);
        page.OnPanelStatus(StatusConnected);
    }
    ~Page() { page.DestroyWindow(); }

    // One run, its question answered; false when it did not end within a minute or failed.
    bool Run(int button)
    {
        sim.Model().ClearRecord();
        ui::test::ClearMessages();
        ui::test::SetNextAnswer(ui::IDOK);
        if (button == CDlgPa::IDC_BACKUP)
            page.OnBnClickedBackup();
        else
            page.OnBnClickedRestore();
        const bool ended = ui::test::WaitUntil([&] { return !page.WorkersRunning(); }, 60000);
        // The question is the only box of a run that went through.
        return ended && ui::test::ShownBoxes().size() == 1 && status.load() == StatusParamJobDone;
    }

    testsupport::SimulatorFixture sim;
    PanelStatusWord status{StatusConnected};
    CDlgPa page;
};

void MeasureRoundTrip()
{
    testsupport::SimulatorFixture sim;
    if (EngineOpen() != 1)
        return;
    unsigned char frame[60] = {};
    for (int batch = 0; batch < 5; ++batch) {
        std::vector<double> seconds;
        for (int i = 0; i < 100; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            const bool read = EngineCommand(frame, 60, 0x512, 0x13 << 8) > 0 && GetData60(frame) == 1;
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            if (!read) {
                g_roundTripSeconds.clear();
                EngineClose();
                return;
            }
        }
        g_roundTripSeconds.push_back(benchfig::Median(seconds));
    }
    EngineClose();
}

void RunPage(benchmark::State& state, int button, Figures& figures)
{
    Page page;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!page.Run(button)) {
            state.SkipWithError("the run did not end cleanly");
            return;
        }
        figures.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        figures.requests = page.sim.Model().RecordSize();
    }
    state.counters["requests"] = static_cast<double>(figures.requests);
}

void BM_Backup(benchmark::State& state) { RunPage(state, CDlgPa::IDC_BACKUP, g_backup); }
void BM_Restore(benchmark::State& state) { RunPage(state, CDlgPa::IDC_RESTORE, g_restore); }

// Prints one case; false when it ran nothing, its floor is unknown, or it missed the target.
bool Report(const char* name, const Figures& f, double floor, const char* floorText)
{
    if (f.seconds.empty()) {
        std::printf("%-8s ran nothing: no figure, no target checked\n", name);
        return false;
    }
    const double median = benchfig::Median(f.seconds);
    if (!(floor > 0)) {
        std::printf("%-8s %zu runs, median %.3f s (%s s): its floor could not be measured, no target checked\n", name,
                    f.seconds.size(), median, benchfig::Spread(f.seconds, "%.3f").c_str());
        return false;
    }
    const double limit = 1.05 * floor + 0.5;
    const bool met = median <= limit;
    std::printf("%-8s %4zu %8.3f %15s %8.3f %6.2f  %s; target median at most 1.05 x floor + 0.5 s = %.3f s: %s\n", name,
                f.seconds.size(), median, benchfig::Spread(f.seconds, "%.3f").c_str(), floor, median / floor, floorText,
                limit, met ? "met" : "MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ui::test::EnableAutoAnswers();
    std::vector<char*> args;
    int runs = 0;
    if (!benchfig::TakeCountFlags(argc, argv, {{"--runs", &runs, 1000}}, args))
        return 2;
    if (runs > 0)
        g_backupRuns = g_restoreRuns = runs;
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    benchmark::RegisterBenchmark("BM_Backup", BM_Backup)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(g_backupRuns);
    benchmark::RegisterBenchmark("BM_Restore", BM_Restore)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(g_restoreRuns);
    MeasureRoundTrip();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double roundTrip = benchfig::Median(g_roundTripSeconds);
    std::vector<double> roundTripMicros;
    for (double seconds : g_roundTripSeconds)
        roundTripMicros.push_back(seconds * 1e6);
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("\nload %.1f; one parameter request's round trip: %s us (the median of 5 batches of 100, with "
                "their spread)\n",
                load[0],
                roundTripMicros.empty() ? "not measured" : benchfig::MedianWithSpread(roundTripMicros, "%.1f").c_str());
    char backupFloor[96];
    std::snprintf(backupFloor, sizeof backupFloor, "%zu requests x %.1f us", g_backup.requests, roundTrip * 1e6);
    char restoreFloor[96];
    std::snprintf(restoreFloor, sizeof restoreFloor, "%d latched writes x %.0f ms, %zu requests", kLatchedWrites,
                  kLatchSeconds * 1e3, g_restore.requests);
    std::printf("median run with the spread (min-max); floor: see above; ratio: median / floor\n");
    std::printf("%-8s %4s %8s %15s %8s %6s  %s\n", "case", "runs", "time s", "spread s", "floor s", "ratio",
                "floor made of");
    const bool backup = Report("backup", g_backup, g_backup.requests * roundTrip, backupFloor);
    const bool restore = Report("restore", g_restore, kLatchedWrites * kLatchSeconds, restoreFloor);
    return backup && restore ? 0 : 1;
}
