// The up-down control: two arrows that step a position within a range. Before each step it asks its
// owner (deltaPos); the owner can keep the position as it is. It does not write its buddy's text itself.
//
// It is drawn as the style draws a spin box's arrows: narrow, as tall as its buddy, both arrows within
// that height; the dialog layer stands it against its buddy's right edge. There the two are drawn as one
// spin box: the arrows' frame on the rows of the field's frame, and the field's right end drawn as the
// spin box's field, without the edit's rounded corners, framed as the field is (in its highlight while it
// has the focus). Holding an arrow down steps again and again at the style's spin box rate.
#pragma once

#include <QBasicTimer>
#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <functional>

class QPainter;
class QStyleOptionSpinBox;

namespace ui {

class UpDownSeam;

class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);
    ~UpDown() override;

    void SetRange(int lower, int upper);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    void SetPos(int pos);
    int GetPos() const { return m_pos; }
    // The edit whose Up and Down keys step the control as the arrows do, and whose height it takes.
    void SetBuddy(QWidget* buddy);
    QWidget* Buddy() const { return m_buddy; }
    // Returns true to keep the position unchanged.
    void SetDeltaHandler(std::function<bool(int pos, int delta)> handler) { m_handler = std::move(handler); }

    void Step(int delta);  // as a click on an arrow: +1 up, -1 down

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws the style's spin box whose right end is the widget, moved `dx` pixels to the right; with a
    // `field`, in its colours and enabled state (the seam, drawn on the field).
    void DrawSpinBox(QPainter& painter, int dx, const QWidget* field = nullptr) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The style's spin box, drawn into `rect` with the arrows' state.
    void InitOption(QStyleOptionSpinBox& option, const QRect& rect) const;
    // The style's spin box in the widget's coordinates: only its right end, the arrows and the frame beside
    // them, falls into the widget. It reaches above and below the widget as far as the style draws its frame
    // inside its rectangle, so that the frame lies on the widget's first and last rows, as the field's does.
    QRect SpinBoxRect() const;
    // Shows the seam where the widget stands against its buddy's right edge, level with it.
    void PlaceSeam();
    QStyle::SubControl ArrowAt(const QPoint& pos) const;

    QWidget* m_buddy = nullptr;
    QPointer<UpDownSeam> m_seam;  // a child of the buddy
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    std::function<bool(int, int)> m_handler;
    QStyle::SubControl m_pressed = QStyle::SC_None;  // the arrow held down
    QStyle::SubControl m_hovered = QStyle::SC_None;
    bool m_pressedInside = false;  // the pointer is over the arrow held down
    QBasicTimer m_repeat;
};

}  // namespace ui
