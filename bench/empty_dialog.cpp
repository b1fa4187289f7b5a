// The start-up benchmark's baselines: an empty Qt dialog started the way the panel starts, reporting its
// first drawn frame the same way; with --label it shows one line of text, which is what makes Qt load its
// font database (the largest single cost of drawing any text at all).
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cstring>

#include <cstdio>
#include <cstdlib>

namespace {

class EmptyDialog : public QDialog {
protected:
    bool event(QEvent* event) override
    {
        const bool handled = QDialog::event(event);
        if (event->type() == QEvent::UpdateRequest) {
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return handled;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    EmptyDialog dialog;
    dialog.resize(676, 548);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        (new QVBoxLayout(&dialog))->addWidget(new QLabel(QStringLiteral("Init Printer return value = 0")));
    return dialog.exec();
}
