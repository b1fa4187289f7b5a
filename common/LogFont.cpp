#include "common/LogFont.h"

#include "platform/ui/FontFamilies.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

QFont BuildLogFont(const QString& face, int height, int weight, bool underline)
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

// A font made before: its description and the application font it was made from.
struct MadeFont {
    QString face;
    int height;
    int weight;
    bool underline;
    QFont applicationFont;
    QFont font;
};

}  // namespace

QFont MakeLogFont(const QString& face, int height, int weight, bool underline)
{
    // Every button asks for the same few fonts, and asks again at each drawing: each is matched against the
    // machine's fonts and measured once.
    static std::mutex mutex;
    static std::vector<MadeFont> made;
    const QFont applicationFont = QGuiApplication::font();
    std::lock_guard lock(mutex);
    for (const MadeFont& m : made)
        if (m.height == height && m.weight == weight && m.underline == underline && m.face == face &&
            m.applicationFont == applicationFont)
            return m.font;
    QFont font = BuildLogFont(face, height, weight, underline);
    made.push_back({face, height, weight, underline, applicationFont, font});
    return font;
}
