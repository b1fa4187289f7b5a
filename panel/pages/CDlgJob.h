// The job page, the panel's first tab: choose a job file, see its resolution and size, set the job options,
// print it copy by copy (Send Job, Job Stop), send numbered machine commands, run the hardware tests and
// write the machine values.
//
// Workers: the command worker (Send Cmd, the hardware-test and value buttons), the limit worker (the hidden
// limit buttons) and the print workers (Send Job; their work is PrintJob's). Each opens the engine link
// itself and keeps its own open result, so workers that run side by side never close each other's link.
// While the print worker runs, the other workers leave the status word alone, and Add Job and Send Job do
// nothing: the print owns its channel files and job values.
#pragma once

#include "panel/printing/CJobFileInfo.h"
#include "panel/pages/CPanelPage.h"
#include "panel/printing/PrintJob.h"

#include <atomic>

class CDlgJob : public CPanelPage, private PrintJobHost {
    Q_OBJECT
public:
    static constexpr int IDD = 136;
    enum ControlId {
        IDC_SEND_CMD = 1002,
        IDC_CMD_LIST = 1008,
        IDC_STATUS = 1010,
        IDC_SEND_JOB = 1011,
        IDC_FILE_NAME = 1012,
        IDC_ADD_JOB = 1013,
        IDC_LABEL_DIRECTION = 1014,
        IDC_PRINT_DIRECTION = 1015,
        IDC_QUALITY = 1016,
        IDC_LABEL_QUALITY = 1017,
        IDC_JOB_STOP = 1018,
        IDC_LEFT_LIMIT = 1019,
        IDC_RIGHT_LIMIT = 1020,
        IDC_LABEL_POSITION = 1021,
        IDC_POS_Y = 1022,
        IDC_SIZE_TEXT = 1023,
        IDC_LABEL_SIZE = 1024,
        IDC_LABEL_DPI = 1025,
        IDC_DPI_TEXT = 1026,
        IDC_OVER_PRINT = 1027,
        IDC_LABEL_OVER_PRINT = 1028,
        IDC_AMC_START = 1029,
        IDC_AMC_STOP = 1030,
        IDC_FIBER_TEST = 1031,
        IDC_MACHINE_TEST = 1032,
        IDC_AMC_HOME = 1033,
        IDC_POLL_SIZE = 1034,
        IDC_JOB_TYPE = 1035,
        IDC_LABEL_JOB_TYPE = 1036,
        IDC_ENGINE_ENCODER = 1037,
        IDC_UV_ON = 1038,
        IDC_MEDIA_POS = 1039,
        IDC_UV_OFF = 1040,
        IDC_LABEL_COPIES = 1041,
        IDC_COPIES = 1042,
        IDC_PROGRESS = 1043,
        IDC_SPOT_VARNISH = 1044,
        IDC_LABEL_SPOT_VARNISH = 1045,
        IDC_SPOT_WHITE = 1046,
        IDC_LABEL_SPOT_WHITE = 1047,
        IDC_POS_X = 1048,
        IDC_DIRECT_READ = 1049,
        IDC_WRITE_HW_VERSION = 1050,
        IDC_RESET_TO_ZERO = 1051,
        IDC_SET_KPA = 1052,
        IDC_KPA = 1053,
        IDC_WRITE_PRIMER = 1054,
        IDC_READ_PRIMER = 1055,
        IDC_WRITE_UV_LAMP = 1056,
        IDC_READ_UV_LAMP = 1057,
        IDC_UV_POWER_L = 1168,
        IDC_UV_POWER_R = 1169,
        IDC_LABEL_UV_POWER = 1170,
        IDC_HW_VERSION_LIST = 1190,
        IDC_PRIMER_LIST = 1191,
        IDC_UV_LAMP_LIST = 1192,
        IDC_GROUP_HARDWARE = 1193,
        IDC_GROUP_PRESSURE = 1194,
    };

