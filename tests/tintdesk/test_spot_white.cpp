// The spot white page: the lists and controls its start sets by pre-print mode, resolution and print mode,
// the white percentage of each mode (overprint, braille flat and arc from their tables, three layers,
// multiple layers at both resolutions), the layers to print, the varnish level of print mode 3, presets per
// resolution, and its two log lines.
#include "common/FooButton.h"
#include "common/LogMessage.h"
#include "tests/support/LogRecorder.h"
#include "tests/tintdesk/TintdeskFixture.h"
#include "tintdesk/CDlgSpotW.h"

#include <gtest/gtest.h>

namespace {

using namespace tintdesk_test;
using W = CDlgSpotW;

// Fixture for the spot white page. Each helper works on the files under the fixture folder:
// machine info, the media file with its TintdeskW section, and the per-resolution preset folders.
// A test sets stored values first, then calls Start, then drives the controls and reads back what
// SaveSpotWSetting wrote.
class SpotWhite : public PageTest<W> {
protected:
    // Writes the resolution into machine info before Create, because the page reads ImgWDpi while
    // it starts. The callback then sets the print mode, attach type and base print fields on the
    // page object that Create hands it.
    W& Start(int dpi, int printMode = 0, int attach = 0, int basePrint = 0)
    {
        SetValue(MachineInfo(), "TintdeskApp", "ImgWDpi", std::to_string(dpi));
        return Create([&](W& p) {
            p.m_nPrintMode = printMode;
            p.m_nAttachType = attach;
            p.m_nBasePrint = basePrint;
        });
    }
    // Clears the stored media state and machine info so that each case of a table loop starts from
    // nothing. Without it, a value written by one case's Save would decide the next case's start.
    void Fresh()
    {
        fs::remove_all(folder / "UserData/MediaType");
        fs::create_directories(folder / "UserData/MediaType");
        fs::remove(MachineInfo());
    }
    void Set(const char* key, const std::string& value) { SetValue(Media(), "TintdeskW", key, value); }
    std::string Get(const char* key) { return Value(Media(), "TintdeskW", key); }
    // ASSERT_TRUE inside a void helper returns only from Press, not from the test. A missing or
    // disabled control is reported as a failure and is not clicked, but the calling test goes on.
    void Press(int id)
    {
        auto* b = page->Item<QAbstractButton>(id);
        ASSERT_TRUE(b && b->isEnabled()) << id;
        b->click();
    }
    // Fails, with the control id, when the entry cannot be chosen, under the same helper-only
    // ASSERT rule as Press.
    void Choose(int id, int index) { ASSERT_TRUE(ui::test::ChooseComboEntry(*page, id, index)) << id; }
    // Relies on the layer check ids being consecutive from IDC_LAYER_CHECK_1. The result holds 1
    // or 0 per layer in order, so four checked layers read {1,1,1,1,0,0}.
    std::vector<int> Layers()
    {
        std::vector<int> layers;
        for (int k = 0; k < W::kLayers; ++k)
            layers.push_back(page->IsDlgButtonChecked(W::IDC_LAYER_CHECK_1 + k));
        return layers;
    }
    // Counts the enabled layer boxes. For every index it also checks that the box and its button
    // are enabled together, so a box left enabled without its button fails here.
    int EnabledLayers()
    {
        int n = 0;
        for (int k = 0; k < W::kLayers; ++k) {
            EXPECT_EQ(page->IsItemEnabled(W::IDC_LAYER_CHECK_1 + k), page->IsItemEnabled(W::IDC_LAYER_BUTTON_1 + k))
                << k;
            n += page->IsItemEnabled(W::IDC_LAYER_CHECK_1 + k) ? 1 : 0;
        }
        return n;
    }
    // Same read as Get. It is used for values the page wrote during Save rather than values a test
    // set up.
    std::string Stored(const char* key) { return Value(Media(), "TintdeskW", key); }
};

// Each row gives the overprint level count for one pre-print mode and resolution. For example,
// mode 2 at 1440 gives two entries, the last reading "2". Mode 3 gives an empty list, so the
// last-entry check is skipped for it.
TEST_F(SpotWhite, StartSetsTheListsByPrePrintModeAndResolution)
{
    const struct {
        int prePrintMode;
        int dpi;
        int levels;
        bool threeLayers;  // enabled
    } cases[] = {{0, 720, 8, true}, {0, 1440, 4, true}, {1, 720, 8, false}, {1, 1440, 4, false},
                 {2, 720, 4, true}, {2, 1440, 2, true}, {3, 720, 0, true},  {3, 1440, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.prePrintMode) + " " + std::to_string(c.dpi));
        Fresh();
        Set("PrePrintMode", std::to_string(c.prePrintMode));
        Start(c.dpi);
        EXPECT_EQ(page->GetCount(W::IDC_OVERPRINT_LEVEL), c.levels);
        if (c.levels) {
            EXPECT_EQ(page->GetLBText(W::IDC_OVERPRINT_LEVEL, c.levels - 1), QString::number(c.levels));
        }
        EXPECT_EQ(page->IsItemEnabled(W::IDC_THREE_LAYERS), c.threeLayers);
        // At 720 the braille, sign colour, multiple layers and thickness controls are disabled and
        // uni-direction is hidden. Every other resolution tested here enables and shows them.
        const bool at720 = c.dpi == 720;
        for (int id : {W::IDC_BRAILLE, W::IDC_BRAILLE_THICKNESS, W::IDC_BRAILLE_PRINT_MODE, W::IDC_SIGN_COLOR,
                       W::IDC_MULTIPLE_LAYERS, W::IDC_LAYER_THICKNESS})
            EXPECT_EQ(page->IsItemEnabled(id), !at720) << id;
        EXPECT_EQ(page->IsItemVisible(W::IDC_UNI_DIRECTION), !at720);
        // Only pre-print mode 2 hides the multiple layers box, whatever the resolution.
        EXPECT_EQ(page->IsItemVisible(W::IDC_MULTIPLE_LAYERS), c.prePrintMode != 2);
        EXPECT_EQ(page->GetDlgItemText(W::IDC_MEDIA_LABEL), at720 ? "Media type 720x1440 :" : "Media type 1440x1440 :");
        EXPECT_TRUE(page->MediaFolder().endsWith(QStringLiteral("/SpotWSetting/%1/").arg(c.dpi)));
        // Start creates Default.ini in the preset folder of the resolution it starts at.
        EXPECT_TRUE(fs::exists(WhitePresets(c.dpi) / "Default.ini"));
    }
    // The fixed lists.
    EXPECT_EQ(page->GetCount(W::IDC_LAYER_THICKNESS), 8);
    // Eight thickness entries, from 0.1 to 0.8.
    EXPECT_EQ(page->GetLBText(W::IDC_LAYER_THICKNESS, 0), "0.1");
    EXPECT_EQ(page->GetLBText(W::IDC_LAYER_THICKNESS, 7), "0.8");
    EXPECT_EQ(page->GetCount(W::IDC_BRAILLE_THICKNESS), 6);
    EXPECT_EQ(page->GetLBText(W::IDC_BRAILLE_THICKNESS, 0), "0.3");
    // Index 0 is 0.5 and each later index i reads i, so index 8 is "8".
    EXPECT_EQ(page->GetCount(W::IDC_VARNISH_LEVEL), 9);
    EXPECT_EQ(page->GetLBText(W::IDC_VARNISH_LEVEL, 0), "0.5");
    EXPECT_EQ(page->GetLBText(W::IDC_VARNISH_LEVEL, 1), "1");
    EXPECT_EQ(page->GetLBText(W::IDC_VARNISH_LEVEL, 8), "8");
    EXPECT_EQ(page->GetLBText(W::IDC_BRAILLE_PRINT_MODE, 1), "Arc");
    EXPECT_EQ(page->GetLBText(W::IDC_SIGN_COLOR, 1), "Black");
}

