// The benchmarks' figures: each measured variant's runs, summed up by their median and their spread (the
// lowest and the highest run), the ratios of runs made side by side, the time a run took on the clock and
// in CPU; and the counts a benchmark takes from its command line.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace benchfig {

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return 0;
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "low-high" of the values in `format` (a printf format of one double).
inline std::string Spread(const std::vector<double>& values, const char* format)
{
    if (values.empty())
        return "-";
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char lowText[32], highText[32];
    std::snprintf(lowText, sizeof lowText, format, *low);
    std::snprintf(highText, sizeof highText, format, *high);
    return std::string(lowText) + "-" + highText;
}

// "median (low-high)" of the values, each in `format`; "-" when there are none.
inline std::string MedianWithSpread(const std::vector<double>& values, const char* format)
{
    if (values.empty())
        return "-";
    char median[32];
    std::snprintf(median, sizeof median, format, Median(values));
    return std::string(median) + " (" + Spread(values, format) + ")";
}

// The ratios of two variants' runs made side by side, run by run (a[i] / b[i]): under a load that comes and
// goes, their median is steadier than the ratio of the two medians.
inline std::vector<double> RunRatios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0)
            ratios.push_back(a[i] / b[i]);
    return ratios;
}

// The process's CPU time so far (every thread, user and system), in seconds.
inline double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The wall time and the process's CPU time from its start to Stop.
class Stopwatch {
public:
    Stopwatch() : m_start(std::chrono::steady_clock::now()), m_cpuStart(ProcessCpuSeconds()) {}
    void Stop()
    {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        cpuSeconds = ProcessCpuSeconds() - m_cpuStart;
    }
    double seconds = 0;
    double cpuSeconds = 0;

private:
    std::chrono::steady_clock::time_point m_start;
    double m_cpuStart;
};

// A count that a benchmark takes from its command line ("--rounds 9"), with its range.
struct CountFlag {
    const char* name;
    int* value;
    int most;
};

// Takes the count flags out of the command line; the other arguments are left in `rest` for the benchmark
// library. False (and a message) when a count is not a number from 1 to its most.
inline bool TakeCountFlags(int argc, char** argv, std::initializer_list<CountFlag> flags, std::vector<char*>& rest)
{
    for (int i = 0; i < argc; ++i) {
        const CountFlag* flag = nullptr;
        for (const CountFlag& f : flags)
            if (std::string(argv[i]) == f.name)
                flag = &f;
        if (!flag) {
            rest.push_back(argv[i]);
            continue;
        }
        char* end = nullptr;
        const long value = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
        if (i + 1 >= argc || *end != '\0' || value < 1 || value > flag->most) {
            std::fprintf(stderr, "%s wants a count from 1 to %d\n", flag->name, flag->most);
            return false;
        }
        *flag->value = static_cast<int>(value);
        ++i;
    }
    return true;
}

}  // namespace benchfig
