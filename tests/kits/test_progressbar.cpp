// The gradient progress bar: drawn into a picture at 0, 42 and 100 % and its colours sampled; its percent
// text by format; moved by a worker through the dialog layer.
#include "common/LogFont.h"
#include "kits/CProgressCtrlX.h"
#include "platform/ui/Dialog.h"
#include "tests/support/RenderWidget.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Set up as the parameter backup page sets its bar.
void PageSetUp(CProgressCtrlX& bar, int weight = 700)
{
    bar.setFont(MakeLogFont("Arial", 0, weight));
    bar.SetTextFormat("%d%%");
    bar.SetTextColor(QColor(255, 255, 255), QColor(0, 0, 0));
    bar.SetGradientColors(QColor(0, 0, 255), QColor(0, 0, 128));
    bar.setRange(0, 100);
}

// Nothing of the bar is red: a pixel left unpainted shows.
QImage Render(QWidget& w) { return testsupport::RenderWidget(w, Qt::red); }

bool IsWhite(QColor c) { return c.red() > 225 && c.green() > 225 && c.blue() > 225; }
bool IsBlack(QColor c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; }
bool IsBarBlue(QColor c) { return c.red() < 30 && c.green() < 30 && c.blue() > 110; }

// Pixels of `image` between the columns [x0, x1) that `test` accepts.
int Count(const QImage& image, int x0, int x1, const std::function<bool(QColor)>& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

}  // namespace

TEST(CProgressCtrlX, DrawnAt0And42And100PercentWithItsColours)
{
    // Narrow, so that at 42 % the end of the bar cuts through the centred text.
    constexpr int kWidth = 66, kHeight = 20, kInside = kWidth - 2;
    CProgressCtrlX bar;
    PageSetUp(bar);
    bar.resize(kWidth, kHeight);

    bar.setValue(0);
    QImage image = Render(bar);
    EXPECT_EQ(bar.text(), "0%");
    EXPECT_EQ(Count(image, 0, kWidth, IsBarBlue), 0);
    EXPECT_GT(Count(image, 0, kWidth, IsBlack), 5);
    EXPECT_EQ(Count(image, 0, kWidth, [](QColor c) { return c == QColor(Qt::red); }), 0);

    bar.setValue(42);
    image = Render(bar);
    EXPECT_EQ(bar.text(), "42%");
    const int end = 1 + kInside * 42 / 100;  // the first column past the filled part
    // Along the top row inside the frame (above the text): the gradient over the whole length, of which
    // the filled part shows the left 42 %.
    const QColor first = image.pixelColor(1, 1), last = image.pixelColor(end - 1, 1);
    EXPECT_TRUE(IsBarBlue(first) && IsBarBlue(last));
    EXPECT_NEAR(first.blue(), 255, 4);
    EXPECT_NEAR(last.blue(), 255 - 127 * 42 / 100, 6);
    EXPECT_FALSE(IsBarBlue(image.pixelColor(end, 1)));
    EXPECT_EQ(Count(image, end, kWidth, IsBarBlue), 0);
    // The text: white over the bar, black over the rest, and never the other way round.
    EXPECT_GT(Count(image, 1, end, IsWhite), 3);
    EXPECT_EQ(Count(image, 1, end, IsBlack), 0);
    EXPECT_GT(Count(image, end, kWidth - 1, IsBlack), 3);

    bar.setValue(100);
    image = Render(bar);
    EXPECT_EQ(bar.text(), "100%");
    EXPECT_NEAR(image.pixelColor(1, 1).blue(), 255, 4);
    EXPECT_NEAR(image.pixelColor(kWidth - 2, 1).blue(), 128, 4);
    EXPECT_TRUE(IsBarBlue(image.pixelColor(kWidth - 2, kHeight - 2)));
    EXPECT_GT(Count(image, 1, kWidth - 1, IsWhite), 5);
    EXPECT_EQ(Count(image, 0, kWidth, IsBlack), 0);
}

TEST(CProgressCtrlX, TheTextIsDrawnInTheBarsFont)
{
    auto ink = [](int weight) {
        CProgressCtrlX bar;
        PageSetUp(bar, weight);
        bar.resize(120, 24);
        bar.setValue(0);
        return Count(Render(bar), 1, 119, IsBlack);
    };
    const int normal = ink(400), bold = ink(700);
    EXPECT_GT(normal, 5);
    EXPECT_GT(bold, normal * 11 / 10);
}

TEST(CProgressCtrlX, PercentOfTheRangeThroughTheFormat)
{
    struct Case {
        int lower, upper, pos;
        const char* format;
        const char* text;
    };
    for (const Case c :
         {Case{0, 100, 42, "%d%%", "42%"}, Case{50, 250, 134, "%d%%", "42%"}, Case{0, 3, 2, "%d%%", "66%"},
          Case{0, 100, 7, "Done %d of 100%", "Done 7 of 100%"}, Case{0, 100, 7, "%s %x %%%d", "%s %x %7"},
          Case{0, 100, 7, "", ""}, Case{5, 5, 5, "%d%%", "0%"}, Case{-100, 100, 0, "%d%%", "50%"}}) {
        SCOPED_TRACE(c.format);
        CProgressCtrlX bar;
        bar.setRange(c.lower, c.upper);
        bar.setValue(c.pos);
        bar.SetTextFormat(c.format);
        EXPECT_EQ(bar.text(), c.text) << c.lower << ".." << c.upper << " at " << c.pos;
    }
}

TEST(CProgressCtrlX, AWorkerMovesItThroughTheDialogLayer)
{
    constexpr int kBar = 1132;
    const ui::Template page{145, "", 200, 60, {{kBar, ui::Kind::Progress, "", 0, {0, 0}, 0, ui::make<CProgressCtrlX>}}};
    ui::Dialog d(page);
    d.CreateModeless();
    auto* bar = d.Item<CProgressCtrlX>(kBar);
    ASSERT_NE(bar, nullptr);
    PageSetUp(*bar);
    d.SetProgressRange(kBar, 0, 100);
    d.SetProgressPos(kBar, 100);
    d.BeginThread([&] {
        d.SetProgressRange(kBar, 0, 200);
        d.SetProgressPos(kBar, 84);
    });
    d.JoinWorkers();
    EXPECT_EQ(bar->value(), 84);
    EXPECT_EQ(bar->maximum(), 200);
    EXPECT_EQ(bar->text(), "42%");
    d.DestroyWindow();
}