TEST_F(SpotWhite, EveryStartWritesItsDefaultsAndCreatesBothPresetFolders)
{
    // Sets SkipPrintColorData to 1 beforehand, so that start resetting it to 0 is visible.
    SetValue(Media(), "TintdeskV", "SkipPrintColorData", "1");
    // ImgWDpi is absent here, so the page falls back to 720 and writes that value back to machine
    // info.
    Create([](W&) {});  // ImgWDpi missing
    EXPECT_EQ(page->ImgWDpi(), 720);
    EXPECT_EQ(Value(MachineInfo(), "TintdeskApp", "ImgWDpi"), "720");
    EXPECT_EQ(Value(MachineInfo(), "AdvanceSettings", "EnableCleanNormal"), "0");
    EXPECT_EQ(Value(Media(), "TintdeskV", "SkipPrintColorData"), "0");
    EXPECT_EQ(Value(Media(), "TintdeskV", "EnableUvPrecure"), "1");
    for (const char* key :
         {"PrePrintMode", "ThreeLayers", "BrailleColorLayerDir", "BrailleFullWhiteBasePrint", "BrailleSignColor"})
        EXPECT_EQ(Get(key), "0") << key;
    EXPECT_EQ(Get("Normal"), "100");
    EXPECT_EQ(Get("WhiteMode"), "1");
    EXPECT_EQ(Get("BraillePrintMode"), "1");
    EXPECT_TRUE(fs::is_directory(WhitePresets(720)));
    EXPECT_TRUE(fs::is_directory(WhitePresets(1440)));

    // Another resolution takes its own folder, which is not created.
    Start(300);
    EXPECT_TRUE(page->MediaFolder().endsWith("/SpotWSetting/300/"));
    EXPECT_FALSE(fs::exists(folder / "UserData/MediaType/SpotWSetting/300"));
    EXPECT_EQ(page->GetCount(W::IDC_OVERPRINT_LEVEL), 4) << "acts as 1440";
}

