/*
 * Draws a push button entirely by itself and keeps the state that drawing needs. Setters store
 * kind, flags, colours, font and pictures and schedule a repaint, with updateGeometry where the
 * size hint depends on the change. paintEvent chooses the background from the kind flags, then
 * draws the resource picture (which hands its right edge to the text), the arrow and the text.
 * Mouse events drive the hot and hover flags through a single-shot timer and flip a toggle before
 * the base class reports the click.
 */
#include "common/FooButton.h"

#include "common/LogFont.h"
#include "kits/ResourceBitmaps.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>

#include <algorithm>
#include <cmath>

// Shared by every button: pair A starts at the system button face and pair B at the hover value,
// and SetupPanelButtonInDialogFont writes the same four values again on each call.
COLORREF FooButton::s_clrGradientTopA = GetSysColor(COLOR_BTNFACE);
COLORREF FooButton::s_clrGradientBottomA = GetSysColor(COLOR_BTNFACE);
COLORREF FooButton::s_clrGradientTopB = 0xFFB4FF;
COLORREF FooButton::s_clrGradientBottomB = 0xFFB4FF;

namespace {

constexpr int kHoverTimeMs = 400;  // the desktop's default hover time
constexpr int kPictureRoom = 8;    // a resource picture's room inside the frame, both sides together
constexpr int kArrowRoom = 12;     // the drop-down arrow's room at the right
constexpr COLORREF kLinkColour = 0xE00000;

QColor Sys(int index) { return ToQColor(GetSysColor(index)); }

// A frame one pixel wide: top and left in one colour, right and bottom in another.
void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    if (w <= 0 || h <= 0)
        return;
    // The top row and left column each stop one pixel short, so the bottom-right colour owns the
    // far corners: a 10 by 4 rectangle gets 9 top-left pixels on its top row and 3 on its left
    // column.
    p.fillRect(QRect(x, y, w - 1, 1), topLeft);
    p.fillRect(QRect(x, y, 1, h - 1), topLeft);
    p.fillRect(QRect(x + w - 1, y, 1, h), bottomRight);
    p.fillRect(QRect(x, y + h - 1, w, 1), bottomRight);
}

// The shape of `keyed` (its opaque pixels) in one colour.
QImage Silhouette(const QImage& keyed, const QColor& colour)
{
    // Every pixel with any opacity becomes fully opaque in the colour and every other one fully
    // transparent, leaving only the picture's outline.
    QImage shape = keyed;
    const QRgb ink = colour.rgb() | 0xFF000000u;
    for (int y = 0; y < shape.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shape.scanLine(y));
        for (int x = 0; x < shape.width(); ++x)
            row[x] = qAlpha(row[x]) ? ink : 0;
    }
    return shape;
}

}  // namespace

FooButton::FooButton(QWidget* parent) : ui::PushButton(parent)
{
    // Neither auto-default nor default, so Enter in the dialog does not click it.
    setAutoDefault(false);
    setDefault(false);
    setCheckable(false);
    // Mouse tracking delivers moves with no mouse button held, and those moves are what set the
    // hot flag.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(kHoverTimeMs);
    // After 400 ms hot the button turns to hover, unless the mouse has left meanwhile; leaveEvent
    // stops the timer.
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] {
        if (m_bHot) {
            m_bHover = true;
            update();
        }
    });
}

FooButton::~FooButton() = default;

void FooButton::SetButtonTooltip(const QString& text) { setToolTip(text); }

void FooButton::SetControlFont(const QString& face, int height, int weight)
{
    // The values are kept so DrawButtonText can build the same font when it draws.
    m_bFontSet = true;
    m_strFontFace = face;
    m_nFontHeight = height;
    m_nFontWeight = weight;
    // The button's own font is the one its text is drawn in, so its size follows the text as drawn.
    setFont(MakeLogFont(face, height, weight));
    updateGeometry();
    update();
}

void FooButton::SetButtonCheck(bool down)
{
    if (!IsToggleKind(m_nKind))
        return;
    m_bDown = down;
    update();
}

