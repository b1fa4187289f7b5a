// Raster lines through the engine library into the printer simulator on loopback, against a plain socket
// carrying the same 1800-byte pieces to a reader that discards them; and the time of one parameter read.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/LoopbackSink.h"
#include "engine/TolvarPR880XT.h"
#include "tests/support/SimulatorFixture.h"

namespace {

constexpr int kLineBytes = 1800;
constexpr int kLinesPerRun = 20000;  // 36 MB

double g_engineRate = 0;
double g_plainRate = 0;

// A program folder whose settings point at an in-process simulator that only counts the lines.
struct Printer {
    Printer() { fixture.Model().SetRecordLines(false); }
    testsupport::SimulatorFixture fixture;
};

void BM_EngineSendLine(benchmark::State& state) {
    Printer printer;
    if (EngineOpen() != 1) {
        state.SkipWithError("no printer");
        return;
    }
    std::vector<unsigned char> line(kLineBytes, 0x5A);
    PrintJobHeader header{};
    header.Magic = 0x1234;
    header.BytesPerLine = kLineBytes;
    header.LineCount = kLinesPerRun;
    header.SlotCount = 8;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        EngineStartJob(&header, u"bench");
        for (int i = 0; i < kLinesPerRun; ++i) {
            line[0] = static_cast<unsigned char>(i);
            if (EngineSendLine(line.data(), kLineBytes) != 1) state.SkipWithError("line refused");
        }
        EngineEndJob();  // answered only after every line has been taken in
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double bytes = static_cast<double>(state.iterations()) * kLinesPerRun * kLineBytes;
    g_engineRate = bytes / seconds;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    EngineClose();
}
BENCHMARK(BM_EngineSendLine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PlainSocket(benchmark::State& state) {
    LoopbackSink sink;
    std::vector<unsigned char> line(kLineBytes, 0x5A);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kLinesPerRun; ++i) {
            line[0] = static_cast<unsigned char>(i);
            sink.Send(line.data(), line.size());
        }
        sink.WaitReceived();  // every byte taken in
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_plainRate = static_cast<double>(sink.Sent()) / seconds;
    state.SetBytesProcessed(sink.Sent());
}
BENCHMARK(BM_PlainSocket)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ParameterReadRoundTrip(benchmark::State& state) {
    Printer printer;
    if (EngineOpen() != 1) {
        state.SkipWithError("no printer");
        return;
    }
    unsigned char frame[60] = {};
    std::vector<double> micros;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        EngineCommand(frame, 60, 0x512, 0x10 << 8);
        GetData60(frame);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
    EngineClose();
}
BENCHMARK(BM_ParameterReadRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_engineRate > 0 && g_plainRate > 0)
        std::printf("engine %.0f MB/s, plain socket %.0f MB/s, engine / plain = %.2f\n", g_engineRate / 1e6,
                    g_plainRate / 1e6, g_engineRate / g_plainRate);
    return 0;
}
