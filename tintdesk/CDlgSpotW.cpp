/*
 * Drives the spot white page. The constructor binds the mode boxes, the braille print mode list
 * and the six layer buttons to handlers. OnInitDialog fills the fixed lists, reads the white
 * settings through ReadSpotWSetting, then either loads a preset or derives the layers to print
 * from the white mode just read. Each mode handler pulls the controls into the members, selects
 * one white mode, sets how many layers print and shows the values again. SaveSpotWSetting turns
 * the flags and list selections into white percentages, modes and layer keys in the media
 * settings, noting each write's outcome for AnswerHost. SaveMedia and ReadMedia keep the same
 * flags and selection indices in named preset files, one folder per resolution.
 */
#include "tintdesk/CDlgSpotW.h"

#include "common/FooButton.h"
#include "common/LogMessage.h"
#include "common/SettingValue.h"
#include "platform/ui/DataExchange.h"

#include <QDir>
#include <QGridLayout>

#include <climits>

namespace {

using D = CDlgSpotW;
using ui::Kind;
using ui::make;

// The white modes down the left, each with its list, and the braille sign's print mode and colour labelled
// at the left edge like the other labels; the layers to print as six columns of a button over its check
// box, the braille picture to their right, keeping its room while a mode hides it; the media presets in the
// last row.
const ui::Template kTemplate{
    D::IDD,
    "",
    400,
    230,
    {
        {D::IDC_STATIC_WHITE_MODE, Kind::Label, "White Mode :", 0, {0, 0, 1, 3}},
        {D::IDC_UNI_DIRECTION,
         Kind::CheckBox,
         "High quality color layer printing: print color layer by uni-direction",
         0,
         {1, 0, 1, 8}},
        {D::IDC_CLEAN_NORMAL, Kind::CheckBox, "Enable normal clean before print color layer", 0, {2, 0, 1, 8}},
        {D::IDC_WHITE_OVERPRINT, Kind::CheckBox, "White Ink Overprint", 0, {3, 0, 1, 3}},
        {D::IDC_OVERPRINT_LEVEL, Kind::DropDown, "", 0, {3, 3, 1, 2}},
        {D::IDC_STATIC_VARNISH_LEVEL, Kind::Label, "Varnish Ink Level", 0, {3, 5, 1, 2}},
        {D::IDC_VARNISH_LEVEL, Kind::DropDown, "", 0, {3, 7}},
        {D::IDC_ENABLE_UV_PRECURE, Kind::CheckBox, "Enable UV precure", 0, {4, 5, 1, 3}},
        {D::IDC_THREE_LAYERS, Kind::CheckBox, "Three Layers Printing", 0, {4, 0, 1, 3}},
        {D::IDC_BRAILLE, Kind::CheckBox, "Braille Sign", 0, {5, 0, 1, 3}},
        {D::IDC_BRAILLE_THICKNESS, Kind::DropDown, "", 0, {5, 3, 1, 2}},
        {D::IDC_FULL_WHITE_BASE, Kind::CheckBox, "Full coverage white base printing", 0, {5, 5, 1, 3}},
        {D::IDC_STATIC_PRINT_MODE, Kind::Label, "Print Mode", 0, {6, 0, 1, 3}},
        {D::IDC_BRAILLE_PRINT_MODE, Kind::DropDown, "", 0, {6, 3, 1, 2}},
        {D::IDC_STATIC_SIGN_COLOR, Kind::Label, "Braille Sign Color", 0, {7, 0, 1, 3}},
        {D::IDC_SIGN_COLOR, Kind::DropDown, "", 0, {7, 3, 1, 2}},
        {D::IDC_PICTURE, Kind::PushButton, "", ui::KeepRoom, {6, 6, 6, 2}, 0, make<FooButton>},
        {D::IDC_MULTIPLE_LAYERS, Kind::CheckBox, "Multiple layers", 0, {8, 0, 1, 3}},
        {D::IDC_LAYER_THICKNESS, Kind::DropDown, "", 0, {8, 3, 1, 2}},
        {D::IDC_STATIC_LAYERS, Kind::Label, "Layers to print :", 0, {9, 0, 1, 3}},
        {D::IDC_LAYER_BUTTON_1, Kind::PushButton, "1", 0, {10, 0}},
        {D::IDC_LAYER_BUTTON_1 + 1, Kind::PushButton, "2", 0, {10, 1}},
        {D::IDC_LAYER_BUTTON_1 + 2, Kind::PushButton, "3", 0, {10, 2}},
        {D::IDC_LAYER_BUTTON_1 + 3, Kind::PushButton, "4", 0, {10, 3}},
        {D::IDC_LAYER_BUTTON_1 + 4, Kind::PushButton, "5", 0, {10, 4}},
        {D::IDC_LAYER_BUTTON_1 + 5, Kind::PushButton, "6", 0, {10, 5}},
        {D::IDC_LAYER_CHECK_1, Kind::CheckBox, "", 0, {11, 0}},
        {D::IDC_LAYER_CHECK_1 + 1, Kind::CheckBox, "", 0, {11, 1}},
        {D::IDC_LAYER_CHECK_1 + 2, Kind::CheckBox, "", 0, {11, 2}},
        {D::IDC_LAYER_CHECK_1 + 3, Kind::CheckBox, "", 0, {11, 3}},
        {D::IDC_LAYER_CHECK_1 + 4, Kind::CheckBox, "", 0, {11, 4}},
        {D::IDC_LAYER_CHECK_1 + 5, Kind::CheckBox, "", 0, {11, 5}},
        {D::IDC_MEDIA_LABEL, Kind::Label, "Media type :", 0, {12, 0, 1, 3}},
        {D::IDC_MEDIA_LIST, Kind::DropDown, "", 0, {12, 3, 1, 2}},
        {D::IDC_SAVE_MEDIA, Kind::PushButton, "Save settings", 0, {12, 5, 1, 2}},
        {D::IDC_DELETE_MEDIA, Kind::PushButton, "Delete media", 0, {12, 7}},
    },
};

// The page's own section of the media settings.
const QString kWhiteSection = QStringLiteral("TintdeskW");
// The varnish section of the media settings. This page writes its UV precure, SkipPrintColorData
// and, under print mode 3, MarkName keys.
const QString kVarnishSection = QStringLiteral("TintdeskV");
// The section inside each preset file, not in the media settings.
const QString kPresetSection = QStringLiteral("Settings");

// Preset keys are plain ASCII literals, so a Latin-1 conversion gives the same text.
QString Key(const char* key) { return QString::fromLatin1(key); }

// "%.1f" of step × 0.1.
QString Tenths(int step) { return QString::number(step * 0.1, 'f', 1); }

// The box of each white mode, by mode number - 1.
const int kWhiteModeBoxes[] = {D::IDC_WHITE_OVERPRINT, D::IDC_BRAILLE, D::IDC_THREE_LAYERS, D::IDC_MULTIPLE_LAYERS};

}  // namespace