TEST_F(SpotWhite, MultipleLayersFromTheThicknessAtBothResolutions)
{
    // At 720 the values step by about 571 per thickness index, and at 1440 by about 286, for
    // example 1814 to 2385 and 957 to 1242. A resolution of 300 takes the 1440 row.
    const int at720[] = {1814, 2385, 2957, 3528, 4099, 4671, 5242, 5814};
    const int at1440[] = {957, 1242, 1528, 1814, 2099, 2385, 2671, 2957};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(W::MultipleLayersPercent(i, 720), at720[i]) << i;
        EXPECT_EQ(W::MultipleLayersPercent(i, 1440), at1440[i]) << i;
        EXPECT_EQ(W::MultipleLayersPercent(i, 300), at1440[i]) << i;
    }

    // Chosen by the operator at 1440, with the white key by BasePrint.
    Start(1440, 0, 0, 2);
    Press(W::IDC_MULTIPLE_LAYERS);
    Choose(W::IDC_LAYER_THICKNESS, 4);
    page->SaveSpotWSetting(false);
    EXPECT_EQ(Stored("OverCoat"), "2099");
    EXPECT_EQ(Stored("Normal"), "<missing>");
    // Multiple layers is stored as white mode 4 with a thickness code of 0.
    EXPECT_EQ(Stored("WhiteMode"), "4");
    EXPECT_EQ(Stored("WhiteModeThick"), "0");

    // At 720 only a preset can set it.
    Fresh();
    // At 720 the multiple layers controls are disabled, so the preset does it instead. nbWhiteInkP
    // 0 unchecks overprint, nbMultipleLayers 1 checks the box, and list index 4 at 720 gives 4099.
    SetValue(WhitePresets(720) / "Default.ini", "Settings", "nbWhiteInkP", "0");
    SetValue(WhitePresets(720) / "Default.ini", "Settings", "nbMultipleLayers", "1");
    SetValue(WhitePresets(720) / "Default.ini", "Settings", "ncMultipleLayersInkP", "4");
    Start(720, 0, 0, 1);
    page->SaveSpotWSetting(false);
    EXPECT_EQ(Stored("FloodCoat"), "4099");
    EXPECT_EQ(Stored("WhiteMode"), "4");
}

