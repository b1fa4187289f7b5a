// The push button of every dialog: a button that keeps the style's button margin between its caption and
// its frame at both sides, however short the style's own size for it is.
#pragma once

#include <QFont>
#include <QPushButton>
#include <QSize>
#include <QString>

class QStyle;

namespace ui {

class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(QWidget* parent = nullptr) : QPushButton(parent) {}

    // The style's size for the caption, at least as wide as the caption with the margins.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    // The caption's width with the margins, measured again only when the caption, the font or the style
    // differs from the one it was measured for: a layout asks for the size many times.
    int CaptionWidth() const;

    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable const QStyle* m_measuredStyle = nullptr;
    mutable int m_captionWidth = -1;
};

}  // namespace ui
