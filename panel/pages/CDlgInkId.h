// The ink ID page, a service page for the memory of the ink cartridges: reads or writes one value at one
// position of a channel's cartridge memory, and asks the printer to read a channel's ink ID.
//
// Each button opens the engine link, makes its one call and closes the link in the handler itself, on the
// user-interface thread. The page shows no result, reads and writes no settings and leaves the status word
// alone.
#pragma once

#include "panel/pages/CPanelPage.h"

#include <atomic>

class CDlgInkId : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 141;
    enum ControlId {
        IDC_CHANNEL = 1053,
        IDC_LABEL_CHANNEL = 1054,
        IDC_POSITION = 1055,
        IDC_LABEL_POSITION = 1056,
        IDC_LABEL_VALUE = 1057,
        IDC_VALUE = 1058,
        IDC_READ_EEPROM = 1059,
        IDC_WRITE_EEPROM = 1060,
        IDC_READ_INK_ID = 1061,
    };

    explicit CDlgInkId(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    // Handlers.
    void OnBnClickedReadEeprom();
    void OnBnClickedWriteEeprom();
    void OnBnClickedReadInkId();

    int OpenResult() const { return m_nOpenResult.load(); }

private:
    // Takes the value from its field, opens the link, makes `call` with the channel and position chosen
    // now, and closes the link. A value that is no number ends the handler before the link is opened, so a
    // mistyped value never reaches the cartridge; a failed connection makes no call.
    void RunOnLink(void (*call)(int channel, int position, int value));

    int m_nValue = 0;
    std::atomic<int> m_nOpenResult{0};  // the last EngineOpen's result; 0 after EngineClose
};
