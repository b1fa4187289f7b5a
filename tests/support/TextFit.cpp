#include "tests/support/TextFit.h"

#include "common/FooButton.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UpDown.h"
#include "tests/support/ControlPlaces.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace testsupport {
namespace {

// The width an edit needs to show its text whole: the text area is the style's contents rectangle less the
// text margins and the edit's own two-pixel margins, and the cursor after the last character takes a pixel
// too; an edit lays its text out on one line, its width rounded to the pixel.
int EditTextNeed(const QLineEdit* edit)
{
    const QStyle* style = edit->style();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = style->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins text = edit->textMargins();
    const int area = contents.width() - text.left() - text.right() - 2 * 2;
    const int cursor = std::max(1, style->pixelMetric(QStyle::PM_TextCursorWidth, &option, edit));
    return edit->fontMetrics().horizontalAdvance(edit->text()) + cursor + edit->width() - area;
}

// How far a header's centre may stand from the centre of the control below it: a pixel or two of rounding.
constexpr double kHeaderTolerance = 2.0;

// The width of a text as a control draws it ("&" marks a mnemonic and takes no room).
int TextWidth(const QFontMetrics& fm, const QString& text) { return fm.size(Qt::TextShowMnemonic, text).width(); }

// The part of `w` that shows inside every parent up to `window`.
int VisibleWidth(const QWidget* w, const QWidget* window)
{
    QRect visible(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        visible &= QRect(p == window ? QPoint(0, 0) : p->mapTo(window, QPoint(0, 0)), p->size());
        if (p == window)
            break;
    }
    return std::max(0, visible.width());
}

// Walks a shown window: every visible control, and the pages of its tab controls one by one, each made
// current and laid out. `visit` checks a control and says whether its children are controls to visit too;
// `visitTab` checks a tab of a tab control.
class Walker {
public:
    using Visit = std::function<bool(QWidget* w, const QString& where)>;
    using VisitTab = std::function<void(QTabWidget* tabs, int index, const QString& where)>;

    explicit Walker(Visit visit, VisitTab visitTab = {}) : m_visit(std::move(visit)), m_visitTab(std::move(visitTab)) {}

    void Walk(QWidget* parent, const QString& where) const
    {
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || w->isWindow() || w->isHidden())
                continue;
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                WalkTabs(tabs, where);
                continue;
            }
            if (m_visit(w, where))
                Walk(w, where);
        }
    }

private:
    void WalkTabs(QTabWidget* tabs, const QString& where) const
    {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            SettleLayout();
            if (m_visitTab)
                m_visitTab(tabs, i, where);
            Walk(tabs->widget(i), where + QStringLiteral("tab \"%1\": ").arg(tabs->tabText(i)));
        }
        tabs->setCurrentIndex(current);
        SettleLayout();
    }

    Visit m_visit;
    VisitTab m_visitTab;
};

// Walks the window at the size it has and again shrunk to the smallest size its layout allows (the
// smallest the operator can make it), then gives it its size back.
void AtBothSizes(QWidget& window, const Walker& walker)
{
    const QString title = window.windowTitle().isEmpty() ? QString() : window.windowTitle() + QLatin1Char(' ');
    SettleLayout();
    const QSize opened = window.size();
    walker.Walk(&window, title + QStringLiteral("as opened: "));
    window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
    SettleLayout();
    if (window.size() != opened)
        walker.Walk(&window, title + QStringLiteral("at its smallest: "));
    window.resize(opened);
    SettleLayout();
}

// Where a control is: the tab titles leading to it, its name and class.
QString Name(const QWidget* w, const QString& where)
{
    QString name = w->objectName().isEmpty() ? QString() : w->objectName() + QLatin1Char(' ');
    return where + name + QString::fromLatin1(w->metaObject()->className());
}

// Whether a control's children are controls of their own: not those of a label, a button, a list or an
// up-down.
bool HoldsControls(const QWidget* w)
{
    return !qobject_cast<const QLabel*>(w) && !qobject_cast<const QAbstractButton*>(w) &&
           !qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const ui::UpDown*>(w);
}