TEST_F(SpotWhite, BrailleTakesItsPercentageFromTheTableOfItsResolutionAndShape)
{
    const struct {
        int dpi;
        int attach;
        int printMode;  // list index: 0 flat, 1 arc
        int thickness;  // list index
        const char* section;
        const char* key;
        // Thickness index 2 reads key P05 and index 0 reads P03. When the key is absent, 100 is
        // stored and also written back into that table.
        const char* present;  // nullptr: missing, then 100
    } cases[] = {
        {1440, 0, 1, 2, "TintdeskWBrailleArcY1440", "P05", "777"},
        {1440, 0, 1, 2, "TintdeskWBrailleArcY1440", "P05", nullptr},
        {1440, 0, 0, 0, "TintdeskWBrailleY1440", "P03", "333"},
        {1440, 1, 0, 0, "TintdeskWBrailleY1440", "P08", "888"},  // rotary: thickness fixed at 0.8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key + " " + (c.present ? c.present : "missing"));
        Fresh();
        if (c.present)
            SetValue(Media(), c.section, c.key, c.present);
        // Filling the 720 table with "720" makes a read from the wrong resolution's table show up
        // as a wrong stored value.
        SetValue(Media(), "TintdeskWBrailleY720", c.key, "720");  // the other resolution's table
        Start(c.dpi, 0, c.attach);
        Press(W::IDC_BRAILLE);
        EXPECT_TRUE(page->IsItemVisible(W::IDC_PICTURE));
        // With rotary attach (1), the thickness is fixed at index 5, which is 0.8 or key P08, and
        // its list is hidden.
        if (c.attach == 1) {
            EXPECT_EQ(page->GetCurSel(W::IDC_BRAILLE_THICKNESS), 5);
            EXPECT_FALSE(page->IsItemVisible(W::IDC_BRAILLE_THICKNESS));
        } else {
            Choose(W::IDC_BRAILLE_THICKNESS, c.thickness);
        }
        Choose(W::IDC_BRAILLE_PRINT_MODE, c.printMode);
        EXPECT_TRUE(
            page->ShownPicture().endsWith(c.printMode == 0 ? "/Braille/BrailleFlat.jpg" : "/Braille/BrailleArc.jpg"));
        EXPECT_EQ(page->Item<FooButton>(W::IDC_PICTURE)->FilePicture().Width(), 240);
        page->SaveSpotWSetting(false);
        EXPECT_EQ(Stored("Normal"), c.present ? c.present : "100");
        EXPECT_EQ(Value(Media(), c.section, c.key), c.present ? c.present : "100");
        EXPECT_EQ(Stored("WhiteMode"), "2");
        // The thickness code is the key without its first two characters: P05 stores "5", P08
        // stores "8".
        EXPECT_EQ(Stored("WhiteModeThick"), std::string(c.key).substr(2));
        // List index 0 (flat) is stored as 1 and index 1 (arc) as 2.
        EXPECT_EQ(Stored("BraillePrintMode"), std::to_string(c.printMode + 1));
    }
}

TEST_F(SpotWhite, OverprintAndThreeLayersAndTheBoxesStored)
{
    Start(1440);
    // Overprint index i is stored as (i + 1) * 100, so index 2 stores 300.
    Choose(W::IDC_OVERPRINT_LEVEL, 2);
    Choose(W::IDC_SIGN_COLOR, 1);
    page->CheckDlgButton(W::IDC_FULL_WHITE_BASE, 1);
    page->CheckDlgButton(W::IDC_UNI_DIRECTION, 0);
    page->CheckDlgButton(W::IDC_CLEAN_NORMAL, 1);
    // Saving with true writes Show as -1. The saves with false elsewhere write 0.
    page->SaveSpotWSetting(true);
    EXPECT_EQ(Stored("Normal"), "300");
    EXPECT_EQ(Stored("ThreeLayers"), "0");
    EXPECT_EQ(Stored("WhiteMode"), "1");
    // Uni-direction unchecked stores a layer direction of 2. Checked, below, it stores 0.
    EXPECT_EQ(Stored("BrailleColorLayerDir"), "2");
    EXPECT_EQ(Stored("BrailleFullWhiteBasePrint"), "1");
    EXPECT_EQ(Stored("BrailleSignColor"), "1");
    EXPECT_EQ(Value(MachineInfo(), "TintdeskApp", "Show"), "-1");
    EXPECT_EQ(Value(MachineInfo(), "AdvanceSettings", "EnableCleanNormal"), "1");

    Press(W::IDC_THREE_LAYERS);
    page->CheckDlgButton(W::IDC_UNI_DIRECTION, 1);
    page->SaveSpotWSetting(false);
    // Three layers stores a Normal of 200 and white mode 3, whatever overprint level was chosen
    // before.
    EXPECT_EQ(Stored("Normal"), "200");
    EXPECT_EQ(Stored("ThreeLayers"), "1");
    EXPECT_EQ(Stored("WhiteMode"), "3");
    EXPECT_EQ(Stored("BrailleColorLayerDir"), "0");
    EXPECT_EQ(Value(MachineInfo(), "TintdeskApp", "Show"), "0");
}

