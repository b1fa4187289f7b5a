#pragma once

#include "panel/CPanelPage.h"

class CDlgPrintToCut : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 142;
    explicit CDlgPrintToCut(QWidget* parent = nullptr);
};
