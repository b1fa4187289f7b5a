// The positioner's dialog as it stands in the installed layout: its caption and size, its icon, the window
// it is, the pictures its step buttons and its origin picture show, where its fields lie beside the picture,
// that every text fits its control, and the about box in its context menu.
#include "kits/ResourceBitmaps.h"
#include "markset/CAboutDlg.h"
#include "tests/markset/MarksetFixture.h"
#include "tests/support/FixedSize.h"
#include "tests/support/RenderWidget.h"
#include "tests/support/TextFit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using D = CTolvarMarksetDlg;
using MarksetDialog = MarksetFixture;

bool IsMagenta(QRgb c) { return (c & 0xFFFFFF) == 0xFF00FF; }
bool IsRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80; }
bool IsBlack(QRgb c) { return qRed(c) < 50 && qGreen(c) < 50 && qBlue(c) < 50; }
bool IsBlue(QRgb c) { return qBlue(c) > 120 && qRed(c) < 80 && qGreen(c) < 120; }

// The template's width, and as tall as the picture and the row under it need; the window keeps that size.
TEST_F(MarksetDialog, HasItsCaptionSizeAndIconAndStaysOnTopWithoutMinimiseBox)
{
    D& dlg = NewDialog();
    EXPECT_EQ(dlg.windowTitle(), "Test Pattern Position");
    const QSize templateSize = dlg.MapDialogUnits(173, 97);
    EXPECT_EQ(dlg.width(), templateSize.width());
    EXPECT_GE(dlg.height(), templateSize.height());
    testsupport::ExpectKeepsItsSize(dlg);
    const Qt::WindowFlags flags = dlg.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    const QImage icon = LoadResourceBitmap(D::IDR_MAINFRAME).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(icon.pixel(0, 31)), 0) << "the icon's background is see-through";
    EXPECT_EQ(qAlpha(icon.pixel(16, 16)), 255);
    // The window keeps the icon premultiplied.
    EXPECT_EQ(dlg.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              icon.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    for (int id : {D::IDC_EDT_POS_X, D::IDC_EDT_POS_Y})
        EXPECT_EQ(dlg.Item<QLineEdit>(id)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight) << id;
}

TEST_F(MarksetDialog, PicturesShowTheirSignsAndArrowsOnTheSeeThroughColour)
{
    struct Sample {
        int id;
        QSize size;
        int x, y;
        bool (*is)(QRgb);
        const char* what;
    } samples[] = {
        {D::IDB_PLUS, {24, 24}, 0, 0, IsMagenta, "corner"},
        {D::IDB_PLUS, {24, 24}, 11, 11, IsBlue, "centre"},
        {D::IDB_PLUS, {24, 24}, 11, 6, IsBlue, "upright bar"},
        {D::IDB_PLUS, {24, 24}, 6, 11, IsBlue, "cross bar"},
        {D::IDB_MINUS, {24, 24}, 0, 23, IsMagenta, "corner"},
        {D::IDB_MINUS, {24, 24}, 11, 11, IsBlue, "centre"},
        {D::IDB_MINUS, {24, 24}, 11, 6, IsMagenta, "no upright bar"},
        {D::IDB_MINUS, {24, 24}, 6, 11, IsBlue, "cross bar"},
        {D::IDB_ARROWS, {156, 149}, 134, 127, IsBlack, "origin at the bottom right"},
        {D::IDB_ARROWS, {156, 149}, 142, 127, IsBlack, "origin ring"},
        {D::IDB_ARROWS, {156, 149}, 134, 60, IsRed, "upward shaft above the origin"},
        {D::IDB_ARROWS, {156, 149}, 134, 15, IsRed, "upward head at the top"},
        {D::IDB_ARROWS, {156, 149}, 60, 127, IsRed, "leftward shaft left of the origin"},
        {D::IDB_ARROWS, {156, 149}, 15, 127, IsRed, "leftward head at the left"},
        {D::IDB_ARROWS, {156, 149}, 4, 4, IsMagenta, "top left"},
        {D::IDB_ARROWS, {156, 149}, 60, 60, IsMagenta, "between the arrows"},
        {D::IDB_ARROWS, {156, 149}, 153, 4, IsMagenta, "top right"},
        {D::IDB_ARROWS, {156, 149}, 4, 146, IsMagenta, "bottom left"},
    };
    for (const Sample& s : samples) {
        const QImage picture = LoadResourceBitmap(s.id);
        ASSERT_EQ(picture.size(), s.size) << s.id;
        EXPECT_TRUE(s.is(picture.pixel(s.x, s.y)))
            << s.id << " " << s.what << ": " << std::hex << picture.pixel(s.x, s.y);
    }
}

