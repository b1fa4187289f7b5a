#include "markset/CTolvarMarksetDlg.h"

#include "common/FooButton.h"
#include "common/SettingValue.h"
#include "kits/ResourceBitmaps.h"
#include "markset/CAboutDlg.h"
#include "platform/files.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>

using ui::Control;
using ui::Kind;
using D = CTolvarMarksetDlg;

namespace {

// Dialog 102. The arrows picture fills the top left of the dialog: the X field and its steps lie right of
// it, level with the upward arrow, and the Y field and its steps under it at its left, under the leftward
// arrow's head; OK sits at the bottom right, level with the Y field.
const ui::Template kTemplate{
    D::IDD,
    "Test Pattern Position",
    173,
    97,
    {
        {D::IDC_PICTURE, Kind::PushButton, "", 0, {0, 0, 3, 3}, 0, ui::make<FooButton>},
        {D::IDC_EDT_POS_X, Kind::Edit, "", ui::RightText, {0, 3, 1, 2}},
        {D::IDC_BTN_X_PLUS, Kind::PushButton, "+", 0, {1, 3}, 0, ui::make<FooButton>},
        {D::IDC_BTN_X_MINUS, Kind::PushButton, "-", 0, {1, 4}, 0, ui::make<FooButton>},
        {D::IDC_EDT_POS_Y, Kind::Edit, "", ui::RightText, {3, 0}},
        {D::IDC_BTN_Y_PLUS, Kind::PushButton, "+", 0, {3, 1}, 0, ui::make<FooButton>},
        {D::IDC_BTN_Y_MINUS, Kind::PushButton, "-", 0, {3, 2}, 0, ui::make<FooButton>},
        {ui::IDOK, Kind::PushButton, "OK", 0, {3, 3, 1, 2}, 0, ui::make<FooButton>},
    },
};

// The widest position a field shows: the print area's three whole digits and the host's two decimals.
const QString kWidestPosition = QStringLiteral("000.00");

// The print area: X runs from 0 to 508, Y from 0 to 600; patterns 3 and 4 step along X by 110 up to 398.
constexpr double kAreaX = 508;
constexpr double kAreaY = 600;
constexpr double kFixedStepX = 110;
constexpr double kFixedStepLimitX = 398;

constexpr COLORREF kSeeThrough = 0xFF00FF;

// The six picture buttons.
constexpr int kButtons[] = {D::IDC_PICTURE,    D::IDC_BTN_X_PLUS,  D::IDC_BTN_X_MINUS,
                            D::IDC_BTN_Y_PLUS, D::IDC_BTN_Y_MINUS, ui::IDOK};

}  // namespace

const QString CTolvarMarksetDlg::kSection = QStringLiteral("ShowMarksetApp");
const QString CTolvarMarksetDlg::kAboutItem = QStringLiteral("&About TolvarMarkset...");

CTolvarMarksetDlg::CTolvarMarksetDlg(QWidget* parent) : ui::Dialog(kTemplate, parent)
{
    // A caption bar with the window menu and the close box, no minimise box; always on top.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    // No sizing border: the window keeps the size it is shown at, the template's or, where the picture and
    // the row under it need more, theirs.
    SetFixedSizeWindow(true);

    OnClicked(IDC_BTN_X_PLUS, &CTolvarMarksetDlg::OnBnClickedXPlus);
    OnClicked(IDC_BTN_X_MINUS, &CTolvarMarksetDlg::OnBnClickedXMinus);
    OnClicked(IDC_BTN_Y_PLUS, &CTolvarMarksetDlg::OnBnClickedYPlus);
    OnClicked(IDC_BTN_Y_MINUS, &CTolvarMarksetDlg::OnBnClickedYMinus);
}

FooButton* CTolvarMarksetDlg::Button(int id) const { return Item<FooButton>(id); }

QString CTolvarMarksetDlg::SettingsFile() const { return ProgramFolder + QStringLiteral("/UserData/MachineInfo.ini"); }

