// The band offset page: built by the main dialog, never shown. It shows eight board versions read from the
// machine, and holds a band offset of the current media (dot units at 720 dpi), stepped, saved into the
// media settings and tried out with a band-offset test print.
//
// Workers: the version read (Read) and the test print, one at a time: a click while one runs does nothing.
// The main dialog hands the page its folder but not the status word; without them the page touches no file
// and sets no status.
#pragma once

#include "panel/pages/CPanelPage.h"

#include <atomic>
#include <cstdint>
#include <functional>

class CDlgBandOffset : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 137;
    enum ControlId {
        IDC_STATUS = 1010,
        IDC_LABEL_ADJUSTMENT = 1046,
        IDC_TEST_PRINT = 1047,
        IDC_LABEL_BAND_OFFSET = 1056,
        IDC_SAVE = 1077,
        IDC_READ = 1078,
        IDC_LABEL_UNIT = 1093,
        IDC_LABEL_MOTION_FW = 1133,
        IDC_LABEL_MOTION_FPGA = 1134,
        IDC_LABEL_INK_ID_1 = 1135,
        IDC_LABEL_ENGINE_1 = 1136,
        IDC_LABEL_KEST = 1137,
        IDC_LABEL_DATA_BRIDGE = 1138,
        IDC_MOTION_FW = 1139,
        IDC_MOTION_FPGA = 1140,
        IDC_INK_ID_1 = 1141,
        IDC_ENGINE_1 = 1142,
        IDC_KEST = 1143,
        IDC_DATA_BRIDGE = 1144,
        IDC_LABEL_ENGINE_2 = 1145,
        IDC_ENGINE_2 = 1146,
        IDC_LABEL_INK_ID_2 = 1147,
        IDC_INK_ID_2 = 1148,
        IDC_BAND_OFFSET = 1237,
        IDC_SPIN = 1238,
    };
    static constexpr int kVersionBlock = 0x10;
    static constexpr int kTestPrintCommand = 5;

    explicit CDlgBandOffset(QWidget* parent = nullptr);
    ~CDlgBandOffset() override;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    // Handlers.
    void OnBnClickedTestPrint();
    void OnBnClickedSave();
    void OnBnClickedRead();

    // A version word as its decimal digit groups in hexadecimal: 20815 (2, 08, 15) is "2.08-0F".
    static QString FormatVersion(std::uint16_t word);
    // The KEST board's version word as three decimal digits: 123 is "1.2.3".
    static QString FormatKestVersion(std::uint16_t word);
    // The control that shows version word `index` (0..7).
    static int VersionControl(int index);

    double BandOffset() const { return m_dBandOffset; }
    int OpenResult() const { return m_nOpenResult.load(); }

private:
    QString MediaFile() const;  // empty while the page has no folder
    bool StartWorker(std::function<void()> work);
    void TestPrintThreadProc();
    void ReadThreadProc();
    int ConnectStep();
    void CloseStep();

    std::atomic<int> m_nOpenResult{0};
    std::atomic<bool> m_bWorking{false};
    int m_nCommand = kTestPrintCommand;
    double m_dBandOffset = 0.0;
};
