#include "platform/ui/SharedWidth.h"

#include <QEvent>
#include <QGridLayout>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <map>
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
                m_groupOf[w] = g;
                if (QWidget* host = w->parentWidget()) {
                    hosts.insert(host);
                    StandAtColumnLeft(w, host);
                }
            }
        }
        m_widths.assign(m_groups.size(), 0);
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

    // The width an item asks of its column: a control of a group its own or, for another group than `g`,
    // its group's width if that is more.
    int Need(QLayoutItem* item, std::size_t g) const
    {
        QWidget* w = item->widget();
        auto it = w ? m_groupOf.find(w) : m_groupOf.end();
        if (it == m_groupOf.end())
            return item->sizeHint().width();
        const int own = w->sizeHint().width();
        return it->second == g ? own : std::max(own, m_widths[it->second]);
    }

    // The widest need of the column `w` stands in when it stands in exactly one column of a grid; else its
    // own.
    int ColumnWidth(QWidget* w, std::size_t g) const
    {
        const int own = w->sizeHint().width();
        auto* grid = w->parentWidget() ? qobject_cast<QGridLayout*>(w->parentWidget()->layout()) : nullptr;
        const int index = grid ? grid->indexOf(w) : -1;
        if (index < 0)
            return own;
        int row = 0, col = 0, rowSpan = 0, colSpan = 0;
        grid->getItemPosition(index, &row, &col, &rowSpan, &colSpan);
        if (colSpan != 1)
            return own;
        int width = own;
        for (int i = 0; i < grid->count(); ++i) {
            int r = 0, c = 0, rs = 0, cs = 0;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            QLayoutItem* item = grid->itemAt(i);
            if (c == col && cs == 1 && !item->isEmpty())
                width = std::max(width, Need(item, g));
        }
        return width;
    }

    void Apply()
    {
        // From the controls' own needs up: a group whose column holds a control of another group takes that
        // group's width too, until no width grows.
        std::fill(m_widths.begin(), m_widths.end(), 0);
        for (std::size_t pass = 0; pass <= m_groups.size(); ++pass) {
            bool grown = false;
            for (std::size_t g = 0; g < m_groups.size(); ++g) {
                int width = 0;
                for (const QPointer<QWidget>& w : m_groups[g])
                    if (w && !w->isHidden())
                        width = std::max(width, ColumnWidth(w, g));
                grown = grown || width > m_widths[g];
                m_widths[g] = std::max(m_widths[g], width);
            }
            if (!grown)
                break;
        }
        for (std::size_t g = 0; g < m_groups.size(); ++g) {
            const int width = m_widths[g];
            for (const QPointer<QWidget>& w : m_groups[g])
                if (w && width > 0 && (w->minimumWidth() != width || w->maximumWidth() != width))
                    w->setFixedWidth(width);
        }
    }

    std::vector<std::vector<QPointer<QWidget>>> m_groups;
    std::map<const QWidget*, std::size_t> m_groupOf;
    std::vector<int> m_widths;
};

}  // namespace

void ShareWidths(QObject* owner, const std::vector<std::vector<QWidget*>>& groups)
{
    if (!groups.empty())
        new WidthGroups(owner, groups);
}

}  // namespace ui
