// Picture loading with turns, mirrors and scaling.
#include "kits/CEnBitmap.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempFolder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// 3 x 2 pixels, each its own colour:  r g b / c m y
QImage SixPixels()
{
    // Pixel i goes to column i % 3 and row i / 3, so i = 4 (magenta) lands at (1, 1).
    QImage image(3, 2, QImage::Format_RGB32);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
    for (int i = 0; i < 6; ++i)
        image.setPixelColor(i % 3, i / 3, colours[i]);
    return image;
}

// The picture's pixels row by row, as the first letters of their colours.
std::string Letters(const QImage& image)
{
    // Rows are joined by '/' and any colour outside the six gives '?', so a pixel blended or left
    // unset by a turn or flip shows up in the string instead of matching.
    std::string out;
    for (int y = 0; y < image.height(); ++y) {
        if (y)
            out += '/';
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            out += c == QColor(Qt::red)       ? 'r'
                   : c == QColor(Qt::green)   ? 'g'
                   : c == QColor(Qt::blue)    ? 'b'
                   : c == QColor(Qt::cyan)    ? 'c'
                   : c == QColor(Qt::magenta) ? 'm'
                   : c == QColor(Qt::yellow)  ? 'y'
                                              : '?';
        }
    }
    return out;
}

}  // namespace

TEST(CEnBitmap, TurnsAndMirrorsMoveEveryPixel)
{
    struct Case {
        int degrees;
        bool flipH, flipV;
        const char* expected;
    };
    // For 90, the turned top row is the old left column read from the bottom, c then r, giving
    // "cr/mg/yb". The -90 case equals 270 and 450 equals 90, so angles wrap by whole turns, and
    // flipping both ways gives the same pixels as a 180 turn.
    for (const Case c :
         {Case{0, false, false, "rgb/cmy"}, Case{90, false, false, "cr/mg/yb"}, Case{180, false, false, "ymc/bgr"},
          Case{270, false, false, "by/gm/rc"}, Case{-90, false, false, "by/gm/rc"}, Case{450, false, false, "cr/mg/yb"},
          Case{0, true, false, "bgr/ymc"}, Case{0, false, true, "cmy/rgb"}, Case{0, true, true, "ymc/bgr"}}) {
        SCOPED_TRACE(testing::Message() << c.degrees << " " << c.flipH << c.flipV);
        CEnBitmap bitmap;
        ASSERT_TRUE(bitmap.SetImage(SixPixels()));
        ASSERT_TRUE(bitmap.RotateImage(c.degrees));
        ASSERT_TRUE(bitmap.FlipImage(c.flipH, c.flipV));
        EXPECT_EQ(Letters(bitmap.Image()), c.expected);
    }
}

TEST(CEnBitmap, RefusesWhatItCannotDo)
{
    CEnBitmap empty;
    // Every operation on a bitmap with no picture fails, and SetImage refuses a null image.
    EXPECT_FALSE(empty.RotateImage(90));
    EXPECT_FALSE(empty.FlipImage(true, false));
    EXPECT_FALSE(empty.ResizeImage(0.5));
    EXPECT_FALSE(empty.SetImage(QImage()));

    CEnBitmap bitmap;
    ASSERT_TRUE(bitmap.SetImage(SixPixels()));
    // Only whole quarter turns are accepted; 45 fails.
    EXPECT_FALSE(bitmap.RotateImage(45));
    // Zero, negative, NaN and infinite factors fail, and 1e12 would make a side of 1e14 pixels,
    // beyond the range of an int.
    for (double factor :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e12})
        EXPECT_FALSE(bitmap.ResizeImage(factor)) << factor;
    // The refused calls leave every pixel where it was.
    EXPECT_EQ(Letters(bitmap.Image()), "rgb/cmy");
}

TEST(CEnBitmap, ResizeRoundsAndKeepsAtLeastOnePixel)
{
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    struct Case {
        double factor;
        QSize size;
    };
    // 0.18 of 100 must give 18; 0.001 of 100 is 0.1, which rounds to 0, so the size is held at one
    // pixel.
    for (const Case c : {Case{0.18, {18, 18}}, Case{0.5, {50, 50}}, Case{2.0, {200, 200}}, Case{0.001, {1, 1}}}) {
        CEnBitmap bitmap;
        ASSERT_TRUE(bitmap.SetImage(picture));
        ASSERT_TRUE(bitmap.ResizeImage(c.factor));
        EXPECT_EQ(bitmap.GetSize(), c.size) << c.factor;
        // A single-colour picture must stay blue after scaling, so the scaling blends in no
        // outside colour.
        EXPECT_EQ(bitmap.Image().pixelColor(0, 0), QColor(Qt::blue));
    }
}

