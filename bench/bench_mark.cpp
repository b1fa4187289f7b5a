// Mark creation: time and peak memory of DoCreatePattern against two baselines doing the same steps on the
// same photograph, each run in a child process of its own:
//   bare     a bare program making the same library calls one after the other (load grey, Otsu, resize,
//            rotate, invert, bit packing, libtiff write, JPEG write), no dialog, no worker;
//   convert  ImageMagick's convert: grey, a fixed 50% threshold (its release here has no Otsu), nearest-
//            neighbour resize, rotate, negate, a 1-bit TIFF (+dither -depth 1) and the JPEG preview.
// Cases: a 4000 x 3000 photograph into a mark of the same size at angle 0; with --large (or
// TOLVAR_BENCH_LARGE=1) also into 20000 x 20000 at angle 90, inverted (minutes, and gigabytes for convert).
// Prints the times, the peak memories and the ratios to the bare program; the target is 1.25 at most for
// both. Not part of the test suite.
#include "glazer/MarkMaker.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Case {
    std::string name;
    int width, height, angle;
    bool invert;
    int iterations, convertIterations;
};

struct Run {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

fs::path g_root;
std::map<std::string, std::vector<Run>> g_runs;  // "<case>/<variant>"
const char* const kConvert = "/usr/bin/convert";

// Runs `body` in a child process; the wall time and the child's own peak resident memory.
Run InChild(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    Run run;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A photograph-like picture: broad light and shade, finer texture, objects with hard edges, sensor noise.
int MakePhoto(const fs::path& file)
{
    cv::RNG rng(20240611);
    cv::Mat photo(3000, 4000, CV_32FC3, cv::Scalar(0, 0, 0));
    for (auto [cells, weight] : {std::pair{5, 0.7}, std::pair{60, 0.3}}) {
        cv::Mat field(cells * 3 / 4 + 1, cells, CV_32FC3), scaled;
        rng.fill(field, cv::RNG::UNIFORM, 0.0, 255.0);
        cv::resize(field, scaled, photo.size(), 0, 0, cv::INTER_CUBIC);
        photo += scaled * weight;
    }
    for (int i = 0; i < 40; ++i) {
        cv::Point centre(rng.uniform(0, 4000), rng.uniform(0, 3000));
        cv::Scalar colour(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255));
        if (i % 2)
            cv::circle(photo, centre, rng.uniform(50, 400), colour, cv::FILLED, cv::LINE_AA);
        else
            cv::rectangle(photo, cv::Rect(centre, cv::Size(rng.uniform(50, 700), rng.uniform(50, 500))), colour,
                          cv::FILLED);
    }
    cv::Mat noise(photo.size(), CV_32FC3);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, 6.0);
    photo += noise;
    photo.convertTo(photo, CV_8UC3);
    return cv::imwrite(file.string(), photo, {cv::IMWRITE_JPEG_QUALITY, 92}) ? 0 : 1;
}

// The bare program: the library calls of mark creation one after the other, the plainest way.
int BarePipeline(const fs::path& photo, const fs::path& tif, const fs::path& jpg, const Case& c)
{
    cv::Mat grey = cv::imread(photo.string(), cv::IMREAD_GRAYSCALE);
    if (grey.empty())
        return 1;
    cv::threshold(grey, grey, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::Mat scaled;
    cv::resize(grey, scaled, cv::Size(c.width, c.height), 0, 0, cv::INTER_NEAREST);
    grey.release();
    cv::Mat mark;
    if (c.angle == 90)
        cv::rotate(scaled, mark, cv::ROTATE_90_CLOCKWISE);
    else if (c.angle == 180)
        cv::rotate(scaled, mark, cv::ROTATE_180);
    else if (c.angle == 270)
        cv::rotate(scaled, mark, cv::ROTATE_90_COUNTERCLOCKWISE);
    else
        mark = scaled;
    scaled.release();
    if (c.invert)
        cv::subtract(cv::Scalar(255), mark, mark);

    TIFF* tiff = TIFFOpen(tif.c_str(), "w");
    if (!tiff)
        return 1;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(mark.cols));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(mark.rows));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(mark.rows));
    std::vector<std::uint8_t> line(static_cast<size_t>(TIFFScanlineSize(tiff)));
    for (int r = 0; r < mark.rows; ++r) {
        std::fill(line.begin(), line.end(), 0);
        const std::uint8_t* px = mark.ptr<std::uint8_t>(r);
        for (int x = 0; x < mark.cols; ++x)
            if (px[x] != 255)
                line[static_cast<size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        if (TIFFWriteScanline(tiff, line.data(), static_cast<std::uint32_t>(r), 0) < 0)
            return 1;
    }
    TIFFClose(tiff);
    return cv::imwrite(jpg.string(), mark) ? 0 : 1;
}

int Convert(const fs::path& photo, const fs::path& tif, const fs::path& jpg, const Case& c)
{
    // Debian's resource policy stops at 16K pixels a side and 256 MiB; this one lets the large case run.
    setenv("MAGICK_CONFIGURE_PATH", g_root.c_str(), 1);
    std::vector<std::string> args = {kConvert, photo.string(), "-colorspace", "Gray", "-threshold", "50%",
                                     "-sample", std::to_string(c.width) + "x" + std::to_string(c.height) + "!"};
    if (c.angle != 0)
        args.insert(args.end(), {"-rotate", std::to_string(c.angle)});
    if (c.invert)
        args.push_back("-negate");
    args.insert(args.end(), {"-write", jpg.string(), "+dither", "-depth", "1", "-compress", "None", tif.string()});
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(kConvert, argv.data());
    return 127;
}

fs::path Folder(const Case& c, const std::string& variant)
{
    return g_root / (c.name + "-" + variant);
}

