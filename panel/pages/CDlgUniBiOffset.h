#pragma once

#include "panel/CPanelPage.h"

class CDlgUniBiOffset : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 138;
    explicit CDlgUniBiOffset(QWidget* parent = nullptr);
    // ColorOrderSetting, stored by the main dialog before the page is created.
    int m_nColorOrder = 4;
    // Relabels the ink channel controls by ColorOrderSetting.
    void ApplyColorOrder(int colorOrder) { m_nColorOrder = colorOrder; }
    // Called once per run, after the first successful Open of the main dialog.
    void OnFirstConnect() { ++m_nFirstConnects; }
    int FirstConnectCount() const { return m_nFirstConnects; }

private:
    int m_nFirstConnects = 0;
};
