// Mark creation: the picture steps, the mark TIFF and its preview, and the failures, on small pictures the
// tests make themselves.
#include "glazer/MarkMaker.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using glazer::DoCreatePattern;
using glazer::MarkRequest;

cv::Mat Pixels(int rows, int cols, std::vector<int> values)
{
    cv::Mat m(rows, cols, CV_8UC1);
    for (int i = 0; i < rows * cols; ++i)
        m.data[i] = static_cast<std::uint8_t>(values[static_cast<size_t>(i)]);
    return m;
}

cv::Mat RandomGrey(int rows, int cols, std::uint64_t seed)
{
    cv::Mat m(rows, cols, CV_8UC1);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

bool Same(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a != b) == 0;
}

// The mark as the plain sequence of library calls gives it: Otsu, resize, turn, 255 - v.
cv::Mat PlainMark(const cv::Mat& grey, int w, int h, int angle, bool invert)
{
    cv::Mat twoLevel, scaled, turned;
    cv::threshold(grey, twoLevel, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::resize(twoLevel, scaled, cv::Size(w, h), 0, 0, cv::INTER_NEAREST);
    glazer::Rotate_90n(scaled, turned, angle);
    if (!invert)
        return turned;
    cv::Mat inverted;
    cv::subtract(cv::Scalar(255), turned, inverted);
    return inverted;
}

struct Tiff {
    bool opened = false;
    char byteOrder[2] = {};
    std::uint32_t width = 0, length = 0, rowsPerStrip = 0;
    std::uint16_t bits = 0, compression = 0, photometric = 0, fillOrder = 0, orientation = 0, samples = 0, planar = 0,
                  sampleFormat = 0;
    bool hasResolution = true;
    tstrile_t strips = 0;
    std::uint64_t stripBytes = 0;
    tmsize_t lineBytes = 0;
    std::vector<std::vector<std::uint8_t>> rows;
};

Tiff ReadTiff(const fs::path& file)
{
    Tiff t;
    std::string bytes = testsupport::ReadBytes(file);
    if (bytes.size() >= 2)
        std::copy_n(bytes.data(), 2, t.byteOrder);
    TIFF* tif = TIFFOpen(file.c_str(), "r");
    if (!tif)
        return t;
    t.opened = true;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.length);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &t.rowsPerStrip);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &t.bits);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &t.compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric);
    TIFFGetField(tif, TIFFTAG_FILLORDER, &t.fillOrder);
    TIFFGetField(tif, TIFFTAG_ORIENTATION, &t.orientation);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &t.planar);
    TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &t.sampleFormat);
    float resolution = 0;
    t.hasResolution = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &resolution) == 1;
    t.strips = TIFFNumberOfStrips(tif);
    t.stripBytes = TIFFGetStrileByteCount(tif, 0);
    t.lineBytes = TIFFScanlineSize(tif);
    for (std::uint32_t r = 0; r < t.length; ++r) {
        std::vector<std::uint8_t> row(static_cast<size_t>(t.lineBytes));
        TIFFReadScanline(tif, row.data(), r, 0);
        t.rows.push_back(row);
    }
    TIFFClose(tif);
    return t;
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    return std::vector<std::uint8_t>(values.begin(), values.end());
}

class MarkFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(MarkFolder());
        fs::create_directories(PreviewFolder());
    }
    fs::path MarkFolder() const { return m_data / "TestPattern/Varnish/Mark"; }
    fs::path PreviewFolder() const { return m_data / "TestPattern/Varnish/Preview"; }
    fs::path Tif(const std::string& name = "m") const { return MarkFolder() / (name + ".tif"); }
    fs::path Jpg(const std::string& name = "m") const { return PreviewFolder() / (name + ".jpg"); }

    MarkRequest Request(const cv::Mat& picture, int w, int h, double angle = 0, int invert = 0)
    {
        fs::path source = m_data / "picture.png";
        cv::imwrite(source.string(), picture);
        MarkRequest r;
        r.source = source;
        r.programFolder = m_data.path();
        r.angle = angle;
        r.invert = invert;
        r.widthPx = w;
        r.heightPx = h;
        r.markName = "m";
        return r;
    }

    static std::vector<std::string> Names(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void ExpectOnly(const fs::path& folder, std::vector<std::string> names) const
    {
        EXPECT_EQ(Names(folder), names) << folder;
    }

    testsupport::TempFolder m_data;
};

