#pragma once

#include "panel/CPanelPage.h"

class CDlgRotaryScale : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 147;
    explicit CDlgRotaryScale(QWidget* parent = nullptr);
};
