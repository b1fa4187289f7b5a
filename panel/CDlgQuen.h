// The panel's main dialog: the printer's address and port, the connection test, and the tab control that
// hosts every page. It owns the status word and hands it to the pages every 500 ms.
#pragma once

#include "common/LanguageContext.h"
#include "common/QtTranslation.h"
#include "panel/pages/CDlgColorToPrint.h"
#include "panel/pages/CDlgCutter.h"
#include "panel/pages/CDlgInkId.h"
#include "panel/pages/CDlgJob.h"
#include "panel/pages/CDlgJobInkUse.h"
#include "panel/machine/PanelStatus.h"
#include "panel/pages/CDlgBandOffset.h"
#include "panel/pages/CDlgKestOffset.h"
#include "panel/pages/CDlgPa.h"
#include "panel/pages/CDlgPhVCpe.h"
#include "panel/pages/CDlgPrintToCut.h"
#include "panel/pages/CDlgR2RScale.h"
#include "panel/pages/CDlgRotaryScale.h"
#include "panel/pages/CDlgUniBiOffset.h"
#include "panel/pages/DlgKM512SH.h"
#include "platform/ui/Dialog.h"

#include <memory>

class CTabCtrlSSL;
class FooButton;

class CDlgQuen : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    static constexpr int IDR_MAINFRAME = 128;  // the program icon
    enum ControlId {
        IDC_OPEN = 1000,
        IDC_CLOSE = 1001,
        IDC_SAVE = 1002,
        IDC_IPADDRESS = 1003,
        IDC_PORT = 1005,
        IDC_STATIC_IP = 1006,
        IDC_STATIC_PORT = 1007,
        IDC_STATUS = 1010,
        IDC_TAB = 1036,
    };
    static constexpr int kStatusTimer = 1;
    static constexpr int kStatusPeriodMs = 500;

    explicit CDlgQuen(QWidget* parent = nullptr);
    ~CDlgQuen() override;

    bool OnInitDialog() override;
    void OnTimer(int timerId) override;
    void OnClose() override;
    void OnDestroy() override;

    void OnBnClickedOpen();
    void OnBnClickedClose();
    void OnBnClickedSave();

    // The status timer's work, callable by tests without waiting for the timer.
    void UpdateFromPanelStatus();

    int PanelStatus() const { return m_nPanelStatus.load(); }
    void SetPanelStatus(int value) { m_nPanelStatus.store(value); }
    CTabCtrlSSL* TabControl() const { return m_tab; }
    int ConnectState() const { return m_nConnectState; }
    const QString& AddressString() const { return m_strAddress; }
    QString MachineInfoFile() const;

    // The pages, in the order the dialog constructs them.
    CDlgInkId m_dlgInkId;
    DlgKM512SH m_dlgKM512SH;
    CDlgJob m_dlgJob;
    CDlgCutter m_dlgCutter;
    CDlgKestOffset m_dlgKestOffset;
    CDlgUniBiOffset m_dlgUniBiOffset;
    CDlgBandOffset m_dlgBandOffset;
    CDlgPrintToCut m_dlgPrintToCut;
    CDlgPhVCpe m_dlgPhVCpe;
    CDlgPa m_dlgPa;
    CDlgRotaryScale m_dlgRotaryScale;
    CDlgR2RScale m_dlgR2RScale;
    CDlgColorToPrint m_dlgColorToPrint;
    CDlgJobInkUse m_dlgJobInkUse;

private:
    void LoadSettings();
    void ClearSettingsAttributes();
    void HandOutFolder();
    void HandOutAddress();
    void CreatePages();
    void FitWidthToTabs();
    void AddPage(CPanelPage& page, const QString& title, int& index);
    QString PageTitle(const char* key);

    PanelStatusWord m_nPanelStatus{0};
    LanguageContext m_language;
    // The language file's texts, read once while the pages are created (CreatePages).
    const LanguageTexts* m_pageTexts = nullptr;
    QString m_strLanguageSection;
    int m_nLanguageID = 0;
    // Qt's texts (the message boxes' buttons) in the language of the settings, while the dialog lives.
    std::unique_ptr<QtTranslation> m_qtTranslation;
    int m_nEnableDlgJob = 0;
    int m_nEnableDlgCutter = 0;
    int m_nEnableDlgInkId = 0;
    int m_nEnableDlgPhvCpe = 0;
    int m_nFirstConnect = 0;
    int m_nConnectState = 0;
    int m_nOpenResult = 0;
    int m_nColorOrder = 4;
    QString m_strAddress;
    QString m_strProgramFolder;
    FooButton* m_btnOpen = nullptr;
    FooButton* m_btnClose = nullptr;
    FooButton* m_btnSave = nullptr;
    CTabCtrlSSL* m_tab = nullptr;
};
