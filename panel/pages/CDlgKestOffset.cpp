#include "panel/pages/CDlgKestOffset.h"

namespace {

const ui::Template kTemplate{
    CDlgKestOffset::IDD,
    "",
    316,
    180,
    {
    }};

}  // namespace

CDlgKestOffset::CDlgKestOffset(QWidget* parent) : CPanelPage(kTemplate, parent) {}
