#include "panel/pages/CDlgUniBiOffset.h"

namespace {

const ui::Template kTemplate{
    CDlgUniBiOffset::IDD,
    "",
    440,
    280,
    {
    }};

}  // namespace

CDlgUniBiOffset::CDlgUniBiOffset(QWidget* parent) : CPanelPage(kTemplate, parent) {}
