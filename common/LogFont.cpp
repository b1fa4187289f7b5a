#include "common/LogFont.h"

#include <QFontMetrics>

#include <algorithm>

QFont MakeLogFont(const QString& face, int height, int weight, bool underline)
{
    QFont font;
    const QString name = face.left(31);
    if (!name.isEmpty())
        font.setFamily(name);
    font.setWeight(static_cast<QFont::Weight>(weight <= 0 ? 400 : std::clamp(weight, 1, 1000)));
    font.setUnderline(underline);
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        // The cell (ascent + descent) must fit the height; the characters come out a little smaller.
        font.setPixelSize(height);
        const int cell = QFontMetrics(font).height();
        if (cell > height)
            font.setPixelSize(std::max(1, height * height / cell));
    }
    return font;
}
