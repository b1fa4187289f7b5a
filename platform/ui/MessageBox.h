// Message boxes, which tests answer in advance and read back.
#pragma once

#include "platform/ui/Template.h"

#include <QString>
#include <QStringList>

#include <functional>

class QMessageBox;
class QWidget;

namespace ui {

// Buttons and icons of a message box, as the classic flags.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;

// Shows a modal message box and returns the id of the button pressed (IDOK, IDYES, ...). Callable from any
// thread: a worker waits while the box is shown on the user-interface thread. An empty caption gives the
// program's name. The box shows the icon `type` names, or none; its buttons carry no icons; it is at least
// TitleBarWidth(caption) wide, so the window manager shows the caption whole.
int MessageBox(QWidget* parent, const QString& text, const QString& caption = {}, unsigned type = MB_OK);
// The framework's form: the active window as owner, the program's name as caption; where `type` names no
// icon, the exclamation mark for OK and OK/Cancel and the question mark for Yes/No and Yes/No/Cancel.
int AfxMessageBox(const QString& text, unsigned type = MB_OK);

// The width a window needs for the window manager's title bar to show `caption` whole: the caption in the
// application font in bold, beside the window menu's icon and three caption buttons, each a little wider
// than the font is high, with a margin of the font's height at each end.
int TitleBarWidth(const QString& caption);

namespace test {

// From now on no box is shown: each takes the next queued answer, or its default button (the first) when
// none is queued, and its text is recorded. EnableAutoAnswers(false) shows real boxes again.
void EnableAutoAnswers(bool on = true);
bool AutoAnswersEnabled();
void SetNextAnswer(int answer);
QStringList ShownMessages();  // texts of the boxes shown, oldest first
QString LastMessage();
void ClearMessages();

// A box as it was shown: its text, its caption (the program's name when none was given) and its type flags.
struct ShownBox {
    QString text;
    QString caption;
    unsigned type = MB_OK;
    bool operator==(const ShownBox&) const = default;
};
QList<ShownBox> ShownBoxes();  // oldest first
ShownBox LastBox();            // an empty box when none was shown

// While set, every box is also built and shown as it would be, handed to `inspect` once it is laid out,
// and closed with its answer (the next queued one, or its default button); it is recorded as every box.
// An empty function ends it.
void InspectShownBoxes(std::function<void(QMessageBox&)> inspect);

}  // namespace test
}  // namespace ui
