// The spot pages' controls stay where they are: a mode that hides or shows some of them moves no other, the
// primer variant's mode boxes start at the first row, the colour mixer's labels stand under its title beside
// their sliders, the layer boxes stand under their buttons, and the labels of the white page share one left
// edge.
#include "tests/support/ControlPlaces.h"
#include "tests/tintdesk/TintdeskFixture.h"

#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace tintdesk_test;
using D = CTolvarQuenTintdeskDlg;
using V = CDlgSpotV;
using W = CDlgSpotW;
using testsupport::ShownControls;

class TintdeskLayout : public MainDialogTest {
protected:
    D& Start(int show, int usePrimer, int dpi)
    {
        host.WriteInputs(MachineInfo(), show, 0, 0, 0, usePrimer, dpi);
        return MainDialogTest::Start();
    }
    // The varnish page started in `mode`: without presets it starts in the mode of TintdeskV.
    V& StartVarnish(int usePrimer, int mode)
    {
        SetValue(Media(), "TintdeskV", "VarnishMode", std::to_string(mode));
        fs::remove_all(VarnishPresets());
        return Start(1, usePrimer, 720).SpotVarnishPage();
    }
    static void ExpectNoneMoved(const testsupport::ControlPlaces& before, const testsupport::ControlPlaces& after)
    {
        const auto moved = testsupport::FindMovedControls(before, after);
        EXPECT_TRUE(moved.empty()) << testsupport::Describe(moved).toStdString();
    }
    // The largest step from one shown mode box to the next below it.
    static int LargestModeStep(V& page)
    {
        std::vector<int> tops;
        for (int id : V::kModeBoxes)
            if (page.IsItemVisible(id))
                tops.push_back(testsupport::PlaceIn(page, *page.GetDlgItem(id)).top());
        std::sort(tops.begin(), tops.end());
        int step = 0;
        for (size_t i = 1; i < tops.size(); ++i)
            step = std::max(step, tops[i] - tops[i - 1]);
        return step;
    }
};

// Every state of the normal variant is compared with Gloss, which shows the colour mixer and hides base
// printing: Hot foil hides the mixer, Super glossy with Skip print color data shows base printing, the
// modes 7 and 8 stored before the primer variant was switched off take the rule of any other mode. The
// primer variant shows its own three boxes from the first row on, where Gloss stands in the other, and its
// states are compared with its first.
TEST_F(TintdeskLayout, AModeOrAVariantOfTheSpotVarnishPageMovesNoControlThatStaysShown)
{
    V* page = &StartVarnish(0, V::ModeGloss);
    ASSERT_TRUE(page->IsItemVisible(V::IDC_EDIT_K));
    ASSERT_FALSE(page->IsItemVisible(V::IDC_BASE_INK));
    const auto gloss = ShownControls(*page);
    const int normalStep = LargestModeStep(*page);

    const struct {
        const char* what;
        int mode;
        bool click;  // the mode's box, else the rule as a stored mode applies it
        bool skipColorData;
        int shows;
        int hides;
    } normal[] = {
        {"hot foil", V::ModeHotFoil, true, false, V::IDC_HOT_FOIL, V::IDC_EDIT_K},
        {"stored cold foil (glossy)", V::ModeColdFoilGlossy, false, false, V::IDC_EDIT_K, V::IDC_COLD_FOIL_GLOSSY},
        {"stored cold foil (matte)", V::ModeColdFoilMatte, false, false, V::IDC_EDIT_W, V::IDC_BASE_INK},
        {"super glossy with base printing", V::ModeSuperGlossy, true, true, V::IDC_BASE_INK, V::IDC_COLD_FOIL_MATTE},
        {"gloss again", V::ModeGloss, true, false, V::IDC_EDIT_K, V::IDC_BASE_INK},
    };
    for (const auto& c : normal) {
        SCOPED_TRACE(c.what);
        if (c.click)
            page->Item<QAbstractButton>(V::kModeBoxes[static_cast<size_t>(c.mode - 1)])->click();
        else
            page->SetVarnishMode(c.mode, false);
        if (c.skipColorData)
            page->Item<QAbstractButton>(V::IDC_SKIP_PRINT_COLOR_DATA)->click();
        ASSERT_TRUE(page->IsItemVisible(c.shows));
        ASSERT_FALSE(page->IsItemVisible(c.hides));
        ExpectNoneMoved(gloss, ShownControls(*page));
    }

    const struct {
        const char* what;
        int mode;
        bool skipColorData;
        int shows;
        int hides;
    } primer[] = {
        {"primer, super glossy", V::ModeSuperGlossy, false, V::IDC_COLD_FOIL_GLOSSY, V::IDC_GLOSS},
        {"primer, super glossy with base printing", V::ModeSuperGlossy, true, V::IDC_ENABLE_BASE_PRINT,
         V::IDC_HOT_FOIL},
        {"primer, cold foil (glossy)", V::ModeColdFoilGlossy, false, V::IDC_COLD_FOIL_MATTE, V::IDC_EDIT_K},
        {"primer, cold foil (matte)", V::ModeColdFoilMatte, false, V::IDC_SUPER_GLOSSY, V::IDC_EDIT_Y},
    };
    page = &StartVarnish(1, V::ModeSuperGlossy);
    const auto superGlossy = ShownControls(*page);
    const QString glossBox = QStringLiteral("ctl%1").arg(V::IDC_GLOSS);
    EXPECT_EQ(testsupport::PlaceIn(*page, *page->GetDlgItem(V::IDC_COLD_FOIL_GLOSSY)).topLeft(),
              gloss.at(glossBox).topLeft())
        << "no empty rows above the primer variant's boxes";
    for (const auto& c : primer) {
        SCOPED_TRACE(c.what);
        page->Item<QAbstractButton>(V::kModeBoxes[static_cast<size_t>(c.mode - 1)])->click();
        if (c.skipColorData)
            page->Item<QAbstractButton>(V::IDC_SKIP_PRINT_COLOR_DATA)->click();
        ASSERT_TRUE(page->IsItemVisible(c.shows));
        ASSERT_FALSE(page->IsItemVisible(c.hides));
        ExpectNoneMoved(superGlossy, ShownControls(*page));
        // Its three boxes follow one another, the last of them Super glossy, with no empty row between.
        EXPECT_LE(LargestModeStep(*page), normalStep);
    }
}