void CTolvarMarksetDlg::DoDataExchange(ui::DataExchange& dx)
{
    dx.Text(IDC_EDT_POS_X, PosX);
    dx.Text(IDC_EDT_POS_Y, PosY);
}

bool CTolvarMarksetDlg::OnInitDialog()
{
    ui::Dialog::OnInitDialog();

    setWindowIcon(LoadResourceIcon(IDR_MAINFRAME));
    ProgramFolder = QString::fromStdString(platform::files::ProgramFolder().string());

    FooButton::s_clrGradientTopA = GetSysColor(COLOR_BTNFACE);
    FooButton::s_clrGradientBottomA = GetSysColor(COLOR_BTNFACE);
    FooButton::s_clrGradientTopB = 0xFFB4FF;
    FooButton::s_clrGradientBottomB = 0xFFB4FF;
    // The picture and the four steps show only their picture, centred, without a tooltip.
    for (auto [id, kind, picture] : {std::tuple{IDC_PICTURE, FooButton::KindFrameless, IDB_ARROWS},
                                     std::tuple{IDC_BTN_X_PLUS, FooButton::KindFlat, IDB_PLUS},
                                     std::tuple{IDC_BTN_X_MINUS, FooButton::KindFlat, IDB_MINUS},
                                     std::tuple{IDC_BTN_Y_PLUS, FooButton::KindFlat, IDB_PLUS},
                                     std::tuple{IDC_BTN_Y_MINUS, FooButton::KindFlat, IDB_MINUS}}) {
        FooButton* b = Button(id);
        b->SetButtonKind(kind);
        b->SetTextFlag(false);
        b->SetCentredFlag(false);
        b->SetMultiLineFlag(false);
        b->SetResourcePicture(picture, kSeeThrough);
        b->SetButtonTooltip(QString());
    }
    FooButton* ok = Button(ui::IDOK);
    ok->SetButtonKind(FooButton::KindFlat);
    ok->SetTextFlag(true);
    ok->SetCentredFlag(true);
    for (int id : kButtons) {
        Button(id)->SetGradientFlag(true);
        Button(id)->setEnabled(true);
    }
    // The picture does nothing: Tab passes over it.
    Button(IDC_PICTURE)->setFocusPolicy(Qt::NoFocus);

    // The host's values, read as they stand; nothing is written back.
    const QString file = SettingsFile();
    const auto read = [&](const char* key) {
        return ReadSettingRaw(file, kSection, QString::fromLatin1(key), QString());
    };
    PatternNo = ParseIntC(read("PatternNo"));
    ImgH = ParseRealC(read("ImgH"));
    ImgW = ParseRealC(read("ImgW"));
    PosX = ParseRealC(read("PosX"));
    PosY = ParseRealC(read("PosY"));
    UpdateData(false);

    LayOut();
    CenterOnScreen();
    return true;
}

void CTolvarMarksetDlg::LayOut()
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid)
        return;
    // Margins and spacing in dialog units, as in a template.
    const QSize margin = MapDialogUnits(4, 4);
    grid->setContentsMargins(margin.width(), margin.height(), margin.width(), margin.height());
    const int spacing = MapDialogUnits(4, 0).width();
    grid->setSpacing(spacing);

    // The picture at its own size, its top left at the grid's; the steps at their pictures' size with room
    // for the frame; OK as wide as the X steps together.
    const QImage arrows = LoadResourceBitmap(IDB_ARROWS);
    Button(IDC_PICTURE)->setFixedSize(arrows.size());
    grid->setAlignment(Button(IDC_PICTURE), Qt::AlignLeft | Qt::AlignTop);
    const QSize step = LoadResourceBitmap(IDB_PLUS).size() + QSize(8, 8);
    for (int id : {IDC_BTN_X_PLUS, IDC_BTN_X_MINUS, IDC_BTN_Y_PLUS, IDC_BTN_Y_MINUS})
        Button(id)->setFixedSize(step);
    Button(ui::IDOK)->setFixedWidth(2 * step.width() + spacing);

    // Both fields as wide as their widest position: three whole digits (the print area is 508 by 600) and
    // the two decimals the host writes.
    for (int id : {IDC_EDT_POS_X, IDC_EDT_POS_Y})
        SizeEditToText(id, kWidestPosition);
    grid->setAlignment(GetDlgItem(IDC_EDT_POS_X), Qt::AlignLeft);

    // The X field and its steps keep to the top, next to the upward arrow's head: what the picture's height
    // leaves over goes to the empty row below them. The Y field and its steps keep together at the
    // picture's left: what its width leaves over goes to the Y minus step's column.
    grid->setAlignment(Button(IDC_BTN_X_PLUS), Qt::AlignTop);
    grid->setAlignment(Button(IDC_BTN_X_MINUS), Qt::AlignTop);
    grid->setRowStretch(2, 1);
    grid->setAlignment(Button(IDC_BTN_Y_MINUS), Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
}