TEST_F(SpotWhite, EachModeSetsTheLayersToPrint)
{
    const struct {
        int printMode;
        int box;
        int brailleMode;  // list index before the box is pressed
        int layers;
    } cases[] = {
        {0, W::IDC_WHITE_OVERPRINT, 0, 2}, {3, W::IDC_WHITE_OVERPRINT, 0, 4}, {0, W::IDC_THREE_LAYERS, 0, 3},
        {3, W::IDC_THREE_LAYERS, 0, 3},    {0, W::IDC_BRAILLE, 0, 3},         {3, W::IDC_BRAILLE, 0, 5},
        {0, W::IDC_BRAILLE, 1, 4},         {3, W::IDC_BRAILLE, 1, 6},         {0, W::IDC_MULTIPLE_LAYERS, 0, 2},
        {3, W::IDC_MULTIPLE_LAYERS, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.printMode) + " " + std::to_string(c.box) + " " + std::to_string(c.brailleMode));
        Fresh();
        Start(1440, c.printMode);
        Choose(W::IDC_BRAILLE_PRINT_MODE, c.brailleMode);
        Press(W::IDC_THREE_LAYERS);  // three layers first, so that every case changes the layers
        Press(c.box);
        // The expected list has the first c.layers entries set. For example, 5 gives
        // {1,1,1,1,1,0}.
        std::vector<int> expected(W::kLayers, 0);
        std::fill_n(expected.begin(), c.layers, 1);
        EXPECT_EQ(Layers(), expected);
        EXPECT_EQ(EnabledLayers(), c.layers);
        EXPECT_EQ(page->IsItemVisible(W::IDC_PICTURE), c.box == W::IDC_BRAILLE);
    }

    // The print mode list sets the braille layers whatever the mode; a layer button toggles its box.
    Fresh();
    Start(1440);
    // Choosing arc while overprint stays the mode still sets four layers. Pressing the button at
    // index 1 then unchecks only box 2, and the button at index 4 stays disabled, outside the four
    // enabled layers.
    Choose(W::IDC_BRAILLE_PRINT_MODE, 1);
    EXPECT_EQ(Layers(), (std::vector<int>{1, 1, 1, 1, 0, 0}));
    EXPECT_FALSE(page->IsItemVisible(W::IDC_PICTURE)) << "overprint is the mode";
    Press(W::IDC_LAYER_BUTTON_1 + 1);
    EXPECT_EQ(Layers(), (std::vector<int>{1, 0, 1, 1, 0, 0}));
    EXPECT_FALSE(page->IsItemEnabled(W::IDC_LAYER_BUTTON_1 + 4));
    page->SaveSpotWSetting(false);
    // Save writes one key per layer, L1 to L6, from the boxes as the operator left them.
    for (auto [key, value] : {std::pair{"L1", "1"}, std::pair{"L2", "0"}, std::pair{"L3", "1"}, std::pair{"L4", "1"},
                              std::pair{"L5", "0"}, std::pair{"L6", "0"}})
        EXPECT_EQ(Value(Media(), "TintdeskWLayerToPrint", key), value) << key;
}