// The picture stands whole at the top left. The X field lies right of it, level with the upward arrow's
// head; the Y field and its steps lie in one row under the picture's bottom edge, the field at its left
// under the leftward arrow's head; no control covers the picture or another control.
TEST_F(MarksetDialog, TheFieldsLieBesideTheirArrowsAndLeaveThePictureWhole)
{
    D& dlg = NewDialog();
    const QRect window = dlg.rect();
    const QRect picture = dlg.GetDlgItem(D::IDC_PICTURE)->geometry();
    const QImage arrows = LoadResourceBitmap(D::IDB_ARROWS);
    ASSERT_EQ(picture.size(), arrows.size());
    EXPECT_TRUE(window.contains(picture));

    const QRect x = dlg.GetDlgItem(D::IDC_EDT_POS_X)->geometry();
    EXPECT_GT(x.left(), picture.right());
    EXPECT_LT(x.top() - picture.top(), 29) << "level with the upward arrow's head (rows 4 to 29)";

    const QRect y = dlg.GetDlgItem(D::IDC_EDT_POS_Y)->geometry();
    EXPECT_LE(y.left() - picture.left(), 4) << "under the leftward arrow's head (columns 4 to 29)";
    EXPECT_LT(y.center().x(), picture.center().x());
    for (int id : {D::IDC_EDT_POS_Y, D::IDC_BTN_Y_PLUS, D::IDC_BTN_Y_MINUS}) {
        const QRect r = dlg.GetDlgItem(id)->geometry();
        EXPECT_GT(r.top(), picture.bottom()) << id << " under the picture";
        EXPECT_LE(r.right(), picture.right()) << id << " within the picture's width";
        EXPECT_LE(std::abs(r.center().y() - y.center().y()), 1) << id << " level with the Y field";
    }
    EXPECT_LT(y.right(), dlg.GetDlgItem(D::IDC_BTN_Y_PLUS)->geometry().left());
    EXPECT_LT(dlg.GetDlgItem(D::IDC_BTN_Y_PLUS)->geometry().right(), dlg.GetDlgItem(D::IDC_BTN_Y_MINUS)->x());

    const int ids[] = {D::IDC_EDT_POS_X,   D::IDC_BTN_X_PLUS, D::IDC_BTN_X_MINUS, D::IDC_EDT_POS_Y, D::IDC_BTN_Y_PLUS,
                       D::IDC_BTN_Y_MINUS, ui::IDOK};
    for (int id : ids) {
        const QRect r = dlg.GetDlgItem(id)->geometry();
        EXPECT_TRUE(window.contains(r)) << id;
        EXPECT_FALSE(r.intersects(picture)) << id << " covers the picture";
        for (int other : ids)
            EXPECT_TRUE(other == id || !r.intersects(dlg.GetDlgItem(other)->geometry())) << id << " and " << other;
    }

    // Drawn, the arrows show, the picture's see-through colour shows the dialog's face, and every step
    // shows its sign.
    // A dialog face of its own tells the face showing through from a button's own face.
    QPalette palette = dlg.palette();
    palette.setColor(QPalette::Window, QColor(0x30, 0x90, 0x60));
    dlg.setPalette(palette);
    const QImage shown = testsupport::RenderWidget(dlg);
    const QRgb face = dlg.palette().color(QPalette::Window).rgb();
    ASSERT_NE(QColor(face), ToQColor(GetSysColor(COLOR_BTNFACE)));
    EXPECT_TRUE(IsRed(shown.pixel(picture.topLeft() + QPoint(134, 60))));
    EXPECT_TRUE(IsRed(shown.pixel(picture.topLeft() + QPoint(15, 127))));
    for (const QPoint p : {QPoint(60, 60), QPoint(4, 4), QPoint(150, 146)})
        EXPECT_EQ(shown.pixel(picture.topLeft() + p), face)
            << p.x() << "," << p.y() << ": " << std::hex << shown.pixel(picture.topLeft() + p);
    for (int id : {D::IDC_BTN_X_PLUS, D::IDC_BTN_X_MINUS, D::IDC_BTN_Y_PLUS, D::IDC_BTN_Y_MINUS}) {
        const QRect b = dlg.GetDlgItem(id)->geometry();
        EXPECT_TRUE(IsBlue(shown.pixel(b.center()))) << id;
        const bool plus = id == D::IDC_BTN_X_PLUS || id == D::IDC_BTN_Y_PLUS;
        EXPECT_EQ(IsBlue(shown.pixel(b.center() - QPoint(0, 6))), plus) << id << " upright bar";
        EXPECT_FALSE(dlg.Button(id)->GetTextFlag()) << id;
    }
}

