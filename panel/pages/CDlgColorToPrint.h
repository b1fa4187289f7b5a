// The print settings page: the ink channels to print, UV curing mode and power, print speed level, job
// repeat (a number of times, or on roll media every given distance), the static bar and the colour offset
// compensation by print-head gap, all stored by Save; the negative pressure of the ink system (reset the
// meter to zero, set a target in kPa) and the engine board version, each a job of one worker; and the link
// to the front-roller installation manual.
//
// Workers: one per job (Reset to Zero, Set kPa, Read), and one version read at a time. Each takes its job
// code and kPa by value and keeps its own open result, so a version read beside a pressure job never closes
// the other's link.
#pragma once

#include "panel/pages/CPanelPage.h"

#include <atomic>

class CDlgColorToPrint : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 149;
    enum ControlId {
        IDC_RESET_TO_ZERO = 1051,
        IDC_SET_KPA = 1052,
        IDC_KPA = 1053,
        IDC_READ_VERSION = 1054,
        IDC_VERSION = 1055,
        IDC_HIDDEN_SAVE = 1077,
        IDC_SAVE = 1078,
        IDC_JOB_REPEAT = 1145,
        IDC_STATIC_BAR = 1146,
        IDC_JOB_REPEAT_ROLL = 1147,
        IDC_PHGAP_CPE = 1148,
        IDC_CHANNEL_FIRST = 1167,  // K, C, M, Y, V, W: 1167 .. 1172
        IDC_CHANNEL_LAST = 1172,
        IDC_LABEL_COLOR = 1178,
        IDC_LABEL_CURING = 1179,
        IDC_CURING_MODE = 1180,
        IDC_UV_POWER = 1181,
        IDC_LABEL_UV_POWER = 1182,
        IDC_SPEED_LEVEL = 1183,
        IDC_LABEL_SPEED = 1184,
        IDC_LABEL_REPEAT_TIMES = 1185,
        IDC_REPEAT_TIMES = 1186,
        IDC_LABEL_DISTANCE = 1187,
        IDC_DISTANCE = 1188,
        IDC_LABEL_DISTANCE_MAX = 1189,
        IDC_LABEL_ROLL_TIMES = 1190,
        IDC_ROLL_TIMES = 1191,
        IDC_MANUAL = 1192,
        IDC_GROUP_PRESSURE = 1193,
        IDC_GROUP_VERSION = 1194,
        IDC_CONNECT_TYPE = 1195,
        IDC_LABEL_CONNECT = 1196,
    };
    static constexpr int kChannels = 6;

    explicit CDlgColorToPrint(QWidget* parent = nullptr);
    ~CDlgColorToPrint() override;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    // Relabels the channel buttons by ColorOrderSetting; the flags, keys and channel order stay.
    void ApplyColorOrder(int colorOrder);

    // Handlers.
    void OnBnClickedChannel(int channel);
    void OnBnClickedJobRepeat();
    void OnBnClickedJobRepeatRoll();
    void OnBnClickedManual();
    void OnBnClickedSave();
    void OnBnClickedHiddenSave();
    void OnBnClickedResetToZero();
    void OnBnClickedSetKpa();
    void OnBnClickedReadVersion();

    // State, for tests.
    int ChannelFlag(int channel) const { return m_nChannel[channel]; }

private:
    // The worker: 101 resets the pressure meter, 102 sets the kPa, 103 reads the engine board version and
    // calls the engine's version write.
    void JobThreadProc(int jobCode, double kpa);
    void StartJob(int jobCode, double kpa = 0.0);

    QString MachineInfoFile() const;
    QString MediaFile() const;
    // A repeat box that is now checked unchecks the other one, with the warning of `warningKey` if any.
    void RepeatBoxClicked(int clicked, int other, int& otherMember, const char* warningKey);
    // Ph0..Ph5 from the channel flags; false when a write failed.
    bool WriteChannels();
    void ShowSaved(bool written);

    int m_nChannel[kChannels] = {};

    // Exchanged with the controls.
    int m_nJobRepeat = 0;
    int m_nJobRepeatRoll = 0;
    int m_nStaticBar = 0;
    int m_nPhGapCpe = 0;
    int m_nRepeatTimes = 0;
    int m_nRollRepeatTimes = 0;
    double m_dRepeatDistance = 0.0;
    double m_dKpa = 0.0;

    std::atomic<bool> m_bReadingVersion{false};  // a version read runs; Read starts no second one
};
