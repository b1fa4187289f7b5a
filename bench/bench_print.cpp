// The print path: a CMYK job of 14400 x 20000 pixels (four 1-bit channel separation files, eight lines of
// 1800 bytes a row, zeros for the four empty slots) through the print worker and the engine library into
// the printer simulator on loopback, beside
//   plain      the good one-thread program: libtiff reads each row of the same files straight into a 256 KiB
//              gathering buffer with the engine's framing (bench/PlainLink.h), which goes to the same
//              simulator in one write when full;
//   ceiling    what the wire carries: one thread writing the job's lines, framed as the engine frames them
//              and gathered into 256 KiB buffers before the run, into the same simulator: no decode and no
//              copy while it runs;
//   limit      libtiff decoding the same rows of the same files alone, nothing sent, each file on its own
//              thread as the print worker reads them (a thread per channel file);
//   libtiff-1  the same decoding on one thread, for reference (not a limit of the print worker).
// The separation files are an error-diffused picture like a photograph's (smooth tones of several sizes,
// objects with edges, grain), written uncompressed and with LZW. Each round runs every variant once, a
// different one first each round. The printer's count and checksum of the lines of every job are checked
// against those of the files' rows. The summary prints, per variant, the median rate of raster rows with
// its spread (min-max), the decoded raster (four channels) and the lines sent (eight slots) in MB/s, the
// process's CPU time and peak memory per run, and the median of the ratios of the runs of one round
// (steadier than the ratio of the medians on a machine whose load comes and goes). The targets: for the
// uncompressed files, whose decoding is a copy, the print worker at least 1.1 x the plain program and at
// least 0.85 x the ceiling; for LZW, at least 1.5 x the plain program and at least 0.75 x the limit. A run
// that failed, or a case with a variant that ran nothing, is reported and the benchmark fails.
//
// bench_print [--rows N] [--rounds N] [benchmark flags]: --rows makes a job of fewer (or more) rows.
#include <benchmark/benchmark.h>

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/Figures.h"
#include "bench/PlainLink.h"
#include "engine/PrinterProtocol.h"
#include "engine/TolvarPR880XT.h"
#include "panel/machine/PanelStatus.h"
#include "panel/printing/PrintJob.h"
#include "printer/LineChecksum.h"
#include "tests/support/SimulatorFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 14400;
constexpr int kLineBytes = kWidth / 8;
constexpr int kSlots = 8;
constexpr int kChannels = 4;
const char* const kChannelNames[kChannels] = {"K", "C", "M", "Y"};
// The variants, as the summary names them (see the top of the file).
const char* const kVariants[] = {"print", "plain", "ceiling", "limit", "libtiff-1"};
constexpr int kVariantCount = 5;

// The print worker's targets for one kind of file: at least `plain` x the plain program and at least
// `other` x the variant `against`, which the target line names as `againstName`.
struct Targets {
    double plain;
    const char* against;
    const char* againstName;
    double other;
};

int g_rows = 20000;
int g_rounds = 5;

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
};
std::map<std::string, std::vector<Run>> g_runs;  // "<compression>/<variant>"
std::vector<std::string> g_failures;
std::map<std::string, std::uintmax_t> g_fileBytes;  // per compression

const char* CompressionName(int compression) { return compression == COMPRESSION_LZW ? "LZW" : "uncompressed"; }

Targets TargetsOf(int compression)
{
    if (compression == COMPRESSION_LZW)
        return {1.5, "limit", "the limit", 0.75};
    return {1.1, "ceiling", "the ceiling", 0.85};
}

