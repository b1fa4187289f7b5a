// The up-down control: two arrows that step a position within a range. Before each step it asks its
// owner (deltaPos); the owner can keep the position as it is. It does not write its buddy's text itself.
#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace ui {

class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr, bool horizontal = false);

    void SetRange(int lower, int upper);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    void SetPos(int pos);
    int GetPos() const { return m_pos; }
    // The edit whose Up and Down keys step the control as the arrows do.
    void SetBuddy(QWidget* buddy);
    // Returns true to keep the position unchanged.
    void SetDeltaHandler(std::function<bool(int pos, int delta)> handler) { m_handler = std::move(handler); }

    void Step(int delta);  // as a click on an arrow: +1 up, -1 down

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
    QWidget* m_buddy = nullptr;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    std::function<bool(int, int)> m_handler;
};

}  // namespace ui
