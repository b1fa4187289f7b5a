#pragma once

#include "panel/CPanelPage.h"

class CDlgBandOffset : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 137;
    explicit CDlgBandOffset(QWidget* parent = nullptr);
};
