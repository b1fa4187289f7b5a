// Mark creation without any user interface: a picture becomes a varnish mark, a 1-bit TIFF that tells the
// printer where to lay varnish plus a grey JPEG preview, both stored under a mark name in the data folder:
//   <data folder>/TestPattern/Varnish/Mark/<name>.tif
//   <data folder>/TestPattern/Varnish/Preview/<name>.jpg
// The dialog's worker thread calls DoCreatePattern with what the operator set; everything here is safe to
// run on that thread (no widget, no global state).
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace glazer {

// What Create Pattern hands the worker.
struct MarkRequest {
    std::filesystem::path source;         // the picture chosen with Add Image
    std::filesystem::path programFolder;  // the tool's own folder, which is the data folder
    double angle = 0;                     // clockwise degrees: 0, 90, 180 or 270 (the fraction is cut off)
    int invert = 0;                       // m_nImgInvert: 1 swaps black and white
    int widthPx = 0;                      // nWpix: the mark's width before the turn
    int heightPx = 0;                     // the mark's height before the turn
    std::string markName;                 // UTF-8, used as the file name of both files
};

// The outcome of one run. An empty error means both files were written; otherwise error is the text of the
// error box. When the mark TIFF could not be written the old mark (both files) is as it was; when only the
// preview could not be, the new TIFF stands (it is what the printer uses) and no preview of that name is
// left, since the old one would show another picture.
struct MarkResult {
    std::string error;
    bool ok() const { return error.empty(); }
};

// Receives the log lines of a run (the dialog forwards them to the log viewer).
using LogSink = std::function<void(const std::string&)>;

// The texts of the error boxes that do not name a file.
inline constexpr const char* kLoadErrorText = "Error loading source image!";
inline constexpr const char* kEmptyNameText = "Please input mark name";
inline constexpr const char* kBadNameText =
    "The mark name must not hold /, \\ or control characters, nor be \".\" or \"..\"";
inline constexpr const char* kBadSizeText = "The mark's width and height must be at least 1 pixel";
inline constexpr const char* kNoMemoryText = "Not enough memory to create the mark";

// "" when the name can become the two file names; else the text to show. An empty name gives
// kEmptyNameText; "/", "\", a control character (C0, DEL or C1), "." and ".." give kBadNameText, since
// they would write outside the mark folders.
std::string CheckMarkName(const std::string& name);
// "" when both sides are at least 1; else kBadSizeText. The dialog checks before it starts the worker.
std::string CheckMarkSize(int widthPx, int heightPx);

std::filesystem::path MarkTiffPath(const std::filesystem::path& dataFolder, const std::string& name);
std::filesystem::path MarkPreviewPath(const std::filesystem::path& dataFolder, const std::string& name);

enum class PictureKind { Colour, Grey };
// Loads a picture as three 8-bit channels (the dialog's preview) or one 8-bit grey channel (the mark),
// whatever the decoder returned (AsPictureKind). Both kinds turn the picture by its EXIF orientation alike,
// so the mark matches what the operator saw. The file is read whole into memory first and decoded from
// there, so another program that rewrites or shortens it meanwhile cannot pull it from under a decoder. An
// empty picture when the file is missing, unreadable, of an unknown format or refused by its decoder (a
// header too large, a damaged file), and when it is no regular file: a FIFO or a device is refused at once,
// never read, and `refusal`, when given, then says what the path is. Running out of memory throws
// std::bad_alloc.
cv::Mat LoadPicture(const std::filesystem::path& file, PictureKind kind, std::string* refusal = nullptr);
// A decoded picture as `kind` asks: 8-bit (16-bit values divided by 256, real values 0 to 1 times 255),
// one grey or three colour channels (from one, three or four). Not every decoder keeps to the flag it is
// given: the Radiance HDR decoder returns three channels for grey levels, the PFM decoder the channels the
// file holds. Empty for an empty picture and for one that cannot be made so (two channels, another depth).
cv::Mat AsPictureKind(cv::Mat picture, PictureKind kind);
// The error box's text for a picture that did not load: kLoadErrorText, and on a line of its own the
// refusal LoadPicture gave, if any.
std::string LoadErrorText(const std::string& refusal);

// Turns `source` clockwise by `angle` degrees into `destination`: 0 and ±360 copy, 90 and -270 turn a
// quarter clockwise, 180 and -180 a half, 270 and -90 a quarter anticlockwise. Any other angle throws
// cv::Exception with code -215 (cv::Error::StsAssert).
void Rotate_90n(const cv::Mat& source, cv::Mat& destination, int angle);

// The mark from the two-level picture: scaled to widthPx × heightPx by nearest neighbour, turned by angle
// as Rotate_90n, and inverted (255 - v) when asked. Equal to doing those steps one after the other with
// the picture library, but in one pass and without full-size intermediate pictures. Consumes `twoLevel`
// (its pixels may be changed or become the result).
cv::Mat BuildMark(cv::Mat&& twoLevel, int widthPx, int heightPx, int angle, bool invert);

// Packs one row of 8-bit pixels into ceil(width / 8) bytes, the first pixel in the most significant bit:
// a 1 bit for every pixel that is not 255 (white); the bits beyond the width are 0.
void PackMarkRow(const std::uint8_t* pixels, int width, std::uint8_t* packed);

// Writes the 8-bit one-channel `image` as the mark TIFF at `file` (created, or emptied when it exists):
// classic TIFF in the machine's byte order, 1 bit, uncompressed, one strip, white is zero, no resolution.
// Returns "" on success, else why it failed (libtiff's own message where it gave one); libtiff's errors
// and warnings are collected here and never printed.
std::string SaveMarkTiff(const std::filesystem::path& file, const cv::Mat& image);

// One Create Pattern run: checks the name and the size, loads the source in grey levels, binarises it with
// Otsu's method, sends the log line "DoCreatePattern-nWpix(<w>,<h>)", builds the mark and writes the TIFF
// and then the preview, each under a temporary name. Only a TIFF written whole replaces the old one; the
// preview follows it when it was written whole too, else the old preview is removed and the failure
// reported (see MarkResult). Picture library exceptions and running out of memory are caught and reported.
// The caller disables and enables the dialog's buttons and sets its picture-loaded flag.
MarkResult DoCreatePattern(const MarkRequest& request, const LogSink& log = {});

}  // namespace glazer
