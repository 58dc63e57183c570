#include "KorveloCore/Delivery/Uploader.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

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

} // namespace

void setLaunchObserver(std::function<void(const QString &tool, const QStringList &arguments)> observer)
{
    std::scoped_lock lock(observerMutex);
    launchObserver = std::move(observer);
}

QByteArray run(const QString &tool, const QStringList &arguments, const std::optional<QString> &input,
               const QMap<QString, QString> &env, const ToolCancel &cancel)
{
    const Failure cancelled(QStringLiteral("Cancelled."));
    if (cancel.isCancelled())
        throw cancelled;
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
    process.waitForFinished(-1);
    if (cancel.isCancelled())
        throw cancelled;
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
