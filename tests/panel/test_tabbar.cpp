// The panel's tab bar as the panel starts on a 1280 x 800 screen (this test program's one screen): with every
// page switched on, every tab title shows whole, in each language, with no scroll arrows; the window keeps the
// size it starts with.
#include "kits/CTabCtrlSSL.h"
#include "panel/CDlgQuen.h"
#include "platform/profile.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/FixedSize.h"
#include "tests/support/SimulatorFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The bar's scroll arrows that are shown.
int ScrollArrowsShown(const QTabBar& bar)
{
    int shown = 0;
    for (const QToolButton* arrow : bar.findChildren<QToolButton*>())
        shown += arrow->isVisible() ? 1 : 0;
    return shown;
}

// Whether every tab lies whole inside the bar and the bar inside the tab control, at the width all tabs need.
bool EveryTabShowsWhole(const CTabCtrlSSL& tabs)
{
    const QTabBar& bar = *tabs.tabBar();
    if (bar.width() < bar.sizeHint().width() || !tabs.rect().contains(bar.geometry()))
        return false;
    for (int i = 0; i < bar.count(); ++i)
        if (!bar.rect().contains(bar.tabRect(i)))
            return false;
    return true;
}

// The size the window starts with when its tab titles need no more: the template's, or the least its layout
// takes when that is more.
QSize SmallestStart(const CDlgQuen& dlg) { return dlg.MapDialogUnits(451, 337).expandedTo(dlg.minimumSizeHint()); }

class PanelTabBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::test::EnableAutoAnswers();
        for (const char16_t* key : {u"EnableDlgJob", u"EnableDlgCutter", u"EnableDlgInkId", u"EnableDlgPhvCpe"})
            ASSERT_TRUE(platform::profile::WriteString(sim.MachineInfo(), u"AdvanceSettings", key, u"1"));
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 800));
    }
    void SetLanguage(const char16_t* id)
    {
        ASSERT_TRUE(platform::profile::WriteString(sim.MachineInfo(), u"AdvanceSettings", u"LanguageID", id));
    }

    testsupport::SimulatorFixture sim;
};

TEST_F(PanelTabBar, WithEveryPageSwitchedOnEveryTitleShowsWholeInEachLanguage)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char16_t* language : {u"0", u"1", u"2"}) {
        SCOPED_TRACE(QString::fromStdU16String(language).toStdString());
        SetLanguage(language);
        CDlgQuen dlg;
        dlg.CreateModeless();
        const CTabCtrlSSL& tabs = *dlg.TabControl();
        ASSERT_EQ(tabs.count(), 12);
        EXPECT_EQ(ScrollArrowsShown(*tabs.tabBar()), 0);
        EXPECT_TRUE(EveryTabShowsWhole(tabs)) << "the bar is " << tabs.tabBar()->width() << " px, its tabs need "
                                              << tabs.tabBar()->sizeHint().width() << " px";
        EXPECT_TRUE(screen.contains(dlg.frameGeometry()));
        EXPECT_EQ(dlg.height(), SmallestStart(dlg).height());
        // One size, the one it starts with: no sizing border and no maximise button.
        testsupport::ExpectKeepsItsSize(dlg);
        EXPECT_TRUE(EveryTabShowsWhole(tabs));
        dlg.DestroyWindow();
    }
}

// Titles that need no more room leave the window at its smallest start; titles wider than the screen make it as
// wide as the screen, frame and all, and the rest of them scrolls.
TEST_F(PanelTabBar, TheWindowStartsAtItsSmallestWhenTheTitlesFitAndNeverWiderThanTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const fs::path english = sim.DataFolder() / "Language/LangENU.ini";
    SetLanguage(u"0");
    {
        fs::remove(english);  // every language title is empty
        CDlgQuen dlg;
        dlg.CreateModeless();
        EXPECT_EQ(dlg.size(), SmallestStart(dlg));
        dlg.DestroyWindow();
    }
    for (const char16_t* key : {u"IDS_COLOR_OFFSET", u"IDS_PRINT_SETTING", u"IDS_JOB_INK_USE", u"IDS_PH_PARAMETERS",
                                u"IDS_MACHINE_PARAMETERS", u"IDS_ROTARY_SCALE_SETTING", u"IDS_ROLL_SCALE_SETTING",
                                u"IDS_DATA_BRIDGE_FW_UPDATE"})
        ASSERT_TRUE(
            platform::profile::WriteString(english, u"KOVA_UI", key, u"A tab title long enough to need more room"));
    CDlgQuen dlg;
    dlg.CreateModeless();
    EXPECT_EQ(dlg.frameGeometry().width(), screen.width());
    EXPECT_TRUE(screen.contains(dlg.frameGeometry()));
    EXPECT_GT(ScrollArrowsShown(*dlg.TabControl()->tabBar()), 0);
    dlg.DestroyWindow();
}

}  // namespace