// The layout and control ids come from kTemplate; each handler below is tied to one id.
CDlgSpotW::CDlgSpotW(QWidget* parent) : CSpotPage(kTemplate, parent)
{
    OnClicked(IDC_WHITE_OVERPRINT, &CDlgSpotW::OnBnClickedOverprint);
    OnClicked(IDC_THREE_LAYERS, &CDlgSpotW::OnBnClickedThreeLayers);
    OnClicked(IDC_BRAILLE, &CDlgSpotW::OnBnClickedBraille);
    OnClicked(IDC_MULTIPLE_LAYERS, &CDlgSpotW::OnBnClickedMultipleLayers);
    OnCommand(IDC_BRAILLE_PRINT_MODE, ui::Notify::SelChange, &CDlgSpotW::OnSelChangeBraillePrintMode);
    // This box has no handler of its own; the click only pulls the box into m_bUniDirection so
    // that a later store sees it.
    OnClicked(IDC_UNI_DIRECTION, [this] { UpdateData(true); });
    // `layer` is captured by value, so each of the six buttons toggles its own box, 0 to 5.
    for (int layer = 0; layer < kLayers; ++layer)
        OnClicked(IDC_LAYER_BUTTON_1 + layer, [this, layer] { OnBnClickedLayer(layer); });
}

FooButton* CDlgSpotW::Picture() const { return Item<FooButton>(IDC_PICTURE); }

// One preset folder per resolution: at 720 dpi the presets live in .../SpotWSetting/720/, and any
// other value names its own folder.
QString CDlgSpotW::MediaFolder() const
{
    return ProgramFolder() + QStringLiteral("/UserData/MediaType/SpotWSetting/%1/").arg(m_nImgWDpi);
}

void CDlgSpotW::CreateMediaFolders()
{
    // Both resolutions' folders, whatever the page's resolution.
    const QString folder = ProgramFolder() + QStringLiteral("/UserData/MediaType/SpotWSetting");
    QDir().mkdir(folder);
    QDir().mkdir(folder + QStringLiteral("/720"));
    QDir().mkdir(folder + QStringLiteral("/1440"));
}

// Any resolution other than 720 gets the 1440x1440 label.
void CDlgSpotW::SetMediaLabel()
{
    SetDlgItemText(IDC_MEDIA_LABEL, m_nImgWDpi == 720 ? QStringLiteral("Media type 720x1440 :")
                                                      : QStringLiteral("Media type 1440x1440 :"));
}

// m_nBasePrint 0 reads and writes the white percentage under Normal, 2 under OverCoat, and any
// other value under FloodCoat.
QString CDlgSpotW::WhiteKey() const
{
    return m_nBasePrint == 0   ? QStringLiteral("Normal")
           : m_nBasePrint == 2 ? QStringLiteral("OverCoat")
                               : QStringLiteral("FloodCoat");
}

// Attach type 1 picks the rotary work flow section, 2 the R2R one, and any other value the plain
// one. Print mode 3 keeps the varnish step's ink percentage there.
QString CDlgSpotW::VarnishWorkFlowSection() const
{
    return m_nAttachType == 1   ? QStringLiteral("WorkFlowColorWhiteVarnishRotary")
           : m_nAttachType == 2 ? QStringLiteral("WorkFlowColorWhiteVarnishR2R")
                                : QStringLiteral("WorkFlowColorWhiteVarnish");
}

// Binds the eight option and mode boxes and the six layer boxes; the drop-down lists are read by
// selection index, not through this exchange.
void CDlgSpotW::DoDataExchange(ui::DataExchange& dx)
{
    dx.Check(IDC_WHITE_OVERPRINT, m_bOverprint);
    dx.Check(IDC_BRAILLE, m_bBraille);
    dx.Check(IDC_MULTIPLE_LAYERS, m_bMultipleLayers);
    dx.Check(IDC_THREE_LAYERS, m_bThreeLayers);
    dx.Check(IDC_ENABLE_UV_PRECURE, m_bEnableUvPrecure);
    dx.Check(IDC_UNI_DIRECTION, m_bUniDirection);
    dx.Check(IDC_CLEAN_NORMAL, m_bCleanNormal);
    dx.Check(IDC_FULL_WHITE_BASE, m_bFullWhiteBase);
    for (int layer = 0; layer < kLayers; ++layer)
        dx.Check(IDC_LAYER_CHECK_1 + layer, m_bLayer[static_cast<size_t>(layer)]);
}

// ---- start

bool CDlgSpotW::OnInitDialog()
{
    // The base class runs first so the controls exist before they are sized, aligned and filled.
    CSpotPage::OnInitDialog();
    Picture()->setMinimumSize(240, 160);  // the braille pictures' size
    // A layer's box has no text: it stands centred under its button, not at the left of its cell.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        for (int layer = 0; layer < kLayers; ++layer)
            grid->setAlignment(GetDlgItem(IDC_LAYER_CHECK_1 + layer), Qt::AlignHCenter);
    // The overprint levels are not added here. ReadSpotWSetting adds them once it knows the
    // pre-print mode and the resolution.
    for (int id :
         std::initializer_list<int>{IDC_OVERPRINT_LEVEL, IDC_BRAILLE_THICKNESS, IDC_VARNISH_LEVEL, IDC_LAYER_THICKNESS,
                                    IDC_BRAILLE_PRINT_MODE, IDC_MEDIA_LIST, IDC_SIGN_COLOR})
        SetEditReadOnly(id, true);

    // Layer thickness entries "0.1" to "0.8": index i shows (i + 1) / 10.
    for (int step = 1; step <= 8; ++step)
        AddString(IDC_LAYER_THICKNESS, Tenths(step));
    // Braille thickness entries "0.3" to "0.8": index i is thickness step i + 3, the step
    // SaveSpotWSetting uses to name the P0 key.
    for (int step = 3; step <= 8; ++step)
        AddString(IDC_BRAILLE_THICKNESS, Tenths(step));
    // The varnish level list: index 0 is "0.5" and index n is "n", so "3" sits at index 3.
    AddString(IDC_VARNISH_LEVEL, Tenths(5));
    for (int level = 1; level <= 8; ++level)
        AddString(IDC_VARNISH_LEVEL, QString::number(level));
    AddString(IDC_BRAILLE_PRINT_MODE, QStringLiteral("Flat"));
    AddString(IDC_BRAILLE_PRINT_MODE, QStringLiteral("Arc"));
    SetCurSel(IDC_BRAILLE_PRINT_MODE, 0);
    AddString(IDC_SIGN_COLOR, QStringLiteral("White"));
    AddString(IDC_SIGN_COLOR, QStringLiteral("Black"));
    SetCurSel(IDC_SIGN_COLOR, 0);

    // Runs after the lists are filled, because it selects their entries by index.
    ReadSpotWSetting();
    // Colour data is never skipped under spot white, whatever the varnish page stored.
    WriteSettingInt(MediaSettingsFile(), kVarnishSection, QStringLiteral("SkipPrintColorData"), 0);

    SetCurrentMedia(QString());
    // Without a preset loaded the layers follow the mode just read, as choosing that mode sets them.
    if (!FillMediaList())
        SetLayersOfModes(GetCurSel(IDC_BRAILLE_PRINT_MODE));
    // Puts the members set above into the boxes.
    ShowValues();
    return true;
}

