#pragma once

#include "panel/CPanelPage.h"

class CDlgPa : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 145;
    explicit CDlgPa(QWidget* parent = nullptr);
};