bool FooButton::LoadButtonPicture(int mode, const QString& path)
{
    // Cleared first, so a failed load leaves no file picture to draw.
    m_bFilePicture = false;
    CEnBitmap loaded;
    if (!loaded.LoadImage(path, 0xFFFFFF))
        return false;
    switch (mode) {
    case PictureRotate180: loaded.RotateImage(180); break;
    case PictureFlipBoth: loaded.FlipImage(true, true); break;
    case PictureFitAndFlip: {
        // For a 100 by 40 button and a 50 by 50 picture, fx is 1.8 and fy 0.72, so the picture
        // becomes 36 by 36.
        const double fx = 0.9 * width() / loaded.Width();
        const double fy = 0.9 * height() / loaded.Height();
        // A button of no size gives no factor; the picture then stays as loaded.
        loaded.ResizeImage(std::min(fx, fy));
        loaded.FlipImage(true, true);
        break;
    }
    default: break;
    }
    // The copy into the source comes before the move that empties loaded; the cleared fitted size
    // makes the next paint fit the new picture.
    m_bmpFileSource = loaded;
    m_bmpFile = std::move(loaded);
    m_fittedFor = QSize();
    m_bFilePicture = true;
    return true;
}

void FooButton::SetButtonKind(int kind)
{
    m_nKind = kind;
    // Only the named kinds set a flag: KindPlain and unnamed kinds get the push frame, and
    // KindToggle is drawn flat.
    m_bFrameless = kind == KindFrameless;
    m_bLink = kind == KindLink;
    m_bArrow = kind == KindFlatArrow;
    m_bFlat = kind == KindFlat || kind == KindFlatArrow || kind == KindToggle;
    m_bDown = false;
    if (m_bLink)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    updateGeometry();
    update();
}

void FooButton::SetTextFlag(bool draw)
{
    m_bText = draw;
    updateGeometry();
    update();
}

void FooButton::SetCentredFlag(bool centred)
{
    m_bCentred = centred;
    update();
}

void FooButton::SetMultiLineFlag(bool multiLine)
{
    m_bMultiLine = multiLine;
    update();
}

void FooButton::SetGradientFlag(bool gradient)
{
    m_bGradient = gradient;
    update();
}

void FooButton::SetTextColor(COLORREF colour)
{
    m_clrText = colour;
    update();
}

void FooButton::SetResourcePicture(int bitmapId, COLORREF transparent)
{
    m_nBitmapId = bitmapId;
    m_clrTransparent = transparent;
    updateGeometry();
    update();
}

QSize FooButton::sizeHint() const
{
    // A push button's size for the text as drawn; a resource picture adds its own size and room around it
    // (the arrow's room at the right), and a picture alone gives the size.
    QSize size = ui::PushButton::sizeHint();
    const QImage picture = m_nBitmapId != 0 ? LoadResourceBitmap(m_nBitmapId) : QImage();
    if (picture.isNull())
        return size;
    // A 16 by 16 picture with no text on an arrow kind gives 16 + 8 + 12 by 16 + 8, that is 36 by
    // 24; with text the width grows by the picture plus 5.
    const QSize room(kPictureRoom + (m_bArrow ? kArrowRoom : 0), kPictureRoom);
    if (!m_bText || text().isEmpty())
        return picture.size() + room;
    size.rwidth() += picture.width() + 5;
    size.setHeight(std::max(size.height(), picture.height() + room.height()));
    return size;
}

QSize FooButton::minimumSizeHint() const { return sizeHint(); }

// ---- gradient ----

void FooButton::FillGradient(QPainter& painter, const QRect& area, COLORREF top, COLORREF bottom)
{
    if (area.isEmpty())
        return;
    // Both end points share x, so the colour changes only down the area.
    QLinearGradient gradient(QPointF(0, area.top()), QPointF(0, area.bottom()));
    gradient.setColorAt(0, ToQColor(top));
    gradient.setColorAt(1, ToQColor(bottom));
    painter.fillRect(area, gradient);
}

std::vector<FooButton::GradientBand> FooButton::GradientBands(int top, int height, COLORREF topColour,
                                                              COLORREF bottomColour)
{
    std::vector<GradientBand> bands;
    if (height <= 0)
        return bands;
    bands.reserve(255);
    // Band i covers rows from top + step·i up to top + step·(i + 1), truncated; with a height of
    // 100 the step is about 0.39, so bands 0 and 1 are empty and band 2 is row 0.
    const float step = static_cast<float>(height) / 255.0f;
    const auto channel = [](int i, int from, int to) {
        // The channel runs from `from` at band 0 toward `to` but stops one 255th short: from 0 to
        // 255, the last band, 254, gets 254.
        return static_cast<int>(static_cast<double>(i) * (to - from) / 255.0 + from);
    };
    for (int i = 0; i < 255; ++i) {
        const COLORREF colour = MakeColorRef(channel(i, ColorRefRed(topColour), ColorRefRed(bottomColour)),
                                             channel(i, ColorRefGreen(topColour), ColorRefGreen(bottomColour)),
                                             channel(i, ColorRefBlue(topColour), ColorRefBlue(bottomColour)));
        bands.push_back({top + static_cast<int>(step * static_cast<float>(i)),
                         top + static_cast<int>(step * static_cast<float>(i + 1)), colour});
    }
    return bands;
}

