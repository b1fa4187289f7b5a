#include "platform/ui/UpDown.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <map>
#include <utility>

namespace ui {

namespace {

// The width of a probe spin box: the widget shows its right end, the arrows and the frame beside them.
constexpr int kProbeWidth = 100;
// The line between a spin box's field and its arrows falls on the buddy's last column, drawn by the seam.
constexpr int kFieldLine = 1;
// The columns at the buddy's right end that the seam draws as the spin box's field: the edit's rounded
// corners and its right frame line.
constexpr int kSeam = 3;

// How far inside its rectangle the style draws the frame of a spin box `option` describes, above and below;
// measured once for each style and height.
std::pair<int, int> FrameInsets(const QStyle* style, const QStyleOptionSpinBox& option, const QWidget* widget)
{
    static std::map<std::pair<const QStyle*, int>, std::pair<int, int>> measured;
    const auto key = std::make_pair(style, option.rect.height());
    if (const auto it = measured.find(key); it != measured.end())
        return it->second;
    QStyleOptionSpinBox probe = option;
    probe.rect = QRect(QPoint(0, 0), option.rect.size());
    QImage image(probe.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        style->drawComplexControl(QStyle::CC_SpinBox, &probe, &painter, widget);
    }
    // The column through the middle of the arrows.
    const int x =
        std::clamp(style->subControlRect(QStyle::CC_SpinBox, &probe, QStyle::SC_SpinBoxUp, widget).center().x(), 0,
                   image.width() - 1);
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(x, y)) != 0) {
            first = first < 0 ? y : first;
            last = y;
        }
    const std::pair<int, int> insets =
        first < 0 ? std::make_pair(0, 0) : std::make_pair(first, image.height() - 1 - last);
    measured.emplace(key, insets);
    return insets;
}

}  // namespace

// The buddy's right end, drawn as the field of the spin box the up-down ends; mouse events pass to the buddy.
class UpDownSeam : public QWidget {
public:
    UpDownSeam(const UpDown& upDown, QWidget& buddy) : QWidget(&buddy), m_upDown(upDown)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The up-down begins where this strip ends.
        m_upDown.DrawSpinBox(painter, width(), parentWidget());
    }

private:
    const UpDown& m_upDown;
};

UpDown::UpDown(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

UpDown::~UpDown() { delete m_seam; }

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
    delete m_seam;
    m_buddy = buddy;
    if (m_buddy) {
        m_buddy->installEventFilter(this);
        m_seam = new UpDownSeam(*this, *m_buddy);
    }
    updateGeometry();
    PlaceSeam();
}

void UpDown::PlaceSeam()
{
    if (!m_seam)
        return;
    const QRect b = m_buddy->geometry();
    const bool attached = m_buddy->parentWidget() == parentWidget() && !isHidden() && !m_buddy->isHidden() &&
                          x() == b.right() + 1 && y() == b.top() && height() == b.height() && b.width() > kSeam;
    if (!attached) {
        m_seam->hide();
        return;
    }
    m_seam->setGeometry(b.width() - kSeam, 0, kSeam, b.height());
    m_seam->raise();
    m_seam->show();
    m_seam->update();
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
    // Framed as one spin box with the field: in the highlight while the field has the focus.
    if (m_buddy && m_buddy->hasFocus())
        option.state |= QStyle::State_HasFocus;
    else
        option.state &= ~QStyle::State_HasFocus;
    option.activeSubControls = m_pressed != QStyle::SC_None ? m_pressed : m_hovered;
    if (m_pressed != QStyle::SC_None && m_pressedInside)
        option.state |= QStyle::State_Sunken;
    if (m_hovered == QStyle::SC_None)
        option.state &= ~QStyle::State_MouseOver;
}

QRect UpDown::SpinBoxRect() const
{
    QStyleOptionSpinBox option;
    InitOption(option, QRect(0, 0, kProbeWidth, height()));
    const auto [above, below] = FrameInsets(style(), option, this);
    return QRect(width() - kProbeWidth, -above, kProbeWidth, height() + above + below);
}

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

void UpDown::DrawSpinBox(QPainter& painter, int dx, const QWidget* field) const
{
    QStyleOptionSpinBox option;
    InitOption(option, SpinBoxRect().translated(dx, 0));
    if (field) {
        option.palette = field->palette();
        option.state.setFlag(QStyle::State_Enabled, field->isEnabled());
        option.activeSubControls = QStyle::SC_None;
        option.state &= ~(QStyle::State_Sunken | QStyle::State_MouseOver);
    }
    style()->drawComplexControl(QStyle::CC_SpinBox, &option, &painter, this);
}

void UpDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawSpinBox(painter, 0);
}

void UpDown::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    PlaceSeam();
}

void UpDown::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceSeam();
}

void UpDown::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    PlaceSeam();
}

void UpDown::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    PlaceSeam();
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
            PlaceSeam();
            break;
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide: PlaceSeam(); break;
        // The frame of both follows the field's focus.
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            update();
            if (m_seam)
                m_seam->update();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui
