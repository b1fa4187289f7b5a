// Mark creation: time and peak memory of DoCreatePattern against two baselines doing the same steps on the
// same photograph, each run in a child process of its own:
//   bare     a bare program making the same library calls one after the other (load grey, Otsu with the
//            inversion, resize, turn, bit packing, libtiff write, JPEG write), no dialog, no worker, no
//            needless pass or copy;
//   convert  ImageMagick's convert: Rec. 601 grey (what the JPEG decoder gives OpenCV), Otsu's threshold,
//            nearest-neighbour resize, rotate, negate, a 1-bit TIFF (+dither -depth 1) and the JPEG preview.
//            Where its release has no -auto-threshold otsu, it is given as a fixed -threshold the value Otsu's
//            method chose on the photograph here, and the summary says so.
// Cases: a 4000 x 3000 photograph into a mark of the same size at angle 0, and scaled to 6000 x 4500 and
// turned 90 degrees, inverted; with --large (or TOLVAR_BENCH_LARGE=1) also into 20000 x 20000 at angle 90,
// inverted (minutes, and gigabytes for convert).
// Each round runs every variant once (convert in the first rounds only), a different one first each round.
// Prints the median time and peak memory of each variant with their spread, and the median of the ratios to
// the bare program's run of the same round (steadier than the ratio of the medians on a machine whose load
// comes and goes); the target is 1.25 at most for both, with the bare program's files. A run that
// failed, a case whose glazer or bare side did not run, or a filter that ran nothing is reported and the
// benchmark fails. Not part of the test suite.
#include "bench/Figures.h"
#include "glazer/MarkMaker.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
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
};

const char* const kVariants[] = {"glazer", "bare", "convert"};

fs::path g_root;
std::map<std::string, std::vector<Run>> g_runs;  // "<case>/<variant>"
std::vector<std::string> g_failures;             // "<case>/<variant>: why"
const char* const kConvert = "/usr/bin/convert";

// How convert thresholds: Otsu's method of its own where its release has one, else the value Otsu's method
// chose here (as OpenCV gives it) as a fixed threshold.
bool g_convertHasOtsu = false;
int g_otsuThreshold = -1;

