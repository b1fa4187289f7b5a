// The print path: raster rows from four channel separation files (14400 pixels wide) through the print
// worker and the engine library into the printer simulator on loopback, against a baseline that reads the
// same files with libtiff and writes the same lines (eight per row, zeros for the empty slots) to a plain
// loopback socket, one write per line, in one thread. Uncompressed and LZW files.
//
// bench_print [--full] [benchmark flags]: the default files have 2000 rows; --full makes them 20000 rows
// (about 36 MB per uncompressed file).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <tiffio.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/LoopbackSink.h"
#include "engine/TolvarPR880XT.h"
#include "panel/PanelStatus.h"
#include "panel/PrintJob.h"
#include "tests/support/SimulatorFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 14400;
constexpr int kLineBytes = kWidth / 8;
constexpr int kSlots = 8;
const char* const kChannels[4] = {"K", "C", "M", "Y"};
int g_rows = 2000;

struct Rates {
    double printRowsPerSecond = 0;
    double baselineRowsPerSecond = 0;
    long printPeakKb = 0;
    long baselinePeakKb = 0;
    std::uintmax_t fileBytes = 0;
};
std::map<std::string, Rates> g_rates;

// The process's peak resident size since the last ResetPeakMemory, mapped file pages included.
long PeakMemoryKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

const char* CompressionName(int compression) { return compression == COMPRESSION_LZW ? "LZW" : "uncompressed"; }

// The bench's program folder, its separation files and an in-process printer.
struct Bench {
    Bench() { printer.Model().SetRecordLines(false); }

    // A halftone of a smooth picture per channel, as a printer's separations look: ordered dither of a
    // slowly varying level, different per channel.
    fs::path JobFolder(int compression)
    {
        const fs::path jobs = folder / CompressionName(compression);
        if (fs::exists(jobs / "bench.Y.tif"))
            return jobs;
        fs::create_directories(jobs);
        static const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
        std::vector<unsigned char> row(kLineBytes);
        std::vector<float> across(kWidth);
        for (int c = 0; c < 4; ++c) {
            TIFF* tif = TIFFOpen((jobs / ("bench." + std::string(kChannels[c]) + ".tif")).c_str(), "w8");
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(kWidth));
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(g_rows));
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(1));
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(1));
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<uint16_t>(compression));
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
            for (int x = 0; x < kWidth; ++x)
                across[static_cast<std::size_t>(x)] = std::sin(x / (600.0f + 90.0f * c) + c);
            for (int y = 0; y < g_rows; ++y) {
                const float down = std::cos(y / (450.0f + 70.0f * c) + 2.0f * c);
                for (int b = 0; b < kLineBytes; ++b) {
                    unsigned char byte = 0;
                    for (int bit = 0; bit < 8; ++bit) {
                        const int x = 8 * b + bit;
                        const float level = 32.0f + 31.0f * across[static_cast<std::size_t>(x)] * down;
                        if (bayer[y & 7][x & 7] < level)
                            byte = static_cast<unsigned char>(byte | (0x80 >> bit));
                    }
                    row[static_cast<std::size_t>(b)] = byte;
                }
                TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
            }
            TIFFClose(tif);
        }
        return jobs;
    }

    testsupport::SimulatorFixture printer;
    const fs::path folder = printer.ProgramFolder();
};

Bench& TheBench()
{
    static Bench bench;
    return bench;
}

// The print worker's host without a page: the engine link, fixed list choices, a progress text kept the
// way the page keeps a posted text (under a lock, the latest wins).
class BenchHost : public PrintJobHost {
public:
    int OpenEngineLink(int& openResult) override
    {
        openResult = EngineOpen();
        return openResult;
    }
    void CloseEngineLink(int& openResult) override
    {
        if (openResult != -7)
            EngineClose();
        openResult = 0;
    }
    PrintJobChoices CurrentChoices() override { return {}; }
    void ShowStatus(const QString& text) override { status = text; }
    void ShowProgress(const QString& text) override
    {
        std::lock_guard lock(progressLock);
        progress = text;
    }
    void SetPanelStatus(int value) override { panelStatus.store(value); }
    std::atomic<int>& StopFlag() override { return stop; }

    QString status;
    std::mutex progressLock;
    QString progress;
    std::atomic<int> panelStatus{0};
    std::atomic<int> stop{0};
};