glazer::MarkRequest Request(const Case& c)
{
    glazer::MarkRequest r;
    r.source = g_root / "photo.jpg";
    r.programFolder = Folder(c, "glazer");
    r.angle = c.angle;
    r.invert = c.invert ? 1 : 0;
    r.widthPx = c.width;
    r.heightPx = c.height;
    r.markName = "photo";
    return r;
}

void Measure(benchmark::State& state, const Case& c, const std::string& variant)
{
    const fs::path out = Folder(c, variant);
    const fs::path tif = out / "photo.tif", jpg = out / "photo.jpg";
    double peak = 0;
    for (auto _ : state) {
        Run run;
        if (variant == "glazer")
            run = InChild([&] { return glazer::DoCreatePattern(Request(c)).ok() ? 0 : 1; });
        else if (variant == "bare")
            run = InChild([&] { return BarePipeline(g_root / "photo.jpg", tif, jpg, c); });
        else
            run = InChild([&] { return Convert(g_root / "photo.jpg", tif, jpg, c); });
        if (!run.ok) {
            state.SkipWithError((variant + " failed").c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakMiB);
        g_runs[c.name + "/" + variant].push_back(run);
    }
    state.counters["peak_MiB"] = peak;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double Best(const std::vector<Run>& runs, double Run::*field)
{
    double best = runs.empty() ? 0 : runs.front().*field;
    for (const Run& r : runs)
        best = std::min(best, r.*field);
    return best;
}

void Summarise(const std::vector<Case>& cases, bool withConvert)
{
    std::printf("\nmark creation: best wall time and peak resident memory of each variant\n");
    std::printf("%-34s %-8s %10s %8s %10s %8s\n", "case", "variant", "time s", "ratio", "peak MiB", "ratio");
    bool met = true;
    for (const Case& c : cases) {
        const auto& bare = g_runs[c.name + "/bare"];
        const double bareTime = Best(bare, &Run::seconds), bareMem = Best(bare, &Run::peakMiB);
        for (const char* variant : {"glazer", "bare", "convert"}) {
            const auto& runs = g_runs[c.name + "/" + variant];
            if (runs.empty())
                continue;
            const double t = Best(runs, &Run::seconds), m = Best(runs, &Run::peakMiB);
            std::printf("%-34s %-8s %10.3f %8.2f %10.1f %8.2f\n", c.name.c_str(), variant, t,
                        bareTime > 0 ? t / bareTime : 0.0, m, bareMem > 0 ? m / bareMem : 0.0);
            if (std::strcmp(variant, "glazer") == 0 && bareTime > 0)
                met = met && t <= 1.25 * bareTime && m <= 1.25 * bareMem;
        }
        const fs::path ours = Folder(c, "glazer") / "TestPattern/Varnish";
        const bool sameTiff = ReadAll(ours / "Mark/photo.tif") == ReadAll(Folder(c, "bare") / "photo.tif");
        const bool sameJpeg = ReadAll(ours / "Preview/photo.jpg") == ReadAll(Folder(c, "bare") / "photo.jpg");
        std::printf("%-34s mark TIFF %s, preview JPEG %s the bare program's\n", c.name.c_str(),
                    sameTiff ? "identical to" : "DIFFERS from", sameJpeg ? "identical to" : "DIFFERS from");
        met = met && sameTiff && sameJpeg;
    }
    if (!withConvert)
        std::printf("(%s not found: no ImageMagick baseline)\n", kConvert);
    std::printf("target (glazer within 1.25 x the bare program's time and memory, same files): %s\n",
                met ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    bool large = std::getenv("TOLVAR_BENCH_LARGE") && std::string(std::getenv("TOLVAR_BENCH_LARGE")) == "1";
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--large")
            large = true;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    std::string templ = (fs::temp_directory_path() / "bench-mark-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        return 1;
    g_root = templ;
    std::ofstream(g_root / "policy.xml")
        << "<policymap>\n"
           "  <policy domain=\"resource\" name=\"memory\" value=\"16GiB\"/>\n"
           "  <policy domain=\"resource\" name=\"map\" value=\"16GiB\"/>\n"
           "  <policy domain=\"resource\" name=\"width\" value=\"64KP\"/>\n"
           "  <policy domain=\"resource\" name=\"height\" value=\"64KP\"/>\n"
           "  <policy domain=\"resource\" name=\"area\" value=\"4GP\"/>\n"
           "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
           "</policymap>\n";
    // The picture is made in a child too, so this process never starts the library's threads before fork.
    if (!InChild([] { return MakePhoto(g_root / "photo.jpg"); }).ok) {
        std::fprintf(stderr, "cannot make the photograph\n");
        return 1;
    }

    std::vector<Case> cases = {{"4000x3000-angle0", 4000, 3000, 0, false, 7, 3}};
    if (large)
        cases.push_back({"20000x20000-angle90-inverted", 20000, 20000, 90, true, 2, 1});
    const bool withConvert = access(kConvert, X_OK) == 0;
    for (const Case& c : cases) {
        for (const std::string variant : {"glazer", "bare", "convert"}) {
            if (variant == "convert" && !withConvert)
                continue;
            fs::create_directories(Folder(c, variant) / "TestPattern/Varnish/Mark");
            fs::create_directories(Folder(c, variant) / "TestPattern/Varnish/Preview");
            benchmark::RegisterBenchmark(("mark/" + c.name + "/" + variant).c_str(),
                                         [c, variant](benchmark::State& s) { Measure(s, c, variant); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(variant == "convert" ? c.convertIterations : c.iterations);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Summarise(cases, withConvert);
    std::error_code ec;
    fs::remove_all(g_root, ec);
    return 0;
}
