#include "platform/ui/MessageBox.h"

#include "platform/ui/UiThread.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

#include <deque>
#include <functional>
#include <mutex>

namespace ui {
namespace {

struct Answers {
    std::mutex mutex;
    bool automatic = false;
    std::deque<int> next;
    QList<test::ShownBox> shown;
    std::function<void(QMessageBox&)> inspect;
};

Answers& answers()
{
    static Answers a;
    return a;
}

struct ButtonSet {
    std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;  // the first is the default
};

ButtonSet ButtonsOf(unsigned type)
{
    switch (type & 0xF) {
    case MB_OKCANCEL: return {{{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}};
    case MB_ABORTRETRYIGNORE:
        return {{{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}}};
    case MB_YESNOCANCEL: return {{{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}};
    case MB_YESNO: return {{{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}};
    case MB_RETRYCANCEL: return {{{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}};
    default: return {{{QMessageBox::Ok, IDOK}}};
    }
}

QMessageBox::Icon IconOf(unsigned type)
{
    switch (type & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The icon the framework's call adds to a box that names none: the exclamation mark to OK and OK/Cancel,
// the question mark to Yes/No and Yes/No/Cancel.
unsigned WithFrameworkIcon(unsigned type)
{
    if (type & 0xF0)
        return type;
    switch (type & 0xF) {
    case MB_OK:
    case MB_OKCANCEL: return type | MB_ICONWARNING;
    case MB_YESNO:
    case MB_YESNOCANCEL: return type | MB_ICONQUESTION;
    default: return type;
    }
}

// A message box that stays at least as wide as the window manager's title bar needs for its caption.
class CaptionedBox : public QMessageBox {
public:
    CaptionedBox(Icon icon, const QString& title, const QString& text, QWidget* owner)
        : QMessageBox(icon, title, text, QMessageBox::NoButton, owner)
    {}

protected:
    bool event(QEvent* e) override
    {
        // The box sets its own fixed size when it is shown and at each layout request; it is widened after.
        const bool handled = QMessageBox::event(e);
        if (e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) {
            const int needed = TitleBarWidth(windowTitle());
            if (width() < needed) {
                setFixedSize(needed, height());
                QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
            }
        }
        return handled;
    }
};

// The box as it is shown: its icon, its buttons (the first the default, without the theme's icons) and
// its text as plain text.
void SetUpBox(QMessageBox& box, const ButtonSet& set)
{
    box.setTextFormat(Qt::PlainText);
    for (const auto& [button, id] : set.buttons)
        box.addButton(button)->setIcon(QIcon());
    box.setDefaultButton(set.buttons.front().first);
}

// Shows the box with the owner `owner` gives; `owner` runs on the user-interface thread, so a box asked for
// by a worker never reads window state on the worker. `shownType` is `type` with the icon the call adds.
int ShowBox(const std::function<QWidget*()>& owner, const QString& text, const QString& caption, unsigned type,
            unsigned shownType)
{
    const ButtonSet set = ButtonsOf(type);
    const QString title = caption.isEmpty() ? QApplication::applicationName() : caption;
    std::function<void(QMessageBox&)> inspect;
    int answer = set.buttons.front().second;
    {
        Answers& a = answers();
        std::lock_guard lock(a.mutex);
        if (a.automatic || !a.next.empty() || a.inspect) {
            a.shown.push_back({text, title, type});
            if (!a.next.empty()) {
                answer = a.next.front();
                a.next.pop_front();
            }
            if (!a.inspect)
                return answer;
            inspect = a.inspect;
        }
    }
    if (inspect) {
        // Built and shown as it would be, looked at, and closed with the answer.
        RunOnUiThread([&] {
            CaptionedBox box(IconOf(shownType), title, text, owner());
            SetUpBox(box, set);
            box.show();
            for (int i = 0; i < 4; ++i) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::processEvents();
            }
            inspect(box);
            box.hide();
        });
        return answer;
    }
    int result = answer;
    RunOnUiThread([&] {
        CaptionedBox box(IconOf(shownType), title, text, owner());
        SetUpBox(box, set);
        const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
        for (const auto& [button, id] : set.buttons)
            if (button == pressed)
                result = id;
        if (pressed == QMessageBox::NoButton || box.clickedButton() == nullptr)
            result = (type & 0xF) == MB_OK ? IDOK : (type & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
    });
    return result;
}

}  // namespace

int TitleBarWidth(const QString& caption)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics fm(font);
    const int button = fm.height() + 12;
    return fm.horizontalAdvance(caption) + 4 * button + 2 * fm.height();
}

int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type)
{
    return ShowBox([parent] { return parent; }, text, caption, type, type);
}

int AfxMessageBox(const QString& text, unsigned type)
{
    return ShowBox([] { return QApplication::activeWindow(); }, text, QString(), type, WithFrameworkIcon(type));
}

namespace test {

bool AutoAnswersEnabled()
{
    std::lock_guard lock(answers().mutex);
    return answers().automatic;
}

void EnableAutoAnswers(bool on)
{
    std::lock_guard lock(answers().mutex);
    answers().automatic = on;
}

void SetNextAnswer(int answer)
{
    std::lock_guard lock(answers().mutex);
    answers().next.push_back(answer);
}

QStringList ShownMessages()
{
    QStringList texts;
    for (const ShownBox& box : ShownBoxes())
        texts << box.text;
    return texts;
}

QString LastMessage() { return LastBox().text; }

QList<ShownBox> ShownBoxes()
{
    std::lock_guard lock(answers().mutex);
    return answers().shown;
}

ShownBox LastBox()
{
    std::lock_guard lock(answers().mutex);
    return answers().shown.isEmpty() ? ShownBox{} : answers().shown.back();
}

void InspectShownBoxes(std::function<void(QMessageBox&)> inspect)
{
    std::lock_guard lock(answers().mutex);
    answers().inspect = std::move(inspect);
}

void ClearMessages()
{
    std::lock_guard lock(answers().mutex);
    answers().shown.clear();
    answers().next.clear();
}

}  // namespace test
}  // namespace ui
