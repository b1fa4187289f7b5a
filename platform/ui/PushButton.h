// The push button of every dialog: a button that keeps the style's button margin between its caption and
// its frame at both sides, however short the style's own size for it is.
#pragma once

#include <QPushButton>
#include <QSize>

namespace ui {

class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(QWidget* parent = nullptr) : QPushButton(parent) {}

    // The style's size for the caption, at least as wide as the caption with the margins.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

}  // namespace ui
