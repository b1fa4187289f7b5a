// The panel's start, from process start to its first drawn frame, against the limit of any dialog that shows
// text: an empty Qt dialog with one label, started the same way (and, for scale, an empty dialog without
// text). The panel starts once with the shipped language files and once with a large English language file
// whose texts stand behind a megabyte of other keys. Each program is started in turn, on Qt's offscreen
// platform; the medians of the runs are printed with their range, and the ratios against the targets.
//   bench_startup [--runs N] [--language-bytes N]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/Medians.h"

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

// A program folder for the panel with the shipped language files; with `languageBytes` > 0 its English file
// holds that many bytes of further keys in its section before the shipped texts, as a large translation would.
bool MakeProgramFolder(const QString& folder, qint64 languageBytes)
{
    const QString language = folder + QStringLiteral("/TolvarPR880XT/Language/");
    if (!QDir().mkpath(folder + QStringLiteral("/TolvarPR880XT/UserData")) || !QDir().mkpath(language))
        return false;
    for (const char* name : {"LangENU.ini", "LangGER.ini", "LangCHT.ini"})
        if (!QFile::copy(QStringLiteral(TOLVAR_SOURCE_DIR "/data/Language/") + QLatin1String(name),
                         language + QLatin1String(name)))
            return false;
    if (languageBytes <= 0)
        return true;
    QFile file(language + QStringLiteral("LangENU.ini"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const QString header = QStringLiteral("[KOVA_UI]\r\n");
    const qsizetype at = text.indexOf(header);
    if (at < 0)
        return false;
    QString padding;
    for (int i = 0; padding.size() * 2 < languageBytes; ++i)
        padding += QStringLiteral("IDS_TRANSLATED_TEXT_%1=A text of the translation that the panel does not show\r\n")
                       .arg(i, 6, 10, QLatin1Char('0'));
    text.insert(at + header.size(), padding);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("\xFF\xFE", 2);
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return file.error() == QFileDevice::NoError;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The panel's start to its first drawn frame against a one-label dialog."));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Starts of each program (15)."),
                                        QStringLiteral("N"), QStringLiteral("15"));
    const QCommandLineOption bytesOption(
        QStringLiteral("language-bytes"),
        QStringLiteral("Size of the large language file's further keys (1048576; 0 for none)."), QStringLiteral("N"),
        QStringLiteral("1048576"));
    parser.addOption(runsOption);
    parser.addOption(bytesOption);
    parser.process(app);
    bool runsOk = false, bytesOk = false;
    const int runs = parser.value(runsOption).toInt(&runsOk);
    const qint64 languageBytes = parser.value(bytesOption).toLongLong(&bytesOk);
    if (!runsOk || runs < 1 || !bytesOk || languageBytes < 0 || !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "bench_startup: --runs takes a number from 1, --language-bytes a number from 0\n");
        return 2;
    }

    const QString buildDir = QStringLiteral(TOLVAR_BINARY_DIR);
    const QString panel = buildDir + QStringLiteral("/panel/tolvarpr880xt");
    const QString empty = buildDir + QStringLiteral("/bench/bench_empty_dialog");

    QTemporaryDir shippedFolder, largeFolder;
    if (!MakeProgramFolder(shippedFolder.path(), 0) ||
        (languageBytes > 0 && !MakeProgramFolder(largeFolder.path(), languageBytes))) {
        std::fprintf(stderr, "bench_startup: cannot lay out the program folders\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TOLVAR_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    QProcessEnvironment shippedEnv = env, largeEnv = env;
    shippedEnv.insert(QStringLiteral("TOLVAR_PROGRAM_FOLDER"), shippedFolder.path());
    largeEnv.insert(QStringLiteral("TOLVAR_PROGRAM_FOLDER"), largeFolder.path());

    // One start of each first, not counted: it writes the panel's missing settings and warms the caches.
    StartToFirstFrameMs(panel, {}, shippedEnv);
    if (languageBytes > 0)
        StartToFirstFrameMs(panel, {}, largeEnv);
    std::vector<double> shippedMs, largeMs, emptyMs, labelMs;
    for (int i = 0; i < runs; ++i) {
        const double a = StartToFirstFrameMs(panel, {}, shippedEnv);
        const double b = languageBytes > 0 ? StartToFirstFrameMs(panel, {}, largeEnv) : 0;
        const double c = StartToFirstFrameMs(empty, {}, env);
        const double d = StartToFirstFrameMs(empty, {QStringLiteral("--label")}, env);
        if (a < 0 || b < 0 || c < 0 || d < 0) {
            std::fprintf(stderr, "bench_startup: a program did not report its first frame, nothing measured\n");
            return 1;
        }
        shippedMs.push_back(a);
        largeMs.push_back(b);
        emptyMs.push_back(c);
        labelMs.push_back(d);
    }
    const bench::Spread shipped = bench::SpreadOf(shippedMs), large = bench::SpreadOf(largeMs);
    const bench::Spread e = bench::SpreadOf(emptyMs), l = bench::SpreadOf(labelMs);
    std::printf("start to first frame, median (range) of %d runs each:\n", runs);
    std::printf("  empty dialog                 ");
    bench::PrintSpread(e);
    std::printf(" ms\n  limit: dialog with one label ");
    bench::PrintSpread(l);
    std::printf(" ms\n");
    bool met = true;
    auto row = [&](const char* what, const bench::Spread& s, double target) {
        std::printf("  %-28s ", what);
        bench::PrintSpread(s);
        const bool ok = s.median / l.median <= target;
        std::printf(" ms   panel / label %.2f (target <= %.2f: %s)   panel / empty %.2f\n", s.median / l.median, target,
                    ok ? "met" : "MISSED", s.median / e.median);
        met = met && ok;
    };
    row("panel, shipped languages", shipped, 2.15);
    if (languageBytes > 0) {
        const QString what =
            QStringLiteral("panel, %1 KB language file")
                .arg(QFileInfo(largeFolder.path() + QStringLiteral("/TolvarPR880XT/Language/LangENU.ini")).size() /
                     1024);
        row(qPrintable(what), large, 2.35);
    } else {
        std::printf("  panel with a large language file: not run (--language-bytes 0)\n");
    }
    return met ? 0 : 1;
}
