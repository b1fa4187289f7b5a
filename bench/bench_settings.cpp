// Settings: one key read and one key write through the profile calls on machine settings files of 300 and
// 3000 keys (UTF-16LE with BOM, 20 keys a section), key after key, every value read checked against the
// value the file holds; beside them, in the same run, the limits the calls stand on: reading the whole file,
// and replacing it through a temporary file and rename. Then one key read on a 50 MB file of empty lines,
// with its time and its peak memory against the file's size. Prints the medians with their spread, the
// ratios to the limits and the targets.
//   bench_settings [--big-mb N] [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/Medians.h"
#include "platform/profile.h"
#include "tests/support/TempFolder.h"

namespace {

namespace profile = platform::profile;

constexpr const char* kSections[] = {"TcpSetting",     "AdvanceSettings", "MBParameters",     "MachineSettings",
                                     "MotionSettings", "UvSettings",      "NegativePressure", "DebugSettings",
                                     "TintdeskApp",    "ShowMarksetApp",  "R2RSettings",      "RotarySettings",
                                     "CutterSettings", "InkSettings",     "JobSettings"};
// One word for each key slot in a section, indexed by `k`, so it must hold at least
// `kKeysPerSection` entries.
constexpr const char* kKeyWords[] = {"XPulseToMm",    "YPulseToMm",   "EnableJobRepeat", "HeadGap",
                                     "PlateHeight",   "UvLampPower",  "VacuumLevel",     "CarriageSpeed",
                                     "FeedOffset",    "WhiteDensity", "VarnishDensity",  "PrimerLayers",
                                     "CleanInterval", "SpitCount",    "PurgeTime",       "OriginX",
                                     "OriginY",       "MediaWidth",   "MediaLength",     "StepCompensation"};
// Also used in `main` to print the section count, which is rounded up: 300 keys give 15 sections
// and 3000 give 150.
constexpr int kKeysPerSection = 20;
// Each count is registered for all four benchmarks; `main` looks up results by the counts in
// `kTargets`, so a target without a matching count here prints as not run and fails the run.
constexpr int kKeyCounts[] = {300, 3000};

struct Target {
    int keys;
    double readUs;
    double writeUs;
};
// Limits in microseconds, compared against the median of `BM_ReadKey` and `BM_WriteKey` for the
// same key count.
constexpr Target kTargets[] = {{300, 50, 500}, {3000, 60, 450}};

struct Key {
    std::u16string section;
    std::u16string name;
    // `BM_WriteKey` overwrites this after each successful write, so later reads and the final
    // read-back compare against the last value written.
    std::u16string value;  // what the file holds
};

// Widens each byte to one code unit, which is right only for ASCII; all generated names and values
// are ASCII.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

const std::filesystem::path& BenchFolder()
{
    // A function-local static, so all benchmarks and the big-file run share one folder, created on
    // first use.
    static const testsupport::TempFolder folder;
    return folder.path();
}

struct SettingsFile {
    explicit SettingsFile(int keyCount)
    {
        file = BenchFolder() / ("MachineInfo" + std::to_string(keyCount) + ".ini");
        std::u16string text;
        // Builds the file text and the `keys` list together, so each entry of `keys` holds exactly
        // what the file says for that key; `n` counts keys and `s` counts sections, and the last
        // section may hold fewer than 20 keys.
        for (int n = 0, s = 0; n < keyCount; ++s) {
            std::string section = kSections[s % std::size(kSections)];
            // Past the first 15 sections, names repeat with a numeric suffix to stay unique: s =
            // 17 gives kSections[2] plus "1", "MBParameters1".
            if (s >= static_cast<int>(std::size(kSections)))
                section += std::to_string(s / std::size(kSections));
            text += u"[" + U16(section) + u"]\r\n";
            for (int k = 0; k < kKeysPerSection && n < keyCount; ++k, ++n) {
                // Every third key gets "R2R" appended; names within a section stay distinct
                // because each slot `k` uses a different word.
                const std::string name = std::string(kKeyWords[k]) + (n % 3 == 0 ? "R2R" : "");
                std::string value;
                // The value kind cycles with `k`. For example, n = 5 and k = 1 give 3.655, which
                // `to_string` prints as "3.655000" and `substr` cuts to "3.65500". No kind yields
                // an empty value, so an empty default from a failed read never matches.
                if (k % 4 == 0)
                    value = std::to_string(n * 37 % 1000);
                else if (k % 4 == 1)
                    value = std::to_string(n * 0.731).substr(0, 7);
                else if (k % 4 == 2)
                    value = "-" + std::to_string(n % 50);
                else
                    value = "Mode" + std::to_string(n);
                text += U16(name) + u"=" + U16(value) + u"\r\n";
                keys.push_back({U16(section), U16(name), U16(value)});
            }
            // A blank line separates sections.
            text += u"\r\n";
        }
        const std::string bytes = testsupport::Utf16File(text);
        testsupport::WriteBytes(file, bytes);
        // The byte count on disk; `BM_PlainRead` requires a single read to return exactly this
        // many bytes.
        size = bytes.size();
    }
    std::filesystem::path file;
    std::vector<Key> keys;
    std::size_t size = 0;
};

SettingsFile& Settings(int keyCount)
{
    // Each file is built once per key count and then shared by all benchmarks and `main`, so
    // writes from `BM_WriteKey` remain visible to the later checks. `unique_ptr` keeps the
    // returned reference stable when the map grows.
    static std::map<int, std::unique_ptr<SettingsFile>> files;
    auto& f = files[keyCount];
    if (!f)
        f = std::make_unique<SettingsFile>(keyCount);
    return *f;
}

void BM_ReadKey(benchmark::State& state)
{
    SettingsFile& s = Settings(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        // Walks the keys in file order and wraps back to the first, so every key gets read.
        const Key& key = s.keys[i++ % s.keys.size()];
        const std::u16string value = profile::GetString(s.file, key.section, key.name, u"", 128);
        if (value != key.value) {
            state.SkipWithError("a key read gave another value than the file holds");
            break;
        }
    }
}

void BM_WriteKey(benchmark::State& state)
{
    SettingsFile& s = Settings(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        // Writes key `i mod size` with the value `i`. `i` only advances on success, so the stored
        // value always matches what the file should hold.
        Key& key = s.keys[i % s.keys.size()];
        std::u16string value = profile::FormatInt(static_cast<int>(i));
        if (!profile::WriteString(s.file, key.section, key.name, value)) {
            state.SkipWithError("write failed");
            break;
        }
        key.value = std::move(value);
        ++i;
    }
}

// The limit of a read: open, read the whole file, close.
void BM_PlainRead(benchmark::State& state)
{
    SettingsFile& s = Settings(static_cast<int>(state.range(0)));
    // 4096 bytes larger than the file, so a read that returns exactly `s.size` proves the whole
    // file was read at once.
    std::string buf(s.size + 4096, '\0');
    for (auto _ : state) {
        const int fd = ::open(s.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::read(fd, buf.data(), buf.size()) != static_cast<ssize_t>(s.size)) {
            state.SkipWithError("plain read failed");
            break;
        }
        ::close(fd);
    }
}

// The limit of a write: the same number of bytes written to a temporary file, renamed over a file of its own.
void BM_PlainReplace(benchmark::State& state)
{
    SettingsFile& s = Settings(static_cast<int>(state.range(0)));
    // Same byte count as the settings file, but written to a separate target so the settings file
    // is left untouched.
    const std::string bytes(s.size, 'x');
    const std::filesystem::path target = BenchFolder() / ("Plain" + std::to_string(state.range(0)) + ".ini");
    // One temporary name serves both key counts; this works because benchmarks run one after
    // another.
    const std::filesystem::path temp = BenchFolder() / ".Plain.ini.tmp";
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            state.SkipWithError("plain write failed");
            break;
        }
        ::close(fd);
        ::rename(temp.c_str(), target.c_str());
    }
}

