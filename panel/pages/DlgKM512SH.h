// The print-head parameter page: the drive parameters of one head at a time (drop speed, line voltages and
// the D/A codes derived from them, pulse widths, 5T offset, pulse delay, heater temperature), kept per head
// in MachineICB.ini, written to the head board and read back from it with the head temperature.
//
// Every operation that touches the settings file or the machine runs as the head parameter job on a worker:
// Load (the tab shown or left), Load and read (Read, a change of channel) and Write. One job runs at a time;
// the worker fills the fields on the user-interface thread, and a Write sends the copy of the fields taken
// when it was asked for. A load asked for while a job runs is made when that job ends, for the channel chosen
// then, so the page ends showing the chosen head; a Write pressed meanwhile writes nothing and says so.
#pragma once

#include "panel/machine/CHeadBoardLink.h"
#include "panel/pages/CPanelPage.h"

#include <QString>

#include <array>
#include <atomic>
#include <optional>

class DlgKM512SH : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 146;
    enum ControlId {
        IDC_SETTING_DROP_SPEED = 1024,
        IDC_SPIN_DROP_SPEED = 1025,
        IDC_MACHINE_5T_OFFSET = 1034,
        IDC_SETTING_5T_OFFSET = 1035,
        IDC_MACHINE_TEMPERATURE_LEVEL = 1037,
        IDC_MACHINE_TEMPERATURE_AD = 1040,
        IDC_MACHINE_DROP_SPEED = 1042,
        IDC_SETTING_TEMPERATURE = 1044,
        IDC_MACHINE_HEATER_CODE = 1046,
        IDC_SETTING_HEATER_CODE = 1047,
        IDC_MACHINE_DARH = 1049,
        IDC_SETTING_DARH = 1050,
        IDC_MACHINE_DARL = 1052,
        IDC_SETTING_DARL = 1053,
        IDC_VOLTS_DARH = 1054,
        IDC_VOLTS_DARL = 1055,
        IDC_READ = 1078,
        IDC_MACHINE_DALH = 1151,
        IDC_MACHINE_DALL = 1152,
        IDC_SETTING_DALH = 1153,
        IDC_SETTING_DALL = 1154,
        IDC_VOLTS_DALH = 1155,
        IDC_VOLTS_DALL = 1156,
        IDC_SETTING_L_VOLTAGE = 1157,
        IDC_SETTING_R_VOLTAGE = 1158,
        IDC_MACHINE_L_VOLTAGE = 1160,
        IDC_MACHINE_R_VOLTAGE = 1162,
        IDC_LABEL_CHANNEL = 1173,
        IDC_CHANNEL = 1174,
        IDC_MACHINE_PULSE_WIDTH = 1212,
        IDC_SETTING_PULSE_WIDTH = 1213,
        IDC_MACHINE_PULSE_WIDTH_T2 = 1215,
        IDC_SETTING_PULSE_WIDTH_T2 = 1217,
        IDC_MACHINE_PULSE_DELAY = 1227,
        IDC_SETTING_PULSE_DELAY = 1228,
        IDC_WRITE = 1269,
    };

    // The job's modes, numbered as the page numbers them.
    enum JobMode { JobLoad = 0, JobLoadAndRead = 1, JobWrite = 3 };

    // The settings of one head, as the setting column holds them: the drop speed as a number, the other
    // eleven keys as their texts, in the order of the settings file.
    struct HeadSettings {
        enum Text {
            LVoltage,
            RVoltage,
            DALH,
            DALL,
            DARH,
            DARL,
            HighPulseWidth,
            HighPulseWidthT2,
            HighPulseDelay,
            FiveTOffset,
            ThermAdDegree,
            TextCount
        };
        double dropSpeed = 0.0;
        std::array<QString, TextCount> texts;
    };

    explicit DlgKM512SH(QWidget* parent = nullptr);
    ~DlgKM512SH() override;

    bool OnInitDialog() override;
    // Closes the head-board link: the page's jobs send nothing once its window is gone.
    void OnDestroy() override;
    // Shown or left, the page reloads the selected head's settings.
    void OnShowWindow(bool show) override;
    // The page goes: a load still owed is not made.
    void OnStopWorkers() override;

    // The page's own link to the head boards; the main dialog opens it for 8 heads right after the tab.
    CHeadBoardLink& HeadBoardLink() { return m_headBoardLink; }
    // ColorOrderSetting, stored by the main dialog before it calls ApplyColorOrder.
    int m_nColorOrder = 4;
    // Relabels the channel list by m_nColorOrder and selects its first item.
    void ApplyColorOrder();

    // Handlers.
    void OnSelChangeChannel();
    void OnBnClickedRead();
    void OnBnClickedWrite();
    void OnDeltaPosDropSpeed(int delta);
    void OnChangeVoltage();
    void OnChangeTemperature();

    // Derives the four D/A codes and their volts from the drop speed and the line voltages of the page
    // state, into the state and the fields (user-interface thread). The voltage fields are never written.
    void ComputeDriveCodes();

    // State, for tests.
    const HeadSettings& Settings() const { return m_settings; }
    bool JobBusy() const { return m_bBusy.load(); }

private:
    // Starts the head parameter job for the selected channel; nothing when the link is closed or the printer
    // is not connected. A load asked for while a job of the page runs is owed until that job ends.
    void StartJob(JobMode mode);
    // The job ended (user-interface thread): makes the load owed, if any.
    void StartOwedLoad();
    void JobThreadProc(JobMode mode, int channel, const HeadSettings& settings);

    // Reads the head's twelve keys and shows them (worker).
    void LoadHeadSettings(int channel);
    void SaveHeadSettings(int channel, const HeadSettings& settings);
    // Reads the head back into the machine column (worker; the link must be open to the printer).
    void ReadHeadFromMachine(int channel);
    void WriteHeadToMachine(int channel, const HeadSettings& settings);

    // Copies the setting column into the page state, and the page state into it (user-interface thread).
    void TakeFieldTexts();
    void ShowSettings();
    // The field texts a Write sends, checked as numbers; false, after a message, when one is not.
    bool CheckFieldNumbers();

    QString HeadSettingsFile() const;

    CHeadBoardLink m_headBoardLink;
    HeadSettings m_settings;
    std::atomic<bool> m_bBusy{false};
    // The load asked for while a job ran (Load and read wins over Load); user-interface thread only.
    std::optional<JobMode> m_owedLoad;
    // Set while the page writes several of its own fields, so their change handlers wait for the whole.
    bool m_bFilling = false;
};