TEST(CEnBitmap, LoadsFilesOverItsBackgroundColour)
{
    testsupport::TempFolder folder;
    QImage picture(4, 4, QImage::Format_ARGB32);
    // Only pixel (1, 1) is opaque; every other pixel shows the background that the load paints
    // under it.
    picture.fill(Qt::transparent);
    picture.setPixelColor(1, 1, Qt::red);
    const QString path = QString::fromStdString((folder / "see-through.png").string());
    ASSERT_TRUE(picture.save(path));

    CEnBitmap white;
    // With no colour given, see-through pixels become white; the second load passes 0xC0C0C0 and
    // gets that colour at the corner.
    ASSERT_TRUE(white.LoadImage(path));
    EXPECT_EQ(white.GetSize(), QSize(4, 4));
    EXPECT_EQ(white.Image().pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(white.Image().pixelColor(1, 1), QColor(Qt::red));
    CEnBitmap grey;
    ASSERT_TRUE(grey.LoadImage(path, 0xC0C0C0));
    EXPECT_EQ(grey.Image().pixelColor(0, 0), QColor(0xC0, 0xC0, 0xC0));

    // Fifteen bytes of a JPEG start with nothing after them, and a file of zero bytes.
    testsupport::WriteBytes(folder / "broken.jpg", std::string("\xFF\xD8\xFF\xE0 truncated", 15));
    testsupport::WriteBytes(folder / "empty.png", "");
    for (const char* name : {"missing.png", "broken.jpg", "empty.png"}) {
        CEnBitmap bitmap;
        // Each bitmap holds a picture before the failed load, so the empty check shows that a
        // failure clears the old picture instead of keeping it.
        ASSERT_TRUE(bitmap.SetImage(SixPixels()));
        EXPECT_FALSE(bitmap.LoadImage(QString::fromStdString((folder / name).string()))) << name;
        EXPECT_TRUE(bitmap.IsEmpty()) << name;
    }
}

// A FIFO or a device in the place of a picture (a preview that a tool loads as it starts) is no picture, at
// once: a reader of the FIFO would wait for a writer that never comes. A real picture loads after them.
TEST(CEnBitmap, AFifoOrDeviceIsNoPictureAndNothingWaitsOnIt)
{
    testsupport::TempFolder folder;
    const auto fifo = folder / "Default.jpg";
    ASSERT_TRUE(testsupport::MakeFifo(fifo));
    // A link with a picture's name that leads to a device whose reads never reach an end of file.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.jpg");
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const auto real = folder / "real.jpg";
    ASSERT_TRUE(picture.save(QString::fromStdString(real.string())));

    CEnBitmap bitmap;
    // One bitmap serves all three paths and is given a picture before each, so every refusal must
    // empty it again.
    for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/zero"), folder / "zero.jpg"}) {
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(bitmap.SetImage(SixPixels()));
        bool loaded = true;
        // The load must return while no writer ever opens the FIFO.
        EXPECT_TRUE(testsupport::EndsWithoutWaitingOn(
            fifo, [&] { loaded = bitmap.LoadImage(QString::fromStdString(path.string())); }));
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(bitmap.IsEmpty());
    }
    // After three refusals the same bitmap still loads a real file, so a refusal leaves nothing
    // that blocks later loads.
    ASSERT_TRUE(bitmap.LoadImage(QString::fromStdString(real.string())));
    EXPECT_EQ(bitmap.GetSize(), QSize(5, 3));
    const QColor middle = bitmap.Image().pixelColor(2, 1);  // blue, as near as the compression keeps it
    // JPEG is lossy, so the check allows a few steps of error instead of demanding pure blue.
    EXPECT_LE(std::max(middle.red(), middle.green()), 4);
    EXPECT_GE(middle.blue(), 250);
}
