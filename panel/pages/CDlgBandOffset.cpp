#include "panel/pages/CDlgBandOffset.h"

namespace {

const ui::Template kTemplate{
    CDlgBandOffset::IDD,
    "",
    316,
    200,
    {
    }};

}  // namespace

CDlgBandOffset::CDlgBandOffset(QWidget* parent) : CPanelPage(kTemplate, parent) {}
