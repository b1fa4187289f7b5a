#include "tintdesk/CTolvarQuenTintdeskDlg.h"

#include "common/FooButton.h"
#include "common/LogMessage.h"
#include "common/SettingValue.h"
#include "kits/CTabCtrlSSL.h"
#include "kits/ResourceBitmaps.h"
#include "platform/files.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

using D = CTolvarQuenTintdeskDlg;

const ui::Template kTemplate{
    D::IDD,
    "Spot Color Settings ",
    173,
    97,
    {
        {D::IDC_TAB, ui::Kind::Tab, "", 0, {0, 0, 1, 3}, 0, ui::make<CTabCtrlSSL>},
        {D::IDC_SAVE, ui::Kind::PushButton, "Save", 0, {1, 1}, 0, ui::make<FooButton>},
        {D::IDC_CANCEL, ui::Kind::PushButton, "Cancel", 0, {1, 2}, 0, ui::make<FooButton>},
    },
};

const QString kHostSection = QStringLiteral("TintdeskApp");

}  // namespace

CTolvarQuenTintdeskDlg::CTolvarQuenTintdeskDlg(QWidget* parent) : ui::Dialog(kTemplate, parent)
{
    // A caption bar without window menu, close box or minimise box: the dialog ends by Save or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // No sizing border: the window keeps the size its page needs.
    SetFixedSizeWindow(true);
    OnClicked(IDC_SAVE, &D::OnBnClickedSave);
    OnClicked(IDC_CANCEL, &D::OnBnClickedCancel);
}

CTolvarQuenTintdeskDlg::~CTolvarQuenTintdeskDlg()
{
    // The pages, which are members, go after this.
    DestroyWindow();
}

CTabCtrlSSL* CTolvarQuenTintdeskDlg::Tab() const { return Item<CTabCtrlSSL>(IDC_TAB); }

bool CTolvarQuenTintdeskDlg::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    setWindowIcon(LoadResourceIcon(IDR_MAINFRAME));
    m_strProgramFolder = QString::fromStdString(platform::files::ProgramFolder().string());
    SetupPanelButtonInDialogFont(*Item<FooButton>(IDC_SAVE), QStringLiteral("Save"));
    SetupPanelButtonInDialogFont(*Item<FooButton>(IDC_CANCEL), QStringLiteral("Cancel"));

    // All five are written back when missing before Show is looked at.
    const QString machine = m_strProgramFolder + QStringLiteral("/UserData/MachineInfo.ini");
    m_nShow = ReadSettingInt(machine, kHostSection, QStringLiteral("Show"), 0);
    m_nPrintMode = ReadSettingInt(machine, kHostSection, QStringLiteral("PrintMode"), 0);
    m_nRotaryAttached = ReadSettingInt(machine, kHostSection, QStringLiteral("RotaryAttached"), 0);
    m_nBasePrint = ReadSettingInt(machine, kHostSection, QStringLiteral("BasePrint"), 0);
    m_nUsePrimerPrintVarnish =
        ReadSettingInt(machine, QStringLiteral("MBParameters"), QStringLiteral("UsePrimerPrintVarnish"), 0);

    if (m_nShow <= 0) {
        EndDialog(ui::IDOK);
        return true;
    }
    // The tool's main window: the white page's log lines carry it.
    SetLogMessageWindow(static_cast<quint64>(winId()));
    if (m_nShow == 1) {
        m_dlgSpotV.m_nUsePrimer = m_nUsePrimerPrintVarnish;
        m_dlgSpotV.m_nPrintMode = m_nPrintMode;
        m_dlgSpotV.m_nAttachType = m_nRotaryAttached;
        m_dlgSpotV.Create(this);
        Tab()->AddTabPage(QStringLiteral("Spot Varnish"), 0, &m_dlgSpotV);
    } else if (m_nShow == 2) {
        m_dlgSpotW.m_nAttachType = m_nRotaryAttached;
        m_dlgSpotW.m_nPrintMode = m_nPrintMode;
        m_dlgSpotW.m_nBasePrint = m_nBasePrint;
        m_dlgSpotW.Create(this);
        Tab()->AddTabPage(QStringLiteral("Spot White"), 0, &m_dlgSpotW);
    }

    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    return true;
}

void CTolvarQuenTintdeskDlg::StorePage(bool cancelled)
{
    if (m_nShow == 1)
        m_dlgSpotV.SaveSpotVSetting(cancelled);
    else if (m_nShow == 2)
        m_dlgSpotW.SaveSpotWSetting(cancelled);
}

void CTolvarQuenTintdeskDlg::OnBnClickedSave()
{
    StorePage(false);
    EndDialog(ui::IDOK);
}

void CTolvarQuenTintdeskDlg::OnBnClickedCancel()
{
    // The page's settings are stored exactly as on Save; only Show tells the host it was cancelled.
    StorePage(true);
    EndDialog(ui::IDOK);
}
