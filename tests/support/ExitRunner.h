#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

// How a helper program that quits while shared work runs ended: the tests of that work
// ending before the exit handlers start it in a process of its own.
struct ExitRunner
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    // What it printed, for a failure's message.
    std::string said;

    // Runs `program` with `arguments` to its end, waiting as long as a busy machine needs.
    static ExitRunner run(const QString &program, const QStringList &arguments)
    {
        QProcess runner;
        runner.setProcessChannelMode(QProcess::MergedChannels);
        runner.start(program, arguments);
        ExitRunner ended;
        ended.finished = runner.waitForFinished(300'000);
        ended.status = runner.exitStatus();
        ended.code = runner.exitCode();
        ended.said = runner.readAll().toStdString();
        return ended;
    }
};
