// Settings: one key read and one key write on a machine settings file of 300 keys in 15 sections (UTF-16LE
// with BOM), key after key, through the profile calls; beside them the bare file operations they stand on
// (reading the whole file; replacing it through a temporary file and rename), and what an fsync per write
// would add. Prints the median of each and the ratios.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace {

namespace profile = platform::profile;

constexpr const char* kSections[] = {"TcpSetting",      "AdvanceSettings", "MBParameters", "MachineSettings",
                                     "MotionSettings",  "UvSettings",      "NegativePressure", "DebugSettings",
                                     "TintdeskApp",     "ShowMarksetApp",  "R2RSettings",   "RotarySettings",
                                     "CutterSettings",  "InkSettings",     "JobSettings"};
constexpr const char* kKeyWords[] = {"XPulseToMm", "YPulseToMm", "EnableJobRepeat", "HeadGap", "PlateHeight",
                                     "UvLampPower", "VacuumLevel", "CarriageSpeed", "FeedOffset", "WhiteDensity",
                                     "VarnishDensity", "PrimerLayers", "CleanInterval", "SpitCount", "PurgeTime",
                                     "OriginX", "OriginY", "MediaWidth", "MediaLength", "StepCompensation"};
constexpr int kKeysPerSection = 20;

struct Key {
    std::u16string section;
    std::u16string name;
};

std::u16string U16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

struct SettingsFile {
    SettingsFile()
    {
        folder = std::filesystem::temp_directory_path() / ("tolvar-bench-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        file = folder / "MachineInfo.ini";
        std::u16string text = u"\uFEFF";
        int n = 0;
        for (const char* section : kSections) {
            text += u"[" + U16(section) + u"]\r\n";
            for (int k = 0; k < kKeysPerSection; ++k, ++n) {
                const std::string name = std::string(kKeyWords[k]) + (n % 3 == 0 ? "R2R" : "");
                std::string value;
                if (k % 4 == 0)
                    value = std::to_string(n * 37 % 1000);
                else if (k % 4 == 1)
                    value = std::to_string(n * 0.731).substr(0, 7);
                else if (k % 4 == 2)
                    value = "-" + std::to_string(n % 50);
                else
                    value = "Mode" + std::to_string(n);
                text += U16(name) + u"=" + U16(value) + u"\r\n";
                keys.push_back({U16(section), U16(name)});
            }
            text += u"\r\n";
        }
        std::string bytes;
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        std::FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        size = bytes.size();
    }
    ~SettingsFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    std::filesystem::path file;
    std::vector<Key> keys;
    std::size_t size = 0;
};

SettingsFile& Settings()
{
    static SettingsFile settings;
    return settings;
}

void BM_ReadKey(benchmark::State& state)
{
    SettingsFile& s = Settings();
    std::size_t i = 0;
    for (auto _ : state) {
        const Key& key = s.keys[i++ % s.keys.size()];
        benchmark::DoNotOptimize(profile::GetString(s.file, key.section, key.name, u"", 128));
    }
}

void BM_WriteKey(benchmark::State& state)
{
    SettingsFile& s = Settings();
    std::size_t i = 0;
    for (auto _ : state) {
        const Key& key = s.keys[i % s.keys.size()];
        if (!profile::WriteString(s.file, key.section, key.name, profile::FormatInt(static_cast<int>(i))))
            state.SkipWithError("write failed");
        ++i;
    }
}

// What an fsync of the file and of its folder after every write would cost on top of the write.
void BM_WriteKeyWithFsync(benchmark::State& state)
{
    SettingsFile& s = Settings();
    std::size_t i = 0;
    for (auto _ : state) {
        const Key& key = s.keys[i % s.keys.size()];
        profile::WriteString(s.file, key.section, key.name, profile::FormatInt(static_cast<int>(i)));
        const int fd = ::open(s.file.c_str(), O_RDONLY | O_CLOEXEC);
        ::fsync(fd);
        ::close(fd);
        const int dir = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dir);
        ::close(dir);
        ++i;
    }
}

// Baseline of a read: open, read the whole file, close.
void BM_ReadFileBaseline(benchmark::State& state)
{
    SettingsFile& s = Settings();
    std::string buf(s.size + 4096, '\0');
    for (auto _ : state) {
        const int fd = ::open(s.file.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::read(fd, buf.data(), buf.size()));
        ::close(fd);
    }
}

// Baseline of a write: the same bytes written to a temporary file and renamed over a copy of the file.
void BM_ReplaceFileBaseline(benchmark::State& state)
{
    SettingsFile& s = Settings();
    std::string bytes(s.size, 'x');
    const std::filesystem::path target = s.folder / "Baseline.ini";
    const std::filesystem::path temp = s.folder / ".Baseline.ini.tmp";
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        ::close(fd);
        ::rename(temp.c_str(), target.c_str());
    }
}

// Keeps the median real time of every benchmark while the console reporter prints as usual.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;  // in the unit the benchmark reports (µs)
};

}  // namespace

BENCHMARK(BM_ReadKey)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadFileBaseline)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteKey)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReplaceFileBaseline)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteKeyWithFsync)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const SettingsFile& s = Settings();
    std::printf("\nsettings file: %zu keys in %zu sections, %zu bytes (UTF-16LE with BOM)\n", s.keys.size(),
                std::size(kSections), s.size);
    auto median = [&](const char* name) {
        const auto it = reporter.medians.find(name);
        return it == reporter.medians.end() ? 0.0 : it->second;
    };
    const double read = median("BM_ReadKey"), readBase = median("BM_ReadFileBaseline");
    const double write = median("BM_WriteKey"), writeBase = median("BM_ReplaceFileBaseline");
    const double fsynced = median("BM_WriteKeyWithFsync");
    if (read > 0)
        std::printf("median key read:  %8.1f us (target < 50 us)   bare file read %6.1f us, ratio %.1f\n", read,
                    readBase, readBase > 0 ? read / readBase : 0.0);
    if (write > 0)
        std::printf("median key write: %8.1f us (target < 500 us)  bare replace   %6.1f us, ratio %.1f\n", write,
                    writeBase, writeBase > 0 ? write / writeBase : 0.0);
    if (fsynced > 0)
        std::printf("median key write with fsync of file and folder: %.1f us\n", fsynced);
    return 0;
}