// Appends without clearing, so it runs once per page. Pre-print modes 0 and 1 give 8 levels at 720
// dpi and 4 otherwise, mode 2 gives 4 or 2, and any other mode leaves the list empty.
void CDlgSpotW::FillOverprintLevels(int prePrintMode)
{
    int levels = 0;
    if (prePrintMode == 0 || prePrintMode == 1)
        levels = m_nImgWDpi == 720 ? 8 : 4;
    else if (prePrintMode == 2)
        levels = m_nImgWDpi == 720 ? 4 : 2;
    for (int level = 1; level <= levels; ++level)
        AddString(IDC_OVERPRINT_LEVEL, QString::number(level));
}

// A mode number that matches none of the four clears all four flags.
void CDlgSpotW::SelectWhiteMode(int mode)
{
    m_bOverprint = mode == WhiteOverprint;
    m_bBraille = mode == WhiteBraille;
    m_bThreeLayers = mode == WhiteThreeLayers;
    m_bMultipleLayers = mode == WhiteMultipleLayers;
}

void CDlgSpotW::ReadSpotWSetting()
{
    const QString media = MediaSettingsFile();
    const QString machine = MachineInfoFile();
    // The pre-print mode and the resolution are read before FillOverprintLevels, which needs both.
    m_nPrePrintMode = ReadSettingInt(media, kWhiteSection, QStringLiteral("PrePrintMode"), 0);
    m_nImgWDpi = ReadSettingInt(machine, QStringLiteral("TintdeskApp"), QStringLiteral("ImgWDpi"), 720);
    FillOverprintLevels(m_nPrePrintMode);

    m_bCleanNormal =
        ReadSettingInt(machine, QStringLiteral("AdvanceSettings"), QStringLiteral("EnableCleanNormal"), 0) != 0;
    // WhiteKey depends on m_nBasePrint, so that member must be set before this read.
    m_nWhitePercent = ReadSettingInt(media, kWhiteSection, WhiteKey(), 100);
    const int threeLayers = ReadSettingInt(media, kWhiteSection, QStringLiteral("ThreeLayers"), 0);
    m_nWhiteMode = ReadSettingInt(media, kWhiteSection, QStringLiteral("WhiteMode"), WhiteOverprint);
    const int braillePrintMode = ReadSettingInt(media, kWhiteSection, QStringLiteral("BraillePrintMode"), 1);
    // The settings keep the print mode 1-based; stored 1 selects index 0, "Flat". The INT_MIN
    // check keeps the subtraction from overflowing.
    SetCurSel(IDC_BRAILLE_PRINT_MODE, braillePrintMode > INT_MIN ? braillePrintMode - 1 : -1);
    // A stored 0 means uni-direction; SaveSpotWSetting writes 0 for a checked box and 2 otherwise.
    m_bUniDirection = ReadSettingInt(media, kWhiteSection, QStringLiteral("BrailleColorLayerDir"), 0) == 0;
    m_bFullWhiteBase = ReadSettingInt(media, kWhiteSection, QStringLiteral("BrailleFullWhiteBasePrint"), 0) == 1;
    SetCurSel(IDC_SIGN_COLOR, ReadSettingInt(media, kWhiteSection, QStringLiteral("BrailleSignColor"), 0));

    // Pre-print mode 2 forces overprint and shows the braille controls, while multiple layers and
    // its thickness are hidden.
    if (m_nPrePrintMode == 2) {
        m_nWhiteMode = WhiteOverprint;
        m_bOverprint = 1;
        m_bBraille = 0;
        m_bMultipleLayers = 0;
        for (int id : {IDC_BRAILLE, IDC_BRAILLE_THICKNESS, IDC_STATIC_PRINT_MODE, IDC_BRAILLE_PRINT_MODE,
                       IDC_UNI_DIRECTION, IDC_PICTURE})
            ShowItem(id, true);
        EnableItem(IDC_SIGN_COLOR, true);
        ShowItem(IDC_MULTIPLE_LAYERS, false);
        ShowItem(IDC_LAYER_THICKNESS, false);
    }
    // Three layers cannot be chosen under pre-print mode 1.
    EnableItem(IDC_THREE_LAYERS, m_nPrePrintMode != 1);
    // Cleared here so that only the print-mode branch below can set it, from the separate
    // ThreeLayers key.
    m_bThreeLayers = 0;

    // A stored braille or multiple-layers mode stands; any other stored mode, three layers
    // included, falls back to overprint.
    const int byWhiteMode =
        m_nWhiteMode == WhiteBraille || m_nWhiteMode == WhiteMultipleLayers ? m_nWhiteMode : WhiteOverprint;
    // Print modes 0 to 2 have no varnish step, so its controls are hidden and the varnish level
    // rests at index 1, "1".
    if (m_nPrintMode >= 0 && m_nPrintMode <= 2) {
        for (int id : {IDC_STATIC_VARNISH_LEVEL, IDC_VARNISH_LEVEL, IDC_ENABLE_UV_PRECURE})
            ShowItem(id, false);
        SetCurSel(IDC_VARNISH_LEVEL, 1);
        SetCurSel(IDC_OVERPRINT_LEVEL, 0);
        SetCurSel(IDC_BRAILLE_THICKNESS, 0);
        SetCurSel(IDC_LAYER_THICKNESS, 0);
        // Three layers wins only when the print mode is not 1 and the ThreeLayers key is nonzero.
        SelectWhiteMode(m_nPrintMode != 1 && threeLayers != 0 ? static_cast<int>(WhiteThreeLayers) : byWhiteMode);
    } else if (m_nPrintMode == 3) {
        for (int id : {IDC_STATIC_VARNISH_LEVEL, IDC_VARNISH_LEVEL, IDC_ENABLE_UV_PRECURE})
            ShowItem(id, true);
        // Step1_InkP / 100 picks the entry: 300 selects index 3, "3", and the default 100 selects
        // index 1, "1".
        SetCurSel(IDC_VARNISH_LEVEL,
                  ReadSettingInt(media, VarnishWorkFlowSection(), QStringLiteral("Step1_InkP"), 100) / 100);
        SetCurSel(IDC_OVERPRINT_LEVEL, 0);
        SetCurSel(IDC_BRAILLE_THICKNESS, 0);
        SetCurSel(IDC_LAYER_THICKNESS, 0);
        SelectWhiteMode(byWhiteMode);
    }

    // The picture follows the braille print mode read above and is shown only when braille is the
    // mode.
    if (m_bBraille) {
        ShowBraillePicture(braillePrintMode > INT_MIN ? braillePrintMode - 1 : -1);
        ShowItem(IDC_PICTURE, true);
    } else {
        ShowItem(IDC_PICTURE, false);
    }

    // UV precure is on unless the varnish section stores 0.
    m_bEnableUvPrecure = ReadSettingInt(media, kVarnishSection, QStringLiteral("EnableUvPrecure"), 1) != 0;

    // At 720 dpi the mode picked above is overridden: overprint is forced and braille and multiple
    // layers are disabled. The picture is hidden again even when braille was read.
    if (m_nImgWDpi == 720) {
        m_bOverprint = 1;
        m_bBraille = 0;
        m_bMultipleLayers = 0;
        for (int id : {IDC_OVERPRINT_LEVEL, IDC_BRAILLE_THICKNESS, IDC_SIGN_COLOR, IDC_LAYER_THICKNESS})
            SetCurSel(id, 0);
        ShowItem(IDC_PICTURE, false);
        for (int id : {IDC_BRAILLE, IDC_BRAILLE_THICKNESS, IDC_BRAILLE_PRINT_MODE, IDC_SIGN_COLOR, IDC_MULTIPLE_LAYERS,
                       IDC_LAYER_THICKNESS})
            EnableItem(id, false);
        ShowItem(IDC_UNI_DIRECTION, false);
    }
    LogMessage("##ReadSpotWSetting-m_nAttachType(%d)", m_nAttachType);
    // Attach type 1 fixes the braille thickness at index 5, "0.8", and hides the list.
    if (m_nAttachType == 1) {
        SetCurSel(IDC_BRAILLE_THICKNESS, 5);
        ShowItem(IDC_BRAILLE_THICKNESS, false);
    }
}