TEST_F(SpotWhite, PrintModeThreeStoresTheVarnishLevelAndItsMark)
{
    const struct {
        int attach;
        const char* section;
    } sections[] = {
        {0, "WorkFlowColorWhiteVarnish"}, {1, "WorkFlowColorWhiteVarnishRotary"}, {2, "WorkFlowColorWhiteVarnishR2R"}};
    for (const auto& s : sections) {
        SCOPED_TRACE(s.section);
        Fresh();
        SetValue(Media(), s.section, "Step1_InkP", "300");
        Start(1440, 3, s.attach);
        EXPECT_TRUE(page->IsItemVisible(W::IDC_VARNISH_LEVEL));
        EXPECT_TRUE(page->IsItemVisible(W::IDC_ENABLE_UV_PRECURE));
        // Step1_InkP is the level times 100, so 300 selects index 3. The first entry, 0.5, is
        // stored as 100 and marked Varnish05, which is why a later read of 100 gives "1".
        EXPECT_EQ(page->GetCurSel(W::IDC_VARNISH_LEVEL), 3) << "\"3\"";
        Choose(W::IDC_VARNISH_LEVEL, 0);
        page->SaveSpotWSetting(false);
        EXPECT_EQ(Value(Media(), "TintdeskV", "MarkName"), "Varnish05");
        EXPECT_EQ(Value(Media(), s.section, "Step1_InkP"), "100");
    }
    // 100 reads back as "1", not "0.5" (with no preset to decide).
    fs::remove_all(folder / "UserData/MediaType/SpotWSetting");
    Start(1440, 3, 2);
    EXPECT_EQ(page->GetCurSel(W::IDC_VARNISH_LEVEL), 1);
    // Index 6 is level 6, stored as 600 with the mark Default.
    Choose(W::IDC_VARNISH_LEVEL, 6);
    // Unchecking UV precure makes Save write EnableUvPrecure as 0 in the TintdeskV section.
    page->CheckDlgButton(W::IDC_ENABLE_UV_PRECURE, 0);
    page->SaveSpotWSetting(false);
    EXPECT_EQ(Value(Media(), "TintdeskV", "MarkName"), "Default");
    EXPECT_EQ(Value(Media(), "WorkFlowColorWhiteVarnishR2R", "Step1_InkP"), "600");
    EXPECT_EQ(Value(Media(), "TintdeskV", "EnableUvPrecure"), "0");

    // Other print modes hide the varnish level and never store it.
    Fresh();
    // Print mode 1 hides both varnish controls, and Save writes no varnish section and no mark.
    Start(1440, 1);
    EXPECT_FALSE(page->IsItemVisible(W::IDC_VARNISH_LEVEL));
    EXPECT_FALSE(page->IsItemVisible(W::IDC_STATIC_VARNISH_LEVEL));
    page->SaveSpotWSetting(false);
    EXPECT_EQ(Value(Media(), "TintdeskV", "MarkName"), "<missing>");
    EXPECT_EQ(Value(Media(), "WorkFlowColorWhiteVarnish", "Step1_InkP"), "<missing>");
}

TEST_F(SpotWhite, TheStoredModeIsShownAtStartByPrintMode)
{
    const struct {
        int printMode;
        int whiteMode;
        int threeLayers;
        int box;
    } cases[] = {{0, 2, 0, W::IDC_BRAILLE},      {0, 4, 0, W::IDC_MULTIPLE_LAYERS}, {0, 3, 0, W::IDC_WHITE_OVERPRINT},
                 {2, 2, 1, W::IDC_THREE_LAYERS}, {1, 2, 1, W::IDC_BRAILLE},         {3, 4, 1, W::IDC_MULTIPLE_LAYERS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.printMode) + " " + std::to_string(c.whiteMode) + " " +
                     std::to_string(c.threeLayers));
        Fresh();
        Set("WhiteMode", std::to_string(c.whiteMode));
        Set("ThreeLayers", std::to_string(c.threeLayers));
        // No preset decides here: the folder holds one that is not Default.ini.
        SetValue(WhitePresets(1440) / "Other.ini", "Settings", "nbWhiteInkP", "1");
        Start(1440, c.printMode);
        for (int box : {W::IDC_WHITE_OVERPRINT, W::IDC_BRAILLE, W::IDC_THREE_LAYERS, W::IDC_MULTIPLE_LAYERS})
            EXPECT_EQ(page->IsDlgButtonChecked(box), box == c.box ? 1 : 0) << box;
        EXPECT_EQ(page->IsItemVisible(W::IDC_PICTURE), c.box == W::IDC_BRAILLE);
    }
}

