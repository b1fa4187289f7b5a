/*
 * Builds the layout the scale pages share and holds their scale arithmetic. MakeTemplate puts the
 * length and scale fields with Calculate and Save in a fixed grid, adds a page's own buttons to
 * the scale's row and width group, then appends its extra controls. DoDataExchange moves the three
 * field texts to and from the string members. CorrectScale and TypedScale read those members and
 * SetScale writes them, so the members hold typed text only after an exchange from the controls,
 * and a new scale reaches its field only after an exchange back.
 */
#include "panel/pages/CScaleSettingPage.h"

#include "common/FooButton.h"
#include "common/SettingValue.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"

namespace {

using ui::Kind;
using ui::make;

}  // namespace

// Every id in `buttons` joins the width group of Calculate and Save before the buttons are
// appended; the controls of `extra` join no width group.
ui::Template CScaleSettingPage::MakeTemplate(int id, std::vector<ui::Control> buttons, std::vector<ui::Control> extra)
{
    ui::Template t{id,
                   "",
                   440,
                   280,
                   {
                       {IDC_LABEL_IMAGE_LENGTH, Kind::Label, "Image length :", 0, {0, 0}},
                       {IDC_IMAGE_LENGTH, Kind::Edit, "", 0, {0, 1}},
                       {IDC_LABEL_PRINT_LENGTH, Kind::Label, "Print out Image length :", 0, {1, 0}},
                       {IDC_PRINT_LENGTH, Kind::Edit, "", 0, {1, 1}},
                       {IDC_LABEL_SCALE, Kind::Label, "Scale value :", 0, {2, 0}},
                       {IDC_SCALE, Kind::Edit, "", 0, {2, 1}},
                       {IDC_CALCULATE, Kind::PushButton, "Calculate scale", 0, {2, 2}, 0, make<FooButton>},
                       {IDC_SAVE, Kind::PushButton, "Save", 0, {2, 3}, 0, make<FooButton>},
                   },
                   {{IDC_CALCULATE, IDC_SAVE}}};
    // The buttons of the scale's row share one width.
    for (const ui::Control& button : buttons)
        t.widthGroups.front().push_back(button.id);
    t.controls.insert(t.controls.end(), buttons.begin(), buttons.end());
    t.controls.insert(t.controls.end(), extra.begin(), extra.end());
    return t;
}

CScaleSettingPage::CScaleSettingPage(const ui::Template& pageTemplate, QWidget* parent)
    : CPanelPage(pageTemplate, parent)
{}

void CScaleSettingPage::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(IDC_SCALE, m_strScale);
    dx.Text(IDC_IMAGE_LENGTH, m_strImageLength);
    dx.Text(IDC_PRINT_LENGTH, m_strPrintLength);
}

void CScaleSettingPage::SetUpControls(std::initializer_list<std::pair<int, const char*>> buttonTooltips)
{
    SetDlgItemText(IDC_LABEL_IMAGE_LENGTH, LanguageText("IDS_IMAGE_LENGTH"));
    SetDlgItemText(IDC_LABEL_PRINT_LENGTH, LanguageText("IDS_PRINT_OUT_LENGTH"));
    SetDlgItemText(IDC_LABEL_SCALE, LanguageText("IDS_SCALE_VALUE"));
    for (const auto& [id, key] : buttonTooltips)
        SetupPanelButton(*Item<FooButton>(id), LanguageText(key));
}

QString CScaleSettingPage::MediaSettingsFile() const
{
    return DataFile(QStringLiteral("UserData/MediaType/Default.ini"));
}

void CScaleSettingPage::CorrectScale(double factor)
{
    const double imageLength = ParseRealC(m_strImageLength);
    const double printedLength = ParseRealC(m_strPrintLength);
    // Example: scale 100.0, image length 500, printed length 501 and factor 0.5 give 100 + (501 -
    // 500) / 0.1 x 0.5 = 105.0; a print shorter than the image lowers the scale.
    SetScale(ParseRealC(m_strScale) + (printedLength - imageLength) / 0.1 * factor);
}

void CScaleSettingPage::SetScale(double scale)
{
    m_dScale = scale;
    m_strScale = QString::asprintf("%.1f", scale);
}

std::optional<double> CScaleSettingPage::TypedScale()
{
    double scale = 0.0;
    if (ui::ParseExchangeDouble(m_strScale, scale))
        return scale;
    // On text that holds no number, the warning is shown and the focus goes back to the scale
    // field so it can be corrected.
    ui::AfxMessageBox(QStringLiteral("Enter a number."), ui::MB_ICONWARNING);
    GetDlgItem(IDC_SCALE)->setFocus();
    return std::nullopt;
}