// The process's peak resident size since the last ResetPeakMemory (mapped file pages included), in MiB.
double PeakMemoryMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return static_cast<double>(std::strtol(line.c_str() + 6, nullptr, 10)) / 1024.0;
    return 0;
}

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The ink coverage (0..1) of one channel of a picture like a photograph, row by row: smooth random tones at
// four sizes (value noise), objects with hard edges in the same places on every channel, and grain. K is
// sparse, as black is only where the picture is dark.
class PhotoChannel {
public:
    PhotoChannel(int width, int height, int channel) : m_width(width), m_channel(channel), m_grain(977u + channel)
    {
        std::mt19937 random(100u + static_cast<unsigned>(channel));
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        const int cells[] = {2048, 512, 128, 32};
        const float amplitudes[] = {0.30f, 0.16f, 0.09f, 0.05f};
        for (int i = 0; i < 4; ++i) {
            Octave& o = m_octaves[i];
            o.cell = cells[i];
            o.amplitude = amplitudes[i];
            o.columns = width / o.cell + 2;
            o.lattice.resize(static_cast<std::size_t>(o.columns) * static_cast<std::size_t>(height / o.cell + 2));
            for (float& v : o.lattice)
                v = unit(random);
            o.weights.resize(static_cast<std::size_t>(o.cell));
            for (int t = 0; t < o.cell; ++t) {
                const float f = (t + 0.5f) / static_cast<float>(o.cell);
                o.weights[static_cast<std::size_t>(t)] = f * f * (3.0f - 2.0f * f);
            }
            o.row.resize(static_cast<std::size_t>(o.columns));
        }
        std::mt19937 shapes(7);  // the objects are the same on every channel; their tone differs
        std::uniform_real_distribution<float> across(0.0f, static_cast<float>(width));
        std::uniform_real_distribution<float> down(0.0f, static_cast<float>(height));
        std::uniform_real_distribution<float> radius(150.0f, 2500.0f);
        for (int i = 0; i < 60; ++i) {
            Disc d{across(shapes), down(shapes), radius(shapes), 0};
            d.tone = 0.35f * unit(shapes);
            m_discs.push_back(d);
        }
        std::mt19937 tones(300u + static_cast<unsigned>(channel));
        for (Disc& d : m_discs)
            d.tone = 0.5f * d.tone + 0.25f * unit(tones);
    }

    void Row(int y, float* level)
    {
        const float base[kChannels] = {0.0f, 0.42f, 0.38f, 0.48f};
        std::fill(level, level + m_width, base[m_channel]);
        for (Octave& o : m_octaves) {
            const int gy = y / o.cell;
            const float fy = o.weights[static_cast<std::size_t>(y % o.cell)];
            const float* above = o.lattice.data() + static_cast<std::size_t>(gy) * static_cast<std::size_t>(o.columns);
            const float* below = above + o.columns;
            for (int j = 0; j < o.columns; ++j)
                o.row[static_cast<std::size_t>(j)] = o.amplitude * (above[j] + (below[j] - above[j]) * fy);
            for (int j = 0; j + 1 < o.columns && j * o.cell < m_width; ++j) {
                const float left = o.row[static_cast<std::size_t>(j)];
                const float step = o.row[static_cast<std::size_t>(j) + 1] - left;
                float* out = level + j * o.cell;
                const int n = std::min(o.cell, m_width - j * o.cell);
                for (int t = 0; t < n; ++t)
                    out[t] += left + step * o.weights[static_cast<std::size_t>(t)];
            }
        }
        for (const Disc& d : m_discs) {
            const float dy = static_cast<float>(y) - d.y;
            if (std::fabs(dy) >= d.r)
                continue;
            const float half = std::sqrt(d.r * d.r - dy * dy);
            const int from = std::max(0, static_cast<int>(d.x - half));
            const int to = std::min(m_width, static_cast<int>(d.x + half));
            for (int x = from; x < to; ++x)
                level[x] += d.tone;
        }
        for (int x = 0; x < m_width; ++x) {
            m_grain ^= m_grain << 13;
            m_grain ^= m_grain >> 17;
            m_grain ^= m_grain << 5;
            float v = level[x] + (static_cast<float>(m_grain & 0xFFFF) / 65535.0f - 0.5f) * 0.06f;
            if (m_channel == 0)
                v = (v - 0.12f) * 1.6f;  // black only in the dark parts
            level[x] = std::clamp(v, 0.0f, 1.0f);
        }
    }

private:
    struct Octave {
        int cell = 0;
        float amplitude = 0;
        int columns = 0;
        std::vector<float> lattice;
        std::vector<float> weights;
        std::vector<float> row;
    };
    struct Disc {
        float x, y, r, tone;
    };
    int m_width;
    int m_channel;
    std::uint32_t m_grain;
    Octave m_octaves[4];
    std::vector<Disc> m_discs;
};

// Floyd-Steinberg error diffusion of coverage rows into 1-bit rows (1 = ink), as a RIP screens a photograph.
class ErrorDiffusion {
public:
    explicit ErrorDiffusion(int width)
        : m_width(width), m_current(static_cast<std::size_t>(width) + 2), m_next(static_cast<std::size_t>(width) + 2)
    {}

