#pragma once

#include "tests/support/ProgramRun.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <chrono>
#include <functional>

// One run of the real program's self-test, as a script starts it: the lines it printed,
// its standard error and the status it ended with (-1 when it did not end in time).
struct SelfTestRun
{
    QStringList lines;
    QString errors;
    int status = -1;

    // `heard` is given each line as the program prints it, while it runs.
    static SelfTestRun launch(ProgramRun &run, const QStringList &arguments,
                              std::chrono::milliseconds limit = std::chrono::minutes(3),
                              const std::function<void(const QString &line)> &heard = {})
    {
        QProcess program;
        if (!run.start(program, arguments, QProcess::SeparateChannels))
            return {};
        SelfTestRun answer;
        const auto take = [&answer, &heard](const QString &line) {
            if (line.isEmpty())
                return;
            answer.lines.append(line);
            if (heard)
                heard(line);
        };
        const QDeadlineTimer deadline(limit);
        while (program.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            program.waitForReadyRead(100);
            while (program.canReadLine())
                take(QString::fromUtf8(program.readLine()).chopped(1));
        }
        const bool ended = program.state() == QProcess::NotRunning;
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        for (const QString &line : QString::fromUtf8(program.readAllStandardOutput()).split(u'\n'))
            take(line);
        answer.errors = QString::fromUtf8(program.readAllStandardError());
        answer.status = ended ? program.exitCode() : -1;
        return answer;
    }

    // The lines matching `pattern` whole.
    QStringList matching(const QString &pattern) const { return matching(lines, pattern); }
    static QStringList matching(const QStringList &lines, const QString &pattern)
    {
        const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
        QStringList found;
        for (const QString &line : lines)
            if (whole.match(line).hasMatch())
                found.append(line);
        return found;
    }

    std::string all() const { return (lines.join(u'\n') + u'\n' + errors).toStdString(); }
};
