// The owner-drawn button of every dialog: a gradient background from class-wide colours with a hover
// pair, a picture from the program's bitmap resources or from a file, an optional drop-down arrow, text
// drawn by the button itself, a tooltip, toggle kinds and a link kind.
//
// The dialog sets a button up when it is initialised (kind, flags, colours) and connects clicked() to its
// handler. For a toggle kind the down flag is already inverted when clicked() is emitted. The button is
// never a default button: Enter does not click it.
#pragma once

#include "common/SysColors.h"
#include "kits/CEnBitmap.h"
#include "platform/ui/PushButton.h"

#include <QFont>
#include <QSize>
#include <QString>
#include <QTimer>

#include <vector>

class QPainter;

class FooButton : public ui::PushButton {
    Q_OBJECT
public:
    // The kinds the dialogs use. Kinds 8 to 13 are toggles.
    enum Kind : int {
        KindFrameless = 0,  // picture buttons: no background
        KindPlain = 1,      // the kind at construction
        KindFlat = 2,       // every ordinary push button
        KindFlatArrow = 5,  // flat with a drop-down arrow
        KindToggle = 10,    // flat toggle
        KindLink = 14,      // underlined blue text, hand cursor
    };

    // LoadButtonPicture modes.
    enum PictureMode : int {
        PictureRotate180 = 0,
        PictureFlipBoth = 1,
        PictureFitAndFlip = 2,  // scaled to 90% of the button, then flipped both ways
        PictureAsLoaded = 3,    // any other mode too
    };

    // A horizontal band of the gradient fallback: rows [top, bottom) in one colour.
    struct GradientBand {
        int top;
        int bottom;
        COLORREF colour;
    };

    // Class-wide background colours (0x00BBGGRR), set by each dialog's initialisation before its buttons
    // draw: pair A while the mouse is not over a button, pair B (hover) while it is.
    static COLORREF s_clrGradientTopA;
    static COLORREF s_clrGradientBottomA;
    static COLORREF s_clrGradientTopB;
    static COLORREF s_clrGradientBottomB;

    explicit FooButton(QWidget* parent = nullptr);
    ~FooButton() override;

    // The tooltip text; a later call replaces it.
    void SetButtonTooltip(const QString& text);
    // Face, height (pixels; positive: cell height) and weight (400 normal, 700 bold) of the text's font.
    void SetControlFont(const QString& face, int height, int weight);
    // For a toggle kind sets the down flag and repaints; other kinds ignore it.
    void SetButtonCheck(bool down);
    // Loads a picture file (see-through parts over white) and turns it by `mode` (PictureMode); false,
    // leaving the button without a file picture, when the file is not a picture. The button is not
    // repainted: the caller repaints once it has set the button up.
    bool LoadButtonPicture(int mode, const QString& path);

    // Setting a kind sets its flags and clears the down flag.
    void SetButtonKind(int kind);
    int GetButtonKind() const { return m_nKind; }
    void SetTextFlag(bool draw);            // draw the button's text (on at construction)
    void SetCentredFlag(bool centred);      // centre the text (on at construction)
    void SetMultiLineFlag(bool multiLine);  // wrap the text (off at construction)
    void SetGradientFlag(bool gradient);    // fill the background with the class-wide gradient
    void SetTextColor(COLORREF colour);
    // The bitmap resource drawn on the button (0: none) and its see-through colour.
    void SetResourcePicture(int bitmapId, COLORREF transparent = 0xFF00FF);

    // The toggle state, read by the owner.
    bool IsButtonDown() const { return m_bDown; }
    // True from the first mouse move over a flat button until the mouse leaves it.
    bool IsHot() const { return m_bHot; }
    // True once the mouse has rested over a hot button; false when it leaves.
    bool IsHover() const { return m_bHover; }
    bool HasFilePicture() const { return m_bFilePicture; }
    const CEnBitmap& FilePicture() const { return m_bmpFile; }
    bool HasControlFont() const { return m_bFontSet; }  // false: the text is drawn in the widget's font
    bool GetTextFlag() const { return m_bText; }
    bool GetCentredFlag() const { return m_bCentred; }
    bool GetMultiLineFlag() const { return m_bMultiLine; }
    bool GetGradientFlag() const { return m_bGradient; }
    COLORREF GetTextColor() const { return m_clrText; }
    int GetResourcePictureId() const { return m_nBitmapId; }

    static bool IsToggleKind(int kind) { return kind >= 8 && kind <= 13; }

    // The room its text (in the font of SetControlFont, with the style's button margin at each side) and its
    // resource picture need.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The vertical gradient from `top` (first row) to `bottom` (last row) over `area`.
    static void FillGradient(QPainter& painter, const QRect& area, COLORREF top, COLORREF bottom);
    // The gradient drawn in 255 horizontal bands, for a painter that cannot blend: the bands of an area
    // `height` rows high starting at row `top`, and the same bands filled.
    static std::vector<GradientBand> GradientBands(int top, int height, COLORREF topColour, COLORREF bottomColour);
    static void FillGradientBands(QPainter& painter, const QRect& area, COLORREF top, COLORREF bottom);

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void DrawPushFrame(QPainter& painter, const QRect& r, bool sunken, bool pushed) const;
    void DrawResourcePicture(QPainter& painter, const QRect& r, bool offset, int& textLeft) const;
    void DrawArrow(QPainter& painter, const QRect& r, bool offset) const;
    void DrawButtonText(QPainter& painter, const QRect& r, bool offset, int textLeft) const;
    void FitFilePicture(const QSize& size);

    CEnBitmap m_bmpFile;        // the file picture drawn: the one loaded, fitted to m_fittedFor
    CEnBitmap m_bmpFileSource;  // the file picture last loaded
    QSize m_fittedFor;          // the button size m_bmpFile was fitted to; empty until the first paint
    bool m_bFilePicture = false;

    bool m_bFontSet = false;
    QString m_strFontFace;
    int m_nFontHeight = 0;
    int m_nFontWeight = 0;

    int m_nKind = KindPlain;
    COLORREF m_clrText = GetSysColor(COLOR_BTNTEXT);
    bool m_bHot = false;
    int m_nBitmapId = 0;
    COLORREF m_clrTransparent = 0xFF00FF;
    bool m_bText = true;
    bool m_bCentred = true;
    bool m_bMultiLine = false;
    bool m_bDown = false;
    bool m_bFrameless = false;
    bool m_bFlat = false;
    bool m_bArrow = false;
    bool m_bLink = false;
    bool m_bGradient = false;
    bool m_bHover = false;
    QTimer m_hoverTimer;
};

// The panel's common button set-up, applied by every panel dialog and page to each of its buttons when
// it is initialised: tooltip, font "Arial" 15 / 400, kind (2, or 10 / 14 where the page says so), text
// drawn and centred (left-aligned for the link), single line, the class-wide colours (button face, hover
// 0xFFB4FF), gradient on, enabled.
void SetupPanelButton(FooButton& button, const QString& tooltip, int kind = FooButton::KindFlat);
// The same set-up without the font: the button keeps its dialog's font (the spot colour tool's buttons).
void SetupPanelButtonInDialogFont(FooButton& button, const QString& tooltip, int kind = FooButton::KindFlat);
