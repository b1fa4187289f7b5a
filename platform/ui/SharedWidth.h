// Controls that share one width: the buttons of a group that act together, in one row or one column.
//
// Each group keeps every one of its controls as wide as the widest of them needs, and each at the left of its
// cells where a wider control of another row widens its column. The width follows the texts (language texts
// set at start, captions changed later) and the showing and hiding of controls: a hidden control takes no
// part until it is shown.
#pragma once

#include <vector>

class QObject;
class QWidget;

namespace ui {

// Each of `groups` shares one width from now on; `owner` holds what keeps them so.
void ShareWidths(QObject* owner, const std::vector<std::vector<QWidget*>>& groups);

}  // namespace ui