class TextChecker {
public:
    TextChecker(QWidget& window, std::vector<CutText>& cuts) : m_window(window), m_cuts(cuts) {}

    Walker MakeWalker()
    {
        return Walker([this](QWidget* w, const QString& where) { return Check(w, where); },
                      [this](QTabWidget* tabs, int i, const QString& where) { CheckTab(tabs, i, where); });
    }

private:
    void Add(const QWidget* w, const QString& where, const QString& text, int needed, int given)
    {
        if (text.isEmpty() || needed <= given)
            return;
        m_cuts.push_back({Name(w, where), text, needed, given});
    }

    void AddWhole(const QWidget* w, const QString& where, const QString& text, int margins)
    {
        Add(w, where, text, TextWidth(w->fontMetrics(), text) + margins, VisibleWidth(w, &m_window));
    }

    void CheckTab(QTabWidget* tabs, int i, const QString& where)
    {
        const QTabBar* bar = tabs->tabBar();
        const int hspace = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        Add(bar, where, tabs->tabText(i), TextWidth(bar->fontMetrics(), tabs->tabText(i)) + hspace,
            bar->tabRect(i).width());
    }

    // Checks one control; true when its children are controls to check too.
    bool Check(QWidget* w, const QString& where)
    {
        QStyle* style = w->style();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap())
                return false;
            // The text lies in the contents rectangle less the margin, and indented from a frame.
            int margins = label->width() - label->contentsRect().width() + 2 * label->margin();
            if (label->indent() < 0 && label->frameWidth() > 0 && !(label->alignment() & Qt::AlignHCenter))
                margins += label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - label->margin();
            AddWhole(label, where, label->text(), margins);
            return false;
        }
        if (auto* check = qobject_cast<QCheckBox*>(w); check || qobject_cast<QRadioButton*>(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            QStyleOptionButton option;
            option.initFrom(button);
            const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
            const int needed =
                style->sizeFromContents(check ? QStyle::CT_CheckBox : QStyle::CT_RadioButton, &option, text, button)
                    .width();
            Add(button, where, button->text(), needed, VisibleWidth(button, &m_window));
            return false;
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            // The style's margins: a button's size for no text at all.
            QStyleOptionButton option;
            option.initFrom(button);
            option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
            if (button->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
            const int margins = style->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, 0), button).width();
            AddWhole(button, where, button->text(), margins);
            return false;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            Add(edit, where, edit->text(), EditTextNeed(edit), VisibleWidth(edit, &m_window));
            return false;
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            // A list draws its entry unelided, so what must fit is the entry's ink, as the list measures it.
            const QFontMetrics& fm = combo->fontMetrics();
            for (int i = 0; i < combo->count(); ++i) {
                const QString text = combo->itemText(i);
                const int needed = style
                                       ->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                          QSize(fm.boundingRect(text).width(), fm.height()), combo)
                                       .width();
                Add(combo, where, text, needed, VisibleWidth(combo, &m_window));
            }
            return false;
        }
        if (auto* list = qobject_cast<QListWidget*>(w)) {
            // An entry is drawn in the viewport with the item's focus margin at both sides.
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
            const int frame = list->width() - list->viewport()->width();
            for (int i = 0; i < list->count(); ++i)
                AddWhole(list, where, list->item(i)->text(), 2 * margin + frame);
            return false;
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            QHeaderView* header = nullptr;
            if (auto* tree = qobject_cast<QTreeView*>(view))
                header = tree->header();
            else if (auto* table = qobject_cast<QTableView*>(view))
                header = table->horizontalHeader();
            if (header && !header->isHidden() && header->model()) {
                const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
                for (int i = 0; i < header->count(); ++i) {
                    if (header->isSectionHidden(i))
                        continue;
                    const QString text = header->model()->headerData(i, header->orientation()).toString();
                    Add(header, where, text, TextWidth(header->fontMetrics(), text) + 2 * margin,
                        header->sectionSize(i));
                }
            }
            return false;
        }
        if (auto* box = qobject_cast<QGroupBox*>(w)) {
            // The title where the style puts it, with the same room at its right as at its left.
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.lineWidth = 1;
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            option.textAlignment = box->alignment();
            const QRect label = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
            Add(box, where, box->title(), label.width() + 2 * std::max(0, label.left()), VisibleWidth(box, &m_window));
            return true;
        }
        return HoldsControls(w);
    }

    QWidget& m_window;
    std::vector<CutText>& m_cuts;
};

