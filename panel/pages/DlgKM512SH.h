#pragma once

#include "panel/CPanelPage.h"

class DlgKM512SH : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 146;
    explicit DlgKM512SH(QWidget* parent = nullptr);
    // ColorOrderSetting, stored by the main dialog before it calls ApplyColorOrder.
    int m_nColorOrder = 4;
    // Relabels the channel list by m_nColorOrder.
    void ApplyColorOrder() {}
};
