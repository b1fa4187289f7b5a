#include "panel/pages/CDlgRotaryScale.h"

namespace {

const ui::Template kTemplate{
    CDlgRotaryScale::IDD,
    "",
    440,
    280,
    {
    }};

}  // namespace

CDlgRotaryScale::CDlgRotaryScale(QWidget* parent) : CPanelPage(kTemplate, parent) {}