// ---- layers and picture

void CDlgSpotW::SetLayersToPrint(int count)
{
    // With count 4, layers 1 to 4 are checked and enabled, and 5 and 6 are unchecked and disabled;
    // a count of 0 turns off all six.
    for (int k = 1; k <= kLayers; ++k) {
        m_bLayer[static_cast<size_t>(k - 1)] = k <= count ? 1 : 0;
        EnableItem(IDC_LAYER_CHECK_1 + k - 1, k <= count);
        EnableItem(IDC_LAYER_BUTTON_1 + k - 1, k <= count);
    }
}

// Any index other than 0, including -1 for no selection, counts as arc. Print mode 3 prints 5 flat
// or 6 arc layers, and other modes print 3 or 4.
int CDlgSpotW::BrailleLayers(int printModeIndex) const
{
    const bool flat = printModeIndex == 0;
    if (m_nPrintMode == 3)
        return flat ? 5 : 6;
    return flat ? 3 : 4;
}

int CDlgSpotW::BrailleLayers() const { return BrailleLayers(GetCurSel(IDC_BRAILLE_PRINT_MODE)); }

// With none of the four flags set, the layers stay as they are.
void CDlgSpotW::SetLayersOfModes(int braillePrintModeIndex)
{
    // The last mode set in this order decides the layers.
    if (m_bOverprint)
        SetLayersToPrint(m_nPrintMode == 3 ? 4 : 2);
    if (m_bMultipleLayers)
        SetLayersToPrint(m_nPrintMode == 3 ? 4 : 2);
    if (m_bThreeLayers)
        SetLayersToPrint(3);
    if (m_bBraille)
        SetLayersToPrint(BrailleLayers(braillePrintModeIndex));
}

