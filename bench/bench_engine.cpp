// Raster lines through the engine library into the printer simulator on loopback, beside
//   plain  the good plain program (bench/PlainLink.h): the same framed lines to the same simulator from one
//          thread, gathered into 256 KiB writes;
//   limit  the loopback's own limit: as many bytes in 256 KiB writes to a reader that only counts them
//          (receives as large as the simulator's, no lock, never asleep while bytes flow).
// Each run is one job of --lines lines of 1800 bytes (every line different: its number and one of a pool of
// random lines); the rounds run each variant once, a different one first each round. The printer's count and
// checksum of every job's lines are checked against the lines sent, and a socket error or a refused line
// ends the run with its message. The summary prints each variant's median rate with its spread, the CPU time
// of the process per GB, the median of the ratios of the runs of one round (steadier than the ratio of the
// medians on a machine whose load comes and goes), and whether the engine keeps within 0.9 of the plain
// program. Also the parameter read round trip: rounds of --calls reads through the engine and as many of the
// same request framed by hand (the plain program's link), each round's median read; the summary prints the
// median of the rounds with their spread and the ratio to the plain program. A run that failed, or a part
// that ran with a variant that ran nothing, is reported and the benchmark fails.
//
// bench_engine [--rounds N] [--lines N] [--calls N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "bench/PlainLink.h"
#include "engine/PrinterProtocol.h"
#include "engine/TolvarPR880XT.h"
#include "printer/LineChecksum.h"
#include "tests/support/SimulatorFixture.h"

namespace {

constexpr int kLineBytes = 1800;
constexpr double kTarget = 0.9;  // the engine against the plain program
const char* const kVariants[] = {"engine", "plain", "limit"};
const char* const kCallVariants[] = {"engine", "plain"};
constexpr int kOpReadParam = 0x512;
constexpr int kParameterBlock = 0x10 << 8;

int g_rounds = 9;
int g_lines = 100000;  // 180 MB of lines a job
int g_calls = 1000;    // parameter reads of each variant a round

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
};
std::map<std::string, std::vector<Run>> g_runs;
std::vector<std::string> g_failures;
bool g_streamRan = false;
std::map<std::string, std::vector<double>> g_callMicros;  // per round: the median read, in us
bool g_callsRan = false;

// The variants' runs are kept out of line, so that a profiler (callgrind's --toggle-collect) tells them apart.

std::uint64_t WireBytes() { return static_cast<std::uint64_t>(g_lines) * (pr880::kHeaderSize + kLineBytes); }

// The job's lines: line i is the i-th of a pool of random lines with i in its first four bytes.
class LineSource {
public:
    LineSource() : m_pool(61, std::vector<std::uint8_t>(kLineBytes))
    {
        std::mt19937 random(880);
        for (auto& line : m_pool)
            for (auto& byte : line)
                byte = static_cast<std::uint8_t>(random());
    }
    const std::uint8_t* Line(int i)
    {
        std::vector<std::uint8_t>& line = m_pool[static_cast<std::size_t>(i) % m_pool.size()];
        pr880::PutU32(line.data(), static_cast<std::uint32_t>(i));
        return line.data();
    }

private:
    std::vector<std::vector<std::uint8_t>> m_pool;
};

// The job header of the bench's job, and its bytes on the wire with the job name.
PrintJobHeader JobHeader()
{
    PrintJobHeader header{};
    header.Magic = 0x1234;
    header.ResolutionX = 720;
    header.ResolutionY = 720;
    header.BytesPerLine = kLineBytes;
    header.LineCount = g_lines / 8;
    header.PixelWidth = 8 * kLineBytes;
    header.SlotCount = 8;
    return header;
}

std::vector<std::uint8_t> StartJobPayload(const PrintJobHeader& header, std::u16string_view name)
{
    std::vector<std::uint8_t> payload(pr880::kJobHeaderSize + 2 * name.size());
    const auto* fields = reinterpret_cast<const std::int32_t*>(&header);
    for (std::size_t i = 0; i < pr880::kJobHeaderSize / 4; ++i)
        pr880::PutI32(payload.data() + 4 * i, fields[i]);
    for (std::size_t i = 0; i < name.size(); ++i)
        pr880::PutU16(payload.data() + pr880::kJobHeaderSize + 2 * i, name[i]);
    return payload;
}