void FooButton::FillGradientBands(QPainter& painter, const QRect& area, COLORREF top, COLORREF bottom)
{
    for (const GradientBand& band : GradientBands(area.top(), area.height(), top, bottom))
        if (band.bottom > band.top)
            painter.fillRect(QRect(area.left(), band.top, area.width(), band.bottom - band.top), ToQColor(band.colour));
}

// ---- drawing ----

void FooButton::FitFilePicture(const QSize& size)
{
    // The same size twice does no work, so the picture is resized only when the button's size
    // changes.
    if (size.isEmpty() || size == m_fittedFor)
        return;
    m_fittedFor = size;
    // Always from the picture as loaded, so a button that grows again gets its picture back.
    m_bmpFile = m_bmpFileSource;
    const int w = m_bmpFile.Width(), h = m_bmpFile.Height();
    if (w <= size.width() && h <= size.height())
        return;
    // Shrunk once, to fit both the width and the height.
    const double factor = std::min(static_cast<double>(size.width()) / w, static_cast<double>(size.height()) / h);
    // A 200 by 100 picture in an 80 by 60 button has factors 0.4 and 0.6; the smaller gives 80 by
    // 40, and the clamp keeps each side between 1 and the button's after rounding.
    const int fw = std::clamp(static_cast<int>(std::lround(w * factor)), 1, size.width());
    const int fh = std::clamp(static_cast<int>(std::lround(h * factor)), 1, size.height());
    m_bmpFile.ResizeImage(QSize(fw, fh));
}

void FooButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    const bool pressed = isDown();
    // A press shifts the picture and the text one pixel down and right, except on the see-through
    // kinds.
    const bool offset = pressed && !m_bFrameless && !m_bLink;

    // A frameless picture button and a link are see-through: around the picture or the text, and in a
    // picture's transparent colour, the dialog's face shows, whatever colour that is.
    if (!m_bFrameless && !m_bLink)
        painter.fillRect(r, Sys(COLOR_BTNFACE));

    // File picture, centred at its own size.
    if (m_bFilePicture && !m_bmpFile.IsEmpty()) {
        FitFilePicture(r.size());
        painter.drawImage(r.x() + (r.width() - m_bmpFile.Width()) / 2, r.y() + (r.height() - m_bmpFile.Height()) / 2,
                          m_bmpFile.Image());
    }

    // Background.
    if (m_bFrameless || m_bLink) {
        // none
    } else if (m_bFlat && !m_bDown && !m_bGradient) {
        // A flat button that is neither down nor a gradient shows nothing but its face until the
        // mouse is over it; it then gets a one-pixel frame, sunken while pressed.
        if (m_bHot) {
            painter.fillRect(r, Sys(COLOR_BTNFACE));
            if (pressed)
                Draw3dRect(painter, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
            else
                Draw3dRect(painter, r, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW));
        }
    } else {
        // The down flag wins over the press in choosing the frame; the gradient then fills inside
        // it.
        DrawPushFrame(painter, r, m_bDown, pressed);
        if (m_bGradient) {
            // The area leaves one frame pixel at the top and left and two at the right and bottom,
            // since right() is the last column.
            const QRect area(QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 2, r.bottom() - 2));
            if (m_bHot)
                FillGradient(painter, area, s_clrGradientTopB, s_clrGradientBottomB);
            else
                FillGradient(painter, area, s_clrGradientTopA, s_clrGradientBottomA);
        }
    }

    // textLeft starts at the left edge and moves to the picture's right edge when a resource
    // picture is drawn.
    int textLeft = r.left();
    DrawResourcePicture(painter, r, offset, textLeft);
    if (m_bArrow)
        DrawArrow(painter, r, pressed);
    if (m_bText)
        DrawButtonText(painter, r, offset, textLeft);
}