void CDlgSpotW::ShowBraillePicture(int index)
{
    // Index 0 shows the flat picture; any other index shows the arc picture.
    const QString path =
        ProgramFolder() + (index == 0 ? QStringLiteral("/TestPattern/Varnish/Preview/Braille/BrailleFlat.jpg")
                                      : QStringLiteral("/TestPattern/Varnish/Preview/Braille/BrailleArc.jpg"));
    m_strShownPicture = ShowFilePicture(*Picture(), path) ? path : QString();
}

// ---- handlers

void CDlgSpotW::OnBnClickedOverprint()
{
    // The boxes are read into the members before the mode flags are set, so the new flags are not
    // replaced by the boxes' old states.
    UpdateData(true);
    SelectWhiteMode(WhiteOverprint);
    ShowItem(IDC_PICTURE, false);
    // Overprint prints 4 layers under print mode 3 and 2 otherwise, the same rule that
    // SetLayersOfModes uses.
    SetLayersToPrint(m_nPrintMode == 3 ? 4 : 2);
    ShowValues();
}

void CDlgSpotW::OnBnClickedThreeLayers()
{
    UpdateData(true);
    SelectWhiteMode(WhiteThreeLayers);
    ShowItem(IDC_PICTURE, false);
    SetLayersToPrint(3);
    ShowValues();
}

void CDlgSpotW::OnBnClickedBraille()
{
    UpdateData(true);
    SelectWhiteMode(WhiteBraille);
    // The picture follows the current print mode selection, which also decides the layer count
    // below: for example Arc under print mode 3 gives 6.
    ShowBraillePicture(GetCurSel(IDC_BRAILLE_PRINT_MODE));
    ShowItem(IDC_PICTURE, true);
    SetLayersToPrint(BrailleLayers());
    ShowValues();
}

void CDlgSpotW::OnBnClickedMultipleLayers()
{
    UpdateData(true);
    SelectWhiteMode(WhiteMultipleLayers);
    ShowItem(IDC_PICTURE, false);
    SetLayersToPrint(m_nPrintMode == 3 ? 4 : 2);
    ShowValues();
}

void CDlgSpotW::OnSelChangeBraillePrintMode()
{
    UpdateData(true);
    // The picture changes but stays hidden unless braille is the mode; the layers follow whatever the mode.
    ShowBraillePicture(GetCurSel(IDC_BRAILLE_PRINT_MODE));
    SetLayersToPrint(BrailleLayers());
    ShowValues();
}

void CDlgSpotW::OnBnClickedLayer(int layer)
{
    UpdateData(true);
    // The button toggles the box of its own layer, after the box's current state has been read, so
    // a click always flips what is shown.
    int& box = m_bLayer[static_cast<size_t>(layer)];
    box = box ? 0 : 1;
    ShowValues();
}

// ---- store

int CDlgSpotW::MultipleLayersPercent(int index, int dpi)
{
    // The percentage is truncated. For example index 0 at 1440 dpi gives n = 3 and (0.3 / 0.035 +
    // 1) × 100 = 957.1, stored as 957; at 720 dpi it gives 1814.
    const int n = index + 3;
    const double d = dpi == 720 ? 0.0175 : 0.035;
    return static_cast<int>((n / 10.0 / d + 1) * 100);
}

