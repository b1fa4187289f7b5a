#include "platform/ui/MessageBox.h"

#include "platform/ui/UiThread.h"

#include <QApplication>
#include <QMessageBox>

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

// Shows the box with the owner `owner` gives; `owner` runs on the user-interface thread, so a box asked for
// by a worker never reads window state on the worker.
int ShowBox(const std::function<QWidget*()>& owner, const QString& text, const QString& caption, unsigned type)
{
    const ButtonSet set = ButtonsOf(type);
    const QString title = caption.isEmpty() ? QApplication::applicationName() : caption;
    {
        Answers& a = answers();
        std::lock_guard lock(a.mutex);
        if (a.automatic || !a.next.empty()) {
            a.shown.push_back({text, title, type});
            if (!a.next.empty()) {
                const int answer = a.next.front();
                a.next.pop_front();
                return answer;
            }
            return set.buttons.front().second;
        }
    }
    int result = set.buttons.front().second;
    RunOnUiThread([&] {
        QMessageBox box(IconOf(type), title, text, QMessageBox::NoButton, owner());
        box.setTextFormat(Qt::PlainText);
        for (const auto& [button, id] : set.buttons)
            box.addButton(button);
        box.setDefaultButton(set.buttons.front().first);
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

int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type)
{
    return ShowBox([parent] { return parent; }, text, caption, type);
}

int AfxMessageBox(const QString& text, unsigned type)
{
    return ShowBox([] { return QApplication::activeWindow(); }, text, QString(), type);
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

void ClearMessages()
{
    std::lock_guard lock(answers().mutex);
    answers().shown.clear();
    answers().next.clear();
}

}  // namespace test
}  // namespace ui