    void Row(const float* level, unsigned char* bits)
    {
        std::fill(m_next.begin(), m_next.end(), 0.0f);
        std::memset(bits, 0, static_cast<std::size_t>(m_width + 7) / 8);
        float* cur = m_current.data() + 1;
        float* next = m_next.data() + 1;
        for (int x = 0; x < m_width; ++x) {
            const float v = level[x] + cur[x];
            const bool ink = v >= 0.5f;
            const float e = v - (ink ? 1.0f : 0.0f);
            if (ink)
                bits[x >> 3] = static_cast<unsigned char>(bits[x >> 3] | (0x80 >> (x & 7)));
            cur[x + 1] += e * (7.0f / 16.0f);
            next[x - 1] += e * (3.0f / 16.0f);
            next[x] += e * (5.0f / 16.0f);
            next[x + 1] += e * (1.0f / 16.0f);
        }
        m_current.swap(m_next);
    }

private:
    int m_width;
    std::vector<float> m_current;
    std::vector<float> m_next;
};

TIFF* OpenForWriting(const fs::path& file, int compression)
{
    TIFF* tif = TIFFOpen(file.c_str(), "w8");
    if (!tif)
        return nullptr;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(kWidth));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(g_rows));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<uint16_t>(compression));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    return tif;
}

fs::path SeparationFile(const fs::path& jobs, int channel)
{
    return jobs / ("bench." + std::string(kChannelNames[channel]) + ".tif");
}

// The bench's program folder with the job's files, uncompressed and LZW, an in-process printer, and the
// checksum of the job's lines.
struct Bench {
    Bench() { printer.Model().SetRecordLines(false); }

    fs::path JobFolder(int compression) const { return folder / CompressionName(compression); }

    // Makes both sets of files, a channel per thread; false when one cannot be written.
    bool MakeFiles()
    {
        for (int compression : {COMPRESSION_NONE, COMPRESSION_LZW})
            fs::create_directories(JobFolder(compression));
        std::atomic<bool> written{true};
        std::vector<std::thread> threads;
        for (int c = 0; c < kChannels; ++c) {
            threads.emplace_back([this, c, &written] {
                TIFF* plain = OpenForWriting(SeparationFile(JobFolder(COMPRESSION_NONE), c), COMPRESSION_NONE);
                TIFF* lzw = OpenForWriting(SeparationFile(JobFolder(COMPRESSION_LZW), c), COMPRESSION_LZW);
                PhotoChannel photo(kWidth, g_rows, c);
                ErrorDiffusion screen(kWidth);
                std::vector<float> level(kWidth);
                std::vector<unsigned char> bits(kLineBytes);
                bool ok = plain && lzw;
                for (int y = 0; ok && y < g_rows; ++y) {
                    photo.Row(y, level.data());
                    screen.Row(level.data(), bits.data());
                    ok = TIFFWriteScanline(plain, bits.data(), static_cast<uint32_t>(y), 0) == 1 &&
                         TIFFWriteScanline(lzw, bits.data(), static_cast<uint32_t>(y), 0) == 1;
                }
                for (TIFF* tif : {plain, lzw})
                    if (tif)
                        TIFFClose(tif);
                if (!ok)
                    written = false;
            });
        }
        for (std::thread& t : threads)
            t.join();
        if (!written)
            return false;
        for (int compression : {COMPRESSION_NONE, COMPRESSION_LZW})
            for (int c = 0; c < kChannels; ++c)
                g_fileBytes[CompressionName(compression)] += fs::file_size(SeparationFile(JobFolder(compression), c));
        return true;
    }