// Everything the stream's runs share: the simulator (counting lines, not recording them), the engine's link
// and the plain program's, the raw sink, the lines and their checksum.
struct Stream {
    Stream() : plain(fixture.Port())
    {
        fixture.Model().SetRecordLines(false);
        openResult = EngineOpen();
        printer::LineChecksum checksum;
        for (int i = 0; i < g_lines; ++i)
            checksum.Add({source.Line(i), kLineBytes});
        expected = checksum.Value();
        raw.resize(bench::kLargeWrite);
        const std::uint8_t* line = source.Line(0);
        for (std::size_t i = 0; i < raw.size(); ++i)
            raw[i] = line[i % kLineBytes];
    }
    ~Stream()
    {
        if (openResult != -7)
            EngineClose();
    }

    // Why the printer's record of the last job is not the job sent; empty when it is.
    std::string CheckReceived()
    {
        const auto got = fixture.Model().LastJobLines();
        if (got.count != g_lines)
            return "the printer took in " + std::to_string(got.count) + " of " + std::to_string(g_lines) + " lines";
        if (got.checksum != expected)
            return "the printer's checksum of the lines is not that of the lines sent";
        return {};
    }

    testsupport::SimulatorFixture fixture;
    int openResult = 0;
    bench::PlainPrinterLink plain;
    bench::RawSink sink;
    LineSource source;
    std::uint64_t expected = 0;
    std::vector<std::uint8_t> raw;
};

[[gnu::noinline]] std::string RunEngine(Stream& s, Run& run)
{
    if (s.openResult != 1)
        return "EngineOpen answered " + std::to_string(s.openResult);
    const PrintJobHeader header = JobHeader();
    benchfig::Stopwatch watch;
    if (EngineStartJob(&header, u"bench") < 1)
        return "the engine's job start was refused";
    for (int i = 0; i < g_lines; ++i)
        if (EngineSendLine(s.source.Line(i), kLineBytes) != 1)
            return "line " + std::to_string(i) + " was refused (stop or link lost)";
    if (EngineEndJob() != 1)  // answered only after every line has been taken in
        return "the engine's job end failed";
    watch.Stop();
    run = {watch.seconds, watch.cpuSeconds};
    return s.CheckReceived();
}

[[gnu::noinline]] std::string RunPlain(Stream& s, Run& run)
{
    bench::PlainPrinterLink& link = s.plain;
    const std::vector<std::uint8_t> start = StartJobPayload(JobHeader(), u"bench");
    benchfig::Stopwatch watch;
    const auto started = link.Call(pr880::MsgType::StartJob, start);
    if (started && *started < 1)
        return "the plain program's job start was refused";
    for (int i = 0; started && i < g_lines; ++i)
        if (!link.AddLine(s.source.Line(i), kLineBytes))
            break;
    const auto ended = link.Ok() ? link.Call(pr880::MsgType::EndJob) : std::nullopt;
    if (!link.Ok())
        return "plain program: " + link.Error();
    if (ended != 1)
        return "the plain program's job end failed";
    watch.Stop();
    run = {watch.seconds, watch.cpuSeconds};
    return s.CheckReceived();
}

[[gnu::noinline]] std::string RunLimit(Stream& s, Run& run)
{
    bench::RawSink& sink = s.sink;
    benchfig::Stopwatch watch;
    for (std::uint64_t left = WireBytes(); left > 0 && sink.Ok();) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(left, s.raw.size()));
        sink.Send(s.raw.data(), size);
        left -= size;
    }
    if (!sink.WaitReceived())
        return "raw loopback: " + sink.Error();
    watch.Stop();
    run = {watch.seconds, watch.cpuSeconds};
    return {};
}

