#pragma once

#include "panel/CPanelPage.h"

class CDlgR2RScale : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 148;
    explicit CDlgR2RScale(QWidget* parent = nullptr);
};