void FooButton::DrawPushFrame(QPainter& p, const QRect& r, bool sunken, bool pushed) const
{
    // Three looks: a down toggle is sunken, a pressed button gets a flat dark rim, and otherwise
    // it is raised with highlight at the top-left and shadow at the bottom-right.
    p.fillRect(r, Sys(COLOR_BTNFACE));
    if (sunken) {
        Draw3dRect(p, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
        Draw3dRect(p, r.adjusted(1, 1, -1, -1), Sys(COLOR_3DDKSHADOW), Sys(COLOR_BTNFACE));
    } else if (pushed) {
        Draw3dRect(p, r, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DDKSHADOW));
        Draw3dRect(p, r.adjusted(1, 1, -1, -1), Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
    } else {
        Draw3dRect(p, r, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW));
        Draw3dRect(p, r.adjusted(1, 1, -1, -1), Sys(COLOR_BTNFACE), Sys(COLOR_BTNSHADOW));
    }
}

void FooButton::DrawResourcePicture(QPainter& p, const QRect& r, bool offset, int& textLeft) const
{
    if (m_nBitmapId == 0)
        return;
    // LoadResourceBitmap is called on every paint, as well as in sizeHint.
    const QImage picture = LoadResourceBitmap(m_nBitmapId);
    if (picture.isNull())
        return;
    // With text the picture sits 5 pixels in from the left; without text it is centred.
    int x = m_bText ? r.left() + 5 : r.left() + (r.width() - picture.width()) / 2;
    int y = r.top() + (r.height() - picture.height()) / 2;
    if (offset) {
        ++x;
        ++y;
    }
    const QImage keyed = LeaveOutColour(picture, m_clrTransparent);
    if (isEnabled()) {
        p.drawImage(x, y, keyed);
    } else {
        // When disabled, the picture's area is cleared to the face, then a highlight outline one
        // pixel down-right goes under a shadow outline, giving an embossed, greyed picture.
        p.fillRect(QRect(x, y, picture.width(), picture.height()), Sys(COLOR_BTNFACE));
        p.drawImage(x + 1, y + 1, Silhouette(keyed, Sys(COLOR_BTNHIGHLIGHT)));
        p.drawImage(x, y, Silhouette(keyed, Sys(COLOR_BTNSHADOW)));
    }
    textLeft = x + picture.width();
}

void FooButton::DrawArrow(QPainter& p, const QRect& r, bool offset) const
{
    const QColor colour = isEnabled() ? Sys(COLOR_BTNTEXT) : Sys(COLOR_GRAYTEXT);
    // A downward triangle of rows 5, 3 and 1 pixels wide, 10 pixels from the right and 8 from the
    // bottom: on a 60 by 24 button it covers x 50 to 54, y 16 to 18.
    const int x = r.left() + r.width() - 10 + (offset ? 1 : 0);
    const int y = r.top() + r.height() - 8 + (offset ? 1 : 0);
    p.fillRect(QRect(x, y, 5, 1), colour);
    p.fillRect(QRect(x + 1, y + 1, 3, 1), colour);
    p.fillRect(QRect(x + 2, y + 2, 1, 1), colour);
}

