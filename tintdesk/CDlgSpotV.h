// The spot varnish page: the varnish mode of the media (eight modes, six of which each variant offers), the
// varnish ink level, the varnish mark chosen from the previews the mark maker wrote, a colour mixer of five
// inks, skipping colour data, UV precure and its enhanced power, and base printing.
//
// The page reads its settings from the section TintdeskV of the media settings at start and writes them
// back when the main dialog stores it; it keeps named presets in UserData/MediaType/SpotVSetting. The
// variant follows m_nUsePrimer: 1 the primer variant, any other value the normal one.
#pragma once

#include "tintdesk/CSpotPage.h"

#include <QString>
#include <QStringList>

#include <array>

class CGridListCtrlEx;
class FooButton;

class CDlgSpotV : public CSpotPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 129,
        IDC_PICTURE = 1001,
        IDC_MARK_LIST = 1003,
        IDC_INK_LEVEL = 1004,
        IDC_STATIC_INK_PERCENTAGE = 1005,
        IDC_BASE_INK = 1006,
        IDC_GLOSS = 1008,
        IDC_SEMI_GLOSS = 1009,
        IDC_MATTE = 1010,
        IDC_WATER_MARK = 1011,
        IDC_STATIC_COLOR_MIXER = 1012,
        IDC_STATIC_K = 1013,
        IDC_SUPER_GLOSSY = 1014,
        IDC_SLIDER_K = 1015,
        IDC_EDIT_K = 1016,
        IDC_STATIC_C = 1017,
        IDC_SLIDER_C = 1018,
        IDC_EDIT_C = 1019,
        IDC_STATIC_M = 1020,
        IDC_SLIDER_M = 1021,
        IDC_EDIT_M = 1022,
        IDC_STATIC_Y = 1023,
        IDC_SLIDER_Y = 1024,
        IDC_EDIT_Y = 1025,
        IDC_STATIC_LC = 1026,
        IDC_SLIDER_LC = 1027,
        IDC_EDIT_LC = 1028,
        IDC_STATIC_LM = 1029,
        IDC_SLIDER_LM = 1030,
        IDC_EDIT_LM = 1031,
        IDC_RESET = 1032,
        IDC_SKIP_PRINT_COLOR_DATA = 1033,
        IDC_ENABLE_UV_PRECURE = 1034,
        IDC_ENABLE_BASE_PRINT = 1035,
        IDC_ENHANCE_UV_PRECURE = 1036,
        IDC_STATIC_W = 1037,
        IDC_SLIDER_W = 1038,
        IDC_EDIT_W = 1039,
        IDC_HOT_FOIL = 1040,
        IDC_COLD_FOIL_GLOSSY = 1041,
        IDC_COLD_FOIL_MATTE = 1042,
    };

    // The varnish modes; their numbers are stored.
    enum Mode : int {
        ModeGloss = 1,
        ModeSemiGloss = 2,
        ModeMatte = 3,
        ModeWaterMark = 4,
        ModeSuperGlossy = 5,
        ModeHotFoil = 6,
        ModeColdFoilGlossy = 7,
        ModeColdFoilMatte = 8,
    };
    // The check box of each mode, by mode number - 1.
    static const std::array<int, 8> kModeBoxes;

    explicit CDlgSpotV(QWidget* parent = nullptr);

    // Handed over by the main dialog before the page is created.
    int m_nUsePrimer = 0;
    int m_nPrintMode = 0;
    int m_nAttachType = 0;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    // Stores the page into TintdeskV of the media settings, and Show into the tool's section of the machine
    // settings: "-1" when `cancelled`, "0" otherwise.
    void SaveSpotVSetting(bool cancelled);

    bool IsPrimer() const { return m_nUsePrimer == 1; }
    // The mode rule of the variant: sets the mode's defaults (mark, level, colour mixer, base printing) and
    // which controls the operator can use; `keep` (at start) keeps the stored mark and level of mode 4.
    void SetVarnishMode(int mode, bool keep);
    // The level code stored for the varnish ink level list's entry `index`, and the entry of a code.
    static int LevelCode(int index) { return 200 * index + 100; }
    static int LevelIndex(int code) { return code / 200 - 1; }

    // What the page holds, for its owner and tests.
    int VarnishMode() const { return m_nVarnishMode; }
    int InkLevelCode() const { return m_nInkLevel; }
    const QString& MarkName() const { return m_strMarkName; }
    int MarkRow() const { return m_nMarkRow; }
    // The file name (with its extension as found) of each row of the mark list.
    const QStringList& MarkFiles() const { return m_markFiles; }
    // The picture shown for the selected mark row, "" while the picture could not be loaded.
    const QString& ShownPicture() const { return m_strShownPicture; }
    QString MediaFolder() const override;

protected:
    bool SaveMedia(const QString& name) override;
    void ReadMedia(const QString& name) override;
    void CreateMediaFolders() override;

private:
    QString LevelKey() const;

    void FillMarkList();
    void ShowMarkPicture(int row);
    void SelectMarkByName(const QString& name);
    void ReadSpotVSetting();
    void ShowColorMixer(bool show);
    void ResetColorMixer();
    void ShowColorValues();
    void ShowBasePrint(bool show);
    void ShowValues();
    // The mark name that the page stores and saves in a preset: the selected row's, or the one read from
    // TintdeskV at start when no row is selected (a mode's default mark or a preset's that matches no row
    // does not replace it).
    QString ChosenMarkName() const;

    // Handlers.
    void OnNmClickMarkList();
    void OnItemChangedMarkList();
    void OnBnClickedMode(int mode);
    void OnBnClickedSkipPrintColorData();
    void OnSliderMoved(int slider);

    CGridListCtrlEx* MarkList() const;
    FooButton* Picture() const;

    QStringList m_markFiles;
    int m_nMarkRow = -1;
    QString m_strMarkName;
    QString m_strShownPicture;

    // The values read from TintdeskV at start, kept where the operator chose nothing.
    int m_nStoredLevel = 200;
    int m_nStoredBaseInkP = 100;
    QString m_strStoredMarkName;

    int m_nInkLevel = 200;  // the varnish level code
    int m_nVarnishMode = ModeGloss;

    // Bound to the controls.
    std::array<int, 8> m_bMode{};  // by mode number - 1
    int m_bSkipPrintColorData = 0;
    int m_bEnableUvPrecure = 0;
    int m_bEnhanceUvPrecure = 0;
    int m_bEnableBasePrint = 0;
    // The colour mixer, in the order of kMixer (K, C, M, Y, W, Lc, Lm): each 0 to 50.
    std::array<int, 7> m_nColor{};
};
