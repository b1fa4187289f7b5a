// tolvarlog: owns the window "TolvarLog", prints each log line it receives to standard output (UTF-8, one
// line each, flushed at once) and answers it with 0. SIGTERM and SIGINT end it cleanly, removing its window.
#include "platform/winmsg_endpoint.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// The text of a log line without its line end.
QString LineText(const platform::winmsg::CopyData& message)
{
    QString text = message.Text();
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        std::perror("tolvarlog: socketpair");
        return 1;
    }
    QSocketNotifier quitNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    platform::winmsg::WindowEndpoint window(QStringLiteral("TolvarLog"), [](const platform::winmsg::CopyData& m) {
        const QByteArray utf8 = LineText(m).toUtf8();
        std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return std::int64_t{0};
    });
    if (!window.isOpen()) {
        std::fprintf(stderr, "tolvarlog: %s\n", qUtf8Printable(window.errorString()));
        return 1;
    }
    return app.exec();
}
