// The dialog layer: templates, data exchange, Enter/Esc/close box, handlers, timers and worker threads.
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/UpDown.h"
#include "tests/support/ControlPlaces.h"
#include "tests/support/TextFit.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace {

using namespace ui;

const Template kTemplate{
    100,
    "Test",
    200,
    100,
    {
        {1000, Kind::Edit, "", 0, {0, 0}},
        {1001, Kind::Edit, "", 0, {0, 1}},
        {1002, Kind::Label, "Static", 0, {1, 0}},
        {1003, Kind::PushButton, "Go", 0, {1, 1}},
        {1004, Kind::DropDownList, "", 0, {2, 0}},
        {1005, Kind::RadioButton, "A", Group, {3, 0}},
        {1006, Kind::RadioButton, "B", 0, {3, 1}},
        {1007, Kind::RadioButton, "C", Group, {4, 0}},
        {1008, Kind::RadioButton, "D", 0, {4, 1}},
        {1009, Kind::GroupBox, "Frame", Hidden, {5, 0, 1, 2}},
        {1010, Kind::CheckBox, "Tick", 0, {0, 0}, 1009},
        {1011, Kind::Edit, "", 0, {6, 0}},
        {1012, Kind::UpDown, "", 0, {6, 1}},
    },
};

class TestDialog : public Dialog {
public:
    TestDialog() : Dialog(kTemplate)
    {
        OnClicked(1003, [this] { ++clicks; });
        OnCommand(1000, Notify::Change, [this] { ++changes; });
    }
    void DoDataExchange(DataExchange& dx) override
    {
        dx.Text(1000, copies);
        dx.MinMax(1000, copies, 1, 9999999);
        dx.Text(1001, ratio);
        dx.MinMax(1001, ratio, -10.0, 10.0);
        dx.CBIndex(1004, choice);
        dx.Radio(1005, first);
        dx.Radio(1007, second);
    }
    void OnClose() override
    {
        ++closes;
        Dialog::OnClose();
    }
    void OnTimer(int id) override { timers.push_back(id); }

    int copies = 1;
    double ratio = 0.5;
    int choice = -1;
    int first = 1;
    int second = -1;
    int clicks = 0;
    int changes = 0;
    int closes = 0;
    std::vector<int> timers;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnableAutoAnswers();
        test::ClearMessages();
    }
};

TEST_F(DialogTest, BuildsControlsByIdWithTemplateTextsAndFlags)
{
    TestDialog d;
    d.CreateModeless();
    EXPECT_EQ(d.GetDlgItemText(1002), "Static");
    EXPECT_EQ(d.GetDlgItemText(1003), "Go");
    EXPECT_NE(d.Item<QPushButton>(1003), nullptr);
    EXPECT_EQ(d.GetDlgItem(4242), nullptr);
    EXPECT_FALSE(d.IsItemVisible(1009));
    EXPECT_TRUE(d.IsItemVisible(1010));  // its own style; its group box hides it on screen
    d.ShowItem(1009, true);
    EXPECT_TRUE(d.IsItemVisible(1009));
    // Loading the members checks the first radio group's second button and leaves the other group empty.
    EXPECT_EQ(d.IsDlgButtonChecked(1006), 1);
    EXPECT_EQ(d.IsDlgButtonChecked(1005), 0);
    EXPECT_EQ(d.IsDlgButtonChecked(1007) + d.IsDlgButtonChecked(1008), 0);
    EXPECT_EQ(d.GetDlgItemText(1000), "1");
    EXPECT_EQ(d.GetDlgItemText(1001), "0.5");
    d.DestroyWindow();
}

TEST_F(DialogTest, DataExchangeFailsWithTheFrameworkTextsAndKeepsWhatWasExchanged)
{
    struct Case {
        const char* copies;
        const char* ratio;
        bool ok;
        const char* message;
        int copiesAfter;
        double ratioAfter;
    };
    const Case cases[] = {
        {" 25 ", "1.5", true, "", 25, 1.5},
        {"+7", "-2e0", true, "", 7, -2.0},
        {"12abc", "1", false, "Enter an integer.", 1, 0.5},
        {"", "1", false, "Enter an integer.", 1, 0.5},
        {"99999999999", "1", false, "Enter an integer.", 1, 0.5},
        {"0", "1", false, "Enter an integer between 1 and 9999999.", 0, 0.5},
        {"3", "x", false, "Enter a number.", 3, 0.5},
        {"3", "inf", false, "Enter a number.", 3, 0.5},
        {"3", "10.5", false, "Enter a number between -10 and 10.", 3, 10.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.copies) + " / " + c.ratio);
        TestDialog d;
        d.CreateModeless();
        test::ClearMessages();
        d.SetDlgItemText(1000, QString::fromUtf8(c.copies));
        d.SetDlgItemText(1001, QString::fromUtf8(c.ratio));
        EXPECT_EQ(d.UpdateData(true), c.ok);
        EXPECT_EQ(test::LastMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(d.copies, c.copiesAfter);
        EXPECT_DOUBLE_EQ(d.ratio, c.ratioAfter);
        d.DestroyWindow();
    }
}

