// Every text of the spot colour tool fits its control: the main dialog as the job host opens it, with each
// page in the variants and modes that show other controls or texts, and the add-media dialog as a page's
// "Add.." opens it. The tool's texts are fixed English texts, the same in every language.
#include "platform/ui/TestInput.h"
#include "tests/support/ControlPlaces.h"
#include "tests/support/TextFit.h"
#include "tests/tintdesk/TintdeskFixture.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

using namespace tintdesk_test;
using D = CTolvarQuenTintdeskDlg;
using V = CDlgSpotV;
using W = CDlgSpotW;

class TintdeskTextFit : public MainDialogTest {
protected:
    D& Start(int show, int printMode, int rotary, int usePrimer, int dpi)
    {
        host.WriteInputs(MachineInfo(), show, printMode, rotary, 0, usePrimer, dpi);
        return MainDialogTest::Start();
    }
    // And no button or edit wider than it needs, like controls in a row evenly spaced.
    static void ExpectEveryTextFits(QWidget& window)
    {
        const auto cuts = testsupport::FindCutTexts(window);
        EXPECT_TRUE(cuts.empty()) << testsupport::Describe(cuts).toStdString();
        const auto faces = testsupport::FindOffPaletteButtons(window);
        EXPECT_TRUE(faces.empty()) << testsupport::Describe(faces).toStdString();
        const auto oversized = testsupport::FindOversizedControls(window);
        EXPECT_TRUE(oversized.empty()) << testsupport::Describe(oversized).toStdString();
        const auto uneven = testsupport::FindUnevenRows(window);
        EXPECT_TRUE(uneven.empty()) << testsupport::Describe(uneven).toStdString();
    }
};

// Each case is told apart by a control it shows and one it hides; the colour mixer's edits hold their widest
// value, 50.
TEST_F(TintdeskTextFit, TheSpotVarnishPageInEachVariantAndMode)
{
    for (const char* key : {"ColorK", "ColorC", "ColorM", "ColorY", "ColorW"})
        SetValue(Media(), "TintdeskV", key, "50");
    const struct {
        const char* what;
        int usePrimer;
        const char* varnishMode;
        const char* skipColorData;
        int shows;
        int hides;
    } cases[] = {
        {"normal, gloss", 0, "1", "0", V::IDC_HOT_FOIL, V::IDC_BASE_INK},
        {"normal, super glossy with base printing", 0, "5", "1", V::IDC_BASE_INK, V::IDC_COLD_FOIL_GLOSSY},
        {"normal, hot foil", 0, "6", "0", V::IDC_GLOSS, V::IDC_EDIT_K},
        {"primer, super glossy with base printing", 1, "5", "1", V::IDC_COLD_FOIL_MATTE, V::IDC_GLOSS},
        {"primer, cold foil", 1, "7", "0", V::IDC_COLD_FOIL_GLOSSY, V::IDC_EDIT_W},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetValue(Media(), "TintdeskV", "VarnishMode", c.varnishMode);
        SetValue(Media(), "TintdeskV", "SkipPrintColorData", c.skipColorData);
        fs::remove_all(VarnishPresets());  // so the page's first preset is what TintdeskV holds
        V& page = Start(1, 0, 0, c.usePrimer, 720).SpotVarnishPage();
        ASSERT_TRUE(page.IsItemVisible(c.shows));
        ASSERT_FALSE(page.IsItemVisible(c.hides));
        if (page.IsItemVisible(V::IDC_EDIT_K)) {
            ASSERT_EQ(page.GetDlgItemText(V::IDC_EDIT_K), "50");
        }
        ExpectEveryTextFits(*dlg);
    }
    // The page's shortest message box, "OK" after Save settings, under the tool's name.
    int boxes = 0;
    const auto narrow = testsupport::FindNarrowMessageBoxes(
        [&] { dlg->SpotVarnishPage().Item<QAbstractButton>(V::IDC_SAVE_MEDIA)->click(); }, QStringLiteral("Tintdesk"),
        boxes);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(narrow.empty()) << testsupport::Describe(narrow).toStdString();
}

// The white modes at both resolutions (the media label names them), print mode 3 with its varnish level,
// pre-print mode 2 and the rotary attachment, each told apart by a control it shows and one it hides.
TEST_F(TintdeskTextFit, TheSpotWhitePageInEachResolutionAndMode)
{
    const struct {
        const char* what;
        int printMode;
        int rotary;
        int dpi;
        const char* prePrintMode;
        int click;
        int shows;
        int hides;
    } cases[] = {
        {"720 dpi, overprint", 0, 0, 720, "0", 0, W::IDC_WHITE_OVERPRINT, W::IDC_UNI_DIRECTION},
        {"1440 dpi, braille", 0, 0, 1440, "0", W::IDC_BRAILLE, W::IDC_PICTURE, W::IDC_VARNISH_LEVEL},
        {"1440 dpi, multiple layers in print mode 3", 3, 0, 1440, "0", W::IDC_MULTIPLE_LAYERS, W::IDC_VARNISH_LEVEL,
         W::IDC_PICTURE},
        {"720 dpi, print mode 3", 3, 0, 720, "0", 0, W::IDC_ENABLE_UV_PRECURE, W::IDC_UNI_DIRECTION},
        {"1440 dpi, braille in pre-print mode 2", 0, 0, 1440, "2", W::IDC_BRAILLE, W::IDC_BRAILLE_PRINT_MODE,
         W::IDC_MULTIPLE_LAYERS},
        {"1440 dpi, three layers with the rotary attachment", 0, 1, 1440, "0", W::IDC_THREE_LAYERS,
         W::IDC_UNI_DIRECTION, W::IDC_BRAILLE_THICKNESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetValue(Media(), "TintdeskW", "PrePrintMode", c.prePrintMode);
        W& page = Start(2, c.printMode, c.rotary, 0, c.dpi).SpotWhitePage();
        if (c.click)
            page.Item<QAbstractButton>(c.click)->click();
        ASSERT_TRUE(page.IsItemVisible(c.shows));
        ASSERT_FALSE(page.IsItemVisible(c.hides));
        ASSERT_EQ(page.GetDlgItemText(W::IDC_MEDIA_LABEL),
                  c.dpi == 720 ? "Media type 720x1440 :" : "Media type 1440x1440 :");
        ExpectEveryTextFits(*dlg);
    }
}

// With a name as an operator types one.
TEST_F(TintdeskTextFit, TheAddMediaDialogAsAddOpensIt)
{
    V& page = Start(1, 0, 0, 0, 720).SpotVarnishPage();
    bool opened = false;
    AnswerAddMedia([&](CDlgAddMedia& add) {
        opened = true;
        add.SetDlgItemText(CDlgAddMedia::IDC_EDIT_MEDIA_NAME, QStringLiteral("Glossy PET 0.5 mm"));
        ExpectEveryTextFits(add);
        // The name field runs over OK and Cancel, as long names need.
        const auto place = [&](int id) { return testsupport::PlaceIn(add, *add.GetDlgItem(id)); };
        EXPECT_EQ(place(CDlgAddMedia::IDC_EDIT_MEDIA_NAME).left(), place(ui::IDOK).left());
        EXPECT_GE(place(CDlgAddMedia::IDC_EDIT_MEDIA_NAME).right(), place(ui::IDCANCEL).right());
        add.EndDialog(ui::IDCANCEL);
    });
    ASSERT_TRUE(
        ui::test::ChooseComboEntry(page, CSpotPage::IDC_MEDIA_LIST, page.GetCount(CSpotPage::IDC_MEDIA_LIST) - 1));
    EXPECT_TRUE(opened);
}

}  // namespace
