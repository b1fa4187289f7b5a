#include "common/LogFont.h"

#include "platform/ui/FontFamilies.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

QFont MakeLogFont(const QString& face, int height, int weight, bool underline)
{
    QFont font;
    const QString name = face.left(31);
    if (!name.isEmpty())
        font.setFamily(name);
    // The characters the face lacks (the Chinese pages' captions) come from the dialogs' Chinese family,
    // not from whatever the machine's font matching would pick. A list of families passes over a face that
    // is only another family's alias ("Arial" for its metric-compatible free family) without asking the
    // machine for it, so the family that draws the face comes next in the list, the Chinese family last.
    QStringList families = font.families();
    const QString drawn = QFontInfo(font).family();
    if (!families.contains(drawn))
        families.append(drawn);
    families.append(QString::fromLatin1(ui::kChineseFontFamily));
    font.setFamilies(families);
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
