// The preview holder: at most one 8-bit picture of one or three channels, drawn letterboxed into a
// rectangle. User-interface thread only once it draws; filling it may happen anywhere.
#pragma once

#include <opencv2/core.hpp>

#include <QRect>

class QPainter;

class CvvImage {
public:
    CvvImage() = default;
    ~CvvImage() { ReleaseImage(); }
    CvvImage(const CvvImage&) = delete;
    CvvImage& operator=(const CvvImage&) = delete;

    // Allocates an 8-bit picture of bitsPerPixel / 8 channels (8 or 24 bits) unless the one held already
    // has that size and depth; then sets the row origin (0 top-left, 1 bottom-left). True when a picture
    // is held afterwards.
    bool CreateImage(int width, int height, int bitsPerPixel, int origin = 0);
    // Takes a copy of `picture` (8-bit, one or three channels); a picture without pixels leaves the holder
    // as it was.
    void CopyFromImage(const cv::Mat& picture, int origin = 0);
    void ReleaseImage();

    const cv::Mat& GetImage() const { return m_image; }
    int Origin() const { return m_origin; }
    bool HasImage() const { return !m_image.empty(); }

    // Where DrawFitted puts a picture of imageWidth x imageHeight pixels (of which sourceWidth x
    // sourceHeight are drawn) inside the rectangle whose edges are left, top, right and bottom (right and
    // bottom one past the last pixel, as window rectangles are given).
    struct Placement {
        bool stretched = false;  // false: copied unscaled to target's corner, nothing filled
        QRect fill;              // filled black first when stretched
        QRect target;            // where the picture goes
    };
    static Placement Fit(int left, int top, int right, int bottom, int imageWidth, int imageHeight, int sourceWidth,
                         int sourceHeight);

    // Draws the picture into `rect` (a widget's client rectangle): unscaled when it has the rectangle's
    // size, else stretched into the largest part of the rectangle with the picture's aspect, the rest
    // black. Nothing is drawn when `rect` is missing or no picture is held.
    void DrawFitted(QPainter& painter, const QRect* rect) const;

private:
    cv::Mat m_image;
    int m_origin = 0;
};