    // The checksum of the job's lines as the printer must receive them: per row the four channels' rows and
    // four lines of zeros. Also the share of ink of the picture. False when a file cannot be read.
    bool ComputeExpected()
    {
        TIFF* files[kChannels] = {};
        bool ok = true;
        for (int c = 0; c < kChannels; ++c)
            ok = (files[c] = TIFFOpen(SeparationFile(JobFolder(COMPRESSION_NONE), c).c_str(), "r")) && ok;
        std::vector<unsigned char> line(kLineBytes);
        const std::vector<unsigned char> zeros(kLineBytes, 0);
        printer::LineChecksum checksum;
        std::uint64_t ink = 0;
        for (int row = 0; ok && row < g_rows; ++row) {
            for (int slot = 0; ok && slot < kSlots; ++slot) {
                if (slot < kChannels) {
                    ok = TIFFReadScanline(files[slot], line.data(), static_cast<uint32_t>(row), 0) >= 0;
                    for (unsigned char byte : line)
                        ink += static_cast<std::uint64_t>(__builtin_popcount(byte));
                }
                checksum.Add({slot < kChannels ? line.data() : zeros.data(), kLineBytes});
            }
        }
        for (TIFF* tif : files)
            if (tif)
                TIFFClose(tif);
        expected = checksum.Value();
        inkShare = static_cast<double>(ink) / (static_cast<double>(kWidth) * g_rows * kChannels);
        return ok;
    }

    // Why the printer's record of the last job is not the job's lines; empty when it is.
    std::string CheckReceived()
    {
        const auto got = printer.Model().LastJobLines();
        if (got.count != g_rows * kSlots)
            return "the printer took in " + std::to_string(got.count) + " of " + std::to_string(g_rows * kSlots) +
                   " lines";
        if (got.checksum != expected)
            return "the printer's checksum of the lines is not that of the files' rows";
        return {};
    }

    testsupport::SimulatorFixture printer;
    const fs::path folder = printer.ProgramFolder();
    std::uint64_t expected = 0;
    double inkShare = 0;
};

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

std::string RunPrint(Bench& bench, const fs::path& jobs, Run& run)
{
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
    ResetPeakMemory();
    benchfig::Stopwatch watch;
    job.RunPrint();
    watch.Stop();
    run = {watch.seconds, watch.cpuSeconds, PeakMemoryMiB()};
    if (host.panelStatus.load() != StatusCommandDone || host.status != QStringLiteral("Start Print"))
        return "the print worker ended with \"" + host.status.toStdString() + "\"";
    const QString done = QStringLiteral("Process = %1/%1, Copies = 1/1 ").arg(g_rows);
    if (host.progress != done)
        return "the print worker's progress ended at \"" + host.progress.toStdString() + "\"";
    return bench.CheckReceived();
}

// Opens the job's four channel files into `files`; why one cannot be read by lines of the job's width, or
// empty.
std::string OpenChannels(const fs::path& jobs, TIFF* (&files)[kChannels])
{
    for (int c = 0; c < kChannels; ++c) {
        files[c] = TIFFOpen(SeparationFile(jobs, c).c_str(), "r");
        if (!files[c] || TIFFScanlineSize64(files[c]) != kLineBytes)
            return "cannot read " + SeparationFile(jobs, c).string() + " by lines of " + std::to_string(kLineBytes);
    }
    return {};
}

void CloseChannels(TIFF* (&files)[kChannels])
{
    for (TIFF*& tif : files) {
        if (tif)
            TIFFClose(tif);
        tif = nullptr;
    }
}

// Decodes the job's lines in the print's order, each straight into the room that `nextLine(bytes)` gives
// for it (zeros for the four empty slots and for a row that cannot be read); false when it gives none.
template <typename NextLine>
bool DecodeLines(TIFF* const (&files)[kChannels], NextLine nextLine)
{
    for (int row = 0; row < g_rows; ++row) {
        for (int slot = 0; slot < kSlots; ++slot) {
            std::uint8_t* line = nextLine(std::size_t{kLineBytes});
            if (!line)
                return false;
            if (slot >= kChannels || TIFFReadScanline(files[slot], line, static_cast<uint32_t>(row), 0) < 0)
                std::memset(line, 0, kLineBytes);
        }
    }
    return true;
}

// Prepares and starts the job on a plain link, as the print worker does; why it did not start, or empty.
std::string StartPlainJob(bench::PlainPrinterLink& link)
{
    std::uint8_t prepare[4] = {};
    std::vector<std::uint8_t> start(pr880::kJobHeaderSize + 10);
    const std::int32_t fields[19] = {0x1234, 720, 720, kLineBytes, g_rows, kWidth, 0, kSlots, 1, 1,
                                     2,      0,   0,   2,          1,      0,      0, 0,      15};
    for (int i = 0; i < 19; ++i)
        pr880::PutI32(start.data() + 4 * i, fields[i]);
    for (int i = 0; i < 5; ++i)
        pr880::PutU16(start.data() + pr880::kJobHeaderSize + 2 * i, static_cast<std::uint16_t>("bench"[i]));
    if (link.Call(pr880::MsgType::PrepareJob, prepare) != 1 ||
        link.Call(pr880::MsgType::StartJob, start).value_or(0) < 1)
        return link.Ok() ? "the printer refused the job" : link.Error();
    return {};
}