TEST(MarkPicture, Rotate_90nTurnsClockwiseByQuarters)
{
    const cv::Mat picture = Pixels(3, 2, {1, 2, 3, 4, 5, 6});  // 2 wide, 3 high
    const cv::Mat quarter = Pixels(2, 3, {5, 3, 1, 6, 4, 2});
    const cv::Mat half = Pixels(3, 2, {6, 5, 4, 3, 2, 1});
    const cv::Mat back = Pixels(2, 3, {2, 4, 6, 1, 3, 5});
    for (auto [angle, expected] : std::vector<std::pair<int, cv::Mat>>{{0, picture},
                                                                       {90, quarter},
                                                                       {180, half},
                                                                       {270, back},
                                                                       {360, picture},
                                                                       {-90, back},
                                                                       {-180, half},
                                                                       {-270, quarter},
                                                                       {-360, picture}}) {
        cv::Mat turned;
        glazer::Rotate_90n(picture, turned, angle);
        EXPECT_TRUE(Same(turned, expected)) << angle << "\n" << turned;
    }
    cv::Mat same = picture.clone();
    glazer::Rotate_90n(same, same, 0);
    EXPECT_TRUE(Same(same, picture));
    for (int angle : {45, 450, -450, 1}) {
        cv::Mat turned;
        try {
            glazer::Rotate_90n(picture, turned, angle);
            ADD_FAILURE() << angle << " was not refused";
        } catch (const cv::Exception& e) {
            EXPECT_EQ(e.code, cv::Error::StsAssert) << angle;
        }
    }
}