void CTolvarMarksetDlg::CenterOnScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(screen->availableGeometry().center() - rect().center());
}

// ---- steps: each reads both fields, steps one value and shows both again. A field that holds no number
// has shown the framework's message; the step goes on with the value read before.

void CTolvarMarksetDlg::OnBnClickedXPlus()
{
    UpdateData(true);
    if (IsFixedStepPattern())
        PosX = std::min(PosX + kFixedStepX, kFixedStepLimitX);
    else
        PosX = std::min(PosX + ImgH, kAreaX - ImgH);
    UpdateData(false);
}

void CTolvarMarksetDlg::OnBnClickedXMinus()
{
    UpdateData(true);
    PosX -= IsFixedStepPattern() ? kFixedStepX : ImgH;
    if (PosX < 0)
        PosX = 0;
    UpdateData(false);
}

void CTolvarMarksetDlg::OnBnClickedYPlus()
{
    UpdateData(true);
    PosY = std::min(PosY + ImgW, kAreaY - ImgW);
    UpdateData(false);
}

void CTolvarMarksetDlg::OnBnClickedYMinus()
{
    UpdateData(true);
    PosY -= ImgW;
    if (PosY < 0)
        PosY = 0;
    UpdateData(false);
}

// ---- leaving

void CTolvarMarksetDlg::OnOK()
{
    // A field that holds no number keeps the dialog open, nothing written.
    if (!UpdateData(true))
        return;

    // PosX runs along the image's height and PosY along its width: the messages name them so.
    const double limitX = kAreaX - ImgH;
    const double limitY = kAreaY - ImgW;
    QString refusal;
    if (PosX < 0)
        refusal = QStringLiteral("Image Y postion error.");
    else if (PosX > limitX)
        refusal = QString::asprintf("Image Y postion error. Limit position: %.1f", limitX);
    else if (PosY < 0)
        refusal = QStringLiteral("Image X postion error.");
    else if (PosY > limitY)
        refusal = QString::asprintf("Image X postion error. Limit position: %.1f", limitY);
    if (!refusal.isEmpty()) {
        ui::MessageBox(this, refusal, QString(), ui::MB_OK);
        return;
    }

    // Show "0" tells the host to take the position: it is written only once the position is stored.
    const QString file = SettingsFile();
    if (WriteSettingReal(file, kSection, QStringLiteral("PosX"), PosX, 1) &&
        WriteSettingReal(file, kSection, QStringLiteral("PosY"), PosY, 1))
        WriteSettingText(file, kSection, QStringLiteral("Show"), QStringLiteral("0"));
    EndDialog(ui::IDOK);
}

void CTolvarMarksetDlg::OnClose()
{
    WriteSettingText(SettingsFile(), kSection, QStringLiteral("Show"), QStringLiteral("-1"));
    ui::Dialog::OnClose();
}

// ---- about box

void CTolvarMarksetDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* about = menu.addAction(kAboutItem);
    QAction* chosen = m_menuChooser ? m_menuChooser(menu) : menu.exec(event->globalPos());
    if (chosen && chosen == about)
        OnAboutBox();
}

void CTolvarMarksetDlg::OnAboutBox()
{
    CAboutDlg dlg(this);
    dlg.DoModal();
}