// Runs `body` in a child process: the wall time and the child's own peak resident memory, or why it failed.
std::optional<Run> InChild(const std::function<int()>& body, std::string* why = nullptr)
{
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
        if (why)
            *why = "the child process could not be started";
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (why)
            *why = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                     : "signal " + std::to_string(WTERMSIG(status));
        return std::nullopt;
    }
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// Runs `args` with its output thrown away; its exit status, or -1.
int Execute(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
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
    if (!cv::imwrite(file.string(), photo, {cv::IMWRITE_JPEG_QUALITY, 92}))
        return 1;
    // The threshold Otsu's method chooses on the photograph in grey levels, for a convert without its own.
    cv::Mat grey = cv::imread(file.string(), cv::IMREAD_GRAYSCALE), twoLevel;
    const double threshold = cv::threshold(grey, twoLevel, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    std::ofstream(file.parent_path() / "otsu.txt") << static_cast<int>(threshold) << "\n";
    return 0;
}

// Eight 8-bit pixels into one byte, the first pixel in the most significant bit: a 1 bit for every pixel that
// is not white (255). A word at a time: each byte of the complement is folded onto its lowest bit, and one
// multiplication gathers the eight bits into the top byte in pixel order.
std::uint8_t PackEight(const std::uint8_t* pixels)
{
    std::uint64_t word;
    std::memcpy(&word, pixels, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    word = ~word;
    word |= word >> 4;
    word |= word >> 2;
    word |= word >> 1;
    word &= 0x0101010101010101ull;
    return static_cast<std::uint8_t>((word * 0x8040201008040201ull) >> 56);
}

// The bare program: the library calls of mark creation one after the other, written the way a good
// engineer would write them without the dialog's worker: the inversion folded into the threshold (the
// other level of a two-level picture is 255 - v), a quarter turn's transpose done on the smaller source
// (nearest-neighbour scaling maps each axis on its own, so the two commute) and its flip in place on the
// mark, no scaling when the size is already right, and the bits packed a word of eight pixels at a time.
int BarePipeline(const fs::path& photo, const fs::path& tif, const fs::path& jpg, const Case& c)
{
    cv::Mat grey = cv::imread(photo.string(), cv::IMREAD_GRAYSCALE);
    if (grey.empty())
        return 1;
    cv::threshold(grey, grey, 0, 255, (c.invert ? cv::THRESH_BINARY_INV : cv::THRESH_BINARY) | cv::THRESH_OTSU);
    const bool quarter = c.angle == 90 || c.angle == 270;
    if (quarter)
        cv::transpose(grey, grey);
    const cv::Size size = quarter ? cv::Size(c.height, c.width) : cv::Size(c.width, c.height);
    cv::Mat mark;
    if (grey.size() == size) {
        mark = grey;
    } else {
        cv::resize(grey, mark, size, 0, 0, cv::INTER_NEAREST);
        grey.release();
    }
    if (c.angle == 90)
        cv::flip(mark, mark, 1);
    else if (c.angle == 180)
        cv::flip(mark, mark, -1);
    else if (c.angle == 270)
        cv::flip(mark, mark, 0);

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
    const int whole = mark.cols / 8;
    for (int r = 0; r < mark.rows; ++r) {
        const std::uint8_t* px = mark.ptr<std::uint8_t>(r);
        for (int b = 0; b < whole; ++b, px += 8)
            line[static_cast<size_t>(b)] = PackEight(px);
        if (mark.cols % 8) {
            std::uint8_t last[8];
            std::fill(std::begin(last), std::end(last), 255);
            std::copy(px, px + mark.cols % 8, last);
            line[static_cast<size_t>(whole)] = PackEight(last);
        }
        if (TIFFWriteScanline(tiff, line.data(), static_cast<std::uint32_t>(r), 0) < 0)
            return 1;
    }
    TIFFClose(tiff);
    return cv::imwrite(jpg.string(), mark) ? 0 : 1;
}

// convert's threshold options: its own Otsu, or Otsu's value from here as a fixed threshold. A pixel above
// the threshold becomes white in both; halfway between two grey levels leaves no doubt at the edge.
std::vector<std::string> ConvertThreshold()
{
    if (g_convertHasOtsu)
        return {"-auto-threshold", "otsu"};
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.6f%%", (g_otsuThreshold + 0.5) / 255.0 * 100.0);
    return {"-threshold", percent};
}

int Convert(const fs::path& photo, const fs::path& tif, const fs::path& jpg, const Case& c)
{
    // Debian's resource policy stops at 16K pixels a side and 256 MiB; this one lets the large case run.
    setenv("MAGICK_CONFIGURE_PATH", g_root.c_str(), 1);
    std::vector<std::string> args = {kConvert, photo.string(), "-grayscale", "Rec601Luma"};
    for (const std::string& a : ConvertThreshold())
        args.push_back(a);
    args.insert(args.end(), {"-sample", std::to_string(c.width) + "x" + std::to_string(c.height) + "!"});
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

fs::path Folder(const Case& c, const std::string& variant) { return g_root / (c.name + "-" + variant); }

fs::path MarkFile(const Case& c, const std::string& variant)
{
    return variant == "glazer" ? glazer::MarkTiffPath(Folder(c, variant), "photo") : Folder(c, variant) / "photo.tif";
}

fs::path PreviewFile(const Case& c, const std::string& variant)
{
    return variant == "glazer" ? glazer::MarkPreviewPath(Folder(c, variant), "photo")
                               : Folder(c, variant) / "photo.jpg";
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

// One variant's run; nothing (and `why` set) when it failed.
std::optional<Run> RunVariant(const Case& c, const std::string& variant, std::string& why)
{
    const fs::path tif = MarkFile(c, variant), jpg = PreviewFile(c, variant);
    if (variant == "glazer")
        return InChild([&] { return glazer::DoCreatePattern(Request(c)).ok() ? 0 : 1; }, &why);
    if (variant == "bare")
        return InChild([&] { return BarePipeline(g_root / "photo.jpg", tif, jpg, c); }, &why);
    return InChild([&] { return Convert(g_root / "photo.jpg", tif, jpg, c); }, &why);
}

// One round per iteration: glazer and the bare program once each, and convert in the case's first
// convertIterations rounds, a different one first each round. The benchmark's own time is glazer's.
void Measure(benchmark::State& state, const Case& c, bool withConvert)
{
    int round = 0;
    for (auto _ : state) {
        std::vector<std::string> variants = {"glazer", "bare"};
        if (withConvert && round < c.convertIterations)
            variants.push_back("convert");
        std::rotate(variants.begin(), variants.begin() + round % static_cast<int>(variants.size()), variants.end());
        double glazerSeconds = 0;
        for (const std::string& variant : variants) {
            std::string why;
            const std::optional<Run> run = RunVariant(c, variant, why);
            if (!run) {
                g_failures.push_back(c.name + "/" + variant + ", round " + std::to_string(round + 1) + ": " + why);
                state.SkipWithError(g_failures.back().c_str());
                return;
            }
            g_runs[c.name + "/" + variant].push_back(*run);
            if (variant == "glazer")
                glazerSeconds = run->seconds;
        }
        state.SetIterationTime(glazerSeconds);
        ++round;
    }
}

// The whole file; nothing when it cannot be read, so two missing files never compare equal.
std::optional<std::string> ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* Comparison(const std::optional<std::string>& ours, const std::optional<std::string>& theirs)
{
    if (!ours)
        return "MISSING (ours)";
    if (!theirs)
        return "MISSING (the bare program's)";
    return *ours == *theirs ? "identical" : "DIFFERENT";
}

// How many pixels of two 1-bit TIFFs differ as seen (black or white, whatever each file's photometric);
// -1 when either cannot be read or their sizes differ.
long long DifferingPixels(const fs::path& a, const fs::path& b)
{
    struct Mark {
        TIFF* tif = nullptr;
        std::uint32_t width = 0, length = 0;
        std::uint8_t flip = 0;  // xor that makes a 1 bit black
        explicit Mark(const fs::path& file) : tif(TIFFOpen(file.c_str(), "r"))
        {
            std::uint16_t bits = 0, samples = 0, photometric = PHOTOMETRIC_MINISWHITE;
            if (!tif)
                return;
            TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
            TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
            TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
            TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
            if (bits != 1 || samples != 1) {
                TIFFClose(tif);
                tif = nullptr;
            }
            flip = photometric == PHOTOMETRIC_MINISBLACK ? 0xFF : 0x00;
        }
        ~Mark()
        {
            if (tif)
                TIFFClose(tif);
        }
    };
    TIFFSetWarningHandler(nullptr);
    const Mark x(a), y(b);
    if (!x.tif || !y.tif || x.width != y.width || x.length != y.length)
        return -1;
    std::vector<std::uint8_t> rx(static_cast<size_t>(TIFFScanlineSize(x.tif))),
        ry(static_cast<size_t>(TIFFScanlineSize(y.tif)));
    const size_t bytes = (x.width + 7) / 8;
    if (rx.size() < bytes || ry.size() < bytes)
        return -1;
    long long differing = 0;
    for (std::uint32_t r = 0; r < x.length; ++r) {
        if (TIFFReadScanline(x.tif, rx.data(), r, 0) < 0 || TIFFReadScanline(y.tif, ry.data(), r, 0) < 0)
            return -1;
        for (size_t i = 0; i < bytes; ++i) {
            unsigned d = static_cast<std::uint8_t>((rx[i] ^ x.flip) ^ (ry[i] ^ y.flip));
            if (i + 1 == bytes && x.width % 8)
                d &= 0xFFu << (8 - x.width % 8);
            differing += std::popcount(d & 0xFFu);
        }
    }
    return differing;
}

using benchfig::Median;

std::vector<double> Field(const std::vector<Run>& runs, double Run::*field)
{
    std::vector<double> values;
    for (const Run& r : runs)
        values.push_back(r.*field);
    return values;
}

// Prints the figures; false when something did not run or failed.
bool Summarise(const std::vector<Case>& cases, bool withConvert)
{
    bool sound = g_failures.empty();
    for (const std::string& failure : g_failures)
        std::printf("FAILED: %s\n", failure.c_str());

    double load[3] = {};
    getloadavg(load, 3);
    std::printf("\nmark creation (load %.1f): median wall time and peak resident memory of each variant, spread "
                "min-max;\nratios: the median of the ratios to the bare program's run of the same round, with their "
                "spread\n",
                load[0]);
    std::printf("%-40s %-8s %4s %8s %13s %18s %9s %18s\n", "case", "variant", "runs", "time s", "spread s",
                "time / bare", "peak MiB", "memory / bare");
    bool met = true;
    int judged = 0;
    bool convertRan = false;
    for (const Case& c : cases) {
        const auto& ours = g_runs[c.name + "/glazer"];
        const auto& bare = g_runs[c.name + "/bare"];
        if (ours.empty() && bare.empty() && g_runs[c.name + "/convert"].empty()) {
            std::printf("%-40s not run\n", c.name.c_str());
            continue;
        }
        const auto ratios = [&](const std::vector<Run>& runs, double Run::*field) {
            return benchfig::RunRatios(Field(runs, field), Field(bare, field));
        };
        for (const char* variant : kVariants) {
            const auto& runs = g_runs[c.name + "/" + variant];
            if (runs.empty()) {
                std::printf("%-40s %-8s ran nothing\n", c.name.c_str(), variant);
                continue;
            }
            const std::vector<double> times = Field(runs, &Run::seconds);
            std::printf("%-40s %-8s %4zu %8.3f %13s %18s %9.1f %18s\n", c.name.c_str(), variant, runs.size(),
                        Median(times), benchfig::Spread(times, "%.3f").c_str(),
                        benchfig::MedianWithSpread(ratios(runs, &Run::seconds), "%.2f").c_str(),
                        Median(Field(runs, &Run::peakMiB)),
                        benchfig::MedianWithSpread(ratios(runs, &Run::peakMiB), "%.2f").c_str());
        }
        if (ours.empty() || bare.empty()) {
            std::printf("%-40s target not judged: the %s side ran nothing\n", c.name.c_str(),
                        ours.empty() ? "glazer" : "bare");
            sound = false;
            continue;
        }
        ++judged;
        met = met && Median(ratios(ours, &Run::seconds)) <= 1.25 && Median(ratios(ours, &Run::peakMiB)) <= 1.25;
        const char* tiff = Comparison(ReadAll(MarkFile(c, "glazer")), ReadAll(MarkFile(c, "bare")));
        const char* jpeg = Comparison(ReadAll(PreviewFile(c, "glazer")), ReadAll(PreviewFile(c, "bare")));
        std::printf("%-40s against the bare program's files: mark TIFF %s, preview JPEG %s\n", c.name.c_str(), tiff,
                    jpeg);
        met = met && std::string(tiff) == "identical" && std::string(jpeg) == "identical";
        // A file that is not there means a run that wrote nothing.
        sound = sound && std::string(tiff).rfind("MISSING", 0) != 0 && std::string(jpeg).rfind("MISSING", 0) != 0;
        if (!g_runs[c.name + "/convert"].empty()) {
            convertRan = true;
            const long long differing = DifferingPixels(MarkFile(c, "glazer"), MarkFile(c, "convert"));
            if (differing < 0)
                std::printf("%-40s convert's mark cannot be compared with ours (unreadable or another size)\n",
                            c.name.c_str());
            else
                std::printf("%-40s convert's mark: %lld pixels (%.3f%%) differ from ours\n", c.name.c_str(), differing,
                            100.0 * static_cast<double>(differing) / (static_cast<double>(c.width) * c.height));
        }
    }
    if (!withConvert)
        std::printf("(%s not found: no ImageMagick baseline)\n", kConvert);
    else if (!g_convertHasOtsu && convertRan)
        std::printf("(this convert has no -auto-threshold otsu: it was given -threshold at the value %d that Otsu's "
                    "method chose here)\n",
                    g_otsuThreshold);
    if (judged == 0) {
        std::printf("no case ran both glazer and the bare program: nothing measured, no target judged\n");
        return false;
    }
    std::printf("target (glazer within 1.25 x the bare program's time and memory, same files): %s\n",
                met ? "met" : "MISSED");
    return sound;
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
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    std::string templ = (fs::temp_directory_path() / "bench-mark-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        return 1;
    g_root = templ;
    std::ofstream(g_root / "policy.xml") << "<policymap>\n"
                                            "  <policy domain=\"resource\" name=\"memory\" value=\"16GiB\"/>\n"
                                            "  <policy domain=\"resource\" name=\"map\" value=\"16GiB\"/>\n"
                                            "  <policy domain=\"resource\" name=\"width\" value=\"64KP\"/>\n"
                                            "  <policy domain=\"resource\" name=\"height\" value=\"64KP\"/>\n"
                                            "  <policy domain=\"resource\" name=\"area\" value=\"4GP\"/>\n"
                                            "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
                                            "</policymap>\n";
    // The picture is made in a child too, so this process never starts the library's threads before fork.
    if (!InChild([] { return MakePhoto(g_root / "photo.jpg"); })) {
        std::fprintf(stderr, "cannot make the photograph\n");
        return 1;
    }
    std::ifstream(g_root / "otsu.txt") >> g_otsuThreshold;

    std::vector<Case> cases = {{"4000x3000-angle0", 4000, 3000, 0, false, 7, 3},
                               {"4000x3000-to-6000x4500-angle90-inverted", 6000, 4500, 90, true, 7, 3}};
    if (large)
        cases.push_back({"20000x20000-angle90-inverted", 20000, 20000, 90, true, 3, 1});
    const bool withConvert = access(kConvert, X_OK) == 0;
    if (withConvert)
        g_convertHasOtsu = Execute({kConvert, "-size", "8x8", "gradient:", "-auto-threshold", "otsu", "null:"}) == 0;
    for (const Case& c : cases) {
        for (const std::string variant : kVariants) {
            fs::create_directories(MarkFile(c, variant).parent_path());
            fs::create_directories(PreviewFile(c, variant).parent_path());
        }
        benchmark::RegisterBenchmark(("mark/" + c.name).c_str(),
                                     [c, withConvert](benchmark::State& s) { Measure(s, c, withConvert); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(c.iterations);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const bool sound = Summarise(cases, withConvert);
    std::error_code ec;
    fs::remove_all(g_root, ec);
    return sound ? 0 : 1;
}