TEST_F(DialogTest, EnterReadsTheFieldsAndEndsWithOkUnlessAFieldIsWrong)
{
    TestDialog d;
    d.CreateModeless();
    d.SetDlgItemText(1000, QStringLiteral("abc"));
    d.Item<QLineEdit>(1000)->setFocus();
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(d.Result(), -1);
    EXPECT_EQ(test::LastMessage(), "Enter an integer.");

    d.SetDlgItemText(1000, QStringLiteral("42"));
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(d.Result(), IDOK);
    EXPECT_EQ(d.copies, 42);
    d.DestroyWindow();
}

TEST_F(DialogTest, EscCancelsWithoutReadingAndTheCloseBoxGoesToOnClose)
{
    TestDialog esc;
    esc.CreateModeless();
    esc.SetDlgItemText(1000, QStringLiteral("42"));
    QTest::keyClick(&esc, Qt::Key_Escape);
    EXPECT_EQ(esc.Result(), IDCANCEL);
    EXPECT_EQ(esc.copies, 1);
    EXPECT_EQ(esc.closes, 0);
    esc.DestroyWindow();

    TestDialog box;
    box.CreateModeless();
    box.close();
    EXPECT_EQ(box.closes, 1);
    EXPECT_EQ(box.Result(), IDCANCEL);
    box.DestroyWindow();
}

TEST_F(DialogTest, DoModalRunsUntilEndDialog)
{
    TestDialog d;
    QTimer::singleShot(0, &d, [&] { d.EndDialog(IDOK); });
    EXPECT_EQ(d.DoModal(), IDOK);
}

TEST_F(DialogTest, ComboEntriesSelectNothingUntilAskedAndProgramChangesDoNotNotify)
{
    TestDialog d;
    d.CreateModeless();
    int selChanges = 0;
    d.OnCommand(1004, Notify::SelChange, [&] { ++selChanges; });
    EXPECT_EQ(d.AddString(1004, QStringLiteral("2")), 0);
    EXPECT_EQ(d.AddString(1004, QStringLiteral("3")), 1);
    EXPECT_EQ(d.GetCurSel(1004), -1);
    d.SetCurSel(1004, 1);
    EXPECT_EQ(d.GetLBText(1004, 1), "3");
    EXPECT_EQ(d.GetCurSel(1004), 1);
    d.SetCurSel(1004, 5);  // out of range: no selection
    EXPECT_EQ(d.GetCurSel(1004), -1);
    EXPECT_EQ(selChanges, 0);
    d.DestroyWindow();
}

// SetDlgItemText always writes: an edit notifies each time, also with the text it holds, and shows the text
// from its start. The exchange writes only a text that differs: an edit that shows its member's text already
// notifies nothing and keeps the cursor and the selection the user left; a text posted before it does not
// come back over it.
TEST_F(DialogTest, SetDlgItemTextAlwaysWritesAndTheExchangeOnlyATextThatDiffers)
{
    TestDialog d;
    d.CreateModeless();
    auto* edit = d.Item<QLineEdit>(1000);
    const int before = d.changes;  // the initial exchange wrote "1"
    d.SetDlgItemText(1000, QStringLiteral("1234"));
    edit->setCursorPosition(3);
    d.SetDlgItemText(1000, QStringLiteral("1234"));
    EXPECT_EQ(d.changes, before + 2);
    EXPECT_EQ(edit->cursorPosition(), 0);

    d.copies = 1234;
    edit->setCursorPosition(3);
    d.UpdateData(false);
    EXPECT_EQ(d.changes, before + 2);
    EXPECT_EQ(edit->cursorPosition(), 3);
    edit->setSelection(1, 2);
    d.UpdateData(false);
    EXPECT_EQ(edit->selectedText(), "23");

    d.copies = 56789;
    d.UpdateData(false);
    EXPECT_EQ(edit->text(), "56789");
    EXPECT_EQ(d.changes, before + 3);
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_FALSE(edit->hasSelectedText());

    d.PostDlgItemText(1000, QStringLiteral("posted"));
    d.UpdateData(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), "56789");
    d.DestroyWindow();
}

TEST_F(DialogTest, UpDownAsksItsOwnerBeforeEachStepAndStaysInRange)
{
    TestDialog d;
    d.CreateModeless();
    d.SetRange(1012, 1, 3);
    d.SetPos(1012, 3);
    std::vector<std::pair<int, int>> seen;
    bool keep = false;
    d.OnDeltaPos(1012, [&](int pos, int delta) {
        seen.emplace_back(pos, delta);
        return keep;
    });
    auto* ud = d.Item<UpDown>(1012);
    ASSERT_NE(ud, nullptr);
    ud->Step(+1);
    EXPECT_EQ(d.GetPos(1012), 3);
    ud->Step(-1);
    EXPECT_EQ(d.GetPos(1012), 2);
    keep = true;
    ud->Step(-1);
    EXPECT_EQ(d.GetPos(1012), 2);
    // The Up key in the edit before it steps as the arrow does.
    QTest::keyClick(d.Item<QLineEdit>(1011), Qt::Key_Up);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3], std::make_pair(2, +1));

    // A click on the upper arrow steps up, on the lower one down; an arrow held down steps again and again
    // until it is let go.
    seen.clear();
    const QPoint up(ud->width() / 2, 2);
    const QPoint down(ud->width() / 2, ud->height() - 3);
    QTest::mouseClick(ud, Qt::LeftButton, {}, up);
    QTest::mouseClick(ud, Qt::LeftButton, {}, down);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].second, +1);
    EXPECT_EQ(seen[1].second, -1);
    QTest::mousePress(ud, Qt::LeftButton, {}, down);
    EXPECT_TRUE(test::WaitUntil([&] { return seen.size() >= 5; }, 5000));
    QTest::mouseRelease(ud, Qt::LeftButton, {}, down);
    const std::size_t held = seen.size();
    test::WaitUntil([] { return false; }, 3 * ud->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate));
    EXPECT_EQ(seen.size(), held);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].second, -1) << i;
    d.DestroyWindow();
}

