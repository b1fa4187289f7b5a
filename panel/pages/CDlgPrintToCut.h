// The firmware update page ("Firmware Update"): choose a firmware, loader or test-pattern image, upload it
// and follow the printer's states and percentages in the status lines, and boot the printer into its
// loader or its firmware. A firmware or loader image must carry its prefix before the first '-' of its
// name. The print-to-cut offset controls are built hidden and have no function.
//
// Workers: the upload worker (either Update) and the boot worker, one at a time: a click while one runs does
// nothing, and an image chosen while one runs leaves the status word to the worker. The upload's polling
// ends when the printer reports the end, when its state and percentage stand still for 30 s, after 10 minutes
// in all, or when the printer no longer answers.
#pragma once

#include "panel/pages/CPanelPage.h"

#include <atomic>
#include <cstdint>
#include <functional>

class CDlgPrintToCut : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 142;
    enum ControlId {
        IDC_LABEL_IMAGE_POSITION = 1021,
        IDC_IMAGE_POSITION = 1022,
        IDC_LABEL_ADJUSTMENT = 1046,
        IDC_ADD_FIRMWARE = 1047,
        IDC_LABEL_X = 1048,
        IDC_UPDATE_FIRMWARE = 1049,
        IDC_LABEL_Y = 1050,
        IDC_ADD_TEST_PATTERN = 1051,
        IDC_UPDATE_TEST_PATTERN = 1052,
        IDC_BOOT_TO_LOADER = 1053,
        IDC_BOOT_TO_FIRMWARE = 1054,
        IDC_LABEL_MM_X = 1055,
        IDC_LABEL_MM_Y = 1056,
        IDC_FIRMWARE_STATUS = 1010,
        IDC_TEST_PATTERN_STATUS = 1011,
        IDC_FIRMWARE_NAME = 1012,
        IDC_TEST_PATTERN_NAME = 1013,
        IDC_LABEL_PRINT_TO_CUT = 1060,
        IDC_OFFSET_X = 1061,
        IDC_OFFSET_Y = 1062,
        IDC_SPIN_X = 1063,
        IDC_SPIN_Y = 1064,
        IDC_SAVE = 1077,
        IDC_UPDATE_LOADER = 1145,
    };

    // Image kinds of FwWData.
    enum ImageKind : int { KindFirmware = 0, KindTestPattern = 1, KindLoader = 2 };

    // The polling's bounds, in milliseconds of the system tick.
    static constexpr std::uint32_t kStandStillMs = 30000;
    static constexpr std::uint32_t kPollingMs = 600000;
    static constexpr std::uint32_t kPollPauseMs = 500;

    explicit CDlgPrintToCut(QWidget* parent = nullptr);
    ~CDlgPrintToCut() override;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void OnStopWorkers() override;

    // Handlers.
    void OnBnClickedAddFirmware();
    void OnBnClickedUpdateFirmware();
    void OnBnClickedAddTestPattern();
    void OnBnClickedUpdateTestPattern();
    void OnBnClickedBootToLoader();
    void OnBnClickedBootToFirmware();
    void OnBnClickedSave();

    // State, for tests.
    const QString& FirmwarePath() const { return m_strFirmwarePath; }
    const QString& TestPatternPath() const { return m_strTestPatternPath; }
    const QString& FirmwareFileName() const { return m_strFirmwareFileName; }
    int BootMode() const { return m_nBootMode; }
    int OpenResult() const { return m_nOpenResult.load(); }

private:
    // The file dialog and the image's length check, for the firmware or the test pattern.
    void ChooseImage(bool testPattern);
    // Starts a worker unless one runs.
    bool StartWorker(std::function<void()> work);
    void UploadThreadProc(bool testPattern, QString path, int kind);
    void PollUpload(bool testPattern);
    void BootThreadProc(int mode);

    QString m_strFirmwarePath;
    QString m_strTestPatternPath;
    QString m_strFirmwareFileName;
    int m_nBootMode = 1;
    std::atomic<int> m_nOpenResult{0};
    std::atomic<bool> m_bWorking{false};
    std::atomic<bool> m_bStop{false};

    // Exchanged with the controls.
    int m_nUpdateLoader = 0;
    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;
    double m_dImagePosition = 0.0;
};