std::string EndPlainJob(bench::PlainPrinterLink& link)
{
    if (link.Call(pr880::MsgType::EndJob) != 1)
        return link.Ok() ? "the printer did not end the job" : link.Error();
    return {};
}

// The good one-thread program: the files' rows decoded straight into the gathering buffer.
std::string RunPlain(Bench& bench, const fs::path& jobs, Run& run)
{
    ResetPeakMemory();
    benchfig::Stopwatch watch;
    bench::PlainPrinterLink link(bench.printer.Port());
    TIFF* files[kChannels] = {};
    std::string failure = OpenChannels(jobs, files);
    if (failure.empty())
        failure = StartPlainJob(link);
    if (failure.empty() && !DecodeLines(files, [&link](std::size_t bytes) { return link.NextLine(bytes); }))
        failure = link.Error();
    if (failure.empty())
        failure = EndPlainJob(link);
    CloseChannels(files);
    watch.Stop();
    run = {watch.seconds, watch.cpuSeconds, PeakMemoryMiB()};
    return failure.empty() ? bench.CheckReceived() : "plain program: " + failure;
}

// What the wire carries: the job's lines, framed and gathered into 256 KiB buffers before the run as the
// plain program gathers them, written by one thread into the same simulator. The run's time, CPU and peak
// memory are those of the writes (the buffers, the whole job, included in the peak).
std::string RunCeiling(Bench& bench, const fs::path& jobs, Run& run)
{
    std::vector<std::vector<std::uint8_t>> buffers;
    TIFF* files[kChannels] = {};
    std::string failure = OpenChannels(jobs, files);
    const std::size_t framed = pr880::kHeaderSize + kLineBytes;
    if (failure.empty())
        DecodeLines(files, [&buffers, framed](std::size_t bytes) {
            if (buffers.empty() || buffers.back().size() + pr880::kHeaderSize + bytes > bench::kLargeWrite)
                buffers.emplace_back().reserve(bench::kLargeWrite / framed * framed);
            std::vector<std::uint8_t>& buffer = buffers.back();
            const std::size_t at = buffer.size();
            buffer.resize(at + pr880::kHeaderSize + bytes);
            pr880::PutHeader(buffer.data() + at, pr880::MsgType::Line, static_cast<std::uint32_t>(bytes), 0);
            return buffer.data() + at + pr880::kHeaderSize;
        });
    CloseChannels(files);
    if (!failure.empty())
        return "ceiling: " + failure;

    ResetPeakMemory();
    benchfig::Stopwatch watch;
    bench::PlainPrinterLink link(bench.printer.Port());
    failure = StartPlainJob(link);
    for (std::size_t i = 0; failure.empty() && i < buffers.size(); ++i)
        if (!link.Send(buffers[i]))
            failure = link.Error();
    if (failure.empty())
        failure = EndPlainJob(link);
    watch.Stop();
    run = {watch.seconds, watch.cpuSeconds, PeakMemoryMiB()};
    return failure.empty() ? bench.CheckReceived() : "ceiling: " + failure;
}