void CDlgSpotW::SaveSpotWSetting(bool cancelled)
{
    UpdateData(true);
    // A list without a selection keeps the white percentage read at start.
    int whitePercent = m_nWhitePercent;
    int whiteMode = m_nWhiteMode;
    int thickness = 0;
    // Overprint level index 2, the entry "3", stores 300.
    if (m_bOverprint) {
        if (const int level = GetCurSel(IDC_OVERPRINT_LEVEL); level >= 0)
            whitePercent = (level + 1) * 100;
        whiteMode = WhiteOverprint;
    }
    // Three layers always stores 200, whatever a list holds.
    if (m_bThreeLayers) {
        whitePercent = 200;
        whiteMode = WhiteThreeLayers;
    }
    // The stored print mode is 1-based; no selection stores 0.
    const int braillePrintMode = GetCurSel(IDC_BRAILLE_PRINT_MODE) + 1;
    const int signColor = GetCurSel(IDC_SIGN_COLOR);
    const QString media = MediaSettingsFile();
    if (m_bBraille) {
        // Braille thickness index 0 is step 3, so at 720 dpi flat the percentage comes from key
        // P03 of TintdeskWBrailleY720, with 100 when the key is missing.
        if (const int index = GetCurSel(IDC_BRAILLE_THICKNESS); index >= 0) {
            thickness = index + 3;
            const bool flat = braillePrintMode == 1;
            const QString section =
                m_nImgWDpi == 720
                    ? (flat ? QStringLiteral("TintdeskWBrailleY720") : QStringLiteral("TintdeskWBrailleArcY720"))
                    : (flat ? QStringLiteral("TintdeskWBrailleY1440") : QStringLiteral("TintdeskWBrailleArcY1440"));
            whitePercent = ReadSettingInt(media, section, QStringLiteral("P0%1").arg(thickness), 100);
        }
        whiteMode = WhiteBraille;
    }
    // The blocks run in the order overprint, three layers, braille, multiple layers; when several
    // flags are set, the last one's percentage and mode are stored.
    if (m_bMultipleLayers) {
        if (const int index = GetCurSel(IDC_LAYER_THICKNESS); index >= 0)
            whitePercent = MultipleLayersPercent(index, m_nImgWDpi);
        whiteMode = WhiteMultipleLayers;
    }

    StoreWrites writes;
    // Each write runs, and its outcome is noted against its file, so that one failure does not
    // stop the later writes.
    const auto write = [&](const QString& section, const QString& key, int value) {
        writes.Note(WriteSettingInt(media, section, key, value), media);
    };
    write(kWhiteSection, WhiteKey(), whitePercent);
    write(kWhiteSection, QStringLiteral("ThreeLayers"), m_bThreeLayers ? 1 : 0);
    write(kWhiteSection, QStringLiteral("WhiteMode"), whiteMode);
    write(kWhiteSection, QStringLiteral("WhiteModeThick"), thickness);
    write(kWhiteSection, QStringLiteral("BraillePrintMode"), braillePrintMode);
    write(kWhiteSection, QStringLiteral("BrailleColorLayerDir"), m_bUniDirection ? 0 : 2);
    write(kWhiteSection, QStringLiteral("BrailleFullWhiteBasePrint"), m_bFullWhiteBase ? 1 : 0);
    write(kWhiteSection, QStringLiteral("BrailleSignColor"), signColor);

    if (m_nPrintMode == 3) {
        // "0.5" is level 100 with the half-strength mark; "1" to "8" are 100 to 800 with the default mark. A list
        // without a selection keeps what the settings hold.
        if (const int i = GetCurSel(IDC_VARNISH_LEVEL); i >= 0) {
            writes.Note(WriteSettingText(media, kVarnishSection, QStringLiteral("MarkName"),
                                         i == 0 ? QStringLiteral("Varnish05") : QStringLiteral("Default")),
                        media);
            // Index 3 stores 300; index 0, "0.5", stores 100 beside the Varnish05 mark.
            write(VarnishWorkFlowSection(), QStringLiteral("Step1_InkP"), i == 0 ? 100 : i * 100);
        }
    }
    write(kVarnishSection, QStringLiteral("EnableUvPrecure"), m_bEnableUvPrecure ? 1 : 0);
    // One key per layer, L1 to L6 in TintdeskWLayerToPrint, each 1 or 0.
    for (int layer = 0; layer < kLayers; ++layer)
        write(QStringLiteral("TintdeskWLayerToPrint"), QStringLiteral("L%1").arg(layer + 1),
              m_bLayer[static_cast<size_t>(layer)] ? 1 : 0);
    // The clean switch is the page's last setting; it is written before Show, so that Show answers for all.
    writes.Note(WriteSettingInt(MachineInfoFile(), QStringLiteral("AdvanceSettings"),
                                QStringLiteral("EnableCleanNormal"), m_bCleanNormal ? 1 : 0),
                MachineInfoFile());
    // The host gets both the cancel state and whether any noted write failed.
    AnswerHost(cancelled, writes.Failed());
}