// The visible widgets of a layout item, joined, in their parent's coordinates.
QRect ShownPart(QLayoutItem* item)
{
    if (QWidget* w = item->widget())
        return w->isHidden() ? QRect() : w->geometry();
    QRect joined;
    if (QLayout* layout = item->layout())
        for (int i = 0; i < layout->count(); ++i)
            joined |= ShownPart(layout->itemAt(i));
    return joined;
}

// A header: a centred label with a text, over the control in the first row below it that lies within the
// columns the header spans (an edit and its up-down together, as they stand attached).
void CheckHeader(QLabel* label, const QString& where, std::vector<Misplaced>& found)
{
    if (label->text().isEmpty() || !(label->alignment() & Qt::AlignHCenter) || !label->parentWidget())
        return;
    auto* grid = qobject_cast<QGridLayout*>(label->parentWidget()->layout());
    const int index = grid ? grid->indexOf(label) : -1;
    if (index < 0)
        return;
    int row = 0, col = 0, rowSpan = 0, colSpan = 0;
    grid->getItemPosition(index, &row, &col, &rowSpan, &colSpan);
    const QRect text = label->contentsRect().translated(label->pos());
    const double headerCentre = text.left() + text.width() / 2.0;
    for (int r = row + rowSpan; r < grid->rowCount(); ++r) {
        QLayoutItem* item = grid->itemAtPosition(r, col);
        const int at = item ? grid->indexOf(item) : -1;
        if (at < 0)
            continue;
        int itemRow = 0, itemCol = 0, itemRowSpan = 0, itemColSpan = 0;
        grid->getItemPosition(at, &itemRow, &itemCol, &itemRowSpan, &itemColSpan);
        const QRect below = ShownPart(item);
        if (itemCol < col || itemCol + itemColSpan > col + colSpan || below.isEmpty())
            continue;
        const double belowCentre = below.left() + below.width() / 2.0;
        if (std::abs(headerCentre - belowCentre) > kHeaderTolerance)
            found.push_back(
                {Name(label, where) + QStringLiteral(" \"%1\"").arg(label->text()),
                 QStringLiteral("centred at x %1, the control below it at x %2").arg(headerCentre).arg(belowCentre)});
        return;
    }
}

// An up-down against its buddy's right edge, as tall as its buddy and level with it.
void CheckUpDown(const ui::UpDown* upDown, const QString& where, const QWidget& window, std::vector<Misplaced>& found)
{
    const QWidget* buddy = upDown->Buddy();
    const QString name = Name(upDown, where);
    if (!buddy || buddy->isHidden()) {
        found.push_back({name, QStringLiteral("shown without its buddy")});
        return;
    }
    const QRect u(upDown->mapTo(&window, QPoint(0, 0)), upDown->size());
    const QRect b(buddy->mapTo(&window, QPoint(0, 0)), buddy->size());
    if (u.top() != b.top() || u.height() != b.height())
        found.push_back({name, QStringLiteral("%1 px tall at y %2, its buddy %3 px at y %4")
                                   .arg(u.height())
                                   .arg(u.top())
                                   .arg(b.height())
                                   .arg(b.top())});
    if (u.left() != b.left() + b.width())
        found.push_back(
            {name, QStringLiteral("begins at x %1, its buddy ends at x %2").arg(u.left()).arg(b.left() + b.width())});
}

