#pragma once

#include "tests/support/ProgramRun.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <chrono>

// One run of the real program's self-test, as a script starts it: the lines it printed,
// its standard error and the status it ended with (-1 when it did not end in time).
struct SelfTestRun
{
    QStringList lines;
    QString errors;
    int status = -1;

    static SelfTestRun launch(ProgramRun &run, const QStringList &arguments,
                              std::chrono::milliseconds limit = std::chrono::minutes(3))
    {
        QProcess program;
        if (!run.start(program, arguments, QProcess::SeparateChannels))
            return {};
        if (!program.waitForFinished(int(limit.count()))) {
            program.kill();
            program.waitForFinished();
            return {QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
                    QString::fromUtf8(program.readAllStandardError()), -1};
        }
        return {QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
                QString::fromUtf8(program.readAllStandardError()), program.exitCode()};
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
