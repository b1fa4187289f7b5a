// A static text with its own font, background colour and text colour.
#pragma once

#include "common/SysColors.h"

#include <QLabel>
#include <QString>

class CColorStatic : public QLabel {
    Q_OBJECT
public:
    explicit CColorStatic(QWidget* parent = nullptr);
    ~CColorStatic() override;

    // Face (at most 31 characters kept), height in pixels (positive: cell height) and weight (400 normal,
    // 700 bold); the text is redrawn in it.
    void SetControlFont(const QString& face, int height, int weight);
    // The background colour (0x00BBGGRR); the control is redrawn at once.
    void SetStaticBackground(COLORREF colour);
    // The text colour (0x00BBGGRR); black at construction.
    void SetTextColor(COLORREF colour);
    COLORREF GetStaticBackground() const { return m_clrBackground; }
    COLORREF GetTextColor() const { return m_clrText; }

    // Gives another control (an edit field, a drop-down list) the same colouring: `background` behind
    // its text and `text` for it.
    static void ColorControl(QWidget& control, COLORREF background, COLORREF text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_clrBackground = GetSysColor(COLOR_BTNFACE);
    COLORREF m_clrText = 0;
};