// The first and the last row of column `x` of `image`, between rows `top` and `bottom`, drawn in another colour
// than the background above them (row `top`); -1 for none.
std::pair<int, int> DrawnRows(const QImage& image, int x, int top, int bottom)
{
    const QRgb background = image.pixel(x, top);
    int first = -1, last = -1;
    for (int y = top + 1; y <= bottom; ++y)
        if (image.pixel(x, y) != background) {
            first = first < 0 ? y : first;
            last = y;
        }
    return {first, last};
}

// An up-down and its buddy drawn as one spin box: the arrows' frame on the field's top and bottom rows, in
// the field's frame colour, and those rows unbroken across the seam.
void CheckJoined(const ui::UpDown* upDown, const QString& where, std::vector<Misplaced>& found)
{
    const QWidget* buddy = upDown->Buddy();
    QWidget* parent = upDown->parentWidget();
    if (!buddy || buddy->isHidden() || buddy->parentWidget() != parent)
        return;
    const QImage image = parent->grab().toImage();
    const QRect b = buddy->geometry(), u = upDown->geometry();
    const int above = std::max(0, std::min(b.top(), u.top()) - 2);
    const int below = std::min(image.height() - 1, std::max(b.bottom(), u.bottom()) + 2);
    if (above >= b.top() || below <= b.bottom())
        return;
    const auto field = DrawnRows(image, b.center().x(), above, below);
    const auto arrows = DrawnRows(image, u.center().x(), above, below);
    const QString name = Name(upDown, where);
    if (field != arrows)
        found.push_back({name, QStringLiteral("arrows drawn from row %1 to %2, the field from %3 to %4")
                                   .arg(arrows.first)
                                   .arg(arrows.second)
                                   .arg(field.first)
                                   .arg(field.second)});
    else if (field.first >= 0 && image.pixel(u.center().x(), field.first) != image.pixel(b.center().x(), field.first))
        found.push_back({name, QStringLiteral("arrows framed in %1, the field in %2")
                                   .arg(QColor(image.pixel(u.center().x(), field.first)).name(),
                                        QColor(image.pixel(b.center().x(), field.first)).name())});
    for (const int row : {field.first, field.second}) {
        if (row < 0)
            continue;
        const QRgb background = image.pixel(b.center().x(), row == field.first ? above : below);
        for (int x = b.right() - 2; x <= u.left() + 1; ++x)
            if (image.pixel(x, row) == background) {
                found.push_back({name, QStringLiteral("the frame line of row %1 breaks at x %2, at the seam")
                                           .arg(row)
                                           .arg(x - b.left())});
                break;
            }
    }
}

// A push button's caption with the style's button margin and frame at each side.
void CheckCaption(const QPushButton* button, const QString& where, const QWidget& window, std::vector<CutText>& found)
{
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle* style = button->style();
    const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                             style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button));
    const int needed = TextWidth(button->fontMetrics(), button->text()) + margins;
    const int given = VisibleWidth(button, &window);
    if (needed > given)
        found.push_back({Name(button, where), button->text(), needed, given});
}

// The cells of a control that stands alone in a grid: its grid and place; none for a control outside a grid
// or in a row with others (an edit and its up-down).
struct Cells {
    QGridLayout* grid = nullptr;
    int row = 0;
    int col = 0;
    int rowSpan = 0;
    int colSpan = 0;
};

Cells CellsOf(const QWidget* w)
{
    Cells cells;
    auto* grid = w->parentWidget() ? qobject_cast<QGridLayout*>(w->parentWidget()->layout()) : nullptr;
    const int index = grid ? grid->indexOf(w) : -1;
    if (index < 0)
        return cells;
    cells.grid = grid;
    grid->getItemPosition(index, &cells.row, &cells.col, &cells.rowSpan, &cells.colSpan);
    return cells;
}

// What a push button's caption needs: the style's button for it, at least the caption with the style's
// button margin and frame at each side.
int ButtonNeed(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QStyle* style = button->style();
    const QSize caption = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    const int styled = style->sizeFromContents(QStyle::CT_PushButton, &option, caption, button).width();
    const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                             style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button));
    return std::max(styled, caption.width() + margins);
}

