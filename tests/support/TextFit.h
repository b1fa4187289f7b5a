// Whether every text of a window fits the control that shows it.
//
// FindCutTexts walks a shown window and, for every visible label, push button, check box, radio button,
// edit, drop-down list (each entry), list box (each entry), list view header, group box title and tab
// title, compares the width its text needs (the control's own font and the style's margins) with the width
// the control got, clipped by every parent up to the window. Tab controls are walked page by page: each
// page is made current, laid out and checked, so a page joins the check by being added to its tab control.
// An empty text needs nothing. The window is checked at the size it has and again shrunk to the smallest
// size its layout allows.
//
// Two checks of the same walk go with it for windows with columns of fields: FindOffCentreHeaders, that a
// column header (a centred label with a text, in a grid) stands centred over the control below it, and
// FindDetachedUpDowns, that every up-down control stands against its buddy's right edge, as tall as it.
// Two more for buttons: FindTightCaptions, that a caption keeps the style's button margin from the frame,
// and FindUnevenGroups, that the buttons of a group share one width. FindOversizedControls, that no button or
// edit is wider than it needs; FindUnevenRows, that like controls in a row stand evenly; and
// FindControlsMovedBy, that a change (a job loaded, a value shown) moves no control of any page.
// FindOffPaletteButtons, FindUnjoinedUpDowns and FindNarrowMessageBoxes check the button faces, the spin boxes
// and the message boxes a window shows.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace testsupport {

struct CutText {
    QString control;  // where: the tab titles leading to it, the control's name and class
    QString text;
    int needed = 0;
    int given = 0;
};

std::vector<CutText> FindCutTexts(QWidget& window);

// One line per cut text, for a test's failure message.
QString Describe(const std::vector<CutText>& cuts);

// A control out of its place, and how.
struct Misplaced {
    QString control;  // where, as for a cut text
    QString fault;
};

// Headers whose centre stands more than a pixel or two from the centre of the control below them: the first
// control in a row below that lies within the header's columns, an edit with its up-down counting as one.
std::vector<Misplaced> FindOffCentreHeaders(QWidget& window);

// Up-down controls of another height than their buddy, not level with it, or not touching its right edge.
std::vector<Misplaced> FindDetachedUpDowns(QWidget& window);

// Up-down controls not drawn as one spin box with their buddy: the frame of the arrows, as drawn, begins or
// ends on another row than the field's or is of another colour at the top, or the field's frame line breaks
// where it meets the arrows (a rounded corner at the seam).
std::vector<Misplaced> FindUnjoinedUpDowns(QWidget& window);

// One line per misplaced control, for a test's failure message.
QString Describe(const std::vector<Misplaced>& misplaced);

// Push buttons whose caption does not keep the style's button margin from the frame at both sides: the
// caption's width and those margins more than the width the button got.
std::vector<CutText> FindTightCaptions(QWidget& window);

// Buttons of one group, named for a failure message, that are to share one width.
struct ButtonGroup {
    QString name;
    std::vector<const QWidget*> buttons;
};

// The groups whose shown buttons differ in width.
std::vector<Misplaced> FindUnevenGroups(QWidget& window, const std::vector<ButtonGroup>& groups);

// Picture buttons that draw a face (every kind but the frameless one and the link) in another colour than
// the palette's button colour, looked at just inside their frame.
std::vector<Misplaced> FindOffPaletteButtons(QWidget& window);

// The message boxes that `show` brings up, under the program's name `program` as their caption (as the
// program names itself), each built and shown as it would be and then answered as the queued answers say:
// those narrower than the window manager's title bar needs for the caption (the box's text names each).
// `seen` is set to the number of boxes shown.
std::vector<CutText> FindNarrowMessageBoxes(const std::function<void()>& show, const QString& program, int& seen);
// Push buttons with a caption and edits in a grid, in one column or several, that are wider than they need: a
// button than its caption with the style's margins (or the style's smallest button), an edit than its own width
// or its text; a button of one of `groups` than the widest need of its group's shown buttons. A control the
// program gave a width of its own (an edit sized to its widest value, a picture button) keeps it, and so does
// one whose last column takes the window's free width, and a read-only edit over several columns, which shows
// what the program writes in all of them. A control that stands in a row with others fills the cells its
// template gives it.
std::vector<CutText> FindOversizedControls(QWidget& window, const std::vector<ButtonGroup>& groups = {});

// Rows of like controls (three or more edits, edits with their up-downs or push buttons of one class and
// width, one after the other in a grid row) whose gaps differ by more than a pixel.
std::vector<Misplaced> FindUnevenRows(QWidget& window);

// The controls of every page, each tab made current in turn, that stand elsewhere or at another size after
// `change` than before it.
std::vector<Misplaced> FindControlsMovedBy(QWidget& window, const std::function<void()>& change);

// Lets posted layout requests run until the window's geometry is settled.
void SettleLayout();

}  // namespace testsupport
