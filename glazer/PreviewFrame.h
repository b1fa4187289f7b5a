// The preview frame of the mark maker: a black-framed static whose client area shows the chosen picture
// letterboxed. It keeps the small preview picture, so the preview is drawn again whenever the frame is
// repainted. User-interface thread only.
#pragma once

#include "glazer/CvvImage.h"

#include <QFrame>

class PreviewFrame : public QFrame {
    Q_OBJECT
public:
    // The frame's size in dialog units (its template size).
    static constexpr int kWidthDlu = 100;
    static constexpr int kHeightDlu = 116;

    explicit PreviewFrame(QWidget* parent = nullptr);

    // The client rectangle the preview is drawn into (inside the frame's border).
    QRect ClientRect() const { return contentsRect(); }
    // Takes a copy of `picture` (8-bit, one or three channels) and repaints.
    void SetPicture(const cv::Mat& picture);
    const CvvImage& Picture() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CvvImage m_image;
};