// Statistics callbacks over the nine repetitions' values; they let the reporter receive "min" and
// "max" aggregates.
double Min(const std::vector<double>& v) { return bench::SpreadOf(v).min; }
double Max(const std::vector<double>& v) { return bench::SpreadOf(v).max; }

// Keeps the median, minimum and maximum real time of every benchmark while the console reporter prints.
class SpreadReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Only aggregate rows of runs without errors are kept, so a failed benchmark leaves no
            // entry and `Find` reports it as absent.
            if (run.run_type != Run::RT_Aggregate || run.error_occurred)
                continue;
            // The key is formed like "BM_ReadKey/300", from the function name and the argument;
            // `Find` builds the same string.
            bench::Spread& s = spreads[run.run_name.function_name + "/" + run.run_name.args];
            if (run.aggregate_name == "median")
                s.median = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "min")
                s.min = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "max")
                s.max = run.GetAdjustedRealTime();
            s.runs = static_cast<std::size_t>(run.repetitions);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    const bench::Spread* Find(const char* function, int keys) const
    {
        const auto it = spreads.find(std::string(function) + "/" + std::to_string(keys));
        // An entry without a positive median counts as missing, for example when only the min or
        // max row arrived.
        return it == spreads.end() || it->second.median <= 0 ? nullptr : &it->second;
    }
    std::map<std::string, bench::Spread> spreads;  // in the unit the benchmark reports (µs)
};

