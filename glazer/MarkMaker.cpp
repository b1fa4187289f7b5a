// One Create Pattern run: checks, loading, Otsu, the mark, and its two files.
#include "glazer/MarkMaker.h"

#include "glazer/StagedFile.h"
#include "platform/files.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cerrno>
#include <cmath>
#include <new>
#include <system_error>
#include <unistd.h>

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
    // The decoder reads the file that was opened and checked, by its descriptor's name: a name swapped
    // since cannot hand it a FIFO. Neither flag ignores the EXIF orientation, so both loads come out turned
    // the same way.
    const platform::files::ClosedOnExit closer(fd);
    try {
        return cv::imread("/proc/self/fd/" + std::to_string(fd),
                          kind == PictureKind::Grey ? cv::IMREAD_GRAYSCALE : cv::IMREAD_COLOR);
    } catch (const cv::Exception& e) {
        // A header the decoder refuses (too large a picture, ...) is a picture that cannot be loaded; only
        // memory running out is told apart.
        if (e.code == cv::Error::StsNoMem)
            throw std::bad_alloc();
        return {};
    }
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
