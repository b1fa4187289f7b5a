// Colours as the dialogs give them: COLORREF values 0x00BBGGRR (red in the low byte), and the system
// colours the drawing code asks for, fixed at the classic desktop scheme since there is no system to ask.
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

// The classic scheme's value of a system colour; black for an index not listed above.
constexpr COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_BTNFACE: return MakeColorRef(212, 208, 200);
    case COLOR_BTNSHADOW: return MakeColorRef(128, 128, 128);
    case COLOR_GRAYTEXT: return MakeColorRef(128, 128, 128);
    case COLOR_BTNTEXT: return MakeColorRef(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return MakeColorRef(255, 255, 255);
    case COLOR_3DDKSHADOW: return MakeColorRef(64, 64, 64);
    default: return 0;
    }
}
