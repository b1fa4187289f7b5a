#pragma once

#include "panel/CPanelPage.h"

class CDlgColorToPrint : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 149;
    explicit CDlgColorToPrint(QWidget* parent = nullptr);
    // Relabels the ink channel controls by ColorOrderSetting.
    void ApplyColorOrder(int colorOrder) { m_nColorOrder = colorOrder; }

private:
    int m_nColorOrder = 4;
};
