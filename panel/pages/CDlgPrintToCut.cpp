#include "panel/pages/CDlgPrintToCut.h"
#include "common/FooButton.h"

namespace {

const ui::Template kTemplate{
    CDlgPrintToCut::IDD,
    "",
    440,
    280,
    {
        {1145, ui::Kind::CheckBox, "Update loader", ui::Hidden, {0, 0}},
        {1054, ui::Kind::PushButton, "Boot to Firmware", ui::Hidden, {0, 1}, 0, ui::make<FooButton>},
    }};

}  // namespace

CDlgPrintToCut::CDlgPrintToCut(QWidget* parent) : CPanelPage(kTemplate, parent) {}
