// Colours as the dialogs give them: COLORREF values 0x00BBGGRR (red in the low byte), and the system
// colours the drawing code asks for. On this desktop the system's colours are the application palette's.
#pragma once

#include <QColor>

#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF MakeColorRef(int red, int green, int blue)
{
    return static_cast<COLORREF>(red & 0xFF) | (static_cast<COLORREF>(green & 0xFF) << 8) |
           (static_cast<COLORREF>(blue & 0xFF) << 16);
}
constexpr int ColorRefRed(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int ColorRefGreen(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int ColorRefBlue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

inline QColor ToQColor(COLORREF c) { return QColor(ColorRefRed(c), ColorRefGreen(c), ColorRefBlue(c)); }
inline COLORREF ToColorRef(const QColor& c) { return MakeColorRef(c.red(), c.green(), c.blue()); }

// System colour indexes, numbered as the drawing code knows them.
enum SysColorIndex : int {
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
};

// The system colour of `index` (black for an index not listed above): the application palette's button face,
// button text, light, dark and shadow, and its disabled button text for the grey text. The palette is read
// once, at the first ask once the application exists; asked before that (a class-wide default set when the
// program loads), the classic desktop scheme answers.
COLORREF GetSysColor(int index);