// What an edit needs: its own width, or its text's where that is wider, or the width the program gave it.
int EditNeed(const QLineEdit* edit)
{
    int need = std::max(edit->sizeHint().width(), EditTextNeed(edit));
    if (edit->minimumWidth() == edit->maximumWidth())
        need = std::max(need, edit->maximumWidth());
    return need;
}

class OversizeChecker {
public:
    OversizeChecker(const std::vector<ButtonGroup>& groups, std::vector<CutText>& found)
        : m_groups(groups), m_found(found)
    {}

    bool Check(QWidget* w, const QString& where)
    {
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (!button->text().isEmpty() && Alone(w))
                Add(w, where, button->text(), Allowed(button));
            return false;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (Alone(w) && !(edit->isReadOnly() && CellsOf(w).colSpan > 1))
                Add(w, where, edit->text(), EditNeed(edit));
            return false;
        }
        return HoldsControls(w);
    }

private:
    // A control alone in its cells of a grid, one column or several, which does not take the window's free
    // width: its last column is not the one that stretches.
    static bool Alone(const QWidget* w)
    {
        const Cells cells = CellsOf(w);
        return cells.grid && cells.grid->columnStretch(cells.col + cells.colSpan - 1) == 0;
    }

    // A button of a group may be as wide as the widest need of the group's shown buttons; another one as its
    // caption needs, or as wide as the program made it.
    int Allowed(const QPushButton* button) const
    {
        for (const ButtonGroup& group : m_groups) {
            if (std::find(group.buttons.begin(), group.buttons.end(), button) == group.buttons.end())
                continue;
            int widest = 0;
            for (const QWidget* member : group.buttons)
                if (auto* b = qobject_cast<const QPushButton*>(member); b && !b->isHidden())
                    widest = std::max(widest, ButtonNeed(b));
            return widest;
        }
        const int need = ButtonNeed(button);
        return button->minimumWidth() == button->maximumWidth() && !InSomeGroup(button)
                   ? std::max(need, button->maximumWidth())
                   : need;
    }

    bool InSomeGroup(const QWidget* w) const
    {
        for (const ButtonGroup& group : m_groups)
            if (std::find(group.buttons.begin(), group.buttons.end(), w) != group.buttons.end())
                return true;
        return false;
    }

    void Add(const QWidget* w, const QString& where, const QString& text, int allowed)
    {
        if (w->width() > allowed)
            m_found.push_back({Name(w, where), text, allowed, w->width()});
    }

    const std::vector<ButtonGroup>& m_groups;
    std::vector<CutText>& m_found;
};

// A control of a row that like ones stand beside: an edit (with its up-down, if it has one) or a push button;
// anything else shown in the row parts their runs.
struct RowUnit {
    QRect place;
    QString kind;  // empty for a control that only parts the runs
};

void AddRowUnits(QLayoutItem* item, std::vector<RowUnit>& units)
{
    const QRect shown = ShownPart(item);
    if (shown.isEmpty())
        return;
    if (QWidget* w = item->widget()) {
        const bool like = qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w);
        units.push_back({shown, like ? QString::fromLatin1(w->metaObject()->className()) : QString()});
        return;
    }
    QLayout* row = item->layout();
    if (!row)
        return;
    if (row->count() == 2 && qobject_cast<QLineEdit*>(row->itemAt(0)->widget()) &&
        qobject_cast<ui::UpDown*>(row->itemAt(1)->widget())) {
        units.push_back({shown, QStringLiteral("field with arrows")});
        return;
    }
    for (int i = 0; i < row->count(); ++i)
        AddRowUnits(row->itemAt(i), units);
}