TEST_F(DialogTest, TimersFireByTheirOwnIds)
{
    TestDialog d;
    d.CreateModeless();
    d.SetTimer(1, 10);
    d.SetTimer(7, 10);
    ASSERT_TRUE(test::WaitUntil([&] {
        return std::count(d.timers.begin(), d.timers.end(), 1) >= 2 &&
               std::count(d.timers.begin(), d.timers.end(), 7) >= 1;
    }));
    d.KillTimer(1);
    d.KillTimer(7);
    d.DestroyWindow();
}

TEST_F(DialogTest, WorkersWriteControlsThroughTheUiThreadAndAreJoinedOnDestroy)
{
    TestDialog d;
    d.CreateModeless();
    std::atomic<bool> sawUiThread{false};
    std::atomic<bool> release{false};
    d.BeginThread([&] {
        d.SetDlgItemText(1002, QStringLiteral("from worker"));
        d.RunOnUi([&] { sawUiThread = IsUiThread(); });
        for (int i = 0; i < 1000; ++i)
            d.PostDlgItemText(1011, QString::number(i));
        while (!release)
            std::this_thread::yield();
        // Still waited for while the window goes away: the call is served, not deadlocked.
        d.EnableItem(1003, false);
    });
    ASSERT_TRUE(test::WaitUntil([&] { return d.GetDlgItemText(1011) == "999"; }));
    EXPECT_EQ(d.GetDlgItemText(1002), "from worker");
    EXPECT_TRUE(sawUiThread);
    EXPECT_TRUE(d.WorkersRunning());
    release = true;
    d.DestroyWindow();
    EXPECT_FALSE(d.WorkersRunning());
    EXPECT_FALSE(d.IsItemEnabled(1003));
}

