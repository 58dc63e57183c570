#include "tests/support/ProgramRun.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/Wait.h"

#include <QDir>

#include <csignal>

ProgramRun::ProgramRun(QString binary)
    : m_binary(std::move(binary))
    , m_root(QDir::tempPath() + QStringLiteral("/korvelo-run-XXXXXX"))
    , m_environment(QProcessEnvironment::systemEnvironment())
{
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "HOME"}) {
        const QString folder = m_root.filePath(QLatin1String(name));
        QDir().mkpath(folder);
        m_environment.insert(QLatin1String(name), folder);
    }
    // The Home screen would cover the sheet the runs look at; a test that wants it sets
    // the setting again.
    Defaults settings(settingsFile());
    settings.setValue(QStringLiteral("showHomeAtLaunch"), false);
    settings.sync();
}

QString ProgramRun::settingsFile() const
{
    return m_environment.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Korvelo/Defaults.json");
}

QString ProgramRun::home() const
{
    return m_environment.value(QStringLiteral("HOME"));
}

QString ProgramRun::dataFolder() const
{
    return m_environment.value(QStringLiteral("XDG_DATA_HOME"));
}

void ProgramRun::setVariable(const QString &name, const QString &value)
{
    m_environment.insert(name, value);
}

void ProgramRun::removeVariable(const QString &name)
{
    m_environment.remove(name);
}

bool ProgramRun::start(QProcess &process, const QStringList &arguments, QProcess::ProcessChannelMode channels)
{
    process.setProcessChannelMode(channels);
    process.setProcessEnvironment(m_environment);
    process.setWorkingDirectory(m_environment.value(QStringLiteral("HOME")));
    process.start(m_binary, arguments);
    return process.waitForStarted();
}

bool ProgramRun::terminate(QProcess &process)
{
    // Only the program: the process id of one that has ended is 0, which would signal the
    // whole process group, the test and ctest with it.
    if (process.processId() > 0)
        ::kill(pid_t(process.processId()), SIGTERM);
    return finished(process) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool ProgramRun::finished(QProcess &process)
{
    return Wait::until([&] { return process.state() == QProcess::NotRunning; }, startUp);
}
