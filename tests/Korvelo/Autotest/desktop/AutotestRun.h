#pragma once

#include "tests/support/BurstFrames.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProgramRun.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// The real program started on a self-test, as a script runs it: the lines it prints, what
// it says on standard error and the status it ends with; and the folders of photos the
// self-tests run on.
class AutotestRun : public testing::Test
{
protected:
    struct Answer
    {
        QStringList lines;
        QString errors;
        int status = -1;
    };

    Answer launch(const QStringList &arguments)
    {
        QProcess program;
        if (!run.start(program, arguments, QProcess::SeparateChannels) || !ProgramRun::finished(program))
            return {};
        return {QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
                QString::fromUtf8(program.readAllStandardError()), program.exitCode()};
    }

    // A folder of `photos` small JPEGs, named in shooting order, a second apart.
    QString folderOf(int photos, const QString &name = QStringLiteral("Gala"))
    {
        const QString folder = files.filePath(name);
        QDir().mkpath(folder);
        const QDateTime start(QDate(2024, 6, 15), QTime(14, 30, 0));
        for (int i = 1; i <= photos; ++i)
            Fixtures::writeJpeg(folder, QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                                {.size = QSize(640, 480),
                                 .dateTimeOriginal = start.addSecs(i).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"))});
        return folder;
    }

    // Bursts as a camera makes them, a second apart, scenes a minute apart: five frames of
    // one scene, three of another, then two single photos. Empty when the photographs are
    // missing.
    QString burstsFolder()
    {
        const QStringList names = BurstFrames::photographs();
        if (names.size() < 4)
            return {};
        const QString folder = files.filePath(QStringLiteral("Bursts"));
        QDir().mkpath(folder);
        const QDateTime start(QDate(2026, 6, 20), QTime(14, 0, 0));
        int shot = 0;
        const auto write = [&](const QImage &picture, int minute) {
            ++shot;
            return BurstFrames::writeFrame(picture.scaled(800, 800, Qt::KeepAspectRatio),
                                           folder + QStringLiteral("/IMG_%1.JPG").arg(shot, 4, 10, QLatin1Char('0')),
                                           start.addSecs(minute * 60 + shot));
        };
        const QList<std::pair<int, int>> scenes{{0, 5}, {1, 3}, {2, 1}, {3, 1}};
        for (int scene = 0; scene < scenes.size(); ++scene) {
            const QImage picture = BurstFrames::photograph(names[scenes[scene].first]);
            for (int frame = 0; frame < scenes[scene].second; ++frame)
                if (!write(scenes[scene].second > 1 ? BurstFrames::burstFrame(picture, frame) : picture, scene))
                    return {};
        }
        return folder;
    }

    // The four counts of a hold line; none when the line isn't one.
    static std::optional<int> holdTotal(const QString &line)
    {
        static const QRegularExpression counts(
            QStringLiteral(R"(: full (\d+), thumbnail (\d+), previous frame (\d+), blank (\d+)$)"));
        const QRegularExpressionMatch match = counts.match(line);
        if (!match.hasMatch())
            return std::nullopt;
        int total = 0;
        for (int i = 1; i <= 4; ++i)
            total += match.captured(i).toInt();
        return total;
    }

    // The lines matching `pattern`, whole.
    static QStringList matching(const QStringList &lines, const QString &pattern)
    {
        const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
        QStringList found;
        for (const QString &line : lines)
            if (whole.match(line).hasMatch())
                found.append(line);
        return found;
    }

    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
    QTemporaryDir files;
};

