#include "tintdesk/CTolvarQuenTintdeskDlg.h"

namespace {

const ui::Template kTemplate{CTolvarQuenTintdeskDlg::IDD, "Spot Color Settings ", 173, 97, {}};

}  // namespace

CTolvarQuenTintdeskDlg::CTolvarQuenTintdeskDlg(QWidget* parent) : ui::Dialog(kTemplate, parent) {}
