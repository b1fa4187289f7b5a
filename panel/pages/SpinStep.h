// An up-down control that steps a real number the page exchanges with its field.
#pragma once

namespace ui {
class Dialog;
}

// Each arrow of up-down control `spinId` reads the page's fields into their members, adds `step` to `value`
// (up) or takes it off (down), keeps it within -limit..limit and shows the members again; a field that holds
// no number ends the step with the exchange's message. The control's own position moves as usual.
void BindSpinStep(ui::Dialog& page, int spinId, double& value, double step, double limit);
