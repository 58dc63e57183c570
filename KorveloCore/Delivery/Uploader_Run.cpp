#include "KorveloCore/Delivery/Uploader.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <mutex>

namespace Uploader {

namespace {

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

void run(const QString &tool, const QStringList &arguments, const std::optional<QString> &input,
         const QMap<QString, QString> &env)
{
    QProcess process;
    process.setProgram(tool);
    process.setArguments(arguments);
    process.setProcessEnvironment(environmentWith(env));
    // Standard output is never used; standard error is read as it comes (waitForFinished
    // drains it), so a tool that writes more than a pipe holds never stalls.
    process.setStandardOutputFile(QProcess::nullDevice());
    announce(tool, arguments);
    process.start();
    if (!process.waitForStarted(-1))
        throw Failure(QStringLiteral("Couldn't start %1: %2").arg(tool, process.errorString()));
    // A child that exits before reading all of this is no error of ours: Qt writes without
    // SIGPIPE, and the exit status decides.
    if (input)
        process.write(input->toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return;
    const QString said = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (!said.isEmpty())
        throw Failure(said);
    throw Failure(QStringLiteral("%1 failed (%2)").arg(QFileInfo(tool).fileName()).arg(process.exitCode()));
}

} // namespace Uploader
