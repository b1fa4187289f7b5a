// The grid list in a dialog: filled through its own calls and the dialog layer's list calls, clicked and
// changed as the operator meets it, with a click and an item change told apart; its looks by rendering.
#include "kits/CGridListCtrlEx.h"
#include "platform/ui/Dialog.h"
#include "tests/support/RenderWidget.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kList = 1003;

const ui::Template kTemplate{
    129, "Marks", 160, 120, {{kList, ui::Kind::ListView, "", 0, {0, 0}, 0, ui::make<CGridListCtrlEx>}}};

// Records each notification with the first selected row the handler sees.
class ListDialog : public ui::Dialog {
public:
    ListDialog() : ui::Dialog(kTemplate)
    {
        OnClicked(kList, [this] { Record("click"); });
        OnCommand(kList, ui::Notify::ItemChanged, [this] { Record("changed"); });
        CreateModeless();
        list = Item<CGridListCtrlEx>(kList);
        list->SetExtendedStyle(CGridListCtrlEx::LVS_EX_GRIDLINES | CGridListCtrlEx::LVS_EX_HEADERDRAGDROP |
                               CGridListCtrlEx::LVS_EX_FULLROWSELECT);
        list->InsertColumn(0, "Mark Name");
    }
    ~ListDialog() override { DestroyWindow(); }

    void Record(const char* what)
    {
        seen.push_back(std::string(what) + ":" + std::to_string(list->GetNextItem(-1, CGridListCtrlEx::LVNI_SELECTED)));
    }
    std::vector<std::string> Take() { return std::exchange(seen, {}); }

    // A left click at `pos` of the list's rows area.
    void ClickAt(QPoint pos) { QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos); }
    void ClickRow(int row) { ClickAt(list->visualItemRect(list->topLevelItem(row)).center()); }

    CGridListCtrlEx* list = nullptr;
    std::vector<std::string> seen;
};

using Events = std::vector<std::string>;

QImage Render(QWidget& w) { return testsupport::RenderWidget(w); }

}  // namespace

