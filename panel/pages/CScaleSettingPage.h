// What the roll-to-roll and the rotary scale pages share: the scale field, the length an image should have
// and the length measured on its print, and the correction of the scale from the two lengths.
#pragma once

#include "panel/pages/CPanelPage.h"

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

class CScaleSettingPage : public CPanelPage {
    Q_OBJECT
public:
    enum ControlId {
        IDC_SAVE = 1002,
        IDC_CALCULATE = 1003,
        IDC_LABEL_SCALE = 1165,
        IDC_SCALE = 1166,
        IDC_LABEL_IMAGE_LENGTH = 1167,
        IDC_IMAGE_LENGTH = 1168,
        IDC_LABEL_PRINT_LENGTH = 1169,
        IDC_PRINT_LENGTH = 1170,
    };

    void DoDataExchange(ui::DataExchange& dx) override;

    // The scale as last converted, calculated or read.
    double Scale() const { return m_dScale; }

    // The template: the three fields under their labels' column, Calculate and Save (and `buttons`) in the
    // scale's row, then the rows of `extra`.
    static ui::Template MakeTemplate(int id, std::vector<ui::Control> buttons = {},
                                     std::vector<ui::Control> extra = {});

protected:
    explicit CScaleSettingPage(const ui::Template& pageTemplate, QWidget* parent = nullptr);

    // The labels' language texts, and the picture buttons set up with the language texts of their keys as
    // tooltips.
    void SetUpControls(std::initializer_list<std::pair<int, const char*>> buttonTooltips);
    // The settings file of the scales: DataFolder/UserData/MediaType/Default.ini.
    QString MediaSettingsFile() const;
    // Calculate: the scale text as a number plus (printed length - image length) / 0.1 x factor becomes the
    // scale, shown with "%.1f". The texts are converted as the settings' numbers are (no number gives 0).
    void CorrectScale(double factor);
    // The scale and its text "%.1f".
    void SetScale(double scale);
    // The scale text as a number; nothing, with the framework's message, when it holds none.
    std::optional<double> TypedScale();

    QString m_strScale;
    QString m_strImageLength;
    QString m_strPrintLength;
    double m_dScale = 0.0;
};