    explicit CDlgJob(QWidget* parent = nullptr);
    ~CDlgJob() override;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    void OnDestroy() override;
    void OnStopWorkers() override;

    // Handlers.
    void OnBnClickedAddJob();
    void OnBnClickedSendJob();
    void OnBnClickedJobStop();
    void OnBnClickedSendCmd();
    void OnBnClickedLeftLimit();
    void OnBnClickedRightLimit();
    void OnBnClickedAmcStop();
    void OnBnClickedAmcHome();
    void OnBnClickedUvOn();
    void OnBnClickedUvOff();
    void OnBnClickedMachineTest();
    void OnBnClickedEngineEncoder();
    void OnBnClickedFiberTest();
    void OnBnClickedPollSize();
    void OnBnClickedMediaPos();
    void OnBnClickedDirectRead();
    void OnBnClickedWriteHwVersion();
    void OnBnClickedWritePrimer();
    void OnBnClickedReadPrimer();
    void OnBnClickedWriteUvLamp();
    void OnBnClickedReadUvLamp();
    void OnBnClickedResetToZero();
    void OnBnClickedSetKpa();

    // Parses the chosen job file and shows what it gives (user-interface thread).
    void LoadJobFile();

    // The cut file of a job file: the extension of its file name replaced by "plt" (added when it has none).
    static QString CutFilePathOf(const QString& jobPath);

    // State, for the main dialog and tests.
    const CJobFileInfo& JobFileInfo() const { return m_jobFileInfo; }
    const QString& JobPath() const { return m_strJobPath; }
    const QString& CutFilePath() const { return m_strCutFilePath; }
    const QString& JobFolder() const { return m_strJobFolder; }
    double ImageWidthMm() const { return m_dImageWidthMm; }
    double ImageHeightMm() const { return m_dImageHeightMm; }
    int StopFlagValue() const { return m_nStop.load(); }
    bool PrintRunning() const { return m_bPrinting.load(); }
    const PrintJob& Printer() const { return m_printJob; }

private:
    // The workers.
    void CommandThreadProc(int code, double kpa);
    void LimitThreadProc(int limitCode);
    void PrintThreadProc();
    void PrintCutThreadProc();
    void StartCommand(int code, double kpa = 0.0);
    // A value button: the list's index plus `offset` into the settings key, then the command.
    void WriteListValue(int listId, const QString& section, const char* key, int offset, int code);

    // PrintJobHost, also the page's own connect and close steps.
    int OpenEngineLink(int& openResult) override;
    void CloseEngineLink(int& openResult) override;
    PrintJobChoices CurrentChoices() override;
    void ShowStatus(const QString& text) override;
    void ShowProgress(const QString& text) override;
    void SetPanelStatus(int value) override;
    std::atomic<int>& StopFlag() override { return m_nStop; }
    // The status word of the command and limit workers: left alone while the print worker runs.
    void SetWorkerStatus(int value);

    QString MachineInfoFile() const;
    QString HardwareTestFile() const;

    CJobFileInfo m_jobFileInfo;
    PrintJob m_printJob{*this};

    std::atomic<int> m_nStop{0};
    std::atomic<int> m_nOpenResult{0};  // the last connect step's result
    std::atomic<int> m_nCmdCode{0};
    std::atomic<int> m_nLimitCode{0};
    std::atomic<bool> m_bPrinting{false};

    double m_dImageWidthMm = 0.0;
    double m_dImageHeightMm = 0.0;
    QString m_strJobPath;
    QString m_strCutFilePath;
    QString m_strJobFolder;

    // Exchanged with the controls.
    double m_dImgPosX = 0.0;
    double m_dImgPosY = 0.0;
    double m_dKpa = 0.0;
    int m_nCopies = 1;
    int m_nUvPowerL = 10;
    int m_nUvPowerR = 10;
    QString m_strDpi;
    QString m_strSize;
};
