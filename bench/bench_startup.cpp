// The panel's start, from process start to its first drawn frame, against an empty Qt dialog started the
// same way: both are run in turn, on Qt's offscreen platform, and the medians and their ratio printed.
//   bench_startup [RUNS]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double StartToFirstFrameMs(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    while (!p.canReadLine() && p.state() == QProcess::Running)
        p.waitForReadyRead(10000);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const QByteArray line = p.readLine();
    p.waitForFinished(10000);
    return line.startsWith("first-frame") ? ms : -1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QString buildDir = QStringLiteral(TOLVAR_BINARY_DIR);
    const QString panel = buildDir + QStringLiteral("/panel/tolvarpr880xt");
    const QString empty = buildDir + QStringLiteral("/bench/bench_empty_dialog");

    // The panel starts from a data folder of its own with the installed language files.
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("TolvarPR880XT/UserData"));
    QDir(folder.path()).mkpath(QStringLiteral("TolvarPR880XT/Language"));
    for (const char* name : {"LangENU.ini", "LangGER.ini", "LangCHT.ini"})
        QFile::copy(QStringLiteral(TOLVAR_SOURCE_DIR "/data/Language/") + QLatin1String(name),
                    folder.path() + QStringLiteral("/TolvarPR880XT/Language/") + QLatin1String(name));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TOLVAR_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    env.insert(QStringLiteral("TOLVAR_PROGRAM_FOLDER"), folder.path());

    std::vector<double> panelMs, emptyMs, labelMs;
    for (int i = 0; i < runs; ++i) {
        const double a = StartToFirstFrameMs(panel, {}, env);
        const double b = StartToFirstFrameMs(empty, {}, env);
        const double c = StartToFirstFrameMs(empty, {QStringLiteral("--label")}, env);
        if (a < 0 || b < 0 || c < 0) {
            std::fprintf(stderr, "bench_startup: a program did not report its first frame\n");
            return 1;
        }
        panelMs.push_back(a);
        emptyMs.push_back(b);
        labelMs.push_back(c);
    }
    const double p = Median(panelMs), e = Median(emptyMs), l = Median(labelMs);
    std::printf("start to first frame, median of %d runs:\n", runs);
    std::printf("  panel                        %7.1f ms\n", p);
    std::printf("  empty dialog                 %7.1f ms   panel / empty %.2f (target <= 1.5)\n", e, p / e);
    std::printf("  empty dialog with one label  %7.1f ms   panel / label %.2f\n", l, p / l);
    return 0;
}
