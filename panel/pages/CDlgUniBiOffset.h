// The colour offset page: the operator prints calibration test patterns, edits the colour and the
// bidirectional offset of every print head and the print-head position X and Y, reads them from the printer
// (on demand, and once per run after the first successful connection) and saves them into the media and
// machine settings and, with the UV lamp values of the machine settings, into the printer.
//
// Workers: read, save and test print, one at a time. Each opens the engine link itself. A worker does its
// printer traffic on its own thread and touches the page's values only on the user-interface thread, so a
// spin pressed meanwhile never races it.
#pragma once

#include "panel/pages/CPanelPage.h"
#include "panel/machine/CommandFrame.h"

#include <array>
#include <atomic>
#include <optional>

class CDlgUniBiOffset : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 138;
    enum ControlId {
        IDC_PATTERN = 1008,
        IDC_STATUS = 1010,
        IDC_OVER_PRINT = 1027,
        IDC_LABEL_OVER_PRINT = 1028,
        IDC_PRINT = 1045,
        IDC_TEST_PRINT = 1046,
        IDC_SAVE = 1077,
        IDC_READ = 1078,
        IDC_MEDIA_EDGE_SAVE = 1079,
        IDC_EDGE_DISTANCE_CHECK = 1145,
        IDC_LABEL_PATTERN = 1181,
        IDC_X = 1237,
        IDC_X_SPIN = 1238,
        IDC_MEDIA_EDGE = 1239,
        IDC_MEDIA_EDGE_SPIN = 1240,
        IDC_Y = 1241,
        IDC_Y_SPIN = 1242,
        IDC_LABEL_COLOR_OFFSET = 1251,
        IDC_LABEL_BIDIRECTION_OFFSET = 1252,
        IDC_LABEL_CALIBRATION = 1258,
        IDC_LABEL_MEDIA_EDGE = 1261,
        IDC_LABEL_EDGE_DISTANCE = 1262,
    };
    static constexpr int kHeads = 8;

    // The controls of one head's column: its colour and bidirectional offset with their spins, and its
    // label above each row.
    struct HeadColumn {
        int colourEdit;
        int colourSpin;
        int biEdit;
        int biSpin;
        int colourLabel;
        int biLabel;
        const char* name;
    };
    static const std::array<HeadColumn, kHeads> kColumns;

    // One head's settings in the media settings, [Head0] to [Head7]; the names are the keys.
    struct HeadRecord {
        double DefaultHeadOffset = 0.0;
        double HeadOffset = 0.0;
        double HeadOffsetHighSpeed = 0.0;
        double HeadBackOffset = 0.0;
        double HeadBackOffsetHighSpeed = 0.0;
        int HeadDelay = 0;
        int HeadPci = 0;
        int HeadChannel = 0;
    };

    explicit CDlgUniBiOffset(QWidget* parent = nullptr);
    ~CDlgUniBiOffset() override;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    // ColorOrderSetting, stored by the main dialog before the page is created.
    int m_nColorOrder = 4;
    // Stores ColorOrderSetting and relabels the fifth and sixth head columns of both rows by it.
    void ApplyColorOrder(int colorOrder);
    // Called by the main dialog after the first successful Open of the run: asks once whether to read the
    // offsets from the printer, and reads them unless the operator cancels.
    void OnFirstConnect();
    // How often the main dialog called OnFirstConnect.
    int FirstConnectCount() const { return m_nFirstConnects; }

    // Handlers.
    void OnBnClickedPrint();
    void OnBnClickedTestPrint();
    void OnBnClickedRead();
    void OnBnClickedSave();
    void OnBnClickedMediaEdgeSave();

    // State, for tests.
    const HeadRecord& Head(int head) const { return m_heads[static_cast<std::size_t>(head)]; }
    double ColorOffset(int head) const { return m_dColorOffset[static_cast<std::size_t>(head)]; }
    double BiOffset(int head) const { return m_dBiOffset[static_cast<std::size_t>(head)]; }
    double X() const { return m_dX; }
    double Y() const { return m_dY; }
    double MediaEdge() const { return m_dMediaEdge; }

private:
    // What a settings save writes: the head table, X and Y.
    struct Values {
        std::array<HeadRecord, kHeads> heads;
        double x = 0.0;
        double y = 0.0;
    };
    // What a machine read gives.
    struct ReadValues {
        std::array<double, kHeads> defaultOffset{};
        std::array<double, kHeads> colourOffset{};
        std::array<double, kHeads> biOffset{};
        double x = 0.0;
        double y = 0.0;
    };

    // Settings.
    QString MediaSettingsFile() const;
    QString MachineInfoFile() const;
    void LoadSettings();
    // The offsets into the head table and X clamped to 0..300 (the field shows the bound), on the
    // user-interface thread; returns what the settings save writes.
    Values PrepareSave();
    void WriteSettings(const Values& values) const;

    // Printer.
    std::optional<ReadValues> ReadMachine();
    void WriteMachine(const Values& values);

    // The workers.
    bool StartWorker(void (CDlgUniBiOffset::*work)());
    void StartTestPrint(int pattern, int overPrint);
    void ReadThreadProc();
    void SaveThreadProc();
    void TestPrintThreadProc(int pattern, int overPrint);

    // A spin's step of `value`, clamped, with every field exchanged before and shown after.
    void StepValue(double& value, double step, double lower, double upper, int delta);
    void ExchangeValue(ui::DataExchange& dx, int id, double& value, double lower, double upper);

    std::array<HeadRecord, kHeads> m_heads{};
    std::array<double, kHeads> m_dColorOffset{};
    std::array<double, kHeads> m_dBiOffset{};
    double m_dX = 0.0;          // StartZeroPoint
    double m_dY = 0.0;          // PhToEdgeDist / 10
    double m_dMediaEdge = 0.0;  // MediaEdgeDist
    int m_nOverPrint = 1;       // the hidden Test Print's count until Print is used
    CommandFrame m_frame;       // the workers' frame; one worker at a time
    std::atomic<int> m_nOpenResult{0};
    std::atomic<bool> m_bWorking{false};
    int m_nFirstConnect = 0;
    int m_nFirstConnects = 0;
};
