// The owner-drawn popup menu: its items and pictures, the command it returns, and the pictures shipped
// for the varnish mark maker.
#include "kits/BCMenu.h"
#include "kits/ResourceBitmaps.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Fills the menu from a four-item template of command id and text, in that order; the tests below
// find items by these ids and positions, so changing one changes what they check.
void LoadRotationMenu(BCMenu& menu)
{
    menu.LoadMenu({{32779, QStringLiteral("0")},
                   {32775, QStringLiteral("90")},
                   {32776, QStringLiteral("180")},
                   {32777, QStringLiteral("270")}});
}

// Runs `act` on the popup once it is open, then returns what TrackPopupMenu returned.
unsigned TrackWith(BCMenu& menu, unsigned flags, const std::function<void(BCMenu&)>& act)
{
    // Set only inside the timer, so if TrackPopupMenu returned without running the event loop the
    // act never touched the popup and the check below fails instead of passing on a default
    // result.
    bool acted = false;
    // A zero-delay timer fires only once events are processed, and the next such point here is
    // inside TrackPopupMenu, so the act runs while the popup is open.
    QTimer::singleShot(0, [&] {
        acted = true;
        act(menu);
        // Whatever the act did, the popup does not stay open past it.
        QTimer::singleShot(0, &menu, [&menu] { menu.close(); });
    });
    // The result is the chosen item's command, or zero when nothing was chosen, as the tracks in
    // the test below check.
    const unsigned chosen = menu.TrackPopupMenu(flags, 100, 100);
    EXPECT_TRUE(acted);
    return chosen;
}

// Looks the item up by the command id kept in its action data; with duplicate ids the loop keeps
// the last match.
void ClickItem(BCMenu& menu, unsigned id, Qt::MouseButton button)
{
    QAction* item = nullptr;
    for (QAction* action : menu.actions())
        if (action->data().toUInt() == id)
            item = action;
    // An ASSERT in a void helper only returns from the helper; the popup is still closed by
    // TrackWith's second timer, so the track ends and returns zero.
    ASSERT_NE(item, nullptr);
    const QPoint at = menu.actionGeometry(item).center();
    // The move makes the item the active one before the press and release. The release reports no
    // buttons held, so the popup sees one finished click of `button`.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(menu.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&menu, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(menu.mapToGlobal(at)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(&menu, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(menu.mapToGlobal(at)), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&menu, &release);
}

}  // namespace

TEST(BCMenu, TemplateItemsKeepTheirOrderAndCommands)
{
    BCMenu menu;
    LoadRotationMenu(menu);
    // Four template items give a count of four; index 4 is past the end and reads 0 instead of
    // failing.
    ASSERT_EQ(menu.GetMenuItemCount(), 4);
    EXPECT_EQ(menu.GetMenuItemID(0), 32779u);
    EXPECT_EQ(menu.GetMenuItemID(3), 32777u);
    EXPECT_EQ(menu.GetMenuItemID(4), 0u);
    EXPECT_EQ(menu.GetMenuString(32776), QStringLiteral("180"));

    // A separator takes a position with id 0, so the count becomes 5 and index 4 reads 0; a string
    // item with command 0 is refused and adds nothing.
    EXPECT_TRUE(menu.AppendMenu(BCMenu::MF_SEPARATOR));
    EXPECT_FALSE(menu.AppendMenu(BCMenu::MF_STRING, 0, QStringLiteral("no command")));
    EXPECT_EQ(menu.GetMenuItemCount(), 5);
    EXPECT_EQ(menu.GetMenuItemID(4), 0u);
}

