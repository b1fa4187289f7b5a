// The spot white page: how white ink is laid under the colour of the media (an overprint of one to eight
// white levels, a braille sign of a chosen thickness, flat or arched, three layers, or multiple layers of a
// chosen thickness), which of the six print layers are printed, a few options, and in print mode 3 the
// varnish ink level that goes with the white.
//
// The page reads its settings at start from TintdeskW and TintdeskV of the media settings and from the
// machine settings, and writes them back when the main dialog stores it; the white ink percentage it
// stores follows from the chosen mode. It keeps named presets per image resolution in
// UserData/MediaType/SpotWSetting/<dpi>.
#pragma once

#include "tintdesk/CSpotPage.h"

#include <QString>

#include <array>

class FooButton;

class CDlgSpotW : public CSpotPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 130,
        IDC_PICTURE = 1001,
        IDC_THREE_LAYERS = 1006,
        IDC_STATIC_VARNISH_LEVEL = 1007,
        IDC_WHITE_OVERPRINT = 1008,
        IDC_BRAILLE = 1009,
        IDC_MULTIPLE_LAYERS = 1010,
        IDC_STATIC_PRINT_MODE = 1011,
        IDC_STATIC_LAYERS = 1012,
        IDC_FULL_WHITE_BASE = 1013,
        IDC_STATIC_SIGN_COLOR = 1014,
        IDC_ENABLE_UV_PRECURE = 1034,
        IDC_STATIC_WHITE_MODE = 1038,
        IDC_BRAILLE_THICKNESS = 1039,
        IDC_OVERPRINT_LEVEL = 1040,
        IDC_VARNISH_LEVEL = 1041,
        IDC_LAYER_THICKNESS = 1042,
        IDC_BRAILLE_PRINT_MODE = 1043,
        IDC_UNI_DIRECTION = 1044,
        IDC_CLEAN_NORMAL = 1045,
        IDC_LAYER_BUTTON_1 = 1050,  // to 1055
        IDC_LAYER_CHECK_1 = 1056,   // to 1061
        IDC_SIGN_COLOR = 1062,
    };
    enum WhiteMode : int {
        WhiteOverprint = 1,
        WhiteBraille = 2,
        WhiteThreeLayers = 3,
        WhiteMultipleLayers = 4,
    };
    static constexpr int kLayers = 6;

    explicit CDlgSpotW(QWidget* parent = nullptr);

    // Handed over by the main dialog before the page is created.
    int m_nAttachType = 0;  // 1 rotary, 2 roll-to-roll
    int m_nPrintMode = 0;
    int m_nBasePrint = 0;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    // Stores the page into the media settings, Show into the tool's section of the machine settings ("-1"
    // when `cancelled`, "0" otherwise) and then EnableCleanNormal into its advanced settings.
    void SaveSpotWSetting(bool cancelled);

    // The white percentage of multiple layers of the thickness list's entry `index` at `dpi`.
    static int MultipleLayersPercent(int index, int dpi);
    // Sets layers 1 to `count` to be printed and lets the operator change only those.
    void SetLayersToPrint(int count);

    int ImgWDpi() const { return m_nImgWDpi; }
    int LayerToPrint(int layer) const { return m_bLayer[static_cast<size_t>(layer)]; }
    // The braille picture shown, "" while none could be loaded.
    const QString& ShownPicture() const { return m_strShownPicture; }
    QString MediaFolder() const override;

protected:
    bool SaveMedia(const QString& name) override;
    void ReadMedia(const QString& name) override;
    void CreateMediaFolders() override;
    void SetMediaLabel() override;

private:
    QString WhiteKey() const;
    QString VarnishWorkFlowSection() const;

    void ReadSpotWSetting();
    void FillOverprintLevels(int prePrintMode);
    // Sets the box of white mode `mode` and clears the other three.
    void SelectWhiteMode(int mode);
    void ShowBraillePicture(int index);
    // The layers a braille sign prints: flat (braille print mode list index 0) or arc.
    int BrailleLayers() const;
    int BrailleLayers(int printModeIndex) const;
    // The layers of the mode boxes set, applied in the order overprint, multiple, three layers, braille (by
    // `braillePrintModeIndex`): the last one set decides. Nothing changes when no box is set.
    void SetLayersOfModes(int braillePrintModeIndex);
    void ShowValues() { UpdateData(false); }

    // Handlers.
    void OnBnClickedOverprint();
    void OnBnClickedThreeLayers();
    void OnBnClickedBraille();
    void OnBnClickedMultipleLayers();
    void OnSelChangeBraillePrintMode();
    void OnBnClickedLayer(int layer);

    FooButton* Picture() const;

    QString m_strShownPicture;
    int m_nImgWDpi = 720;
    int m_nPrePrintMode = 0;
    // As read at start; kept where the operator chose nothing.
    int m_nWhitePercent = 100;
    int m_nWhiteMode = WhiteOverprint;

    // Bound to the controls.
    int m_bOverprint = 0;                 // 1008
    int m_bBraille = 0;                   // 1009
    int m_bMultipleLayers = 0;            // 1010
    int m_bThreeLayers = 0;               // 1006
    int m_bEnableUvPrecure = 0;           // 1034
    int m_bUniDirection = 0;              // 1044
    int m_bCleanNormal = 0;               // 1045
    int m_bFullWhiteBase = 0;             // 1013
    std::array<int, kLayers> m_bLayer{};  // 1056 to 1061
};
