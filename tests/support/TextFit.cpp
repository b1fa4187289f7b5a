#include "tests/support/TextFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

namespace testsupport {
namespace {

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

class Walker {
public:
    Walker(QWidget& window, std::vector<CutText>& cuts) : m_window(window), m_cuts(cuts) {}

    void Walk(QWidget* parent, const QString& where)
    {
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || w->isWindow() || w->isHidden())
                continue;
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                WalkTabs(tabs, where);
                continue;
            }
            if (Check(w, where))
                Walk(w, where);
        }
    }

private:
    void Add(const QWidget* w, const QString& where, const QString& text, int needed, int given)
    {
        if (text.isEmpty() || needed <= given)
            return;
        QString name = w->objectName().isEmpty() ? QString() : w->objectName() + QLatin1Char(' ');
        name += QString::fromLatin1(w->metaObject()->className());
        m_cuts.push_back({where + name, text, needed, given});
    }

    void AddWhole(const QWidget* w, const QString& where, const QString& text, int margins)
    {
        Add(w, where, text, TextWidth(w->fontMetrics(), text) + margins, VisibleWidth(w, &m_window));
    }

    void WalkTabs(QTabWidget* tabs, const QString& where)
    {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            SettleLayout();
            const QTabBar* bar = tabs->tabBar();
            const int hspace = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            Add(bar, where, tabs->tabText(i), TextWidth(bar->fontMetrics(), tabs->tabText(i)) + hspace,
                bar->tabRect(i).width());
            Walk(tabs->widget(i), where + QStringLiteral("tab \"%1\": ").arg(tabs->tabText(i)));
        }
        tabs->setCurrentIndex(current);
        SettleLayout();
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
            // The text area: the style's contents rectangle less the text margins and the edit's own
            // two-pixel margins; the cursor after the last character takes a pixel too.
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
            option.state |= QStyle::State_Sunken;
            const QRect contents = style->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            const QMargins text = edit->textMargins();
            const int area = contents.width() - text.left() - text.right() - 2 * 2;
            const int cursor = std::max(1, style->pixelMetric(QStyle::PM_TextCursorWidth, &option, edit));
            // An edit lays its text out on one line, its width rounded to the pixel.
            Add(edit, where, edit->text(),
                edit->fontMetrics().horizontalAdvance(edit->text()) + cursor + edit->width() - area,
                VisibleWidth(edit, &m_window));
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
        return !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QAbstractScrollArea*>(w);
    }

    QWidget& m_window;
    std::vector<CutText>& m_cuts;
};

}  // namespace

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
    const QString title = window.windowTitle().isEmpty() ? QString() : window.windowTitle() + QLatin1Char(' ');
    SettleLayout();
    const QSize opened = window.size();
    Walker(window, cuts).Walk(&window, title + QStringLiteral("as opened: "));
    // The smallest the operator can make it.
    window.resize(window.minimumSizeHint().expandedTo(window.minimumSize()));
    SettleLayout();
    if (window.size() != opened)
        Walker(window, cuts).Walk(&window, title + QStringLiteral("at its smallest: "));
    window.resize(opened);
    SettleLayout();
    return cuts;
}

QString Describe(const std::vector<CutText>& cuts)
{
    QString out;
    for (const CutText& c : cuts)
        out += QStringLiteral("%1 \"%2\": needs %3 px, got %4\n").arg(c.control, c.text).arg(c.needed).arg(c.given);
    return out;
}

}  // namespace testsupport