// Two edits' posted texts go out in one batch; while the user-interface thread writes the first of them, a
// worker posts a newer text for the second. The newer text is the one the second edit keeps.
TEST_F(DialogTest, ATextPostedWhileEarlierOnesAreWrittenIsTheOneThatStays)
{
    TestDialog d;
    d.CreateModeless();
    QString older;
    std::atomic<int> firstWritten{0};
    std::atomic<bool> newerPosted{false};
    // The batch's first write holds the user-interface thread until the worker has posted.
    auto onWrite = [&](int id) {
        int none = 0;
        if (d.GetDlgItemText(id) != older || !firstWritten.compare_exchange_strong(none, id))
            return;
        for (int i = 0; i < 5000 && !newerPosted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    d.OnCommand(1000, Notify::Change, [&] { onWrite(1000); });
    d.OnCommand(1001, Notify::Change, [&] { onWrite(1001); });
    for (int round = 0; round < 10; ++round) {
        older = QStringLiteral("older %1").arg(round);
        const QString newer = QStringLiteral("newer %1").arg(round);
        firstWritten = 0;
        newerPosted = false;
        d.PostDlgItemText(1000, older);
        d.PostDlgItemText(1001, older);
        std::atomic<int> second{0};
        d.BeginThread([&] {
            for (int i = 0; i < 5000 && firstWritten == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            second = firstWritten == 1000 ? 1001 : 1000;
            d.PostDlgItemText(second, newer);
            newerPosted = true;
        });
        ASSERT_TRUE(test::WaitUntil([&] { return !d.WorkersRunning(); }));
        ASSERT_NE(firstWritten.load(), 0) << "the posted texts were not written";
        EXPECT_TRUE(test::WaitUntil([&] { return d.GetDlgItemText(second) == newer; }, 2000))
            << "round " << round << ": edit " << second.load() << " shows " << d.GetDlgItemText(second).toStdString();
        EXPECT_EQ(d.GetDlgItemText(firstWritten), older);
    }
    d.DestroyWindow();
}

TEST_F(DialogTest, ClickedHandlersRunAndDisabledButtonsStayQuiet)
{
    TestDialog d;
    d.CreateModeless();
    d.Item<QPushButton>(1003)->click();
    EXPECT_EQ(d.clicks, 1);
    d.EnableItem(1003, false);
    QTest::mouseClick(d.Item<QPushButton>(1003), Qt::LeftButton);
    EXPECT_EQ(d.clicks, 1);
    d.DestroyWindow();
}

// ---- layout

QRect GeometryIn(const Dialog& d, int id)
{
    const QWidget* w = d.GetDlgItem(id);
    return QRect(w->mapTo(&d, QPoint(0, 0)), w->size());
}

// However large the window: controls keep their natural sizes, rows stay together at the top, a hidden row
// takes no room until it is shown, and a status line in the last column runs on to the window's edge.
TEST(DialogLayoutTest, AGrownWindowMovesAndStretchesNoControl)
{
    const Template layout{101,
                          "Layout",
                          120,
                          60,
                          {
                              {2000, Kind::PushButton, "Poll Size", 0, {0, 0}},
                              {2001, Kind::Edit, "", 0, {0, 1}},
                              {2002, Kind::PushButton, "R", 0, {1, 1}},
                              {2003, Kind::PushButton, "Hidden", Hidden, {2, 0}},
                              {2004, Kind::Label, "", 0, {3, 0, 1, 2}},
                              {2005, Kind::GroupBox, "Box", 0, {4, 0, 1, 2}},
                              {2006, Kind::CheckBox, "Tick", 0, {0, 0}, 2005},
                          }};
    Dialog d(layout);
    d.CreateModeless();
    d.resize(d.sizeHint());
    testsupport::SettleLayout();
    const int ids[] = {2000, 2001, 2002, 2005, 2006};
    std::map<int, QRect> natural;
    for (int id : ids)
        natural[id] = GeometryIn(d, id);
    const QRect status = GeometryIn(d, 2004);
    EXPECT_LT(status.top() - natural[2002].bottom(), 2 * d.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing))
        << "the hidden row takes no room";

    d.resize(d.width() * 3, d.height() * 3);
    testsupport::SettleLayout();
    for (int id : ids)
        EXPECT_EQ(GeometryIn(d, id), natural[id]) << id;
    EXPECT_EQ(GeometryIn(d, 2004).top(), status.top());
    EXPECT_GT(GeometryIn(d, 2004).right(), d.width() * 9 / 10) << "the status line runs on to the edge";

    d.ShowItem(2003, true);
    testsupport::SettleLayout();
    EXPECT_GT(GeometryIn(d, 2004).top(), GeometryIn(d, 2003).bottom());
    d.DestroyWindow();
}

// A control that keeps its room leaves its cells as they are while it is hidden, a label in the last column
// (whose size policy the last-column rule sets) as well: showing and hiding them moves no other control.
TEST(DialogLayoutTest, AControlThatKeepsItsRoomMovesNoOtherWhenShownOrHidden)
{
    const Template rooms{102,
                         "Rooms",
                         80,
                         40,
                         {
                             {2010, Kind::PushButton, "Above", 0, {0, 0}},
                             {2011, Kind::Edit, "", 0, {0, 1}},
                             {2012, Kind::PushButton, "A button much wider than the others", KeepRoom | Hidden, {1, 0}},
                             {2013, Kind::Label, "A value shown at run time", KeepRoom | Hidden, {2, 0, 1, 2}},
                             {2014, Kind::PushButton, "Below", 0, {3, 0}},
                         }};
    Dialog d(rooms);
    d.CreateModeless();
    testsupport::SettleLayout();
    const auto hidden = testsupport::ShownControls(d);
    ASSERT_EQ(hidden.size(), 3u);
    for (bool show : {true, false}) {
        SCOPED_TRACE(show);
        for (int id : {2012, 2013})
            d.ShowItem(id, show);
        const auto moved = testsupport::FindMovedControls(hidden, testsupport::ShownControls(d));
        EXPECT_TRUE(moved.empty()) << testsupport::Describe(moved).toStdString();
    }
    d.ShowItem(2012, true);
    testsupport::SettleLayout();
    EXPECT_GT(GeometryIn(d, 2011).left(), GeometryIn(d, 2012).right()) << "the hidden button's width was kept";
    d.DestroyWindow();
}

// An up-down control stands against its buddy's right edge, as tall as it, so its row is as tall as a row of
// edits alone, and its buddy keeps the place and width it has in its column; the up-down follows its buddy
// when the buddy's font makes it taller.
TEST(DialogLayoutTest, AnUpDownStandsAgainstItsBuddyInARowAsTallAsTheOthers)
{
    const Template rows{103,
                        "Rows",
                        120,
                        60,
                        {
                            {2020, Kind::Label, "Alone", 0, {0, 0}},
                            {2021, Kind::Edit, "", 0, {0, 1}},
                            {2022, Kind::Label, "Stepped", 0, {1, 0}},
                            {2023, Kind::Edit, "", 0, {1, 1}},
                            {2024, Kind::UpDown, "", 0, {1, 2}},
                        }};
    Dialog d(rows);
    d.CreateModeless();
    for (int id : {2021, 2023})
        d.SizeEditToText(id, QStringLiteral("-1000.0"));
    testsupport::SettleLayout();
    auto detached = testsupport::FindDetachedUpDowns(d);
    EXPECT_TRUE(detached.empty()) << testsupport::Describe(detached).toStdString();
    auto* grid = static_cast<QGridLayout*>(d.layout());
    EXPECT_EQ(grid->cellRect(1, 0).height(), grid->cellRect(0, 0).height());
    EXPECT_EQ(GeometryIn(d, 2023).left(), GeometryIn(d, 2021).left());
    EXPECT_EQ(GeometryIn(d, 2023).width(), GeometryIn(d, 2021).width());

    QFont larger = d.GetDlgItem(2023)->font();
    larger.setPointSize(larger.pointSize() * 2);
    d.GetDlgItem(2023)->setFont(larger);
    testsupport::SettleLayout();
    ASSERT_GT(GeometryIn(d, 2023).height(), GeometryIn(d, 2021).height());
    detached = testsupport::FindDetachedUpDowns(d);
    EXPECT_TRUE(detached.empty()) << testsupport::Describe(detached).toStdString();
    d.DestroyWindow();
}

// A centred header in the grid's last column stands centred over the field below it, its up-down with it,
// however much wider than the field a button below makes the columns; a label flagged as a header spans exactly its
// column; a status line in the last column still takes its template width, so a longer text does not widen the window.
TEST(DialogLayoutTest, HeadersStandOverTheirColumnsAndAStatusLineKeepsItsWidth)
{
    const Template columns{104,
                           "Columns",
                           120,
                           60,
                           {
                               {2030, Kind::LabelCenter, "W", 0, {0, 1, 1, 2}},
                               {2031, Kind::Label, "Offset", 0, {1, 0}},
                               {2032, Kind::Edit, "", 0, {1, 1}},
                               {2033, Kind::UpDown, "", 0, {1, 2}},
                               {2034, Kind::PushButton, "A button wider than the field", 0, {2, 1, 1, 2}},
                               {2035, Kind::GroupBox, "Prices", 0, {3, 0, 1, 3}},
                               {2036, Kind::Label, "Ink", 0, {0, 0}, 2035},
                               {2037, Kind::Label, "Price", Header, {0, 1}, 2035},
                               {2038, Kind::Edit, "", 0, {1, 0}, 2035},
                               {2039, Kind::Edit, "", 0, {1, 1}, 2035},
                               {2040, Kind::Label, "Static", 0, {4, 0, 1, 3}},
                           }};
    Dialog d(columns);
    d.CreateModeless();
    d.SizeEditToText(2032, QStringLiteral("-1000.0"));
    testsupport::SettleLayout();
    ASSERT_GT(GeometryIn(d, 2034).width(), GeometryIn(d, 2032).width() + GeometryIn(d, 2033).width());
    const auto offCentre = testsupport::FindOffCentreHeaders(d);
    EXPECT_TRUE(offCentre.empty()) << testsupport::Describe(offCentre).toStdString();
    const QRect w = GeometryIn(d, 2030);
    EXPECT_EQ(w.left(), GeometryIn(d, 2034).left());
    EXPECT_EQ(w.right(), GeometryIn(d, 2034).right()) << "the header spans exactly its columns";
    EXPECT_EQ(GeometryIn(d, 2037).left(), GeometryIn(d, 2039).left());
    EXPECT_EQ(GeometryIn(d, 2037).right(), GeometryIn(d, 2039).right()) << "the flagged header spans its column";

    const QSize smallest = d.minimumSizeHint();
    d.SetDlgItemText(2040, QStringLiteral("A status text much longer than anything else in the window"));
    testsupport::SettleLayout();
    EXPECT_EQ(d.minimumSizeHint(), smallest);
    d.DestroyWindow();
}

// The buttons of a group share the width the widest of them needs, at the left of their columns however wide
// other rows make those, and follow a caption that grows or shrinks once the window is shown, a hidden one
// taking no part until it is shown; a caption keeps the style's margin from its frame.
TEST(DialogLayoutTest, ButtonsOfAGroupShareTheWidestNeedAndFollowTheirCaptions)
{
    const Template group{105,
                         "Group",
                         120,
                         60,
                         {
                             {2050, Kind::PushButton, "Read", 0, {0, 0}},
                             {2051, Kind::PushButton, "Write values", 0, {0, 1}},
                             {2052, Kind::PushButton, "Hidden", Hidden, {0, 2}},
                             {2053, Kind::Label, "A label much wider than the buttons", 0, {1, 0}},
                             {2054, Kind::Edit, "", 0, {1, 1}},
                         },
                         {{2050, 2051, 2052}}};
    Dialog d(group);
    d.CreateModeless();
    testsupport::SettleLayout();
    const auto widths = [&] { return std::vector<int>{GeometryIn(d, 2050).width(), GeometryIn(d, 2051).width()}; };
    const auto need = [&](int id) { return d.Item<QPushButton>(id)->sizeHint().width(); };
    const int own = need(2051);
    ASSERT_GT(own, need(2050));
    const int column = GeometryIn(d, 2053).width();
    ASSERT_GT(column, own);
    EXPECT_EQ(widths(), (std::vector<int>{own, own}));
    EXPECT_EQ(GeometryIn(d, 2050).left(), GeometryIn(d, 2053).left());
    EXPECT_EQ(GeometryIn(d, 2051).left(), GeometryIn(d, 2054).left());

    d.SetDlgItemText(2051, QStringLiteral("Write the parameters to the machine at once"));
    testsupport::SettleLayout();
    const int grown = GeometryIn(d, 2051).width();
    EXPECT_GT(grown, column);
    EXPECT_EQ(widths(), (std::vector<int>{grown, grown}));
    auto tight = testsupport::FindTightCaptions(d);
    EXPECT_TRUE(tight.empty()) << testsupport::Describe(tight).toStdString();

    d.SetDlgItemText(2051, QStringLiteral("Write values"));
    d.SetDlgItemText(2052, QStringLiteral("Shown with a caption longer than the label"));
    testsupport::SettleLayout();
    EXPECT_EQ(widths(), (std::vector<int>{own, own})) << "a hidden button takes no part";
    d.ShowItem(2052, true);
    testsupport::SettleLayout();
    EXPECT_GT(GeometryIn(d, 2052).width(), column);
    EXPECT_EQ(widths(), (std::vector<int>(2, GeometryIn(d, 2052).width())));
    tight = testsupport::FindTightCaptions(d);
    EXPECT_TRUE(tight.empty()) << testsupport::Describe(tight).toStdString();
    d.DestroyWindow();
}

// A field that takes its row's free width grows with the window, the button after it standing at the
// window's edge; a text written into an edit shows from its first character, however long it is.
TEST(DialogLayoutTest, AStretchedFieldTakesTheFreeWidthAndAWrittenTextShowsFromItsStart)
{
    const Template row{106,
                       "Row",
                       120,
                       40,
                       {
                           {2060, Kind::PushButton, "Add", 0, {0, 0}},
                           {2061, Kind::Edit, "", ReadOnly | Stretch, {0, 1}},
                           {2062, Kind::PushButton, "Update", 0, {0, 2}},
                           {2063, Kind::Label, "Static", 0, {1, 0, 1, 3}},
                       }};
    Dialog d(row);
    d.CreateModeless();
    testsupport::SettleLayout();
    const QRect add = GeometryIn(d, 2060);
    const QRect field = GeometryIn(d, 2061);
    const int edgeGap = d.width() - GeometryIn(d, 2062).right();
    d.resize(d.width() + 300, d.height());
    testsupport::SettleLayout();
    EXPECT_EQ(GeometryIn(d, 2061).width(), field.width() + 300);
    EXPECT_EQ(d.width() - GeometryIn(d, 2062).right(), edgeGap);
    EXPECT_EQ(GeometryIn(d, 2060), add);

    auto* edit = d.Item<QLineEdit>(2061);
    const QString longName = QStringLiteral("ZaduRodiruFW-").repeated(20) + QStringLiteral("1.00.bin");
    d.SetDlgItemText(2061, longName);
    ASSERT_GT(edit->fontMetrics().horizontalAdvance(longName), edit->width());
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_EQ(edit->cursorPositionAt(QPoint(edit->contentsRect().left() + 1, edit->height() / 2)), 0);
    d.DestroyWindow();
}

// A push button and an edit keep their own width at the left of a column that another row makes wider, and a
// field flagged to stand beside the one before it stands right after it in that column; a control that
// takes the row's free width fills its cells. A value label's new text, however long, moves no control.
TEST(DialogLayoutTest, ControlsKeepTheirOwnWidthInAWiderColumn)
{
    const Template sizes{107,
                         "Sizes",
                         120,
                         60,
                         {
                             {2070, Kind::Label, "A label wider than the controls under it", 0, {0, 0}},
                             {2071, Kind::DropDownList, "", 0, {0, 1}},
                             {2072, Kind::PushButton, "R", 0, {1, 0}},
                             {2073, Kind::Edit, "", 0, {1, 1}},
                             {2074, Kind::Edit, "", Beside, {1, 1}},
                             {2075, Kind::Label, "", Value, {2, 0}},
                             {2076, Kind::Label, "Next", 0, {2, 1}},
                             {2077, Kind::Edit, "", Stretch, {3, 0}},
                         }};
    Dialog d(sizes);
    d.CreateModeless();
    for (int id : {2073, 2074})
        d.SizeEditToText(id, QStringLiteral("10"));
    d.AddString(2071, QStringLiteral("A list entry wider than two small fields"));
    testsupport::SettleLayout();
    const QRect label = GeometryIn(d, 2070);
    const QRect r = GeometryIn(d, 2072);
    EXPECT_EQ(r.left(), label.left());
    EXPECT_EQ(r.width(), d.Item<QPushButton>(2072)->sizeHint().width());
    EXPECT_LT(r.width(), label.width());
    const QRect x = GeometryIn(d, 2073);
    const QRect y = GeometryIn(d, 2074);
    EXPECT_EQ(x.left(), GeometryIn(d, 2071).left());
    EXPECT_EQ(y.left(), x.right() + 1 + d.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    EXPECT_LT(y.right(), GeometryIn(d, 2071).right()) << "both fields in the list's column";
    EXPECT_EQ(GeometryIn(d, 2077).width(), label.width()) << "the stretched field fills its cell";
    auto oversized = testsupport::FindOversizedControls(d);
    EXPECT_TRUE(oversized.empty()) << testsupport::Describe(oversized).toStdString();

    const auto moved = testsupport::FindControlsMovedBy(d, [&] {
        d.SetDlgItemText(2075, QStringLiteral("A value much longer than the label above it, and longer still"));
    });
    EXPECT_TRUE(moved.empty()) << testsupport::Describe(moved).toStdString();
    d.DestroyWindow();
}

// Over several columns too, a push button and an edit keep their own widths at the left of their cells, and a
// range label beside its field stands right after it. Only a field flagged to stretch, a read-only field the
// program writes a path into and a picture button without a caption fill the cells.
TEST(DialogLayoutTest, ControlsOverSeveralColumnsKeepTheirOwnWidth)
{
    const Template spans{110,
                         "Spans",
                         120,
                         60,
                         {
                             {2090, Kind::Label, "Times", 0, {0, 0}},
                             {2091, Kind::Edit, "", 0, {0, 1, 1, 3}},
                             {2092, Kind::Label, "(1~999)", Beside, {0, 1, 1, 3}},
                             {2093, Kind::PushButton, "Save", 0, {1, 1, 1, 2}},
                             {2094, Kind::Edit, "", Stretch, {2, 1, 1, 3}},
                             {2095, Kind::Edit, "", ReadOnly, {3, 1, 1, 3}},
                             {2096, Kind::PushButton, "", 0, {4, 1, 1, 2}},
                             {2097, Kind::DropDownList, "", 0, {5, 1}},
                             {2098, Kind::DropDownList, "", 0, {5, 2}},
                             {2099, Kind::DropDownList, "", 0, {5, 3}},
                         }};
    Dialog d(spans);
    d.CreateModeless();
    for (int id : {2097, 2098, 2099})
        d.AddString(id, QStringLiteral("A list entry wider than a button"));
    testsupport::SettleLayout();
    const int left = GeometryIn(d, 2097).left();
    const int right = GeometryIn(d, 2099).right();
    const QRect field = GeometryIn(d, 2091);
    const QRect range = GeometryIn(d, 2092);
    EXPECT_EQ(field.left(), left);
    EXPECT_EQ(field.width(), d.Item<QLineEdit>(2091)->sizeHint().width());
    EXPECT_EQ(range.left(), field.right() + 1 + d.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing))
        << "the range label right after its field";
    const QRect save = GeometryIn(d, 2093);
    EXPECT_EQ(save.left(), left);
    EXPECT_EQ(save.width(), d.Item<QPushButton>(2093)->sizeHint().width());
    for (int id : {2094, 2095}) {
        EXPECT_EQ(GeometryIn(d, id).left(), left) << id;
        EXPECT_EQ(GeometryIn(d, id).right(), right) << id << " fills its three columns";
    }
    EXPECT_EQ(GeometryIn(d, 2096).right(), GeometryIn(d, 2098).right()) << "the picture fills its two columns";
    auto oversized = testsupport::FindOversizedControls(d);
    EXPECT_TRUE(oversized.empty()) << testsupport::Describe(oversized).toStdString();
    d.DestroyWindow();
}

// A field that takes the row's free width over two columns widens the later one: a control of another row in
// that column stays where it is when the window widens. A label in another column than a centred header's,
// under it, keeps its own alignment, while the field in the header's column stands centred under it.
TEST(DialogLayoutTest, AStretchOverTwoColumnsAndLabelsUnderAHeaderKeepTheirPlaces)
{
    const Template columns{108,
                           "Spans",
                           120,
                           60,
                           {
                               {2080, Kind::LabelCenter, "Suggestion", 0, {0, 1}},
                               {2081, Kind::Label, "Width", 0, {1, 0}},
                               {2082, Kind::Edit, "", 0, {1, 1}},
                               {2083, Kind::Label, "H", 0, {2, 0}},
                               {2084, Kind::Edit, "", 0, {2, 1}},
                               {2085, Kind::Edit, "", ReadOnly | Stretch, {3, 2, 1, 2}},
                               {2086, Kind::PushButton, "Set", 0, {4, 3}},
                               {2087, Kind::PushButton, "Reset", 0, {4, 2}},
                           }};
    Dialog d(columns);
    d.CreateModeless();
    for (int id : {2082, 2084})
        d.SizeEditToText(id, QStringLiteral("00000"));
    testsupport::SettleLayout();
    EXPECT_EQ(GeometryIn(d, 2083).left(), GeometryIn(d, 2081).left()) << "H keeps its left alignment";
    const auto offCentre = testsupport::FindOffCentreHeaders(d);
    EXPECT_TRUE(offCentre.empty()) << testsupport::Describe(offCentre).toStdString();

    const QRect set = GeometryIn(d, 2086);
    const QRect reset = GeometryIn(d, 2087);
    const int field = GeometryIn(d, 2085).width();
    d.resize(d.width() + 200, d.height());
    testsupport::SettleLayout();
    EXPECT_EQ(GeometryIn(d, 2085).width(), field + 200);
    EXPECT_EQ(GeometryIn(d, 2086), set) << "the button in the stretched field's later column stays";
    EXPECT_EQ(GeometryIn(d, 2087), reset);
    d.DestroyWindow();
}

// Runs of columns spaced evenly: fields with their arrows at one pitch, however wide a button over one run and
// a label over two are.
TEST(DialogLayoutTest, ColumnsSpacedEvenlyKeepTheirFieldsAtOnePitch)
{
    Template runs{109, "Runs", 120, 60, {}};
    runs.controls.push_back({2090, Kind::PushButton, "A wide button over one run", 0, {0, 3, 1, 2}});
    runs.controls.push_back({2091, Kind::Label, "A label over two runs and more", 0, {2, 1, 1, 4}});
    for (int h = 0; h < 4; ++h) {
        runs.controls.push_back({2100 + 2 * h, Kind::Edit, "", 0, {1, 1 + 2 * h}});
        runs.controls.push_back({2101 + 2 * h, Kind::UpDown, "", 0, {1, 2 + 2 * h}});
    }
    Dialog d(runs);
    d.CreateModeless();
    for (int h = 0; h < 4; ++h)
        d.SizeEditToText(2100 + 2 * h, QStringLiteral("-0.0"));
    testsupport::SettleLayout();
    ASSERT_FALSE(testsupport::FindUnevenRows(d).empty()) << "the wide button widens one run";
    d.SpaceColumnsEvenly(1, 2, 4);
    testsupport::SettleLayout();
    const auto uneven = testsupport::FindUnevenRows(d);
    EXPECT_TRUE(uneven.empty()) << testsupport::Describe(uneven).toStdString();
    const int pitch = GeometryIn(d, 2102).left() - GeometryIn(d, 2100).left();
    EXPECT_GE(pitch, GeometryIn(d, 2090).width() + d.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    d.DestroyWindow();
}

// A tab control, the host of the pages, takes what the window adds; the rows below it stay at the bottom.
TEST(DialogLayoutTest, ATabControlTakesTheSpaceAGrownWindowAdds)
{
    const Template host{102,
                        "Host",
                        120,
                        80,
                        {
                            {2010, Kind::PushButton, "Open", 0, {0, 0}},
                            {2011, Kind::Tab, "", 0, {1, 0, 1, 2}},
                            {2012, Kind::Label, "Static", 0, {2, 0, 1, 2}},
                        }};
    Dialog d(host);
    d.CreateModeless();
    testsupport::SettleLayout();
    const QRect open = GeometryIn(d, 2010);
    const QRect tab = GeometryIn(d, 2011);
    const int statusGap = d.height() - GeometryIn(d, 2012).top();
    d.resize(d.width() + 300, d.height() + 200);
    testsupport::SettleLayout();
    EXPECT_EQ(GeometryIn(d, 2010), open);
    EXPECT_EQ(GeometryIn(d, 2011).size(), tab.size() + QSize(300, 200));
    EXPECT_EQ(d.height() - GeometryIn(d, 2012).top(), statusGap);
    d.DestroyWindow();
}

TEST(FileDialogTest, FilterStringsBecomeNameFiltersAndMalformedEntriesAreDropped)
{
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Pcl File (*.pcl)|*.pcl|Supports Files (*.*)|*.*||", {"Pcl File (*.pcl)", "Supports Files (*.*)"}},
        {"JPEG(*.jpg;*.jpe)|*.jpg;*.jpe|\tPNG(*.png)|*.png", {"JPEG(*.jpg *.jpe)", "PNG(*.png)"}},
        {"Pictures|*.png;*.bmp|Old (*.tif)|*.tiff||", {"Pictures (*.png *.bmp)", "Old (*.tiff)"}},
        {"Name only|", {}},
        {"", {}},
        {"A|*.a|B", {"A (*.a)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDialog::ParseFilter(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

TEST(FileDialogTest, AnswersQueuedByTestsAndTheirParts)
{
    test::EnableAutoAnswers();
    test::SetNextFileName(QStringLiteral("/jobs/a.b/poster.pcl"));
    FileDialog open(true, {}, {}, OFN_READONLY, QStringLiteral("Pcl File (*.pcl)|*.pcl||"));
    open.SetInitialFolder(QStringLiteral("/jobs"));
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetFileName(), "poster.pcl");
    EXPECT_EQ(open.GetFileTitle(), "poster");
    EXPECT_EQ(open.GetFileExt(), "pcl");
    EXPECT_EQ(open.GetFolderPath(), "/jobs/a.b");
    EXPECT_EQ(test::LastFileDialogFolder(), "/jobs");

    FileDialog cancelled(true);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);  // nothing queued: auto answers cancel
}

TEST(MessageBoxTest, WorkersBoxIsShownOnTheUiThreadOwnedByTheActiveWindow)
{
    // No auto answers in this test: the real box, asked for by a worker and answered by a click from the
    // box's own event loop.
    struct RealBoxes {
        RealBoxes() { test::EnableAutoAnswers(false); }
        ~RealBoxes() { test::EnableAutoAnswers(); }
    } realBoxes;
    test::ClearMessages();
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Seen {
        bool shown = false;
        bool onUiThread = false;
        QWidget* owner = nullptr;
        QString text;
    } seen;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || seen.shown)
            return;
        seen = {true, box->thread() == QApplication::instance()->thread(), box->parentWidget(), box->text()};
        box->button(QMessageBox::No)->click();
    });
    answerer.start(10);
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = AfxMessageBox(QStringLiteral("from a worker"), MB_YESNO); });
    const bool answered = test::WaitUntil([&] { return answer.load() != 0; });
    worker.join();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.onUiThread);
    EXPECT_EQ(seen.owner, &window);
    EXPECT_EQ(seen.text, "from a worker");
    EXPECT_EQ(answer.load(), IDNO);
}

TEST(MessageBoxTest, QueuedAnswersThenTheDefaultButton)
{
    test::EnableAutoAnswers();
    test::ClearMessages();
    test::SetNextAnswer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("first?"), {}, MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("second?"), {}, MB_YESNO), IDYES);
    EXPECT_EQ(test::ShownMessages(), QStringList({"first?", "second?"}));
}

}  // namespace