// One round per iteration: every variant once, a different one first each round. The benchmark's own time
// is the engine's.
void BM_LineStream(benchmark::State& state)
{
    Stream s;
    if (!s.plain.Ok() || !s.sink.Ok()) {
        const std::string why = !s.plain.Ok() ? "plain program: " + s.plain.Error() : "raw loopback: " + s.sink.Error();
        g_failures.push_back(why);
        state.SkipWithError(why.c_str());
        return;
    }
    g_streamRan = true;
    int round = 0;
    bool failed = false;
    for (auto _ : state) {
        double engineSeconds = 0;
        for (int k = 0; k < 3; ++k) {
            const std::string variant = kVariants[(round + k) % 3];
            Run run;
            const std::string failure = variant == "engine"  ? RunEngine(s, run)
                                        : variant == "plain" ? RunPlain(s, run)
                                                             : RunLimit(s, run);
            if (!failure.empty()) {
                g_failures.push_back(variant + ", round " + std::to_string(round + 1) + ": " + failure);
                state.SkipWithError(g_failures.back().c_str());
                failed = true;
                break;
            }
            g_runs[variant].push_back(run);
            if (variant == "engine")
                engineSeconds = run.seconds;
        }
        if (failed)
            break;
        state.SetIterationTime(engineSeconds);
        ++round;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * g_lines * kLineBytes);
}

// One parameter read, as the machine parameters page makes it: the engine's command and its 60-byte
// reply; false when it failed.
[[gnu::noinline]] bool EngineParameterRead()
{
    unsigned char frame[pr880::kFrameSize] = {};
    return EngineCommand(frame, static_cast<int>(sizeof frame), kOpReadParam, kParameterBlock) > 0 &&
           GetData60(frame) == 1;
}

// The same request framed by hand and its reply read whole over the plain program's own connection.
[[gnu::noinline]] bool PlainParameterRead(bench::PlainPrinterLink& link)
{
    std::uint8_t payload[8 + pr880::kFrameSize] = {};
    pr880::PutI32(payload, kOpReadParam);
    pr880::PutI32(payload + 4, kParameterBlock);
    return link.Call(pr880::MsgType::Command, payload).value_or(0) > 0;
}

// One round per iteration: --calls reads through the engine and as many through the plain program, a
// different one first each round; each round's figure is the median time of one of its reads. The
// benchmark's own time is the engine's.
void BM_ParameterReadRoundTrip(benchmark::State& state)
{
    testsupport::SimulatorFixture printer;
    const int opened = EngineOpen();
    bench::PlainPrinterLink plain(printer.Port());
    const auto fail = [&](const std::string& why) {
        g_failures.push_back("round trip: " + why);
        state.SkipWithError(g_failures.back().c_str());
    };
    if (opened != 1 || !plain.Ok()) {
        fail(opened != 1 ? "EngineOpen answered " + std::to_string(opened) : "plain program: " + plain.Error());
        if (opened != -7)
            EngineClose();
        return;
    }
    g_callsRan = true;
    int round = 0;
    std::vector<double> micros(static_cast<std::size_t>(g_calls));
    for (auto _ : state) {
        double engineSeconds = 0;
        for (int k = 0; k < 2; ++k) {
            const std::string variant = kCallVariants[(round + k) % 2];
            const bool engine = variant == "engine";
            for (double& call : micros) {
                const auto t0 = std::chrono::steady_clock::now();
                if (!(engine ? EngineParameterRead() : PlainParameterRead(plain))) {
                    fail(variant + ", round " + std::to_string(round + 1) + ": the read failed" +
                         (engine || plain.Ok() ? "" : ": " + plain.Error()));
                    EngineClose();
                    return;
                }
                call = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            }
            g_callMicros[variant].push_back(benchfig::Median(micros));
            if (engine)
                for (double call : micros)
                    engineSeconds += call / 1e6;
        }
        state.SetIterationTime(engineSeconds);
        ++round;
    }
    EngineClose();
}

std::vector<double> Rates(const std::vector<Run>& runs, double bytes)
{
    std::vector<double> rates;
    for (const Run& run : runs)
        rates.push_back(bytes / run.seconds / 1e6);
    return rates;
}

double BytesOf(const std::string& variant)
{
    return variant == "limit" ? static_cast<double>(WireBytes()) : static_cast<double>(g_lines) * kLineBytes;
}

