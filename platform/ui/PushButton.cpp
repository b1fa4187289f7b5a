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

int PushButton::CaptionWidth() const
{
    const QString caption = text();
    const QStyle* buttonStyle = style();
    if (m_captionWidth < 0 || caption != m_measuredText || font() != m_measuredFont || buttonStyle != m_measuredStyle) {
        // "&" marks a mnemonic and takes no room, as the button draws its caption.
        m_captionWidth = fontMetrics().size(Qt::TextShowMnemonic, caption).width() + CaptionMargins(*this);
        m_measuredText = caption;
        m_measuredFont = font();
        m_measuredStyle = buttonStyle;
    }
    return m_captionWidth;
}

QSize PushButton::sizeHint() const
{
    QSize size = QPushButton::sizeHint();
    if (!text().isEmpty())
        size.setWidth(std::max(size.width(), CaptionWidth()));
    return size;
}

}  // namespace ui
