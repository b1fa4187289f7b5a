#include "platform/ui/UpDown.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace ui {

namespace {

// The width of a probe spin box: the widget shows its right end, the arrows and the frame beside them.
constexpr int kProbeWidth = 100;
// The line between a spin box's field and its arrows is not drawn: the buddy's frame stands there.
constexpr int kFieldLine = 1;

}  // namespace

UpDown::UpDown(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void UpDown::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    SetPos(m_pos);
}

void UpDown::SetPos(int pos)
{
    const int lo = std::min(m_lower, m_upper);
    const int hi = std::max(m_lower, m_upper);
    m_pos = std::clamp(pos, lo, hi);
}

void UpDown::SetBuddy(QWidget* buddy)
{
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy)
        m_buddy->installEventFilter(this);
    updateGeometry();
}

void UpDown::Step(int delta)
{
    // A range given upside down steps the other way, as the classic control does.
    const int step = m_lower <= m_upper ? delta : -delta;
    if (m_handler && m_handler(m_pos, step))
        return;
    SetPos(m_pos + step);
}

void UpDown::InitOption(QStyleOptionSpinBox& option, const QRect& rect) const
{
    option.initFrom(this);
    option.rect = rect;
    option.frame = true;
    option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    // The owner keeps its own value: an arrow steps at either end of the range too.
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.state &= ~QStyle::State_HasFocus;
    option.activeSubControls = m_pressed != QStyle::SC_None ? m_pressed : m_hovered;
    if (m_pressed != QStyle::SC_None && m_pressedInside)
        option.state |= QStyle::State_Sunken;
    if (m_hovered == QStyle::SC_None)
        option.state &= ~QStyle::State_MouseOver;
}

QRect UpDown::SpinBoxRect() const { return QRect(width() - kProbeWidth, 0, kProbeWidth, height()); }

QSize UpDown::sizeHint() const
{
    QStyleOptionSpinBox option;
    InitOption(option, QRect(0, 0, kProbeWidth, fontMetrics().height()));
    // Without a buddy, as tall as a spin box in the widget's font.
    const int height = m_buddy
                           ? m_buddy->sizeHint().height()
                           : style()->sizeFromContents(QStyle::CT_SpinBox, &option, option.rect.size(), this).height();
    option.rect.setHeight(height);
    const QRect up = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
    return {kProbeWidth - up.left() - kFieldLine, height};
}

QStyle::SubControl UpDown::ArrowAt(const QPoint& pos) const
{
    QStyleOptionSpinBox option;
    InitOption(option, SpinBoxRect());
    for (QStyle::SubControl arrow : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown})
        if (style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, this).contains(pos))
            return arrow;
    // The frame around the arrows belongs to the nearer one.
    if (!rect().contains(pos))
        return QStyle::SC_None;
    return pos.y() < height() / 2 ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
}

void UpDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionSpinBox option;
    InitOption(option, SpinBoxRect());
    style()->drawComplexControl(QStyle::CC_SpinBox, &option, &painter, this);
}

bool UpDown::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QStyle::SubControl hovered = ArrowAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        if (hovered != m_hovered) {
            m_hovered = hovered;
            update();
        }
        break;
    }
    case QEvent::HoverLeave:
        m_hovered = QStyle::SC_None;
        update();
        break;
    case QEvent::EnabledChange:
        if (!isEnabled()) {
            m_repeat.stop();
            m_pressed = QStyle::SC_None;
        }
        break;
    default: break;
    }
    return QWidget::event(event);
}

void UpDown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressed != QStyle::SC_None) {
        event->ignore();
        return;
    }
    m_pressed = ArrowAt(event->position().toPoint());
    if (m_pressed == QStyle::SC_None)
        return;
    m_pressedInside = true;
    update();
    Step(m_pressed == QStyle::SC_SpinBoxUp ? +1 : -1);
    m_repeat.start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, this), this);
}

void UpDown::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed == QStyle::SC_None)
        return;
    const bool inside = ArrowAt(event->position().toPoint()) == m_pressed;
    if (inside != m_pressedInside) {
        m_pressedInside = inside;
        update();
    }
}

void UpDown::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_repeat.stop();
    m_pressed = QStyle::SC_None;
    update();
}

void UpDown::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_repeat.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // After the first pause, the arrow held down steps at the style's rate while the pointer is over it.
    m_repeat.start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, this), this);
    if (m_pressedInside)
        Step(m_pressed == QStyle::SC_SpinBoxUp ? +1 : -1);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (isEnabled() && (key == Qt::Key_Up || key == Qt::Key_Down)) {
                Step(key == Qt::Key_Up ? +1 : -1);
                return true;
            }
            break;
        }
        // The buddy's height may change with its font or style: the arrows follow.
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Resize:
            if (sizeHint().height() != height())
                updateGeometry();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui
