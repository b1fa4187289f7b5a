// A picture loaded from a file, with the turns, mirrors and scaling the picture buttons need.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

class CEnBitmap {
public:
    CEnBitmap() = default;

    // Loads a picture file of any format Qt reads; see-through pixels are laid over `background`
    // (0x00BBGGRR, white by default). A file that is missing, no regular file (a FIFO or a device, never
    // waited on) or no picture leaves this one empty and returns false.
    bool LoadImage(const QString& path, std::uint32_t background = 0xFFFFFF);
    // Takes `picture` the same way (see-through pixels over `background`); false for an empty picture.
    bool SetImage(const QImage& picture, std::uint32_t background = 0xFFFFFF);

    // Turns the picture clockwise by a multiple of 90 degrees (negative turns counter-clockwise);
    // false, and nothing changes, for an empty picture or another angle.
    bool RotateImage(int degrees);
    // Mirrors left-right and/or top-bottom; false for an empty picture.
    bool FlipImage(bool horizontal, bool vertical);
    // Scales both sides by `factor` (rounded, at least 1 pixel), smoothly; false for an empty picture
    // or a factor that is not a positive finite number.
    bool ResizeImage(double factor);
    // Scales to exactly `size`; false for an empty picture or an empty size.
    bool ResizeImage(QSize size);

    bool IsEmpty() const { return m_image.isNull(); }
    QSize GetSize() const { return m_image.size(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    const QImage& Image() const { return m_image; }
    void DeleteObject() { m_image = QImage(); }

private:
    QImage m_image;  // always RGB32 (opaque) when not empty
};
