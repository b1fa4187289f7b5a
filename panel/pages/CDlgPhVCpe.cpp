#include "panel/pages/CDlgPhVCpe.h"

namespace {

const ui::Template kTemplate{
    CDlgPhVCpe::IDD,
    "",
    427,
    200,
    {
    }};

}  // namespace

CDlgPhVCpe::CDlgPhVCpe(QWidget* parent) : CPanelPage(kTemplate, parent) {}
