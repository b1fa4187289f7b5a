// The main dialog of Tintdesk. Its pages and settings come with the tool's own work; for now it only
// stands in the installed layout with its caption.
#pragma once

#include "platform/ui/Dialog.h"

class CTolvarQuenTintdeskDlg : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    explicit CTolvarQuenTintdeskDlg(QWidget* parent = nullptr);
};