// Each ink's label of the colour mixer stands under "Color Mixer", its slider right after it, every slider
// starting at one left edge, in both variants.
TEST_F(TintdeskLayout, TheColourMixersLabelsStandUnderItsTitleAndBesideTheirSliders)
{
    for (int usePrimer : {0, 1}) {
        SCOPED_TRACE(usePrimer);
        V& page = StartVarnish(usePrimer, V::ModeSuperGlossy);
        testsupport::SettleLayout();
        const QRect title = testsupport::PlaceIn(page, *page.GetDlgItem(V::IDC_STATIC_COLOR_MIXER));
        const int spacing = page.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
        const QRect firstSlider = testsupport::PlaceIn(page, *page.GetDlgItem(V::IDC_SLIDER_K));
        for (const auto& [label, slider] :
             {std::pair{V::IDC_STATIC_K, V::IDC_SLIDER_K}, std::pair{V::IDC_STATIC_C, V::IDC_SLIDER_C},
              std::pair{V::IDC_STATIC_M, V::IDC_SLIDER_M}, std::pair{V::IDC_STATIC_Y, V::IDC_SLIDER_Y},
              std::pair{V::IDC_STATIC_W, V::IDC_SLIDER_W}}) {
            const QRect l = testsupport::PlaceIn(page, *page.GetDlgItem(label));
            const QRect s = testsupport::PlaceIn(page, *page.GetDlgItem(slider));
            EXPECT_EQ(l.left(), title.left()) << label;
            EXPECT_EQ(s.left(), l.right() + 1 + spacing) << slider;
            EXPECT_EQ(s.left(), firstSlider.left()) << slider;
        }
    }
}

// At 720 dpi, where braille cannot be chosen, and at 1440 dpi with the braille picture shown.
TEST_F(TintdeskLayout, TheSpotWhitePagesLayerBoxesStandUnderTheirButtonsAndItsLabelsShareOneLeftEdge)
{
    for (int dpi : {720, 1440}) {
        SCOPED_TRACE(dpi);
        W& page = Start(2, 0, dpi).SpotWhitePage();
        if (dpi == 1440)
            page.Item<QAbstractButton>(W::IDC_BRAILLE)->click();
        ASSERT_EQ(page.IsItemVisible(W::IDC_PICTURE), dpi == 1440);
        testsupport::SettleLayout();
        for (int layer = 0; layer < W::kLayers; ++layer)
            EXPECT_NEAR(testsupport::CentreX(page, *page.GetDlgItem(W::IDC_LAYER_CHECK_1 + layer)),
                        testsupport::CentreX(page, *page.GetDlgItem(W::IDC_LAYER_BUTTON_1 + layer)), 1.0)
                << "layer " << layer + 1;
        const int left = testsupport::PlaceIn(page, *page.GetDlgItem(W::IDC_STATIC_WHITE_MODE)).left();
        for (int id : std::initializer_list<int>{W::IDC_STATIC_PRINT_MODE, W::IDC_STATIC_SIGN_COLOR,
                                                 W::IDC_STATIC_LAYERS, W::IDC_MEDIA_LABEL})
            EXPECT_EQ(testsupport::PlaceIn(page, *page.GetDlgItem(id)).left(), left) << id;
    }
}

// The braille picture comes and goes with the braille mode; the rest stays put.
TEST_F(TintdeskLayout, AWhiteModeMovesNoControlOfTheSpotWhitePage)
{
    W& page = Start(2, 0, 1440).SpotWhitePage();
    page.Item<QAbstractButton>(W::IDC_BRAILLE)->click();
    ASSERT_TRUE(page.IsItemVisible(W::IDC_PICTURE));
    const auto braille = ShownControls(page);
    for (int mode : {W::IDC_WHITE_OVERPRINT, W::IDC_THREE_LAYERS, W::IDC_MULTIPLE_LAYERS, W::IDC_BRAILLE}) {
        SCOPED_TRACE(mode);
        page.Item<QAbstractButton>(mode)->click();
        ASSERT_EQ(page.IsItemVisible(W::IDC_PICTURE), mode == W::IDC_BRAILLE);
        ExpectNoneMoved(braille, ShownControls(page));
    }
}

}  // namespace
