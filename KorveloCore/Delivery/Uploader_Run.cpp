#include "KorveloCore/Delivery/Uploader.h"

#include "KorveloCore/Delivery/ProcessTraffic.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace Uploader {

namespace {

std::atomic<std::chrono::seconds::rep> quietSeconds{60};

std::mutex observerMutex; // guards launchObserver
std::function<void(const QString &, const QStringList &)> launchObserver;

void announce(const QString &tool, const QStringList &arguments)
{
    std::scoped_lock lock(observerMutex);
    if (launchObserver)
        launchObserver(tool, arguments);
}

QProcessEnvironment environmentWith(const QMap<QString, QString> &env)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto entry = env.cbegin(); entry != env.cend(); ++entry)
        environment.insert(entry.key(), entry.value());
    return environment;
}

// Waits for the child to end. With `quiet`, gives up once the child has moved no byte for
// that long, and says false: a stalled server, whatever its connection still answers.
bool waitWhileMoving(QProcess &process, std::optional<std::chrono::seconds> quiet)
{
    if (!quiet) {
        process.waitForFinished(-1);
        return true;
    }
    const qint64 limit = std::chrono::milliseconds(*quiet).count();
    // Often enough that the limit is kept to a tenth, seldom enough to cost nothing.
    const int glance = int(std::clamp<qint64>(limit / 10, 50, 1000));
    std::optional<qint64> moved;
    QElapsedTimer still;
    still.start();
    while (!process.waitForFinished(glance) && process.state() != QProcess::NotRunning) {
        const std::optional<qint64> now = ProcessTraffic::bytesMoved(process.processId());
        // Where the kernel doesn't tell, no transfer is ended for a stall it can't see.
        if (!now || now != moved) {
            moved = now;
            still.restart();
        } else if (still.elapsed() >= limit) {
            return false;
        }
    }
    return true;
}

} // namespace

void setLaunchObserver(std::function<void(const QString &tool, const QStringList &arguments)> observer)
{
    std::scoped_lock lock(observerMutex);
    launchObserver = std::move(observer);
}

QByteArray run(const QString &tool, const QStringList &arguments, const std::optional<QString> &input,
               const QMap<QString, QString> &env, const ToolCancel &cancel, std::optional<std::chrono::seconds> quiet)
{
    const QString cancelled = QStringLiteral("Cancelled.");
    if (cancel.isCancelled())
        throw Failure(cancelled);
    QProcess process;
    process.setProgram(tool);
    process.setArguments(arguments);
    process.setProcessEnvironment(environmentWith(env));
    announce(tool, arguments);
    process.start();
    if (!process.waitForStarted(-1))
        throw Failure(QStringLiteral("Couldn't start %1: %2").arg(tool, process.errorString()));
    const ToolCancel::Running running(cancel, long(process.processId()));
    // A child that exits before reading all of this is no error of ours: Qt writes without
    // SIGPIPE, and the exit status decides.
    if (input)
        process.write(input->toUtf8());
    process.closeWriteChannel();
    // Both pipes are read as they fill while this waits, so a tool that writes more than a
    // pipe holds never stalls.
    const bool ended = waitWhileMoving(process, quiet);
    if (!ended) {
        process.terminate();
        process.waitForFinished(-1);
    }
    // What it had done by then tells the caller what to clear away on the server.
    if (cancel.isCancelled())
        throw Failure(cancelled, process.readAllStandardOutput());
    if (!ended) {
        const QString stalled =
            QStringLiteral("%1 moved no byte for %2 seconds").arg(QFileInfo(tool).fileName()).arg(quiet->count());
        throw Failure(stalled, process.readAllStandardOutput(), stalled);
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return process.readAllStandardOutput();
    const QString said = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (said.isEmpty())
        throw Failure(QStringLiteral("%1 failed (%2)").arg(QFileInfo(tool).fileName()).arg(process.exitCode()),
                      process.readAllStandardOutput());
    throw Failure(said, process.readAllStandardOutput(), said);
}

std::chrono::seconds quietLimit()
{
    return std::chrono::seconds(quietSeconds.load());
}

void setQuietLimit(std::chrono::seconds limit)
{
    quietSeconds = limit.count();
}

} // namespace Uploader