TEST_F(SpotWhite, APresetLoadsTheBoxesAndListsAndTheLayersOfItsLastMode)
{
    const fs::path preset = WhitePresets(1440) / "Default.ini";
    // nb keys set boxes and nc keys set list indexes. ncBrailleInkP 2 selects thickness index 2,
    // ncBraillePrintMode 1 selects arc, and nbBrailleColorPrintDir 1 checks uni-direction.
    for (auto [key, value] :
         {std::pair{"nbWhiteInkP", "1"}, std::pair{"nbThreeLayers", "1"}, std::pair{"nbBrailleSign", "1"},
          std::pair{"nbBrailleColorPrintDir", "1"}, std::pair{"ncBraillePrintMode", "1"},
          std::pair{"ncBrailleInkP", "2"}, std::pair{"ncBrailleSignColor", "1"}})
        SetValue(preset, "Settings", key, value);
    Start(1440);
    EXPECT_EQ(page->IsDlgButtonChecked(W::IDC_WHITE_OVERPRINT), 1);
    EXPECT_EQ(page->IsDlgButtonChecked(W::IDC_THREE_LAYERS), 1);
    EXPECT_EQ(page->IsDlgButtonChecked(W::IDC_BRAILLE), 1);
    EXPECT_EQ(page->IsDlgButtonChecked(W::IDC_UNI_DIRECTION), 1);
    EXPECT_EQ(page->GetCurSel(W::IDC_BRAILLE_THICKNESS), 2);
    EXPECT_EQ(page->GetCurSel(W::IDC_SIGN_COLOR), 1);
    EXPECT_TRUE(page->ShownPicture().endsWith("/BrailleArc.jpg"));
    EXPECT_EQ(Layers(), (std::vector<int>{1, 1, 1, 1, 0, 0})) << "braille arc decides, applied last";
    EXPECT_EQ(Value(preset, "Settings", "nbMultipleLayers"), "0") << "missing keys written back";

    // Saving as a preset writes the box itself, not the stored direction code.
    page->SaveSpotWSetting(false);
    // With uni-direction checked, Save stores a direction code of 0, matching the overprint test
    // above.
    EXPECT_EQ(Stored("BrailleColorLayerDir"), "0");
    AddMediaNamed("Arc");
    ASSERT_TRUE(ui::test::ChooseComboEntry(*page, W::IDC_MEDIA_LIST, page->GetCount(W::IDC_MEDIA_LIST) - 1));
    // The file is compared byte for byte with a UTF-16 encoding of this text, so key order and the
    // CRLF line ends must match exactly.
    EXPECT_EQ(
        testsupport::ReadBytes(WhitePresets(1440) / "Arc.ini"),
        testsupport::Utf16File(u"[Settings]\r\nnbWhiteInkP=1\r\nnbBrailleSign=1\r\nnbMultipleLayers=0\r\n"
                               u"nbEnableUvPrecure=0\r\nnbBrailleColorPrintDir=1\r\nnbEnableCleanNormalBeforPrint=0\r\n"
                               u"nbThreeLayers=1\r\nnbBrailleFullWhiteBasePrint=0\r\nncWhiteInkP=0\r\n"
                               u"ncBrailleInkP=2\r\nncVarnishInkP=0\r\nncMultipleLayersInkP=0\r\n"
                               u"ncBraillePrintMode=1\r\nncBrailleSignColor=1\r\n"));
}

// Presets in the folder but none named Default.ini: nothing is loaded, so the mode read at start sets the
// layers to print, as choosing it does, and Save stores them with that mode.
TEST_F(SpotWhite, WithoutADefaultPresetTheModeReadAtStartSetsTheLayers)
{
    // Each row gives the stored mode and the layer count the start state leads to. For example,
    // white mode 1 with ThreeLayers 1 stores mode 3 and enables three layers.
    const struct {
        int dpi;
        int printMode;
        const char* whiteMode;
        const char* threeLayers;
        const char* braillePrintMode;
        const char* storedMode;
        int layers;
    } cases[] = {
        {1440, 0, "2", "0", "1", "2", 3},  // braille flat
        {1440, 3, "2", "0", "2", "2", 6},  // braille arc
        {1440, 0, "1", "1", "1", "3", 3},  // three layers
        {1440, 3, "4", "0", "1", "4", 4},  // multiple layers
        {1440, 0, "1", "0", "2", "1", 2},  // overprint
        {720, 0, "2", "1", "2", "3", 3},   // 720 sets overprint and keeps three layers, which decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " " + std::to_string(c.printMode) + " " + c.whiteMode + " " +
                     c.threeLayers + " " + c.braillePrintMode);
        Fresh();
        Set("WhiteMode", c.whiteMode);
        Set("ThreeLayers", c.threeLayers);
        Set("BraillePrintMode", c.braillePrintMode);
        // A preset named other than Default.ini keeps the folder non-empty without any preset
        // being loaded.
        SetValue(WhitePresets(c.dpi) / "Glossy.ini", "Settings", "nbWhiteInkP", "1");
        Start(c.dpi, c.printMode);
        // Stops the case if a preset was chosen, since the layer checks assume the stored values
        // decided them.
        ASSERT_EQ(page->GetCurSel(W::IDC_MEDIA_LIST), -1) << "no preset chosen";
        std::vector<int> expected(W::kLayers, 0);
        std::fill_n(expected.begin(), c.layers, 1);
        EXPECT_EQ(Layers(), expected);
        EXPECT_EQ(EnabledLayers(), c.layers);

        page->SaveSpotWSetting(false);
        EXPECT_EQ(Value(MachineInfo(), "TintdeskApp", "Show"), "0");
        EXPECT_EQ(Stored("WhiteMode"), c.storedMode);
        for (int k = 0; k < W::kLayers; ++k) {
            const std::string key = "L" + std::to_string(k + 1);
            EXPECT_EQ(Value(Media(), "TintdeskWLayerToPrint", key.c_str()), k < c.layers ? "1" : "0") << key;
        }
    }
}

