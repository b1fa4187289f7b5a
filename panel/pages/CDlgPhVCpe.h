#pragma once

#include "panel/CPanelPage.h"

class CDlgPhVCpe : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 143;
    explicit CDlgPhVCpe(QWidget* parent = nullptr);
};
