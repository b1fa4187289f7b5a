// The base of every tab page: a dialog built from its own template as a child of a tab control.
#pragma once

#include "platform/ui/Dialog.h"

class CTabPageSSL : public ui::Dialog {
    Q_OBJECT
public:
    explicit CTabPageSSL(const ui::Template& pageTemplate, QWidget* parent = nullptr);
};