// libtiff alone, nothing sent: the same rows of the same files decoded, each file on its own thread (the
// limit: the print worker reads ahead with a thread per channel file) or all four on one thread in the
// print's order (for reference: what one thread's decoding costs).
std::string RunLibtiff(const fs::path& jobs, bool threadPerFile, Run& run)
{
    ResetPeakMemory();
    benchfig::Stopwatch watch;
    TIFF* files[kChannels] = {};
    std::string failure = OpenChannels(jobs, files);
    // Decodes row `row` of channel `c` into `line`; why it cannot, or empty.
    const auto decode = [&files](int c, int row, unsigned char* line) {
        return TIFFReadScanline(files[c], line, static_cast<uint32_t>(row), 0) < 0
                   ? "row " + std::to_string(row) + " of channel " + kChannelNames[c] + " cannot be read"
                   : std::string();
    };
    if (failure.empty() && threadPerFile) {
        std::string failures[kChannels];
        std::vector<std::thread> threads;
        for (int c = 0; c < kChannels; ++c)
            threads.emplace_back([&, c] {
                std::vector<unsigned char> line(kLineBytes);
                for (int row = 0; row < g_rows && failures[c].empty(); ++row)
                    failures[c] = decode(c, row, line.data());
            });
        for (std::thread& t : threads)
            t.join();
        for (const std::string& f : failures)
            if (failure.empty())
                failure = f;
    } else if (failure.empty()) {
        std::vector<unsigned char> rows(static_cast<std::size_t>(kChannels) * kLineBytes);
        for (int row = 0; failure.empty() && row < g_rows; ++row)
            for (int c = 0; c < kChannels && failure.empty(); ++c)
                failure = decode(c, row, rows.data() + c * kLineBytes);
    }
    CloseChannels(files);
    watch.Stop();
    run = {watch.seconds, watch.cpuSeconds, PeakMemoryMiB()};
    return failure.empty() ? std::string() : "libtiff: " + failure;
}

Bench* g_bench = nullptr;

// One round per iteration: every variant once, a different one first each round. The benchmark's own time
// is the print worker's.
void BM_PrintPath(benchmark::State& state, int compression)
{
    const std::string name = CompressionName(compression);
    const fs::path jobs = g_bench->JobFolder(compression);
    int round = 0;
    bool failed = false;
    for (auto _ : state) {
        double printSeconds = 0;
        for (int k = 0; k < kVariantCount && !failed; ++k) {
            const std::string variant = kVariants[(round + k) % kVariantCount];
            Run run;
            const std::string failure = variant == "print"     ? RunPrint(*g_bench, jobs, run)
                                        : variant == "plain"   ? RunPlain(*g_bench, jobs, run)
                                        : variant == "ceiling" ? RunCeiling(*g_bench, jobs, run)
                                                               : RunLibtiff(jobs, variant == "limit", run);
            if (!failure.empty()) {
                g_failures.push_back(name + "/" + variant + ", round " + std::to_string(round + 1) + ": " + failure);
                state.SkipWithError(g_failures.back().c_str());
                failed = true;
                break;
            }
            g_runs[name + "/" + variant].push_back(run);
            if (variant == "print")
                printSeconds = run.seconds;
        }
        if (failed)
            break;
        state.SetIterationTime(printSeconds);
        ++round;
    }
    state.counters["rows_per_s"] = failed ? 0 : static_cast<double>(round) * g_rows / state.iterations();
    state.SetItemsProcessed(static_cast<std::int64_t>(round) * g_rows);
}

std::vector<double> Field(const std::vector<Run>& runs, double (*of)(const Run&))
{
    std::vector<double> values;
    for (const Run& run : runs)
        values.push_back(of(run));
    return values;
}

double RowsPerSecond(const Run& run) { return g_rows / run.seconds; }

