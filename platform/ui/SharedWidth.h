// Controls that share one width: the buttons of a group that act together, in one row or one column.
//
// Each group keeps every one of its controls as wide as the widest column any of them stands in: as wide as
// the widest control of that column, a control of another group counting with its group's width (a
// control's own width where it spans columns or lies outside a grid). A row of them thus stands in columns
// of one width, and a control whose column a wider control of another row widens stands at the column's
// left. The widths follow the texts (language texts set at start, captions changed later) and the showing
// and hiding of controls: a hidden control takes no part until it is shown.
#pragma once

#include <vector>

class QObject;
class QWidget;

namespace ui {

// Each of `groups` shares one width from now on; `owner` holds what keeps them so.
void ShareWidths(QObject* owner, const std::vector<std::vector<QWidget*>>& groups);

}  // namespace ui