// A grid's rows of like controls: three or more edits, fields with arrows or push buttons of one class and
// width standing one after the other in a row; their gaps differ by at most a pixel.
void CheckRows(QGridLayout* grid, const QString& where, std::vector<Misplaced>& found)
{
    std::map<int, std::vector<RowUnit>> rows;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, col = 0, rowSpan = 0, colSpan = 0;
        grid->getItemPosition(i, &row, &col, &rowSpan, &colSpan);
        if (rowSpan == 1)
            AddRowUnits(grid->itemAt(i), rows[row]);
    }
    for (auto& [row, units] : rows) {
        std::sort(units.begin(), units.end(),
                  [](const RowUnit& a, const RowUnit& b) { return a.place.left() < b.place.left(); });
        for (std::size_t first = 0; first < units.size();) {
            std::size_t last = first + 1;
            while (last < units.size() && !units[first].kind.isEmpty() && units[last].kind == units[first].kind &&
                   units[last].place.width() == units[first].place.width())
                ++last;
            if (last - first >= 3) {
                std::vector<int> gaps;
                for (std::size_t i = first + 1; i < last; ++i)
                    gaps.push_back(units[i].place.left() - units[i - 1].place.right() - 1);
                const auto [narrowest, widest] = std::minmax_element(gaps.begin(), gaps.end());
                if (*widest - *narrowest > 1) {
                    QStringList list;
                    for (int gap : gaps)
                        list << QString::number(gap);
                    found.push_back({where + QStringLiteral("row %1 of %2").arg(row).arg(units[first].kind),
                                     QStringLiteral("%1 px wide, %2 px apart")
                                         .arg(units[first].place.width())
                                         .arg(list.join(QStringLiteral(", ")))});
                }
            }
            first = last;
        }
    }
}

// Every shown control of the template (named "ctl" and its id) of every page, at its place in the window.
ControlPlaces PlacesOnEveryPage(QWidget& window)
{
    ControlPlaces places;
    SettleLayout();
    Walker([&](QWidget* w, const QString& where) {
        if (w->objectName().startsWith(QLatin1String("ctl")))
            places[where + w->objectName()] = PlaceIn(window, *w);
        return HoldsControls(w);
    }).Walk(&window, {});
    return places;
}

}  // namespace

std::vector<CutText> FindOversizedControls(QWidget& window, const std::vector<ButtonGroup>& groups)
{
    std::vector<CutText> found;
    OversizeChecker checker(groups, found);
    AtBothSizes(window, Walker([&](QWidget* w, const QString& where) { return checker.Check(w, where); }));
    return found;
}

std::vector<Misplaced> FindUnevenRows(QWidget& window)
{
    std::vector<Misplaced> found;
    std::set<std::pair<QString, const QGridLayout*>> seen;
    AtBothSizes(window, Walker([&](QWidget* w, const QString& where) {
                    auto* grid = w->parentWidget() ? qobject_cast<QGridLayout*>(w->parentWidget()->layout()) : nullptr;
                    if (grid && seen.insert({where, grid}).second)
                        CheckRows(grid, where, found);
                    return HoldsControls(w);
                }));
    return found;
}

std::vector<Misplaced> FindControlsMovedBy(QWidget& window, const std::function<void()>& change)
{
    const ControlPlaces before = PlacesOnEveryPage(window);
    change();
    return FindMovedControls(before, PlacesOnEveryPage(window));
}

void SettleLayout()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

std::vector<CutText> FindCutTexts(QWidget& window)
{
    std::vector<CutText> cuts;
    TextChecker checker(window, cuts);
    AtBothSizes(window, checker.MakeWalker());
    return cuts;
}

QString Describe(const std::vector<CutText>& cuts)
{
    QString out;
    for (const CutText& c : cuts)
        out += QStringLiteral("%1 \"%2\": needs %3 px, got %4\n").arg(c.control, c.text).arg(c.needed).arg(c.given);
    return out;
}

std::vector<Misplaced> FindOffCentreHeaders(QWidget& window)
{
    std::vector<Misplaced> found;
    AtBothSizes(window, Walker([&](QWidget* w, const QString& where) {
                    if (auto* label = qobject_cast<QLabel*>(w))
                        CheckHeader(label, where, found);
                    return HoldsControls(w);
                }));
    return found;
}