// A resolution without a preset folder of its own: the state read at start could not be written as
// Default.ini there, so it is kept rather than loaded back as the preset's defaults.
TEST_F(SpotWhite, AnUnknownResolutionKeepsTheValuesReadAtStart)
{
    Set("WhiteMode", "2");
    Set("BraillePrintMode", "2");
    Set("BrailleColorLayerDir", "0");
    Set("BrailleFullWhiteBasePrint", "1");
    Set("BrailleSignColor", "1");
    // At 300 the braille arc percentage comes from the 1440 arc table. Thickness index 0 reads
    // P03, so 345 is stored as Normal.
    SetValue(Media(), "TintdeskWBrailleArcY1440", "P03", "345");
    SetValue(MachineInfo(), "AdvanceSettings", "EnableCleanNormal", "1");
    Start(300);
    // No folder is created for 300, yet the list still shows a Default.ini entry selected at index
    // 0.
    EXPECT_FALSE(fs::exists(WhitePresets(300)));
    EXPECT_EQ(page->GetCurSel(W::IDC_MEDIA_LIST), 0);
    EXPECT_EQ(page->GetLBText(W::IDC_MEDIA_LIST, 0), "Default.ini");
    EXPECT_EQ(page->IsDlgButtonChecked(W::IDC_BRAILLE), 1);
    EXPECT_EQ(page->IsDlgButtonChecked(W::IDC_WHITE_OVERPRINT), 0);
    EXPECT_EQ(page->GetCurSel(W::IDC_BRAILLE_PRINT_MODE), 1);
    EXPECT_TRUE(page->ShownPicture().endsWith("/BrailleArc.jpg"));
    // Braille arc at print mode 0 gives four layers, as in the layer table above.
    EXPECT_EQ(Layers(), (std::vector<int>{1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(EnabledLayers(), 4);

    page->SaveSpotWSetting(false);
    // Every value read at start comes back unchanged through Save, including the machine-wide
    // clean setting and UV precure.
    EXPECT_EQ(Stored("Normal"), "345");
    EXPECT_EQ(Stored("WhiteMode"), "2");
    EXPECT_EQ(Stored("WhiteModeThick"), "3");
    EXPECT_EQ(Stored("BraillePrintMode"), "2");
    EXPECT_EQ(Stored("BrailleColorLayerDir"), "0");
    EXPECT_EQ(Stored("BrailleFullWhiteBasePrint"), "1");
    EXPECT_EQ(Stored("BrailleSignColor"), "1");
    EXPECT_EQ(Value(Media(), "TintdeskV", "EnableUvPrecure"), "1");
    EXPECT_EQ(Value(MachineInfo(), "AdvanceSettings", "EnableCleanNormal"), "1");
    for (auto [key, value] : {std::pair{"L1", "1"}, std::pair{"L2", "1"}, std::pair{"L3", "1"}, std::pair{"L4", "1"},
                              std::pair{"L5", "0"}, std::pair{"L6", "0"}})
        EXPECT_EQ(Value(Media(), "TintdeskWLayerToPrint", key), value) << key;
}

TEST_F(SpotWhite, SendsItsTwoLogLinesWithTheAttachType)
{
    testsupport::LogRecorder viewer;
    ASSERT_TRUE(viewer.IsOpen());
    ResetLogMessageForTests();
    // The recorder is opened and the log state reset before Start, since the two lines are sent
    // while the page starts.
    Start(1440, 0, 2);
    // Waits for two lines and stops the test if they do not arrive. The settings line is expected
    // first and the media line second, both carrying attach type 2.
    ASSERT_TRUE(viewer.WaitForLines(2));
    EXPECT_EQ(viewer.Messages(), (QStringList{"##ReadSpotWSetting-m_nAttachType(2)", "##ReadMedia-m_nAttachType(2)"}));
}

}  // namespace