// ---- presets

bool CDlgSpotW::SaveMedia(const QString& name)
{
    const QString file = MediaFile(name);
    bool ok = true;
    const auto write = [&](const char* key, int value) {
        // The write stands left of the &&, so it runs even after an earlier failure, and ok turns
        // false for good after the first one.
        ok = WriteSettingInt(file, kPresetSection, Key(key), value) && ok;
    };
    write("nbWhiteInkP", m_bOverprint);
    write("nbBrailleSign", m_bBraille);
    write("nbMultipleLayers", m_bMultipleLayers);
    write("nbEnableUvPrecure", m_bEnableUvPrecure);
    write("nbBrailleColorPrintDir", m_bUniDirection);
    write("nbEnableCleanNormalBeforPrint", m_bCleanNormal);
    write("nbThreeLayers", m_bThreeLayers);
    write("nbBrailleFullWhiteBasePrint", m_bFullWhiteBase);
    // Selections are kept as list indices, with -1 when a list has none. ReadMedia sets them back
    // as they are.
    write("ncWhiteInkP", GetCurSel(IDC_OVERPRINT_LEVEL));
    write("ncBrailleInkP", GetCurSel(IDC_BRAILLE_THICKNESS));
    write("ncVarnishInkP", GetCurSel(IDC_VARNISH_LEVEL));
    write("ncMultipleLayersInkP", GetCurSel(IDC_LAYER_THICKNESS));
    write("ncBraillePrintMode", GetCurSel(IDC_BRAILLE_PRINT_MODE));
    write("ncBrailleSignColor", GetCurSel(IDC_SIGN_COLOR));
    return ok;
}

void CDlgSpotW::ReadMedia(const QString& name)
{
    const QString file = MediaFile(name);
    const auto read = [&](const char* key, int def) { return ReadSettingInt(file, kPresetSection, Key(key), def); };
    // Without the key a preset reads as overprint; every other flag reads as off.
    m_bOverprint = read("nbWhiteInkP", 1) != 0;
    m_bBraille = read("nbBrailleSign", 0) != 0;
    m_bMultipleLayers = read("nbMultipleLayers", 0) != 0;
    m_bEnableUvPrecure = read("nbEnableUvPrecure", 0) != 0;
    m_bUniDirection = read("nbBrailleColorPrintDir", 0) != 0;
    m_bCleanNormal = read("nbEnableCleanNormalBeforPrint", 0) != 0;
    m_bThreeLayers = read("nbThreeLayers", 0) != 0;
    m_bFullWhiteBase = read("nbBrailleFullWhiteBasePrint", 0) != 0;
    SetCurSel(IDC_OVERPRINT_LEVEL, read("ncWhiteInkP", 0));
    SetCurSel(IDC_BRAILLE_THICKNESS, read("ncBrailleInkP", 0));
    SetCurSel(IDC_VARNISH_LEVEL, read("ncVarnishInkP", 0));
    SetCurSel(IDC_LAYER_THICKNESS, read("ncMultipleLayersInkP", 0));
    // Presets keep the braille print mode as a list index, not 1-based as in the media settings.
    const int braillePrintMode = read("ncBraillePrintMode", 0);
    SetCurSel(IDC_BRAILLE_PRINT_MODE, braillePrintMode);
    SetCurSel(IDC_SIGN_COLOR, read("ncBrailleSignColor", 0));

    if (m_bBraille) {
        ShowBraillePicture(braillePrintMode);
        ShowItem(IDC_PICTURE, true);
    } else {
        ShowItem(IDC_PICTURE, false);
    }
    LogMessage("##ReadMedia-m_nAttachType(%d)", m_nAttachType);
    // Unlike at start, attach type 1 leaves the braille thickness list shown but disabled at index
    // 5.
    if (m_nAttachType == 1) {
        SetCurSel(IDC_BRAILLE_THICKNESS, 5);
        EnableItem(IDC_BRAILLE_THICKNESS, false);
    }
    // Presets hold no layer boxes, so the layers are derived again from the modes just read.
    SetLayersOfModes(braillePrintMode);
    ShowValues();
}