std::vector<Misplaced> FindDetachedUpDowns(QWidget& window)
{
    std::vector<Misplaced> found;
    AtBothSizes(window, Walker([&](QWidget* w, const QString& where) {
                    if (auto* upDown = qobject_cast<ui::UpDown*>(w))
                        CheckUpDown(upDown, where, window, found);
                    return HoldsControls(w);
                }));
    return found;
}

std::vector<Misplaced> FindUnjoinedUpDowns(QWidget& window)
{
    std::vector<Misplaced> found;
    AtBothSizes(window, Walker([&](QWidget* w, const QString& where) {
                    if (auto* upDown = qobject_cast<ui::UpDown*>(w))
                        CheckJoined(upDown, where, found);
                    return HoldsControls(w);
                }));
    return found;
}

std::vector<CutText> FindTightCaptions(QWidget& window)
{
    std::vector<CutText> found;
    AtBothSizes(window, Walker([&](QWidget* w, const QString& where) {
                    if (auto* button = qobject_cast<QPushButton*>(w))
                        CheckCaption(button, where, window, found);
                    return HoldsControls(w);
                }));
    return found;
}

std::vector<Misplaced> FindUnevenGroups(QWidget& window, const std::vector<ButtonGroup>& groups)
{
    // The widths of each group's buttons as each walk of a page meets them: a group lies on one page.
    std::map<std::pair<QString, std::size_t>, std::vector<std::pair<const QWidget*, int>>> met;
    AtBothSizes(window, Walker([&](QWidget* w, const QString& where) {
                    for (std::size_t g = 0; g < groups.size(); ++g)
                        if (std::find(groups[g].buttons.begin(), groups[g].buttons.end(), w) != groups[g].buttons.end())
                            met[{where, g}].push_back({w, w->width()});
                    return HoldsControls(w);
                }));
    std::vector<Misplaced> found;
    for (const auto& [key, widths] : met) {
        const auto [narrowest, widest] = std::minmax_element(
            widths.begin(), widths.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        if (narrowest->second != widest->second)
            found.push_back({key.first + QStringLiteral("group \"%1\"").arg(groups[key.second].name),
                             QStringLiteral("%1 is %2 px wide, %3 %4 px")
                                 .arg(Name(narrowest->first, {}))
                                 .arg(narrowest->second)
                                 .arg(Name(widest->first, {}))
                                 .arg(widest->second)});
    }
    return found;
}

std::vector<Misplaced> FindOffPaletteButtons(QWidget& window)
{
    std::vector<Misplaced> found;
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    AtBothSizes(
        window, Walker([&](QWidget* w, const QString& where) {
            auto* button = qobject_cast<FooButton*>(w);
            if (button && button->GetButtonKind() != FooButton::KindFrameless &&
                button->GetButtonKind() != FooButton::KindLink) {
                // Inside the two-pixel frame, left of any picture and above any text.
                const QColor shown = button->grab().toImage().pixelColor(3, 3);
                if (shown != face)
                    found.push_back(
                        {Name(button, where) + QStringLiteral(" \"%1\"").arg(button->text()),
                         QStringLiteral("face %1, the palette's button colour %2").arg(shown.name(), face.name())});
            }
            return HoldsControls(w);
        }));
    return found;
}

std::vector<CutText> FindNarrowMessageBoxes(const std::function<void()>& show, const QString& program, int& seen)
{
    std::vector<CutText> narrow;
    seen = 0;
    const QString testName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(program);
    ui::test::InspectShownBoxes([&](QMessageBox& box) {
        ++seen;
        const int needed = ui::TitleBarWidth(box.windowTitle());
        if (box.width() < needed)
            narrow.push_back(
                {QStringLiteral("message box \"%1\" caption").arg(box.text()), box.windowTitle(), needed, box.width()});
    });
    show();
    ui::test::InspectShownBoxes({});
    QCoreApplication::setApplicationName(testName);
    return narrow;
}

QString Describe(const std::vector<Misplaced>& misplaced)
{
    QString out;
    for (const Misplaced& m : misplaced)
        out += QStringLiteral("%1: %2\n").arg(m.control, m.fault);
    return out;
}

}  // namespace testsupport