TEST(CGridListCtrlEx, FilledByItsOwnCallsAndTheDialogsAlikeWithoutNotifying)
{
    ListDialog d;
    EXPECT_EQ(d.list->InsertItem(0, "Matte"), 0);
    EXPECT_EQ(d.AddString(kList, "Gloss"), 1);
    EXPECT_EQ(d.list->InsertItem(1, "Between"), 1);  // inserted, not appended
    EXPECT_EQ(d.list->InsertItem(99, "Last"), 3);
    EXPECT_EQ(d.GetCount(kList), 4);
    EXPECT_EQ(d.list->GetItemCount(), 4);
    EXPECT_EQ(d.GetLBText(kList, 2), "Gloss");
    EXPECT_EQ(d.list->GetItemText(1, 0), "Between");
    EXPECT_EQ(d.GetLBText(kList, 4), "");
    EXPECT_EQ(d.list->GetItemText(-1, 0), "");
    EXPECT_EQ(d.GetCurSel(kList), -1);

    // A second column moves nothing of the first; a column put in front moves the texts right.
    EXPECT_EQ(d.list->InsertColumn(5, "Size", CGridListCtrlEx::LVCFMT_RIGHT, 40), 1);
    EXPECT_TRUE(d.list->SetItemText(3, 1, "12"));
    EXPECT_FALSE(d.list->SetItemText(3, 2, "no such column"));
    EXPECT_FALSE(d.list->SetItemText(4, 0, "no such row"));
    EXPECT_EQ(d.list->InsertColumn(0, "#"), 0);
    EXPECT_EQ(d.list->GetColumnCount(), 3);
    EXPECT_EQ(d.list->GetItemText(3, 0), "");
    EXPECT_EQ(d.list->GetItemText(3, 1), "Last");
    EXPECT_EQ(d.list->GetItemText(3, 2), "12");
    EXPECT_EQ(d.list->headerItem()->text(1), "Mark Name");

    d.SetCurSel(kList, 2);
    EXPECT_EQ(d.GetCurSel(kList), 2);
    d.ResetContent(kList);
    EXPECT_EQ(d.GetCount(kList), 0);
    d.list->InsertItem(0, "A");
    d.list->SetItemState(0, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
    d.Take();
    EXPECT_TRUE(d.list->DeleteAllItems());
    EXPECT_EQ(d.list->GetItemCount(), 0);
    EXPECT_EQ(d.Take(), Events{});  // filling and emptying notify nothing, selected rows or not

    CGridListCtrlEx bare;
    EXPECT_EQ(bare.InsertItem(0, "no column"), -1);
    EXPECT_EQ(bare.GetItemCount(), 0);
}

TEST(CGridListCtrlEx, ClicksAndItemChangesAreToldApartInTheOrderTheOperatorCausesThem)
{
    ListDialog d;
    for (const char* name : {"A", "B", "C"})
        d.AddString(kList, name);
    QApplication::processEvents();
    ASSERT_FALSE(d.list->visualItemRect(d.list->topLevelItem(2)).isEmpty());

    // A click on a row selects it first, then tells of the click; the handler sees the new row.
    d.ClickRow(1);
    EXPECT_EQ(d.Take(), (Events{"changed:1", "click:1"}));
    // The same row again: a click and no change.
    d.ClickRow(1);
    EXPECT_EQ(d.Take(), (Events{"click:1"}));
    // One row at a time.
    d.ClickRow(2);
    EXPECT_EQ(d.Take(), (Events{"changed:2", "click:2"}));
    EXPECT_EQ(d.list->GetNextItem(2, CGridListCtrlEx::LVNI_SELECTED), -1);
    // The keyboard changes the row without a click.
    d.list->setFocus();
    QTest::keyClick(d.list, Qt::Key_Up);
    EXPECT_EQ(d.Take(), (Events{"changed:1"}));
    EXPECT_EQ(d.GetCurSel(kList), 1);
    // A click below the last row clears the selection and still tells of the click.
    const QRect last = d.list->visualItemRect(d.list->topLevelItem(2));
    ASSERT_LT(last.bottom() + 10, d.list->viewport()->height());
    d.ClickAt(QPoint(last.center().x(), last.bottom() + 10));
    EXPECT_EQ(d.Take(), (Events{"changed:-1", "click:-1"}));
    EXPECT_EQ(d.GetCurSel(kList), -1);
    // Another click there: nothing to change.
    d.ClickAt(QPoint(last.center().x(), last.bottom() + 10));
    EXPECT_EQ(d.Take(), (Events{"click:-1"}));
    // The right button selects the row under it but is no click.
    QTest::mouseClick(d.list->viewport(), Qt::RightButton, Qt::NoModifier, last.center());
    EXPECT_EQ(d.Take(), (Events{"changed:2"}));
}

TEST(CGridListCtrlEx, ProgramSelectionNotifiesAsItemChangedButTheDialogsSetCurSelStaysQuiet)
{
    ListDialog d;
    for (const char* name : {"A", "B", "C"})
        d.AddString(kList, name);
    using L = CGridListCtrlEx;

    EXPECT_TRUE(d.list->SetItemState(2, L::LVIS_SELECTED, L::LVIS_SELECTED));
    EXPECT_EQ(d.Take(), (Events{"changed:2"}));
    EXPECT_EQ(d.list->GetItemState(2, L::LVIS_SELECTED | L::LVIS_FOCUSED), L::LVIS_SELECTED);
    EXPECT_TRUE(d.list->SetItemState(0, L::LVIS_SELECTED, L::LVIS_SELECTED));
    EXPECT_EQ(d.Take(), (Events{"changed:0"}));
    EXPECT_EQ(d.list->GetItemState(2, L::LVIS_SELECTED), 0u);
    // Unselecting every row.
    EXPECT_TRUE(d.list->SetItemState(-1, 0, L::LVIS_SELECTED));
    EXPECT_EQ(d.Take(), (Events{"changed:-1"}));
    EXPECT_FALSE(d.list->SetItemState(3, L::LVIS_SELECTED, L::LVIS_SELECTED));
    EXPECT_EQ(d.Take(), (Events{}));

    d.SetCurSel(kList, 1);
    EXPECT_EQ(d.Take(), (Events{}));
    EXPECT_EQ(d.list->GetNextItem(-1, L::LVNI_SELECTED), 1);
    d.SetCurSel(kList, -1);
    EXPECT_EQ(d.GetCurSel(kList), -1);
    EXPECT_EQ(d.Take(), (Events{}));

    // The focus row is its own state: moving it selects nothing.
    EXPECT_TRUE(d.list->SetItemState(2, L::LVIS_FOCUSED, L::LVIS_FOCUSED));
    EXPECT_EQ(d.list->GetItemState(2, L::LVIS_SELECTED | L::LVIS_FOCUSED), L::LVIS_FOCUSED);
    EXPECT_EQ(d.list->GetNextItem(-1, L::LVNI_FOCUSED), 2);
    EXPECT_EQ(d.list->GetNextItem(-1, L::LVNI_SELECTED), -1);
    EXPECT_EQ(d.list->GetNextItem(0, L::LVNI_ALL), 1);
    EXPECT_TRUE(d.list->SetItemState(2, 0, L::LVIS_FOCUSED));
    EXPECT_EQ(d.list->GetNextItem(-1, L::LVNI_FOCUSED), -1);
    EXPECT_EQ(d.Take(), (Events{}));
}

TEST(CGridListCtrlEx, EnsureVisibleScrollsTheRowIntoView)
{
    ListDialog d;
    for (int i = 0; i < 60; ++i)
        d.list->InsertItem(i, QString("Mark %1").arg(i));
    QApplication::processEvents();
    auto inView = [&](int row, bool whole) {
        const QRect r = d.list->visualItemRect(d.list->topLevelItem(row));
        return whole ? d.list->viewport()->rect().contains(r) : d.list->viewport()->rect().intersects(r);
    };
    ASSERT_FALSE(inView(55, false));
    EXPECT_TRUE(d.list->EnsureVisible(55, false));
    EXPECT_TRUE(inView(55, true));
    EXPECT_TRUE(d.list->EnsureVisible(3, true));
    EXPECT_TRUE(inView(3, true));
    EXPECT_FALSE(d.list->EnsureVisible(60, false));
}

TEST(CGridListCtrlEx, GridLinesAndFullRowSelectShowWhenTheirStylesAreOn)
{
    using L = CGridListCtrlEx;
    struct Case {
        unsigned style;
        bool lines, wholeRow;
    };
    for (const Case c :
         {Case{0, false, false}, Case{L::LVS_EX_GRIDLINES, true, false}, Case{L::LVS_EX_FULLROWSELECT, false, true},
          Case{L::LVS_EX_GRIDLINES | L::LVS_EX_FULLROWSELECT, true, true}}) {
        SCOPED_TRACE(c.style);
        CGridListCtrlEx list;
        list.resize(220, 130);
        list.InsertColumn(0, "Mark Name", L::LVCFMT_LEFT, 100);
        list.InsertColumn(1, "Size");
        list.InsertItem(0, "A");
        list.InsertItem(1, "B");
        list.SetExtendedStyle(c.style);
        list.SetItemState(0, L::LVIS_SELECTED, L::LVIS_SELECTED);
        list.show();
        QApplication::processEvents();

        const QImage image = Render(list);
        const QPoint origin = list.viewport()->mapTo(&list, QPoint(0, 0));
        const QRect row0 = list.visualItemRect(list.topLevelItem(0)).translated(origin);
        const QRect row1 = list.visualItemRect(list.topLevelItem(1)).translated(origin);
        const QColor base = image.pixelColor(row1.right() - 5, row1.center().y());
        // Below row 1's text, in the middle of the first column: a line between the rows or the background.
        const QColor between = image.pixelColor(50, row1.bottom());
        EXPECT_EQ(between != base, c.lines) << between.name().toStdString();
        // The first column's boundary, half-way down row 1.
        const QColor boundary = image.pixelColor(origin.x() + 99, row1.center().y());
        EXPECT_EQ(boundary != base, c.lines) << boundary.name().toStdString();
        // The right end of the selected row, in the second column.
        const QColor end = image.pixelColor(row0.right() - 5, row0.center().y());
        EXPECT_EQ(end != base, c.wholeRow) << end.name().toStdString();
    }
}