// ---- the big file

long StatusKiB(const char* field)
{
    // Scans lines such as "VmHWM:   123456 kB"; `atol` skips the spaces and stops at " kB", giving
    // 123456. Returns -1 when the field is absent.
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}

// Resets the process's peak resident memory to what it holds now; false where the system cannot.
bool ResetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    // On Linux, writing "5" to clear_refs resets VmHWM to the current resident size. Success is
    // judged by the stream state after close, which fails if the file cannot be opened or written.
    clear << "5";
    clear.close();
    return static_cast<bool>(clear);
}

struct BigCase {
    const char* what;
    bool utf16;
    bool linesInSection;  // the empty lines stand inside the key's section, else before it
};

// A file of `megabytes` MB, nearly all of it empty lines, with `Key` in `[Settings]` behind them.
std::size_t WriteBigFile(const std::filesystem::path& file, const BigCase& c, int megabytes)
{
    // Turns ASCII text into UTF-16LE by following each byte with a zero byte; 8-bit files keep the
    // text unchanged.
    auto encode = [&](std::string_view text) {
        if (!c.utf16)
            return std::string(text);
        std::string out;
        for (char ch : text) {
            out += ch;
            out += '\0';
        }
        return out;
    };
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::size_t size = 0;
    auto put = [&](const std::string& bytes) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        size += bytes.size();
    };
    if (c.utf16)
        put("\xFF\xFE");
    put(encode(c.linesInSection ? "[Settings]\r\nFirst=1\r\n" : "[Other]\r\nFirst=1\r\n"));
    std::string empty;
    // Builds one 1 MiB block of blank lines: 524288 "\r\n" pairs in 8-bit, or 262144 four-byte
    // pairs in UTF-16. Both land exactly on 1 MiB.
    while (empty.size() < (1u << 20))
        empty += encode("\r\n");
    const std::size_t want = static_cast<std::size_t>(megabytes) << 20;
    // Adds whole blocks only while they fit. With 50 MB and the 21-byte 8-bit header, 49 blocks
    // fit, because a fiftieth would pass 52428800 bytes.
    while (size + empty.size() <= want)
        put(empty);
    put(encode(c.linesInSection ? "Key=found behind the empty lines\r\n"
                                : "[Settings]\r\nKey=found behind the empty lines\r\n"));
    // The exact byte count, used as the expected size for the plain read and as the denominator of
    // the memory ratio.
    return size;
}