// The line stream's figures; false when a variant of a stream that ran made no run.
bool SummariseStream()
{
    if (!g_streamRan) {
        std::printf("line stream not run: no figures, no target judged\n");
        return true;
    }
    std::printf("\nline stream: jobs of %d lines of %d bytes (%.0f MB of lines, %.0f MB on the wire)\n"
                "median rate of lines (engine, plain) or of bytes (limit) with the spread (min-max), CPU of the "
                "process per GB;\nratios: the median of the ratios of the runs made in the same round, with "
                "their spread\n",
                g_lines, kLineBytes, BytesOf("engine") / 1e6, BytesOf("limit") / 1e6);
    std::printf("%-8s %4s %8s %13s %9s %18s %18s\n", "variant", "runs", "MB/s", "spread", "CPU s/GB", "/ plain",
                "/ limit");
    std::map<std::string, std::vector<double>> rates;
    bool complete = true;
    for (const char* variant : kVariants) {
        rates[variant] = Rates(g_runs[variant], BytesOf(variant));
        complete = complete && !rates[variant].empty();
    }
    for (const char* variant : kVariants) {
        const std::vector<Run>& runs = g_runs[variant];
        if (runs.empty()) {
            std::printf("%-8s ran nothing\n", variant);
            continue;
        }
        std::vector<double> cpu;
        for (const Run& run : runs)
            cpu.push_back(run.cpuSeconds / (BytesOf(variant) / 1e9));
        const auto ratio = [&](const char* other) {
            return benchfig::MedianWithSpread(benchfig::RunRatios(rates[variant], rates[other]), "%.2f");
        };
        std::printf("%-8s %4zu %8.0f %13s %9.3f %18s %18s\n", variant, runs.size(), benchfig::Median(rates[variant]),
                    benchfig::Spread(rates[variant], "%.0f").c_str(), benchfig::Median(cpu), ratio("plain").c_str(),
                    ratio("limit").c_str());
    }
    if (!complete) {
        std::printf("target not judged: a variant ran nothing\n");
        return false;
    }
    const double ratio = benchfig::Median(benchfig::RunRatios(rates["engine"], rates["plain"]));
    std::printf("target (engine at least %.2f x the plain program): %.2f, %s\n", kTarget, ratio,
                ratio >= kTarget ? "met" : "MISSED");
    return true;
}

// The round trip's figures; false when a variant of a round trip that ran made no round.
bool SummariseRoundTrip()
{
    if (!g_callsRan) {
        std::printf("parameter read round trip not run: no figures\n");
        return true;
    }
    std::printf("\nparameter read round trip (a 60-byte parameter block): rounds of %d reads of each variant; the "
                "median of the rounds' median read with the spread (min-max);\nplain: the same request framed by "
                "hand on a connection of its own to the same simulator; time / plain: the median of the ratios of "
                "the rounds, with their spread\n",
                g_calls);
    std::printf("%-8s %6s %8s %15s %18s\n", "variant", "rounds", "us", "spread", "time / plain");
    bool complete = true;
    for (const char* variant : kCallVariants) {
        const std::vector<double>& micros = g_callMicros[variant];
        if (micros.empty()) {
            std::printf("%-8s ran nothing\n", variant);
            complete = false;
            continue;
        }
        std::printf("%-8s %6zu %8.1f %15s %18s\n", variant, micros.size(), benchfig::Median(micros),
                    benchfig::Spread(micros, "%.1f").c_str(),
                    benchfig::MedianWithSpread(benchfig::RunRatios(micros, g_callMicros["plain"]), "%.2f").c_str());
    }
    return complete;
}

// Prints the figures; false when something failed or a part that ran is incomplete.
bool Summarise()
{
    for (const std::string& failure : g_failures)
        std::printf("FAILED: %s\n", failure.c_str());
    double load[3] = {};
    getloadavg(load, 3);
    std::printf("\nload %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    const bool stream = SummariseStream();
    const bool roundTrip = SummariseRoundTrip();
    return stream && roundTrip && g_failures.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    if (!benchfig::TakeCountFlags(
            argc, argv, {{"--rounds", &g_rounds, 1000}, {"--lines", &g_lines, 2000000}, {"--calls", &g_calls, 1000000}},
            args))
        return 2;
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    benchmark::RegisterBenchmark("BM_LineStream", BM_LineStream)
        ->Iterations(g_rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ParameterReadRoundTrip", BM_ParameterReadRoundTrip)
        ->Iterations(g_rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ran == 0) {
        std::printf("no benchmark matched: nothing ran\n");
        return 1;
    }
    return Summarise() ? 0 : 1;
}