// Prints the figures; false when something failed or a case is incomplete.
bool Summarise(const std::vector<int>& compressions)
{
    for (const std::string& failure : g_failures)
        std::printf("FAILED: %s\n", failure.c_str());
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("\njob: CMYK, %d x %d pixels, 4 channel files (an error-diffused picture, %.1f%% ink), %d lines of "
                "%d bytes a row; load %.1f\n",
                kWidth, g_rows, 100.0 * g_bench->inkShare, kSlots, kLineBytes, load[0]);
    const double rawBytes = static_cast<double>(kWidth) / 8 * g_rows * kChannels;
    std::printf("median of the runs with the spread (min-max); decoded: MB/s of the four channels' raster; sent: "
                "MB/s of the eight lines a row;\nCPU s: the process's per run; ratios: the median of the ratios of "
                "the runs made in the same round, with their spread\nplain: the good one-thread program; ceiling: one "
                "thread writing the job's lines framed before the run; limit: libtiff decoding each file on its own "
                "thread, nothing sent; libtiff-1: the same on one thread\n");
    std::printf("%-13s %-9s %4s %8s %15s %8s %6s %6s %8s %17s %17s\n", "files", "variant", "runs", "rows/s", "spread",
                "decoded", "sent", "CPU s", "peak MiB", "/ plain", "/ limit");
    bool sound = g_failures.empty();
    bool met = true;
    int judged = 0;
    for (int compression : compressions) {
        const std::string name = CompressionName(compression);
        if (std::all_of(std::begin(kVariants), std::end(kVariants),
                        [&](const char* variant) { return g_runs[name + "/" + variant].empty(); })) {
            std::printf("%-13s not run\n", name.c_str());
            continue;
        }
        bool complete = true;
        std::map<std::string, std::vector<double>> rates;
        for (const char* variant : kVariants)
            rates[variant] = Field(g_runs[name + "/" + variant], RowsPerSecond);
        const auto ratio = [&](const char* variant, const char* other) {
            return benchfig::MedianWithSpread(benchfig::RunRatios(rates[variant], rates[other]), "%.2f");
        };
        for (const char* variant : kVariants) {
            const std::vector<Run>& runs = g_runs[name + "/" + variant];
            if (runs.empty()) {
                std::printf("%-13s %-9s ran nothing\n", name.c_str(), variant);
                complete = false;
                continue;
            }
            const double rows = benchfig::Median(rates[variant]);
            char sent[16] = "-";
            if (std::string(variant) == "print" || std::string(variant) == "plain" || std::string(variant) == "ceiling")
                std::snprintf(sent, sizeof sent, "%.0f", rows * kSlots * kLineBytes / 1e6);
            std::printf("%-13s %-9s %4zu %8.0f %15s %8.0f %6s %6.3f %8.1f %17s %17s\n", name.c_str(), variant,
                        runs.size(), rows, benchfig::Spread(rates[variant], "%.0f").c_str(),
                        rows * kChannels * kLineBytes / 1e6, sent,
                        benchfig::Median(Field(runs, [](const Run& r) { return r.cpuSeconds; })),
                        benchfig::Median(Field(runs, [](const Run& r) { return r.peakMiB; })),
                        ratio(variant, "plain").c_str(), ratio(variant, "limit").c_str());
        }
        std::printf("%-13s files %.1f MB (%.2f : 1 to the raster)\n", "", g_fileBytes[name] / 1e6,
                    rawBytes / static_cast<double>(g_fileBytes[name]));
        if (!complete) {
            std::printf("%-13s target not judged: a variant ran nothing\n", name.c_str());
            sound = false;
            continue;
        }
        ++judged;
        const Targets targets = TargetsOf(compression);
        const double toPlain = benchfig::Median(benchfig::RunRatios(rates["print"], rates["plain"]));
        const double toOther = benchfig::Median(benchfig::RunRatios(rates["print"], rates[targets.against]));
        const bool held = toPlain >= targets.plain && toOther >= targets.other;
        std::printf("%-13s target (print at least %.2f x plain and %.2f x %s): %.2f and %.2f, %s\n", "", targets.plain,
                    targets.other, targets.againstName, toPlain, toOther, held ? "met" : "MISSED");
        met = met && held;
    }
    if (judged == 0) {
        std::printf("no case ran every variant: nothing measured, no target judged\n");
        return false;
    }
    std::printf("targets: %s\n", met ? "met" : "MISSED");
    return sound;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    if (!benchfig::TakeCountFlags(argc, argv, {{"--rows", &g_rows, 200000}, {"--rounds", &g_rounds, 1000}}, args))
        return 2;
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;

    Bench bench;
    g_bench = &bench;
    std::printf("making the job: CMYK, %d x %d pixels, error-diffused, uncompressed and LZW ...\n", kWidth, g_rows);
    std::fflush(stdout);
    if (!bench.MakeFiles() || !bench.ComputeExpected()) {
        std::fprintf(stderr, "cannot make the job's separation files in %s\n", bench.folder.c_str());
        return 1;
    }
    const std::vector<int> compressions = {COMPRESSION_NONE, COMPRESSION_LZW};
    for (int compression : compressions)
        benchmark::RegisterBenchmark((std::string("BM_PrintPath/") + CompressionName(compression)).c_str(),
                                     BM_PrintPath, compression)
            ->Iterations(g_rounds)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    if (benchmark::RunSpecifiedBenchmarks() == 0) {
        std::printf("no benchmark matched: nothing ran\n");
        return 1;
    }
    benchmark::Shutdown();
    return Summarise(compressions) ? 0 : 1;
}
