#include "platform/ui/PushButton.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace ui {
namespace {

// What a caption needs besides its own width: the style's button margin and frame at each side.
int CaptionMargins(const QPushButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    const QStyle* style = button.style();
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
    return 2 * (margin + frame);
}

}  // namespace

QSize PushButton::sizeHint() const
{
    QSize size = QPushButton::sizeHint();
    if (!text().isEmpty()) {
        // "&" marks a mnemonic and takes no room, as the button draws its caption.
        const int caption = fontMetrics().size(Qt::TextShowMnemonic, text()).width();
        size.setWidth(std::max(size.width(), caption + CaptionMargins(*this)));
    }
    return size;
}

}  // namespace ui
