// Fonts described the way the dialogs describe them: a face name, a height in pixels and a weight.
#pragma once

#include <QFont>
#include <QString>

// The font of `face` (at most 31 characters are kept; none keeps the default face), `height` and `weight`
// (100..900, 400 normal; 0 means normal). A positive height is the character cell's height, a negative one
// the characters' own height, 0 keeps the default size. The characters the face lacks are drawn in
// ui::kChineseFontFamily, the dialogs' Chinese family.
QFont MakeLogFont(const QString& face, int height, int weight, bool underline = false);
