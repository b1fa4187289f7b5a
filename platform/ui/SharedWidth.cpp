#include "platform/ui/SharedWidth.h"

#include <QEvent>
#include <QGridLayout>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <set>

namespace ui {
namespace {

// Keeps the groups of a dialog at their widths: at every layout request and showing of the windows that
// lay their controls out.
class WidthGroups : public QObject {
public:
    WidthGroups(QObject* owner, const std::vector<std::vector<QWidget*>>& groups) : QObject(owner)
    {
        std::set<QWidget*> hosts;
        for (const std::vector<QWidget*>& controls : groups) {
            const std::size_t g = m_groups.size();
            m_groups.emplace_back();
            for (QWidget* w : controls) {
                if (!w)
                    continue;
                m_groups[g].emplace_back(w);
                if (QWidget* host = w->parentWidget()) {
                    hosts.insert(host);
                    StandAtColumnLeft(w, host);
                }
            }
        }
        for (QWidget* host : hosts)
            host->installEventFilter(this);
        Apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    // Where a wider control of another row widens its column, the control stands at the column's left,
    // level with the others of the column.
    static void StandAtColumnLeft(QWidget* w, QWidget* host)
    {
        auto* grid = qobject_cast<QGridLayout*>(host->layout());
        const int index = grid ? grid->indexOf(w) : -1;
        if (index >= 0 && !(grid->itemAt(index)->alignment() & Qt::AlignHorizontal_Mask))
            grid->setAlignment(w, grid->itemAt(index)->alignment() | Qt::AlignLeft);
    }

    // Every shown control of a group as wide as the widest of them needs.
    void Apply()
    {
        for (const std::vector<QPointer<QWidget>>& group : m_groups) {
            int width = 0;
            for (const QPointer<QWidget>& w : group)
                if (w && !w->isHidden())
                    width = std::max(width, w->sizeHint().width());
            for (const QPointer<QWidget>& w : group)
                if (w && width > 0 && (w->minimumWidth() != width || w->maximumWidth() != width))
                    w->setFixedWidth(width);
        }
    }

    std::vector<std::vector<QPointer<QWidget>>> m_groups;
};

}  // namespace

void ShareWidths(QObject* owner, const std::vector<std::vector<QWidget*>>& groups)
{
    if (!groups.empty())
        new WidthGroups(owner, groups);
}

}  // namespace ui
