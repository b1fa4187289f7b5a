// One Create Pattern run: checks, loading, Otsu, the mark, and its two files.
#include "glazer/MarkMaker.h"

#include "glazer/StagedFile.h"
#include "platform/files.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cerrno>
#include <cmath>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace glazer {

namespace {

// The angle with its fraction cut off; an angle that is no number or far out of range becomes 1, which
// the quarter-turn check refuses like any other angle that is not a multiple of 90.
int WholeDegrees(double angle)
{
    return std::isfinite(angle) && std::fabs(angle) < 100000.0 ? static_cast<int>(angle) : 1;
}

std::string WriteError(const char* what, const std::filesystem::path& file, const std::string& reason)
{
    return std::string("Error writing ") + what + " " + file.string() + ": " + reason;
}

// Writes the mark TIFF, then the preview, each in full under a temporary name, before either replaces an
// old file. A TIFF that cannot be written keeps the old mark and its preview as they were. The TIFF is
// what the printer uses, so once it is whole it replaces the old one even when the preview failed; then
// the old preview goes too (it would show another picture) and the failure is reported.
MarkResult WriteMarkFiles(const std::filesystem::path& dataFolder, const std::string& name, const cv::Mat& mark)
{
    StagedFile tiff(MarkTiffPath(dataFolder, name));
    if (std::string e = tiff.Create(); !e.empty())
        return {WriteError("mark file", tiff.Target(), e)};
    if (std::string e = SaveMarkTiff(tiff.TempPath(), mark); !e.empty())
        return {WriteError("mark file", tiff.Target(), e)};

    StagedFile preview(MarkPreviewPath(dataFolder, name));
    std::string previewError = preview.Create();
    if (previewError.empty()) {
        try {
            if (!cv::imwrite(preview.TempPath().string(), mark))
                previewError = "the JPEG writer failed";
        } catch (const cv::Exception& e) {
            previewError = e.what();
        }
    }

    if (std::string e = tiff.Commit(); !e.empty())
        return {WriteError("mark file", tiff.Target(), e)};
    if (previewError.empty())
        previewError = preview.Commit();
    if (previewError.empty())
        return {};
    std::string text = WriteError("preview file", preview.Target(), previewError) + "\nThe mark file " +
                       tiff.Target().string() + " was written.";
    if (::unlink(preview.Target().c_str()) != 0 && errno != ENOENT)
        text += " The old preview could not be removed: " + std::system_category().message(errno);
    return {text};
}

// Reads an open file from its start to its end, however long it has become since it was opened. False
// when a read fails.
bool ReadWholeFile(int fd, std::vector<std::uint8_t>& bytes)
{
    struct stat st {};
    const size_t expected = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    // One byte more than expected, so a file read whole ends on a read of nothing without growing first.
    bytes.resize(expected + 1);
    size_t done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return true;
}

}  // namespace

std::string CheckMarkName(const std::string& name)
{
    if (name.empty())
        return kEmptyNameText;
    if (name == "." || name == "..")
        return kBadNameText;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool c1Control = c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                               static_cast<unsigned char>(name[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c1Control)
            return kBadNameText;
    }
    return {};
}

std::string CheckMarkSize(int widthPx, int heightPx)
{
    return widthPx >= 1 && heightPx >= 1 ? std::string() : std::string(kBadSizeText);
}

std::filesystem::path MarkTiffPath(const std::filesystem::path& dataFolder, const std::string& name)
{
    return dataFolder / "TestPattern" / "Varnish" / "Mark" / (name + ".tif");
}

std::filesystem::path MarkPreviewPath(const std::filesystem::path& dataFolder, const std::string& name)
{
    return dataFolder / "TestPattern" / "Varnish" / "Preview" / (name + ".jpg");
}

cv::Mat LoadPicture(const std::filesystem::path& file, PictureKind kind, std::string* refusal)
{
    std::string otherKind;
    const int fd = platform::files::OpenRegularFileNoWait(file, &otherKind);
    if (fd < 0) {
        if (refusal && !otherKind.empty())
            *refusal = file.string() + " is " + otherKind + ", not a picture file.";
        return {};
    }
    // The decoders get the bytes of the file that was opened and checked, never the file: libtiff maps a
    // file it opens by name, and a mapped file that another program shortens kills the process (SIGBUS) at
    // the first read beyond its new end. A file rewritten while it is read gives bytes of both versions,
    // which decode to a picture or are refused. Neither flag ignores the EXIF orientation, so both loads
    // come out turned the same way.
    const platform::files::ClosedOnExit closer(fd);
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(fd, bytes) || bytes.empty())
        return {};
    try {
        return AsPictureKind(cv::imdecode(bytes, kind == PictureKind::Grey ? cv::IMREAD_GRAYSCALE : cv::IMREAD_COLOR),
                             kind);
    } catch (const cv::Exception& e) {
        // A header the decoder refuses (too large a picture, ...) is a picture that cannot be loaded; only
        // memory running out is told apart.
        if (e.code == cv::Error::StsNoMem)
            throw std::bad_alloc();
        return {};
    }
}

cv::Mat AsPictureKind(cv::Mat picture, PictureKind kind)
{
    if (picture.empty())
        return {};
    cv::Mat eightBit;
    switch (picture.depth()) {
    case CV_8U: eightBit = std::move(picture); break;
    case CV_16U: picture.convertTo(eightBit, CV_8U, 1.0 / 256); break;
    case CV_32F:
    case CV_64F: picture.convertTo(eightBit, CV_8U, 255); break;
    default: return {};
    }
    const int channels = eightBit.channels();
    const int wanted = kind == PictureKind::Grey ? 1 : 3;
    if (channels == wanted)
        return eightBit;
    int code = -1;
    if (kind == PictureKind::Grey)
        code = channels == 3 ? cv::COLOR_BGR2GRAY : channels == 4 ? cv::COLOR_BGRA2GRAY : -1;
    else
        code = channels == 1 ? cv::COLOR_GRAY2BGR : channels == 4 ? cv::COLOR_BGRA2BGR : -1;
    if (code < 0)
        return {};
    cv::Mat converted;
    cv::cvtColor(eightBit, converted, code);
    return converted;
}

std::string LoadErrorText(const std::string& refusal)
{
    return refusal.empty() ? std::string(kLoadErrorText) : std::string(kLoadErrorText) + "\n" + refusal;
}

MarkResult DoCreatePattern(const MarkRequest& request, const LogSink& log)
{
    if (std::string e = CheckMarkName(request.markName); !e.empty())
        return {e};
    if (std::string e = CheckMarkSize(request.widthPx, request.heightPx); !e.empty())
        return {e};
    try {
        std::string refusal;
        cv::Mat picture = LoadPicture(request.source, PictureKind::Grey, &refusal);
        if (picture.empty())
            return {LoadErrorText(refusal)};
        // Otsu's method picks the threshold from the histogram (the 0 given is ignored); above it 255.
        cv::threshold(picture, picture, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
        if (log)
            log("DoCreatePattern-nWpix(" + std::to_string(request.widthPx) + "," + std::to_string(request.heightPx) +
                ")");
        const cv::Mat mark = BuildMark(std::move(picture), request.widthPx, request.heightPx,
                                       WholeDegrees(request.angle), request.invert == 1);
        return WriteMarkFiles(request.programFolder, request.markName, mark);
    } catch (const cv::Exception& e) {
        return {std::string("Error creating mark: ") + e.what()};
    } catch (const std::bad_alloc&) {
        return {kNoMemoryText};
    }
}

}  // namespace glazer
