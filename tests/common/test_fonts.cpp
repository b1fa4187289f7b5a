// The fonts the programs ask for resolve to the families the project installs (tools/deps), so every
// machine draws the same texts at the same widths: the dialogs' DejaVu Sans, "Arial" as its metric-compatible
// free family, and the Traditional Chinese characters of both from WenQuanYi Micro Hei.
#include "common/LogFont.h"
#include "platform/ui/Dialog.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <set>

namespace {

// The families that draw `text` in `font`, fallbacks included.
std::set<QString> FamiliesDrawing(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::set<QString> families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families.insert(run.rawFont().familyName());
    return families;
}

TEST(FontMatching, TheProgramsFontsAreTheInstalledFamilies)
{
    const QFont dialog = ui::DialogFont();
    EXPECT_EQ(QFontInfo(dialog).family(), "DejaVu Sans");
    const QFont arial = MakeLogFont(QStringLiteral("Arial"), 15, 400);
    EXPECT_EQ(QFontInfo(arial).family(), "Liberation Sans");
    const QFont arial24 = MakeLogFont(QStringLiteral("Arial"), 24, 0);
    EXPECT_EQ(QFontInfo(arial24).family(), "Liberation Sans");

    EXPECT_EQ(FamiliesDrawing(QStringLiteral("Send Job"), arial), std::set<QString>{"Liberation Sans"});
    // The Chinese pages' picture buttons: the face's missing characters from the dialogs' Chinese family.
    EXPECT_EQ(FamiliesDrawing(QStringLiteral("讀取 DPI"), arial),
              (std::set<QString>{"Liberation Sans", ui::kChineseFontFamily}));
    EXPECT_EQ(FamiliesDrawing(QStringLiteral("列印設定"), dialog), std::set<QString>{ui::kChineseFontFamily});
    EXPECT_EQ(FamiliesDrawing(QStringLiteral("影像 DPI"), dialog),
              (std::set<QString>{"DejaVu Sans", ui::kChineseFontFamily}));
}

TEST(FontMatching, AFontAskedForAgainFollowsTheApplicationFont)
{
    // Asked for twice, a font is the same; made from the default size, it follows a new application font.
    EXPECT_EQ(MakeLogFont(QStringLiteral("Arial"), 15, 700), MakeLogFont(QStringLiteral("Arial"), 15, 700));
    const QFont application = QGuiApplication::font();
    QFont larger = application;
    larger.setPixelSize(31);
    QGuiApplication::setFont(larger);
    const QFont followed = MakeLogFont(QStringLiteral("Arial"), 0, 400);
    QGuiApplication::setFont(application);
    EXPECT_EQ(followed.pixelSize(), 31);
    EXPECT_NE(MakeLogFont(QStringLiteral("Arial"), 0, 400).pixelSize(), 31);
}

}  // namespace
