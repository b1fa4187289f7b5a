/*
 * Keeps a label's background and text colours in its palette, and also paints the background
 * itself so the colour shows whatever palette the label inherits.
 */
#include "common/CColorStatic.h"

#include "common/LogFont.h"

#include <QPainter>
#include <QPalette>

// Applies the default colours at once, so the palette matches the getters before any setter runs.
CColorStatic::CColorStatic(QWidget* parent) : QLabel(parent) { ColorControl(*this, m_clrBackground, m_clrText); }

CColorStatic::~CColorStatic() = default;

void CColorStatic::SetControlFont(const QString& face, int height, int weight)
{
    setFont(MakeLogFont(face, height, weight));
    update();
}

void CColorStatic::SetStaticBackground(COLORREF colour)
{
    m_clrBackground = colour;
    ColorControl(*this, m_clrBackground, m_clrText);
    // repaint draws at once; the other setters only schedule a redraw through update.
    repaint();
}

void CColorStatic::SetTextColor(COLORREF colour)
{
    m_clrText = colour;
    ColorControl(*this, m_clrBackground, m_clrText);
    update();
}

void CColorStatic::ColorControl(QWidget& control, COLORREF background, COLORREF text)
{
    QPalette palette = control.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, ToQColor(background));
        palette.setColor(group, QPalette::Base, ToQColor(background));
        palette.setColor(group, QPalette::Button, ToQColor(background));
        if (group == QPalette::Disabled)
            continue;  // a disabled control keeps the greyed text
        palette.setColor(group, QPalette::WindowText, ToQColor(text));
        palette.setColor(group, QPalette::Text, ToQColor(text));
        palette.setColor(group, QPalette::ButtonText, ToQColor(text));
    }
    control.setPalette(palette);
    // Without automatic fill, the Window colour set above would not be painted behind the label.
    control.setAutoFillBackground(true);
}

void CColorStatic::paintEvent(QPaintEvent* event)
{
    // The background is ours whatever a style sheet or the parent's palette says.
    {
        // The painter lives in its own scope so it has ended before QLabel::paintEvent begins one
        // on the same widget, since a widget takes one active painter at a time.
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(m_clrBackground));
    }
    QLabel::paintEvent(event);
}
