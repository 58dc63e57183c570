#include "bench/BenchLaunch.h"

#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>

namespace BenchLaunch {

namespace {

qint64 nowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QMap<QString, qint64> readMarks(const QString &file)
{
    QFile text(file);
    QMap<QString, qint64> marks;
    if (!text.open(QIODevice::ReadOnly))
        return marks;
    for (const QByteArray &line : text.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2)
            marks.insert(QString::fromLatin1(fields[0]), fields[1].toLongLong());
    }
    return marks;
}

// A user's environment of its own under `root`: the first launch's questions answered
// (no Home screen, the welcome seen, culling one by one).
QProcessEnvironment userEnvironment(const QTemporaryDir &root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "HOME"}) {
        const QString folder = root.filePath(QLatin1String(name));
        QDir().mkpath(folder);
        environment.insert(QLatin1String(name), folder);
    }
    // The benchmark process may have asked for the offscreen platform for itself.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("KV_PAINT_MARKS"), root.filePath(QStringLiteral("marks")));
    Defaults settings(root.filePath(QStringLiteral("XDG_CONFIG_HOME/Korvelo/Defaults.json")));
    settings.setValue(QStringLiteral("showHomeAtLaunch"), false);
    settings.setValue(QStringLiteral("welcomeShown"), true);
    settings.setValue(QStringLiteral("cullModeDefault"), QStringLiteral("single"));
    settings.sync();
    return environment;
}

void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (process.waitForFinished(60'000))
        return;
    process.kill();
    process.waitForFinished(10'000);
}

} // namespace

QString missingDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("no X display: run under xvfb-run -a -s '-screen 0 1920x1080x24' dbus-run-session --");
    return {};
}

std::optional<QMap<QString, double>> secondsToMarks(const QString &program, const QStringList &arguments,
                                                    const QStringList &marks, std::chrono::seconds limit,
                                                    const std::function<void()> &whileStopped)
{
    const QTemporaryDir root(QDir::tempPath() + QStringLiteral("/korvelo-launch-XXXXXX"));
    QProcess process;
    process.setProcessEnvironment(userEnvironment(root));
    process.setWorkingDirectory(root.filePath(QStringLiteral("HOME")));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const QString file = root.filePath(QStringLiteral("marks"));
    const qint64 started = nowNanoseconds();
    process.start(program, arguments);
    if (!process.waitForStarted())
        return std::nullopt;
    // The program stamps its own marks: how soon they are seen here does not count.
    const qint64 deadline = started + std::chrono::duration_cast<std::chrono::nanoseconds>(limit).count();
    QMap<QString, qint64> written;
    const auto allWritten = [&] {
        return std::all_of(marks.cbegin(), marks.cend(), [&](const QString &mark) { return written.contains(mark); });
    };
    bool exited = false;
    while (!allWritten() && !exited && nowNanoseconds() < deadline) {
        exited = process.waitForFinished(5);
        written = readMarks(file);
    }
    if (whileStopped && allWritten() && process.state() != QProcess::NotRunning) {
        ::kill(pid_t(process.processId()), SIGSTOP);
        whileStopped();
        ::kill(pid_t(process.processId()), SIGCONT);
    }
    end(process);
    if (!allWritten())
        return std::nullopt;
    QMap<QString, double> seconds;
    for (const QString &mark : marks)
        seconds.insert(mark, double(written.value(mark) - started) / 1e9);
    return seconds;
}

} // namespace BenchLaunch
