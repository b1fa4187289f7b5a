// The cutter page: choose a cut file (.plt), set the image position in mm and the job type, and send the
// file to the printer's cutter on a worker (Send Job).
//
// One cut job runs at a time; it opens the engine link itself and keeps its own open result. The cut file is read whole
// and handed to the engine in one call, and only after the printer accepted the cut's start; a file that cannot be read
// whole, or is longer than the engine takes, is not sent at all and the status line says why.
#pragma once

#include "panel/pages/CPanelPage.h"

#include <atomic>

class CDlgCutter : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 140;
    enum ControlId {
        IDC_STATUS = 1010,
        IDC_SEND_JOB = 1011,
        IDC_FILE_NAME = 1012,
        IDC_ADD_JOB = 1013,
        IDC_JOB_STOP = 1018,
        IDC_LABEL_POSITION = 1021,
        IDC_POSITION = 1022,
        IDC_JOB_TYPE = 1035,
        IDC_LABEL_JOB_TYPE = 1036,
    };
    // The job types, as the printer takes them: the list's index + 1.
    enum JobType { JobTypeCut = 1, JobTypeKestCut = 2 };

    explicit CDlgCutter(QWidget* parent = nullptr);
    ~CDlgCutter() override;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    // Handlers.
    void OnBnClickedAddJob();
    void OnBnClickedSendJob();
    void OnBnClickedJobStop();

    // State, for tests.
    const QString& FilePath() const { return m_strFilePath; }
    const QString& FileName() const { return m_strFileName; }
    double ImagePosition() const { return m_dImagePos; }
    int StopFlagValue() const { return m_nStop.load(); }
    int OpenResult() const { return m_nOpenResult.load(); }

private:
    // The cut job: the file, the start position in 1/40 mm and the job type, as Send Job took them.
    void CutThreadProc(const QString& path, const QString& name, int x, int jobType);

    QString m_strFilePath;
    QString m_strFileName;
    double m_dImagePos = 80.0;            // exchanged with the position field
    std::atomic<bool> m_bWorking{false};  // a cut job runs; Send Job starts no second one
    std::atomic<int> m_nStop{0};
    std::atomic<int> m_nOpenResult{0};  // the cut job's last EngineOpen result; 0 after EngineClose
};