TEST(BCMenu, ItemPicturesComeFromTheBitmapResourcesWithTheirGreyLeftOut)
{
    constexpr int kId = 9500;
    // A blue dot on a grey fill: the grey corner must come back with alpha 0 while the blue dot
    // keeps its colour, so only the grey is made see-through.
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(QColor(0xC0, 0xC0, 0xC0));
    picture.setPixelColor(10, 10, Qt::blue);
    RegisterResourceBitmap(kId, picture);

    BCMenu menu;
    LoadRotationMenu(menu);
    // An empty text keeps the item's own text, as the check on "90" below shows; an id that no
    // item carries returns false.
    EXPECT_TRUE(menu.ModifyODMenu(QString(), 32775, kId));
    EXPECT_FALSE(menu.ModifyODMenu(QString(), 1234, kId));
    const QImage shown = menu.GetMenuItemPicture(32775);
    ASSERT_EQ(shown.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(menu.GetMenuString(32775), QStringLiteral("90"));

    // A missing bitmap leaves the item without a picture; a text replaces the item's text.
    EXPECT_TRUE(menu.ModifyODMenu(QStringLiteral("ninety"), 32775, kId + 1));
    EXPECT_TRUE(menu.GetMenuItemPicture(32775).isNull());
    EXPECT_EQ(menu.GetMenuString(32775), QStringLiteral("ninety"));
    // Puts an empty image back under the id so the registration made above does not reach other
    // tests.
    RegisterResourceBitmap(kId, QImage());
}

TEST(BCMenu, TrackPopupMenuReturnsTheChosenCommandOrZero)
{
    // TPM_RIGHTBUTTON lets the right button choose as well as the left, as the second track shows;
    // the last track leaves it out.
    constexpr unsigned kFlags = BCMenu::TPM_LEFTALIGN | BCMenu::TPM_RETURNCMD | BCMenu::TPM_RIGHTBUTTON;
    BCMenu menu;
    LoadRotationMenu(menu);

    EXPECT_EQ(TrackWith(menu, kFlags, [](BCMenu& m) { ClickItem(m, 32776, Qt::LeftButton); }), 32776u);
    EXPECT_EQ(TrackWith(menu, kFlags, [](BCMenu& m) { ClickItem(m, 32777, Qt::RightButton); }), 32777u);
    EXPECT_EQ(TrackWith(menu, kFlags,
                        [](BCMenu& m) {
                            // Escape closes the popup with no choice, which returns 0.
                            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                            QApplication::sendEvent(&m, &escape);
                        }),
              0u);
    // Without TPM_RIGHTBUTTON the right button chooses nothing.
    EXPECT_EQ(TrackWith(menu, BCMenu::TPM_RETURNCMD, [](BCMenu& m) { ClickItem(m, 32775, Qt::RightButton); }), 0u);

    BCMenu empty;
    // No timer is set here: a menu with no items must return 0 at once rather than wait for input.
    EXPECT_EQ(empty.TrackPopupMenu(kFlags, 0, 0), 0u);
}

TEST(BCMenu, ShippedMarkMakerPicturesAre32x32OnLightGrey)
{
    // Each shipped file is registered under its id, read back, and its registration cleared; no
    // alpha channel means the grey corner is real pixels, not transparency.
    for (int id : {130, 131, 132, 134, 136}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(RegisterResourceBitmapFile(id, QStringLiteral(":/glazer/%1.png").arg(id)));
        const QImage picture = LoadResourceBitmap(id);
        EXPECT_EQ(picture.size(), QSize(32, 32));
        EXPECT_FALSE(picture.hasAlphaChannel());
        EXPECT_EQ(picture.pixelColor(0, 0), QColor(0xC0, 0xC0, 0xC0));
        RegisterResourceBitmap(id, QImage());
    }
    // The turned figures are the standing one turned clockwise.
    const QImage standing(QStringLiteral(":/glazer/130.png"));
    // In image coordinates, with y pointing down, rotate(90) turns clockwise; two and three
    // products give 180 and 270. Both sides go to RGB32 so the pixels are compared, not the stored
    // formats.
    const QTransform turn = QTransform().rotate(90);
    EXPECT_EQ(QImage(QStringLiteral(":/glazer/131.png")).convertToFormat(QImage::Format_RGB32),
              standing.transformed(turn).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(QImage(QStringLiteral(":/glazer/132.png")).convertToFormat(QImage::Format_RGB32),
              standing.transformed(turn * turn).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(QImage(QStringLiteral(":/glazer/134.png")).convertToFormat(QImage::Format_RGB32),
              standing.transformed(turn * turn * turn).convertToFormat(QImage::Format_RGB32));
    // 128 is checked for size only.
    EXPECT_EQ(QImage(QStringLiteral(":/glazer/128.png")).size(), QSize(32, 32));
    // A path that names no file makes registration fail.
    EXPECT_FALSE(RegisterResourceBitmapFile(131, QStringLiteral(":/glazer/none.png")));
}
