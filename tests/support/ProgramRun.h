#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

// The real program started as a user would, with a home and XDG folders of its own, so
// what it reads at launch and saves at quit is the test's to set and to read. Its
// settings start with "showHomeAtLaunch" off.
class ProgramRun
{
public:
    explicit ProgramRun(QString binary);

    // $XDG_CONFIG_HOME/Korvelo/Defaults.json of the runs started here.
    QString settingsFile() const;
    // $HOME of the runs started here.
    QString home() const;
    // $XDG_DATA_HOME of the runs started here: the program's support folder is its "Korvelo".
    QString dataFolder() const;
    void setVariable(const QString &name, const QString &value);
    void removeVariable(const QString &name);

    // Starts `process` with this run's folders; false when it could not start. Its
    // standard error goes to the test's unless `channels` says otherwise.
    bool start(QProcess &process, const QStringList &arguments = {},
               QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel);
    // Ends `process` as the session would (SIGTERM); true when it then ended on its own
    // with exit code 0.
    static bool terminate(QProcess &process);
    static bool finished(QProcess &process);

    static constexpr auto startUp = std::chrono::seconds(60);

private:
    QString m_binary;
    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
};
