#include "markset/CTolvarMarksetDlg.h"

namespace {

const ui::Template kTemplate{CTolvarMarksetDlg::IDD, "Test Pattern Position", 173, 97, {}};

}  // namespace

CTolvarMarksetDlg::CTolvarMarksetDlg(QWidget* parent) : ui::Dialog(kTemplate, parent) {}
