// The machine parameters page: "Parameters backup from machine" reads every machine parameter block and the
// head-board registers of all eight heads into the settings files, "Write parameters to machine" sends
// what the files hold back to the printer, both on a worker that moves the progress bar from 0 to 100.
//
// One table (CDlgPa.cpp) names each block with the file, section, number format and limits of its keys and
// the bar positions of both runs, so a backup and a restore read and write the same keys the same way.
// What the printer did not answer (backup) or could not be sent (restore) is reported when the run ends;
// a block that did not come back keeps its keys as they were.
#pragma once

#include "panel/machine/CHeadBoardLink.h"
#include "panel/pages/CPanelPage.h"
#include "panel/machine/CommandFrame.h"

#include <QString>
#include <QStringList>

#include <atomic>

class CDlgPa : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 145;
    enum ControlId {
        IDC_BACKUP = 1077,
        IDC_PROGRESS = 1132,
        IDC_RESTORE = 1269,
    };

    explicit CDlgPa(QWidget* parent = nullptr);
    ~CDlgPa() override;

    bool OnInitDialog() override;
    // Closes the head-board link: the page's jobs send nothing once its window is gone.
    void OnDestroy() override;
    // The program closes: a running backup or restore stops after the block or head in hand.
    void OnStopWorkers() override;

    // The page's own link to the head boards; the main dialog opens it for 8 heads right after the tab.
    CHeadBoardLink& HeadBoardLink() { return m_headBoardLink; }

    // Handlers: each asks first; OK starts its worker, Cancel nothing.
    void OnBnClickedBackup();
    void OnBnClickedRestore();

    // State, for tests.
    bool RunBusy() const { return m_bRunning.load(); }
    int OpenResult() const { return m_nOpenResult.load(); }

private:
    enum class Run { Backup, Restore };
    // Asks `questionKey`'s question and starts the run; nothing while a run of the page is going.
    void StartRun(Run run, const char* questionKey);
    // Both workers: status 47, the bar from 0, the connect step, the run, bar 100, the close step, the report
    // of what failed, status 48.
    void RunThreadProc(Run run, const QString& notReadyText);
    void SetBar(int pos);

    CHeadBoardLink m_headBoardLink;
    CommandFrame m_frame;
    std::atomic<int> m_nOpenResult{0};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStop{false};
};