// The limit of a key read: the plain file read through one 64 KB buffer, as a program that only looks at its
// bytes once reads it. -1 when it cannot be read whole.
double PlainReadMs(const std::filesystem::path& file, std::size_t size)
{
    static char buf[64 * 1024];
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t got = 0;
    // `n` starts at 1 to enter the loop, and a read error is clamped to 0 to end it. If the open
    // fails, `got` stays 0, so the size check below returns -1.
    for (ssize_t n = 1; fd >= 0 && n > 0; got += static_cast<std::size_t>(n))
        n = std::max<ssize_t>(::read(fd, buf, sizeof buf), 0);
    if (fd >= 0)
        ::close(fd);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return got == size ? ms : -1;
}

// Returns false when a read gave a wrong value or a target was missed.
bool RunBigFile(int megabytes)
{
    constexpr int kRuns = 5;
    const BigCase cases[] = {
        {"UTF-16, empty lines inside the key's section", true, true},
        {"UTF-16, empty lines before the key's section", true, false},
        {"8-bit, empty lines inside the key's section", false, true},
        {"8-bit, empty lines before the key's section", false, false},
    };
    bool ok = true;
    std::printf("\nkey read on a %d MB file of empty lines, %d runs each (target: under 1 s and under 2x the "
                "file's size in memory):\n",
                megabytes, kRuns);
    const std::filesystem::path file = BenchFolder() / "Big.ini";
    for (const BigCase& c : cases) {
        const std::size_t size = WriteBigFile(file, c, megabytes);
        std::vector<double> ours, plain, peakRatio, peakKiB;
        bool valueOk = true;
        bool memoryMeasured = true;
        for (int run = 0; run < kRuns; ++run) {
            plain.push_back(PlainReadMs(file, size));
            // Reset before every read so VmHWM covers only this read. One failed reset marks
            // memory as unmeasured for the whole case.
            memoryMeasured = ResetPeakMemory() && memoryMeasured;
            const long before = StatusKiB("VmRSS");
            const auto start = std::chrono::steady_clock::now();
            const std::u16string value = profile::GetString(file, u"Settings", u"Key", u"missing", 128);
            ours.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            const long peak = StatusKiB("VmHWM");
            valueOk = valueOk && value == u"found behind the empty lines";
            if (before < 0 || peak < 0)
                memoryMeasured = false;
            // Growth of the peak over the resident size just before the read, in KiB.
            peakKiB.push_back(static_cast<double>(peak - before));
            // For example, 60000 KiB of growth on a 51380245-byte file gives 60000 × 1024 /
            // 51380245 ≈ 1.20.
            peakRatio.push_back(peakKiB.back() * 1024.0 / static_cast<double>(size));
        }
        const bench::Spread t = bench::SpreadOf(ours), p = bench::SpreadOf(plain), m = bench::SpreadOf(peakRatio);
        std::printf("  %-46s %6.1f MB: read ", c.what, static_cast<double>(size) / 1e6);
        bench::PrintSpread(t, 1);
        std::printf(" ms, plain read in 64 KB blocks ");
        bench::PrintSpread(p, 1);
        std::printf(" ms, ratio %.1f; ", p.median > 0 ? t.median / p.median : 0.0);
        if (memoryMeasured) {
            std::printf("peak memory +");
            bench::PrintSpread(bench::SpreadOf(peakKiB), 0);
            std::printf(" KiB, %.3f x the file", m.max);
        } else {
            std::printf("peak memory not measured (no /proc/self/clear_refs)");
        }
        // Judged by the worst run: the slowest time must be under 1000 ms and the largest memory
        // ratio under 2. Memory is ignored when it could not be measured.
        const bool met = t.max < 1000.0 && (!memoryMeasured || m.max < 2.0);
        // A single failed plain read records -1, which pulls the minimum below zero.
        const bool plainOk = p.min >= 0;
        std::printf(": %s\n", !valueOk ? "WRONG VALUE READ" : !plainOk ? "PLAIN READ FAILED" : met ? "met" : "MISSED");
        ok = ok && valueOk && plainOk && met;
    }
    std::filesystem::remove(file);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    int bigMegabytes = 50;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // Starts at 1 so the program name is never taken as the flag. The flag and its number are
        // kept away from Google Benchmark, which would reject them; a non-number parses to 0 and
        // skips the big file.
        if (i > 0 && std::strcmp(argv[i], "--big-mb") == 0 && i + 1 < argc) {
            bigMegabytes = std::atoi(argv[++i]);
            continue;
        }
        args.push_back(argv[i]);
    }
    // Counts the arguments before the null terminator, which is added so `args.data()` ends like a
    // real argv.
    int benchArgc = static_cast<int>(args.size());
    args.push_back(nullptr);

    for (int keys : kKeyCounts) {
        // For each key count, `BM_ReadKey` is registered and run before `BM_WriteKey`, so reads
        // first check the generated values and only later the written ones.
        for (auto* b : {benchmark::RegisterBenchmark("BM_ReadKey", BM_ReadKey),
                        benchmark::RegisterBenchmark("BM_PlainRead", BM_PlainRead),
                        benchmark::RegisterBenchmark("BM_WriteKey", BM_WriteKey),
                        benchmark::RegisterBenchmark("BM_PlainReplace", BM_PlainReplace)})
            b->Arg(keys)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(9)
                ->ReportAggregatesOnly(true)
                ->ComputeStatistics("min", Min)
                ->ComputeStatistics("max", Max);
    }
    benchmark::Initialize(&benchArgc, args.data());
    // Any flag left after Google Benchmark's parsing ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(benchArgc, args.data()))
        return 1;
    SpreadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool ok = true;
    for (const Target& target : kTargets) {
        const SettingsFile& s = Settings(target.keys);
        // Every key read back after the writes: none lost, each with the value written last.
        bool allThere = true;
        // Uses "missing" as the default, a value no key ever holds, so a lost key fails the check.
        for (const Key& key : s.keys)
            allThere = allThere && profile::GetString(s.file, key.section, key.name, u"missing", 128) == key.value;
        std::printf("\nsettings file of %d keys in %zu sections, %zu bytes (UTF-16LE with BOM); median (range) "
                    "of the runs:\n",
                    target.keys, (s.keys.size() + kKeysPerSection - 1) / kKeysPerSection, s.size);
        struct Row {
            const char* what;
            const char* ours;
            const char* limit;
            double target;
        };
        for (const Row& row : {Row{"key read ", "BM_ReadKey", "BM_PlainRead", target.readUs},
                               Row{"key write", "BM_WriteKey", "BM_PlainReplace", target.writeUs}}) {
            const bench::Spread* ours = reporter.Find(row.ours, target.keys);
            const bench::Spread* limit = reporter.Find(row.limit, target.keys);
            if (!ours || !limit) {
                std::printf("  %s: not run (or failed)\n", row.what);
                ok = false;
                continue;
            }
            std::printf("  %s ", row.what);
            bench::PrintSpread(*ours, 1);
            std::printf(" us   limit (%s) ", row.limit);
            bench::PrintSpread(*limit, 1);
            // Only the median is judged against the target; the ratio to the limit is printed but
            // not checked.
            const bool met = ours->median < row.target;
            std::printf(" us   ratio %.2f   target < %.0f us: %s\n", ours->median / limit->median, row.target,
                        met ? "met" : "MISSED");
            ok = ok && met;
        }
        std::printf("  every key read back after the writes: %s\n", allThere ? "yes" : "NO, A KEY WAS LOST OR WRONG");
        ok = ok && allThere;
    }
    if (bigMegabytes > 0)
        ok = RunBigFile(bigMegabytes) && ok;
    return ok ? 0 : 1;
}
