// The ink use and job cost page: the ink the last job used per channel (written into the ink settings by
// another program), the price of each ink per litre, the job's cost, and the last job's print time, which
// Read asks the printer for on a worker, one at a time.
#pragma once

#include "panel/pages/CPanelPage.h"

#include <array>
#include <atomic>

class CDlgJobInkUse : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 150;
    enum ControlId {
        IDC_READ = 1059,
        IDC_INK_K = 1171,  // the ink use of K, C, M, Y, V, W: 1171 + channel
        IDC_INK_C = 1172,
        IDC_INK_M = 1173,
        IDC_INK_Y = 1174,
        IDC_INK_V = 1175,
        IDC_INK_W = 1176,
        IDC_INK_ALL = 1177,
        IDC_PRINT_TIME = 1178,
        IDC_PRICE_V = 1179,
        IDC_PRICE_W = 1180,
        IDC_PRICE_K = 1181,
        IDC_PRICE_C = 1182,
        IDC_PRICE_M = 1183,
        IDC_PRICE_Y = 1184,
        IDC_JOB_COST = 1185,
        IDC_LABEL_CC = 1187,
        IDC_LABEL_PRICE = 1188,
        IDC_LABEL_PRINT_TIME = 1189,
    };
    // The channels, in the order of their keys Ch0..Ch5.
    static constexpr int kChannels = 6;
    // The price field of each channel, K, C, M, Y, V, W.
    static constexpr std::array<int, kChannels> kPriceIds{IDC_PRICE_K, IDC_PRICE_C, IDC_PRICE_M,
                                                          IDC_PRICE_Y, IDC_PRICE_V, IDC_PRICE_W};
    static constexpr double kDefaultPrice = 1000.0;

    explicit CDlgJobInkUse(QWidget* parent = nullptr);
    ~CDlgJobInkUse() override;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    // Handler.
    void OnBnClickedRead();

    // State, for tests.
    double InkUse(int channel) const { return m_dInkUse[static_cast<std::size_t>(channel)]; }
    double Price(int channel) const { return m_dPrice[static_cast<std::size_t>(channel)]; }
    double JobCost() const { return m_dJobCost; }
    int OpenResult() const { return m_nOpenResult.load(); }

private:
    QString InkFile() const;
    // Reads the ink use of the last job and shows it with its total.
    void ReadInkUse();
    // Reads the prices, each rounded to the one decimal it is stored with.
    void ReadPrices();
    // False when a price could not be written.
    bool WritePrices();
    // The cost of the ink used at the prices held, to the cent.
    void ComputeJobCost();
    // The print-time worker.
    void PrintTimeThreadProc();

    std::array<double, kChannels> m_dInkUse{};
    std::array<double, kChannels> m_dPrice{};  // exchanged with the price fields
    double m_dJobCost = 0.0;                   // exchanged with the cost field
    std::atomic<bool> m_bWorking{false};       // a print-time read runs; Read starts no second one
    std::atomic<int> m_nOpenResult{0};         // the worker's last EngineOpen result; 0 after EngineClose
};
