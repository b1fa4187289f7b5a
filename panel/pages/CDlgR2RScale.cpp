#include "panel/pages/CDlgR2RScale.h"

namespace {

const ui::Template kTemplate{
    CDlgR2RScale::IDD,
    "",
    440,
    280,
    {
    }};

}  // namespace

CDlgR2RScale::CDlgR2RScale(QWidget* parent) : CPanelPage(kTemplate, parent) {}
