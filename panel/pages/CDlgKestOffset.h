#pragma once

#include "panel/CPanelPage.h"

class CDlgKestOffset : public CPanelPage {
    Q_OBJECT
public:
    static constexpr int IDD = 139;
    explicit CDlgKestOffset(QWidget* parent = nullptr);
};
