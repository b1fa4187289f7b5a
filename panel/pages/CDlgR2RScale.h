// The roll-to-roll scale page: the X scale of the roll-to-roll unit, the length of media one motor pulse
// moves. The operator corrects it from the length an image should have and the length measured on its
// print, saves it into the media settings and the printer, or reads it back from the printer.
//
// Save and Read talk to the printer in their handlers, on the user-interface thread; the page never sets
// the status word, it only follows it.
#pragma once

#include "panel/machine/CommandFrame.h"
#include "panel/pages/CScaleSettingPage.h"

#include <atomic>

class CDlgR2RScale : public CScaleSettingPage {
    Q_OBJECT
public:
    static constexpr int IDD = 148;
    enum ControlId { IDC_READ = 1059 };

    // The smallest and the largest scale the printer's word holds: the scale travels in whole tenths.
    static constexpr double kMinScale = 0.1;
    static constexpr double kMaxScale = 6553.5;

    explicit CDlgR2RScale(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    // Handlers.
    void OnBnClickedCalculate();
    void OnBnClickedSave();
    void OnBnClickedRead();

private:
    CommandFrame m_frame;
    std::atomic<int> m_nOpenResult{0};  // the open step's result, kept until the close step
};
