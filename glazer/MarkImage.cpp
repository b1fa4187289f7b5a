// The picture side of mark creation: the quarter turns and the one-pass scale, turn and invert.
#include "glazer/MarkMaker.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace glazer {

namespace {

// Clockwise quarter turns (0 to 3) of a whole-degree angle; throws the picture library's assertion error
// for an angle that is not a multiple of 90 within ±360.
int QuarterTurns(int angle)
{
    if (!(angle % 90 == 0 && angle <= 360 && angle >= -360))
        throw cv::Exception(cv::Error::StsAssert, "angle % 90 == 0 && angle <= 360 && angle >= -360",
                            "CDlgGlazor::Rotate_90n", "DlgGlazer", __LINE__);
    return ((angle / 90) % 4 + 4) % 4;
}

// For each of `to` destination positions along one axis, the source position that the picture library's
// nearest-neighbour resize takes. Asked of the library itself (a row or a column of indices resized the
// same way), so the mark stays equal to a plain resize whatever rounding the library uses.
std::vector<int> NearestIndices(int from, int to, bool alongRows)
{
    cv::Mat indices(alongRows ? from : 1, alongRows ? 1 : from, CV_32S);
    std::iota(indices.ptr<int>(), indices.ptr<int>() + from, 0);
    cv::Mat scaled;
    cv::resize(indices, scaled, alongRows ? cv::Size(1, to) : cv::Size(to, 1), 0, 0, cv::INTER_NEAREST);
    return std::vector<int>(scaled.ptr<int>(), scaled.ptr<int>() + to);
}

}  // namespace

void Rotate_90n(const cv::Mat& source, cv::Mat& destination, int angle)
{
    switch (QuarterTurns(angle)) {
    case 0:
        if (&source != &destination)
            source.copyTo(destination);
        break;
    case 1:
        cv::transpose(source, destination);
        cv::flip(destination, destination, 1);
        break;
    case 2: cv::flip(source, destination, -1); break;
    default:
        cv::transpose(source, destination);
        cv::flip(destination, destination, 0);
        break;
    }
}

cv::Mat BuildMark(cv::Mat&& twoLevel, int widthPx, int heightPx, int angle, bool invert)
{
    const int turns = QuarterTurns(angle);
    CV_Assert(!twoLevel.empty() && twoLevel.type() == CV_8UC1 && widthPx > 0 && heightPx > 0);
    cv::Mat source = std::move(twoLevel);
    // 255 - v is the bitwise complement of an 8-bit value; inverting the (usually smaller) source before
    // the scale and turn gives the same pixels as inverting the finished mark.
    if (invert)
        cv::bitwise_not(source, source);
    if (turns == 0 && source.cols == widthPx && source.rows == heightPx)
        return source;

    const std::vector<int> sx = NearestIndices(source.cols, widthPx, false);
    const std::vector<int> sy = NearestIndices(source.rows, heightPx, true);
    const bool quarter = turns % 2 == 1;
    // A quarter turn reads the source's columns as rows: transposing the source (not the mark) keeps
    // every read of the gather below within one row.
    cv::Mat plane;
    if (quarter)
        cv::transpose(source, plane);
    else
        plane = source;
    source.release();

    const int outW = quarter ? heightPx : widthPx;
    const int outH = quarter ? widthPx : heightPx;
    std::vector<int> rowOf(static_cast<size_t>(outH)), colOf(static_cast<size_t>(outW));
    for (int v = 0; v < outH; ++v)
        rowOf[v] = turns == 0 ? sy[v] : turns == 2 ? sy[heightPx - 1 - v] : turns == 1 ? sx[v] : sx[widthPx - 1 - v];
    for (int u = 0; u < outW; ++u)
        colOf[u] = turns == 0 ? sx[u] : turns == 2 ? sx[widthPx - 1 - u] : turns == 1 ? sy[heightPx - 1 - u] : sy[u];

    cv::Mat mark(outH, outW, CV_8UC1);
    const int stripes = std::min(outH, std::max(1, cv::getNumThreads()) * 4);
    cv::parallel_for_(
        cv::Range(0, outH),
        [&](const cv::Range& rows) {
            for (int v = rows.start; v < rows.end; ++v) {
                std::uint8_t* out = mark.ptr<std::uint8_t>(v);
                if (v > rows.start && rowOf[v] == rowOf[v - 1]) {
                    // An enlarged mark repeats source rows: copy the row just made.
                    std::memcpy(out, mark.ptr<std::uint8_t>(v - 1), static_cast<size_t>(outW));
                    continue;
                }
                const std::uint8_t* in = plane.ptr<std::uint8_t>(rowOf[v]);
                for (int u = 0; u < outW; ++u)
                    out[u] = in[colOf[u]];
            }
        },
        stripes);
    return mark;
}

}  // namespace glazer