// The fields with the widest positions the host's values give: three whole digits and two decimals. The
// tool's texts are fixed English texts, the same in every language.
TEST_F(MarksetDialog, EveryTextFitsItsControlWithTheWidestPositions)
{
    WriteHost(u"PatternNo=1\r\nImgH=100.25\r\nImgW=150.25\r\nPosX=307.49\r\nPosY=299.5\r\n");
    D& dlg = NewDialog();
    Press(dlg, D::IDC_BTN_X_PLUS);
    Press(dlg, D::IDC_BTN_Y_PLUS);
    ASSERT_EQ(dlg.GetDlgItemText(D::IDC_EDT_POS_X), "407.74");
    ASSERT_EQ(dlg.GetDlgItemText(D::IDC_EDT_POS_Y), "449.75");
    const auto cuts = testsupport::FindCutTexts(dlg);
    EXPECT_TRUE(cuts.empty()) << testsupport::Describe(cuts).toStdString();
    const auto faces = testsupport::FindOffPaletteButtons(dlg);
    EXPECT_TRUE(faces.empty()) << testsupport::Describe(faces).toStdString();
    const auto oversized = testsupport::FindOversizedControls(dlg);
    EXPECT_TRUE(oversized.empty()) << testsupport::Describe(oversized).toStdString();
    // The widest position keeps clear of the frame: some pixels free in the text area besides the cursor.
    for (int id : {D::IDC_EDT_POS_X, D::IDC_EDT_POS_Y}) {
        auto* edit = dlg.Item<QLineEdit>(id);
        const QString widest = QStringLiteral("307.49");
        const int free = edit->contentsRect().width() - 2 * 2 - edit->fontMetrics().horizontalAdvance(widest) - 1;
        EXPECT_GE(free, 4) << id;
    }
    // A position out of the print area refused on OK: its plain box shows the tool's name whole.
    dlg.SetDlgItemText(D::IDC_EDT_POS_X, QStringLiteral("-1"));
    int boxes = 0;
    const auto narrow = testsupport::FindNarrowMessageBoxes([&] { dlg.Item<QAbstractButton>(ui::IDOK)->click(); },
                                                            QStringLiteral("TolvarMarkset"), boxes);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(narrow.empty()) << testsupport::Describe(narrow).toStdString();
}

// The template's width, and no taller than its one row of icon, line and OK with the margins around it.
TEST_F(MarksetDialog, TheAboutBoxIsAsTallAsItsLineAndOk)
{
    CAboutDlg about;
    about.CreateModeless();
    testsupport::SettleLayout();
    EXPECT_EQ(about.width(), about.MapDialogUnits(235, 55).width());
    int lowest = 0;
    for (int id : {static_cast<int>(CAboutDlg::IDC_ICON), static_cast<int>(CAboutDlg::IDC_VERSION), ui::IDOK})
        lowest = std::max(lowest, about.GetDlgItem(id)->geometry().bottom());
    EXPECT_LE(about.height() - 1 - lowest, about.layout()->contentsMargins().bottom());
    testsupport::ExpectKeepsItsSize(about);
    about.DestroyWindow();
}

TEST_F(MarksetDialog, TheContextMenuOffersTheAboutBox)
{
    D& dlg = NewDialog();
    QStringList items;
    dlg.SetContextMenuChooser([&](QMenu& menu) -> QAction* {
        for (QAction* a : menu.actions())
            items << a->text();
        return menu.actions().value(0);
    });
    QString caption, version;
    bool iconShown = false;
    std::vector<testsupport::CutText> cuts;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (!about)
            return;
        caption = about->windowTitle();
        version = about->GetDlgItemText(CAboutDlg::IDC_VERSION);
        iconShown = !about->Item<QLabel>(CAboutDlg::IDC_ICON)->pixmap().isNull();
        cuts = testsupport::FindCutTexts(*about);
        about->Item<QAbstractButton>(ui::IDOK)->click();
    });
    // A right click on the picture reaches the dialog.
    QWidget* picture = dlg.GetDlgItem(D::IDC_PICTURE);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), picture->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(picture, &event);
    EXPECT_EQ(items, QStringList{"&About TolvarMarkset..."});
    EXPECT_EQ(caption, "About TolvarMarkset");
    EXPECT_EQ(version, "TolvarMarkset, Version 1.0");
    EXPECT_TRUE(iconShown);
    EXPECT_TRUE(cuts.empty()) << testsupport::Describe(cuts).toStdString();
    EXPECT_EQ(dlg.Result(), -1) << "the positioner stays open";

    // Nothing chosen, no box.
    dlg.SetContextMenuChooser([](QMenu&) -> QAction* { return nullptr; });
    caption.clear();
    QTimer::singleShot(0, [&] {
        if (auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
            caption = about->windowTitle();
            about->EndDialog(ui::IDOK);
        }
    });
    QApplication::sendEvent(picture, &event);
    QApplication::processEvents();
    EXPECT_TRUE(caption.isEmpty());
}

}  // namespace