// The one-pass mark must give exactly what the plain sequence of library calls gives: shrinking,
// enlarging and odd sizes, every turn, inverted or not.
TEST(MarkPicture, OnePassEqualsPlainSequence)
{
    const std::vector<std::tuple<int, int, int, int>> sizes = {
        {2, 3, 2, 3},     {2, 3, 5, 7},      {7, 5, 3, 2}, {13, 11, 40, 9},    {1, 1, 3, 4},
        {64, 48, 64, 48}, {50, 40, 17, 123}, {3, 2, 1, 1}, {40, 30, 200, 200}, {33, 17, 16, 8}};
    std::uint64_t seed = 1;
    for (auto [srcW, srcH, w, h] : sizes) {
        const cv::Mat grey = RandomGrey(srcH, srcW, seed++);
        cv::Mat twoLevel;
        cv::threshold(grey, twoLevel, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
        for (int angle : {0, 90, 180, 270, -90, 360})
            for (bool invert : {false, true}) {
                const cv::Mat fast = glazer::BuildMark(twoLevel.clone(), w, h, angle, invert);
                EXPECT_TRUE(Same(fast, PlainMark(grey, w, h, angle, invert)))
                    << srcW << "x" << srcH << " -> " << w << "x" << h << " angle " << angle << " invert " << invert;
            }
    }
}

TEST(MarkPicture, PackedRowMatchesPixelByPixel)
{
    for (int width : {1, 7, 8, 15, 16, 17, 33, 1001}) {
        cv::Mat row = RandomGrey(1, width, static_cast<std::uint64_t>(width));
        row.setTo(255, row > 128);
        std::vector<std::uint8_t> packed(static_cast<size_t>((width + 7) / 8), 0xAA);
        glazer::PackMarkRow(row.data, width, packed.data());
        std::vector<std::uint8_t> expected(packed.size(), 0);
        for (int x = 0; x < width; ++x)
            if (row.data[x] != 255)
                expected[static_cast<size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        EXPECT_EQ(packed, expected) << width;
    }
}

TEST_F(MarkFiles, TiffTagsPackedBitsAndPreview)
{
    // 1001 wide: 126 bytes a row; only the last pixel of each row is black.
    cv::Mat picture(3, 1001, CV_8UC1, cv::Scalar(255));
    picture.col(1000).setTo(0);
    std::vector<std::string> log;
    MarkRequest request = Request(picture, 1001, 3);
    ASSERT_TRUE(DoCreatePattern(request, [&](const std::string& line) { log.push_back(line); }).ok());
    EXPECT_EQ(log, std::vector<std::string>{"DoCreatePattern-nWpix(1001,3)"});

    Tiff t = ReadTiff(Tif());
    ASSERT_TRUE(t.opened);
    EXPECT_EQ(std::string(t.byteOrder, 2), "II");
    EXPECT_EQ(t.width, 1001u);
    EXPECT_EQ(t.length, 3u);
    EXPECT_EQ(t.bits, 1);
    EXPECT_EQ(t.compression, COMPRESSION_NONE);
    EXPECT_EQ(t.photometric, PHOTOMETRIC_MINISWHITE);
    EXPECT_EQ(t.fillOrder, FILLORDER_MSB2LSB);
    EXPECT_EQ(t.orientation, ORIENTATION_TOPLEFT);
    EXPECT_EQ(t.samples, 1);
    EXPECT_EQ(t.planar, PLANARCONFIG_CONTIG);
    EXPECT_EQ(t.sampleFormat, SAMPLEFORMAT_UINT);
    EXPECT_EQ(t.rowsPerStrip, 3u);
    EXPECT_FALSE(t.hasResolution);
    EXPECT_EQ(t.strips, 1u);
    EXPECT_EQ(t.lineBytes, 126);
    EXPECT_EQ(t.stripBytes, 378u);
    std::vector<std::uint8_t> row(126, 0);
    row[125] = 0x80;
    for (const auto& r : t.rows)
        EXPECT_EQ(r, row);

    cv::Mat preview = cv::imread(Jpg().string(), cv::IMREAD_UNCHANGED);
    EXPECT_EQ(preview.cols, 1001);
    EXPECT_EQ(preview.rows, 3);
    EXPECT_EQ(preview.channels(), 1);
    ExpectOnly(MarkFolder(), {"m.tif"});
    ExpectOnly(PreviewFolder(), {"m.jpg"});

    // Inverted, the white becomes 1 bits and the black last pixel 0; the bits beyond the width stay 0.
    request.invert = 1;
    ASSERT_TRUE(DoCreatePattern(request).ok());
    std::vector<std::uint8_t> inverted(126, 0xFF);
    inverted[125] = 0x00;
    for (const auto& r : ReadTiff(Tif()).rows)
        EXPECT_EQ(r, inverted);
}

// Otsu, the nearest-neighbour scale and the turn, seen in the mark's bits.
TEST_F(MarkFiles, MarkBitsFromPicture)
{
    cv::Mat twoLevel(2, 16, CV_8UC1, cv::Scalar(200));
    twoLevel.colRange(0, 8).setTo(40);
    struct Case {
        const char* what;
        cv::Mat picture;
        int w, h, angle;
        std::vector<std::vector<std::uint8_t>> rows;
    } cases[] = {
        {"two levels", twoLevel, 16, 2, 0, {Bytes({0xFF, 0x00}), Bytes({0xFF, 0x00})}},
        {"constant black", cv::Mat(2, 16, CV_8UC1, cv::Scalar(0)), 16, 1, 0, {Bytes({0xFF, 0xFF})}},
        {"constant grey", cv::Mat(2, 16, CV_8UC1, cv::Scalar(128)), 16, 1, 0, {Bytes({0x00, 0x00})}},
        {"constant white", cv::Mat(2, 16, CV_8UC1, cv::Scalar(255)), 16, 1, 0, {Bytes({0x00, 0x00})}},
        {"enlarged",
         Pixels(2, 2, {0, 255, 255, 0}),
         4,
         4,
         0,
         {Bytes({0xC0}), Bytes({0xC0}), Bytes({0x30}), Bytes({0x30})}},
        // Turned clockwise: the top row is the left column read from the bottom up.
        {"quarter turn",
         Pixels(2, 4, {0, 255, 255, 255, 255, 255, 255, 255}),
         4,
         2,
         90,
         {Bytes({0x40}), Bytes({0x00}), Bytes({0x00}), Bytes({0x00})}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(DoCreatePattern(Request(c.picture, c.w, c.h, c.angle)).ok()) << c.what;
        Tiff t = ReadTiff(Tif());
        EXPECT_EQ(t.rows, c.rows) << c.what;
        EXPECT_EQ(cv::imread(Jpg().string()).size(), cv::Size(static_cast<int>(t.width), static_cast<int>(t.length)))
            << c.what;
    }
}

TEST_F(MarkFiles, ExistingMarkIsReplaced)
{
    testsupport::WriteBytes(Tif(), "old mark");
    testsupport::WriteBytes(Jpg(), "old preview");
    ASSERT_TRUE(DoCreatePattern(Request(RandomGrey(20, 30, 7), 30, 20)).ok());
    EXPECT_TRUE(ReadTiff(Tif()).opened);
    EXPECT_FALSE(cv::imread(Jpg().string()).empty());
    ExpectOnly(MarkFolder(), {"m.tif"});
    ExpectOnly(PreviewFolder(), {"m.jpg"});
}

TEST_F(MarkFiles, RefusedBeforeAnythingIsWritten)
{
    const cv::Mat picture = RandomGrey(8, 8, 3);
    struct Case {
        std::string name;
        int w, h;
        const char* error;
    } cases[] = {
        {"", 8, 8, glazer::kEmptyNameText},      {".", 8, 8, glazer::kBadNameText},
        {"..", 8, 8, glazer::kBadNameText},      {"../m", 8, 8, glazer::kBadNameText},
        {"a\\b", 8, 8, glazer::kBadNameText},    {"tab\there", 8, 8, glazer::kBadNameText},
        {"del\x7f", 8, 8, glazer::kBadNameText}, {"c1\xc2\x85", 8, 8, glazer::kBadNameText},
        {"m", 0, 8, glazer::kBadSizeText},       {"m", 8, 0, glazer::kBadSizeText},
        {"m", -3, 2, glazer::kBadSizeText},
    };
    for (const Case& c : cases) {
        MarkRequest request = Request(picture, c.w, c.h);
        request.markName = c.name;
        EXPECT_EQ(DoCreatePattern(request).error, c.error) << c.name << " " << c.w << "x" << c.h;
    }
    ExpectOnly(MarkFolder(), {});
    ExpectOnly(PreviewFolder(), {});
    for (const char* good : {"a.b", "..a", "Lack Ü 1", "m"})
        EXPECT_EQ(glazer::CheckMarkName(good), "") << good;
}

// A PGM whose header claims 100000 x 100000 pixels, more than the decoder takes.
const char* const kHugeHeaderPicture = "P5\n100000 100000\n255\n";

// Opens and closes the FIFO's writing end, which ends a reader's wait for a writer: a load that wrongly
// opened the FIFO is let go instead of hanging the test.
void ReleaseFifoReader(const fs::path& fifo)
{
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

TEST_F(MarkFiles, SourceThatCannotBeLoaded)
{
    testsupport::WriteBytes(m_data / "text.png", "not a picture");
    testsupport::WriteBytes(m_data / "huge.pgm", kHugeHeaderPicture);
    ASSERT_EQ(::mkfifo((m_data / "fifo.png").c_str(), 0600), 0);
    const std::string loadError = glazer::kLoadErrorText;
    const struct {
        fs::path source;
        std::string error;
    } cases[] = {
        {m_data / "missing.png", loadError},
        {m_data / "text.png", loadError},
        {m_data / "huge.pgm", loadError},
        {m_data / "fifo.png", loadError + "\n" + (m_data / "fifo.png").string() + " is a FIFO, not a picture file."},
        {"/dev/zero", loadError + "\n/dev/zero is a character device, not a picture file."},
        {m_data.path(), loadError + "\n" + m_data.path().string() + " is a folder, not a picture file."},
    };
    for (const auto& c : cases) {
        MarkRequest request = Request(RandomGrey(8, 8, 3), 8, 8);
        request.source = c.source;
        // Refused at once: a load waiting on the FIFO would only end when a writer comes and goes.
        auto run = std::async(std::launch::async, [&] { return DoCreatePattern(request); });
        if (run.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << c.source << " was not refused at once";
            ReleaseFifoReader(m_data / "fifo.png");
        }
        EXPECT_EQ(run.get().error, c.error) << c.source;
    }
    ExpectOnly(MarkFolder(), {});
    ExpectOnly(PreviewFolder(), {});
}

TEST_F(MarkFiles, MissingMarkFolderWritesNothing)
{
    fs::remove(MarkFolder());
    const glazer::MarkResult result = DoCreatePattern(Request(RandomGrey(8, 8, 3), 8, 8));
    EXPECT_NE(result.error.find(Tif().string()), std::string::npos) << result.error;
    ExpectOnly(PreviewFolder(), {});
    EXPECT_FALSE(fs::exists(MarkFolder()));
}

// Runs `body` with the file size limit at `limit` bytes, which holds even for root; libtiff's standard
// error output is caught and returned.
template <typename Body>
std::string WithFileSizeLimit(rlim_t limit, Body body)
{
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = limit;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0)
        ADD_FAILURE() << "cannot limit the file size";
    testing::internal::CaptureStderr();
    body();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    return stderrText;
}

// A mark TIFF that fails part way (the 256 x 256 mark's strip alone is 8 KiB): the error names the file,
// libtiff prints nothing, and the old mark and preview are kept as they were.
TEST_F(MarkFiles, FailedMarkWriteKeepsOldPair)
{
    testsupport::WriteBytes(Tif(), "old mark");
    testsupport::WriteBytes(Jpg(), "old preview");
    MarkRequest request = Request(RandomGrey(256, 256, 11), 256, 256);
    glazer::MarkResult result;
    EXPECT_EQ(WithFileSizeLimit(1000, [&] { result = DoCreatePattern(request); }), "");
    EXPECT_NE(result.error.find(Tif().string()), std::string::npos) << result.error;
    EXPECT_EQ(testsupport::ReadBytes(Tif()), "old mark");
    EXPECT_EQ(testsupport::ReadBytes(Jpg()), "old preview");
    ExpectOnly(MarkFolder(), {"m.tif"});
    ExpectOnly(PreviewFolder(), {"m.jpg"});
}

// The TIFF is what the printer uses: written whole, it stands even when its preview cannot be written;
// the old preview of that name goes (it would show another picture) and the failure is reported.
TEST_F(MarkFiles, PreviewFailureKeepsNewMarkAndRemovesOldPreview)
{
    enum Failure { FolderMissing, WriteFails };
    for (Failure failure : {FolderMissing, WriteFails}) {
        SCOPED_TRACE(failure == FolderMissing ? "preview folder missing" : "preview write fails");
        fs::create_directories(PreviewFolder());
        testsupport::WriteBytes(Tif(), "old mark");
        testsupport::WriteBytes(Jpg(), "old preview");
        // A noisy 256 x 256 mark: its TIFF is 8 KiB, its JPEG far larger than 20000 bytes.
        MarkRequest request = Request(RandomGrey(256, 256, 11), 256, 200);
        glazer::MarkResult result;
        if (failure == FolderMissing) {
            fs::remove_all(PreviewFolder());
            result = DoCreatePattern(request);
        } else {
            EXPECT_EQ(WithFileSizeLimit(20000, [&] { result = DoCreatePattern(request); }), "");
        }
        EXPECT_EQ(result.error.rfind("Error writing preview file " + Jpg().string() + ": ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find("The mark file " + Tif().string() + " was written."), std::string::npos)
            << result.error;
        const Tiff t = ReadTiff(Tif());
        EXPECT_TRUE(t.opened);
        EXPECT_EQ(t.width, 256u);
        EXPECT_EQ(t.length, 200u);
        ExpectOnly(MarkFolder(), {"m.tif"});
        if (failure == WriteFails)
            ExpectOnly(PreviewFolder(), {});
        else
            EXPECT_FALSE(fs::exists(PreviewFolder()));
    }
}

// Some decoders do not keep to the flag they are given: the Radiance HDR decoder returns three channels when
// grey levels are asked, the PFM decoder the channels its file holds. Whatever they return, the picture
// loads as asked and makes its mark: black on the left, white on the right.
TEST_F(MarkFiles, PictureFromADecoderThatIgnoresTheFlagMakesItsMark)
{
    // White is 255: the HDR decoder scales its values by 255 (and saturates), the PFM decoder not at all.
    cv::Mat colour(2, 16, CV_32FC3, cv::Scalar(255, 255, 255));
    colour.colRange(0, 8).setTo(cv::Scalar(0, 0, 0));
    cv::Mat grey(2, 16, CV_32FC1, cv::Scalar(255));
    grey.colRange(0, 8).setTo(0);
    const std::pair<const char*, cv::Mat> pictures[] = {
        {"radiance.hdr", colour}, {"colour.pfm", colour}, {"grey.pfm", grey}};
    for (const auto& [name, stored] : pictures) {
        SCOPED_TRACE(name);
        const fs::path file = m_data / name;
        ASSERT_TRUE(cv::imwrite(file.string(), stored));
        const cv::Mat asGrey = glazer::LoadPicture(file, glazer::PictureKind::Grey);
        const cv::Mat asColour = glazer::LoadPicture(file, glazer::PictureKind::Colour);
        ASSERT_EQ(asGrey.type(), CV_8UC1);
        ASSERT_EQ(asColour.type(), CV_8UC3);
        EXPECT_EQ(asGrey.size(), cv::Size(16, 2));
        EXPECT_EQ(asColour.size(), cv::Size(16, 2));
        EXPECT_EQ(asGrey.at<std::uint8_t>(1, 3), 0);
        EXPECT_EQ(asGrey.at<std::uint8_t>(1, 12), 255);
        EXPECT_EQ(asColour.at<cv::Vec3b>(1, 12), cv::Vec3b(255, 255, 255));

        MarkRequest request = Request(RandomGrey(2, 16, 1), 16, 2);
        request.source = file;
        const glazer::MarkResult result = DoCreatePattern(request);
        EXPECT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(ReadTiff(Tif()).rows, (std::vector{Bytes({0xFF, 0x00}), Bytes({0xFF, 0x00})}));
    }
}

TEST(MarkPicture, AsPictureKindGivesEightBitsAndTheAskedChannels)
{
    const auto filled = [](int type, cv::Scalar value) { return cv::Mat(3, 5, type, value); };
    // A blue pixel tells the channel order apart: blue weighs 0.114 in grey, red 0.299.
    const struct Case {
        const char* what;
        cv::Mat picture;
        int greyValue;            // the grey pixel; -1: refused
        cv::Vec3b colourValue{};  // the colour pixel
    } cases[] = {
        {"8-bit grey", filled(CV_8UC1, cv::Scalar(77)), 77, {77, 77, 77}},
        {"8-bit colour", filled(CV_8UC3, cv::Scalar(255, 0, 0)), 29, {255, 0, 0}},
        {"8-bit with alpha", filled(CV_8UC4, cv::Scalar(255, 0, 0, 9)), 29, {255, 0, 0}},
        {"16-bit grey", filled(CV_16UC1, cv::Scalar(40000)), 156, {156, 156, 156}},
        {"16-bit colour", filled(CV_16UC3, cv::Scalar(65535, 0, 0)), 29, {255, 0, 0}},
        {"real grey", filled(CV_32FC1, cv::Scalar(0.5)), 128, {128, 128, 128}},
        {"real colour, double", filled(CV_64FC3, cv::Scalar(1.0, 0, 0)), 29, {255, 0, 0}},
        {"real beyond 1", filled(CV_32FC1, cv::Scalar(7.5)), 255, {255, 255, 255}},
        {"two channels", filled(CV_8UC2, cv::Scalar(1, 2)), -1},
        {"signed 16-bit", filled(CV_16SC1, cv::Scalar(100)), -1},
        {"empty", cv::Mat(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat grey = glazer::AsPictureKind(c.picture.clone(), glazer::PictureKind::Grey);
        const cv::Mat colour = glazer::AsPictureKind(c.picture.clone(), glazer::PictureKind::Colour);
        if (c.greyValue < 0) {
            EXPECT_TRUE(grey.empty());
            EXPECT_TRUE(colour.empty());
            continue;
        }
        ASSERT_EQ(grey.type(), CV_8UC1);
        ASSERT_EQ(colour.type(), CV_8UC3);
        EXPECT_EQ(grey.size(), cv::Size(5, 3));
        EXPECT_EQ(colour.size(), cv::Size(5, 3));
        EXPECT_EQ(grey.at<std::uint8_t>(2, 4), c.greyValue);
        EXPECT_EQ(colour.at<cv::Vec3b>(2, 4), c.colourValue);
    }
}

// An uncompressed 8-bit grey TIFF, written byte by byte: `width` x `height`, the left half black and the
// right half white, and one tag no reader knows, about which libtiff warns while it reads the directory.
std::string GreyTiffWithUnknownTag(std::uint32_t width, std::uint32_t height)
{
    std::string bytes;
    const auto put = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        put(tag, 2);
        put(type, 2);
        put(1, 4);
        put(value, type == TIFF_SHORT ? 2 : 4);
        if (type == TIFF_SHORT)
            put(0, 2);
    };
    constexpr std::uint16_t kEntries = 10;
    const std::uint32_t pixels = 8 + 2 + kEntries * 12 + 4;
    bytes = "II";
    put(42, 2);
    put(8, 4);
    put(kEntries, 2);
    entry(TIFFTAG_IMAGEWIDTH, TIFF_LONG, width);
    entry(TIFFTAG_IMAGELENGTH, TIFF_LONG, height);
    entry(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 8);
    entry(TIFFTAG_COMPRESSION, TIFF_SHORT, COMPRESSION_NONE);
    entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_MINISBLACK);
    entry(TIFFTAG_STRIPOFFSETS, TIFF_LONG, pixels);
    entry(TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1);
    entry(TIFFTAG_ROWSPERSTRIP, TIFF_LONG, height);
    entry(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, width * height);
    entry(65000, TIFF_SHORT, 7);
    put(0, 4);
    for (std::uint32_t y = 0; y < height; ++y)
        bytes += std::string(width / 2, '\0') + std::string(width - width / 2, '\xff');
    return bytes;
}

// Another program rewrites the picture (a shorter file copied over it) while the decoder is at work: here
// at the moment libtiff warns about the unknown tag, after it has opened the file and before it reads the
// pixels. A decoder reading a mapped file would die of SIGBUS; the picture loads as it was read.
TEST_F(MarkFiles, PictureRewrittenDuringItsLoadLoadsAsItWasRead)
{
    static fs::path rewritten;
    static bool cut = false;
    rewritten = m_data / "poster.tif";
    // The other program, at libtiff's warning; the handler before it is back when the test ends.
    struct Rewriter {
        TIFFErrorHandlerExt saved = TIFFSetWarningHandlerExt([](thandle_t, const char*, const char*, va_list) {
            if (!cut) {
                cut = true;
                testsupport::WriteBytes(rewritten, std::string("II*\0short", 9));
            }
        });
        ~Rewriter() { TIFFSetWarningHandlerExt(saved); }
    } rewriter;
    for (glazer::PictureKind kind : {glazer::PictureKind::Grey, glazer::PictureKind::Colour}) {
        SCOPED_TRACE(kind == glazer::PictureKind::Grey ? "grey" : "colour");
        testsupport::WriteBytes(rewritten, GreyTiffWithUnknownTag(300, 200));
        cut = false;
        const cv::Mat picture = glazer::LoadPicture(rewritten, kind);
        EXPECT_TRUE(cut) << "the file was not rewritten during the load";
        ASSERT_EQ(picture.size(), cv::Size(300, 200));
        cv::Mat grey = picture;
        if (kind == glazer::PictureKind::Colour)
            cv::extractChannel(picture, grey, 1);
        EXPECT_EQ(cv::countNonZero(grey.colRange(0, 150)), 0);
        EXPECT_EQ(cv::countNonZero(grey.colRange(150, 300) == 255), 150 * 200);
    }
}

// A JPEG whose EXIF orientation says "turn 90 degrees clockwise" loads turned, in colour and in grey alike.
TEST_F(MarkFiles, ExifOrientationAppliedToBothLoads)
{
    cv::Mat stored(8, 16, CV_8UC3, cv::Scalar(255, 255, 255));
    stored.colRange(0, 8).setTo(cv::Scalar(0, 0, 0));  // the left half black
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", stored, jpeg));
    const std::vector<std::uint8_t> exif = {
        0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,                 // APP1, 34 bytes
        'I',  'I',  0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,                          // TIFF header, first IFD at 8
        0x01, 0x00,                                                              // one entry
        0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,  // Orientation = 6
        0x00, 0x00, 0x00, 0x00};                                                 // no next IFD
    jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    const fs::path file = m_data / "turned.jpg";
    testsupport::WriteBytes(file, std::string(jpeg.begin(), jpeg.end()));

    const cv::Mat colour = glazer::LoadPicture(file, glazer::PictureKind::Colour);
    const cv::Mat grey = glazer::LoadPicture(file, glazer::PictureKind::Grey);
    ASSERT_EQ(colour.size(), cv::Size(8, 16));
    ASSERT_EQ(grey.size(), cv::Size(8, 16));
    EXPECT_EQ(colour.channels(), 3);
    EXPECT_EQ(grey.channels(), 1);
    // Turned clockwise, the stored left half is the top half.
    EXPECT_LT(grey.at<std::uint8_t>(3, 4), 64);
    EXPECT_GT(grey.at<std::uint8_t>(12, 4), 192);
    EXPECT_LT(colour.at<cv::Vec3b>(3, 4)[1], 64);
    EXPECT_GT(colour.at<cv::Vec3b>(12, 4)[1], 192);
}

}  // namespace