void BM_PrintWorker(benchmark::State& state)
{
    const int compression = static_cast<int>(state.range(0));
    Bench& bench = TheBench();
    const fs::path jobs = bench.JobFolder(compression);
    BenchHost host;
    PrintJob job(host);
    PrintJobSource source;
    source.colorMode = QStringLiteral("CMYK");
    source.jobName = QStringLiteral("bench");
    source.rasterWidth = kWidth;
    source.rasterHeight = g_rows;
    source.jobFolder = QString::fromStdString(jobs.string()) + QLatin1Char('/');
    source.copies = 1;
    job.SetSource(source);
    const std::uint64_t linesBefore = bench.printer.Model().LineCount();
    ResetPeakMemory();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        job.RunPrint();
        if (host.panelStatus.load() != StatusCommandDone || host.status != QStringLiteral("Start Print"))
            state.SkipWithError(qPrintable(host.status));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rows = static_cast<double>(state.iterations()) * g_rows;
    if (bench.printer.Model().LineCount() - linesBefore != static_cast<std::uint64_t>(rows) * kSlots)
        state.SkipWithError("the printer did not take in every line");
    Rates& rates = g_rates[CompressionName(compression)];
    rates.printRowsPerSecond = rows / seconds;
    rates.printPeakKb = PeakMemoryKb();
    rates.fileBytes = 0;
    for (const char* channel : kChannels)
        rates.fileBytes += fs::file_size(jobs / ("bench." + std::string(channel) + ".tif"));
    state.counters["rows_per_s"] = rows / seconds;
    state.SetBytesProcessed(static_cast<std::int64_t>(rows * kSlots * kLineBytes));
}

// libtiff reading the same rows and a plain loopback socket taking the same lines, one write per line.
void BM_Baseline(benchmark::State& state)
{
    const int compression = static_cast<int>(state.range(0));
    const fs::path jobs = TheBench().JobFolder(compression);

    LoopbackSink sink;
    std::vector<unsigned char> line(kLineBytes);
    const std::vector<unsigned char> zeros(kLineBytes, 0);
    ResetPeakMemory();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        TIFF* files[kSlots] = {};
        for (int c = 0; c < 4; ++c)
            files[c] = TIFFOpen((jobs / ("bench." + std::string(kChannels[c]) + ".tif")).c_str(), "r");
        for (int row = 0; row < g_rows; ++row) {
            for (int slot = 0; slot < kSlots; ++slot) {
                const unsigned char* data = zeros.data();
                if (files[slot]) {
                    TIFFReadScanline(files[slot], line.data(), static_cast<uint32_t>(row), 0);
                    data = line.data();
                }
                sink.Send(data, kLineBytes);
            }
        }
        for (TIFF* tif : files)
            if (tif)
                TIFFClose(tif);
        sink.WaitReceived();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rows = static_cast<double>(state.iterations()) * g_rows;
    g_rates[CompressionName(compression)].baselineRowsPerSecond = rows / seconds;
    g_rates[CompressionName(compression)].baselinePeakKb = PeakMemoryKb();
    state.counters["rows_per_s"] = rows / seconds;
    state.SetBytesProcessed(sink.Sent());
}

BENCHMARK(BM_Baseline)->Arg(COMPRESSION_NONE)->Arg(COMPRESSION_LZW)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PrintWorker)->Arg(COMPRESSION_NONE)->Arg(COMPRESSION_LZW)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0)
            g_rows = 20000;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double rowBytes = static_cast<double>(kSlots) * kLineBytes;
    std::printf("\n%d x %d pixels, 4 channel files, %d lines of %d bytes per row\n", kWidth, g_rows, kSlots,
                kLineBytes);
    for (const auto& [name, rates] : g_rates) {
        if (rates.printRowsPerSecond <= 0 || rates.baselineRowsPerSecond <= 0)
            continue;
        const double printMBs = rates.printRowsPerSecond * rowBytes / 1e6;
        const double ratio = rates.printRowsPerSecond / rates.baselineRowsPerSecond;
        std::printf("%-13s print worker %8.0f rows/s (%6.0f MB/s)  baseline %8.0f rows/s (%6.0f MB/s)  "
                    "print / baseline = %.2f  %s\n",
                    name.c_str(), rates.printRowsPerSecond, printMBs, rates.baselineRowsPerSecond,
                    rates.baselineRowsPerSecond * rowBytes / 1e6, ratio,
                    ratio >= 1.0 && printMBs >= 300.0 ? "target met" : "TARGET MISSED");
        std::printf("%-13s peak memory of the process: print worker %.1f MB, baseline %.1f MB (channel files "
                    "%.1f MB, read through memory maps)\n",
                    "", rates.printPeakKb / 1024.0, rates.baselinePeakKb / 1024.0, rates.fileBytes / 1e6);
    }
    return 0;
}