void FooButton::DrawButtonText(QPainter& p, const QRect& r, bool offset, int textLeft) const
{
    const QString caption = text();
    if (caption.isEmpty())
        return;
    // The area runs from the picture's edge (plus 5 unless centred) to the right edge, less 6 for
    // the arrow: an 80-wide left-aligned arrow button with no picture gives 5 to 74, 69 wide.
    int left = textLeft;
    int right = r.left() + r.width();  // one past the last column
    if (!m_bCentred)
        left += 5;
    if (m_bArrow)
        right -= 6;
    if (right <= left)
        return;
    const int areaWidth = right - left;

    QFont font = this->font();
    if (m_bFontSet)
        font = MakeLogFont(m_strFontFace, m_nFontHeight, m_nFontWeight);
    if (m_bLink)
        font.setUnderline(true);
    const QFontMetrics metrics(font);

    const int align = m_bCentred ? Qt::AlignHCenter : Qt::AlignLeft;
    QString shown;
    // TextShowMnemonic draws the letter after an ampersand underlined, instead of the ampersand.
    int flags = align | Qt::AlignTop | Qt::TextShowMnemonic;
    int textHeight = 0;
    if (m_bMultiLine) {
        // Words wrap; a word too long for a line of its own ends in an ellipsis.
        QStringList words = caption.split(QLatin1Char(' '));
        for (QString& word : words)
            if (metrics.horizontalAdvance(word) > areaWidth)
                word = metrics.elidedText(word, Qt::ElideRight, areaWidth, Qt::TextShowMnemonic);
        shown = words.join(QLatin1Char(' '));
        flags |= Qt::TextWordWrap;
        // The height comes from laying the text out at the area's width with ample room downward.
        textHeight = metrics.boundingRect(QRect(0, 0, areaWidth, 0x7FFF), flags, shown).height();
    } else {
        shown = metrics.elidedText(caption, Qt::ElideRight, areaWidth, Qt::TextShowMnemonic);
        flags |= Qt::TextSingleLine;
        textHeight = metrics.height();
    }
    QRect area(left, r.top() + (r.height() - textHeight) / 2, areaWidth, textHeight);
    if (offset)
        area.translate(1, 1);

    p.setFont(font);
    if (isEnabled()) {
        p.setPen(ToQColor(m_bLink ? kLinkColour : m_clrText));
        p.drawText(area, flags, shown);
    } else {
        // Disabled text is drawn twice: a highlight copy one pixel down-right, under the grey one.
        p.setPen(Sys(COLOR_BTNHIGHLIGHT));
        p.drawText(area.translated(1, 1), flags, shown);
        p.setPen(Sys(COLOR_GRAYTEXT));
        p.drawText(area, flags, shown);
    }
}

// ---- mouse and focus ----

bool FooButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void FooButton::mouseMoveEvent(QMouseEvent* event)
{
    // Only flat, enabled buttons turn hot, and only on the first move, so the hover timer starts
    // once per entry.
    if (m_bFlat && !m_bHot && isEnabled()) {
        m_bHot = true;
        m_hoverTimer.start();
        update();
    }
    QPushButton::mouseMoveEvent(event);
}

void FooButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The toggle flips first, so the owner's click handler sees the new state.
    if (event->button() == Qt::LeftButton && IsToggleKind(m_nKind) && rect().contains(event->position().toPoint()))
        SetButtonCheck(!m_bDown);
    QPushButton::mouseReleaseEvent(event);
    update();
}

void FooButton::leaveEvent(QEvent* event)
{
    // Both flags drop and any pending hover is cancelled, so a quick pass never turns to hover.
    m_hoverTimer.stop();
    m_bHover = false;
    m_bHot = false;
    update();
    QPushButton::leaveEvent(event);
}

void FooButton::changeEvent(QEvent* event)
{
    // Disabled under the mouse, the button is no longer hot: no hover fill, no tooltip, until the mouse
    // comes again after it is enabled.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_hoverTimer.stop();
        m_bHot = false;
        m_bHover = false;
        if (QToolTip::isVisible() && QToolTip::text() == toolTip())
            QToolTip::hideText();
        update();
    }
    QPushButton::changeEvent(event);
}

void FooButton::focusInEvent(QFocusEvent* event)
{
    update();
    QPushButton::focusInEvent(event);
}

void FooButton::focusOutEvent(QFocusEvent* event)
{
    update();
    QPushButton::focusOutEvent(event);
}

// ---- the panel's set-up ----

void SetupPanelButton(FooButton& button, const QString& tooltip, int kind)
{
    // The font comes first; the rest of the set-up is shared with the dialog-font variant.
    button.SetControlFont(QStringLiteral("Arial"), 15, 400);
    SetupPanelButtonInDialogFont(button, tooltip, kind);
}

void SetupPanelButtonInDialogFont(FooButton& button, const QString& tooltip, int kind)
{
    button.SetButtonTooltip(tooltip);
    button.SetButtonKind(kind);
    button.SetTextFlag(true);
    button.SetCentredFlag(kind != FooButton::KindLink);
    button.SetMultiLineFlag(false);
    // These class-wide colours change for every button at once, on each call.
    FooButton::s_clrGradientTopA = GetSysColor(COLOR_BTNFACE);
    FooButton::s_clrGradientBottomA = GetSysColor(COLOR_BTNFACE);
    FooButton::s_clrGradientTopB = 0xFFB4FF;
    FooButton::s_clrGradientBottomB = 0xFFB4FF;
    // With the gradient on, even a flat kind takes the push-frame branch of paintEvent, filled
    // with the class-wide gradient.
    button.SetGradientFlag(true);
    button.setEnabled(true);
}
