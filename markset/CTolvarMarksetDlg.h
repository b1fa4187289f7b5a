// The main dialog of TolvarMarkset. Its pages and settings come with the tool's own work; for now it only
// stands in the installed layout with its caption.
#pragma once

#include "platform/ui/Dialog.h"

class CTolvarMarksetDlg : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    explicit CTolvarMarksetDlg(QWidget* parent = nullptr);
};
