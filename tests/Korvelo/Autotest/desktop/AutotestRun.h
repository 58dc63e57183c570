#pragma once

#include "tests/support/BurstFrames.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SelfTestRun.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

// The real program started on a self-test, as a script runs it: the lines it prints, what
// it says on standard error and the status it ends with; and the folders of photos the
// self-tests run on.
class AutotestRun : public testing::Test
{
protected:
    using Answer = SelfTestRun;

    // The run's answer once the program ended, within `limit`; status -1 when it did not.
    Answer launch(const QStringList &arguments, std::chrono::milliseconds limit = ProgramRun::startUp)
    {
        return SelfTestRun::launch(run, arguments, limit);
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

    // A burst: which of the photographs it shows (wrapping round them) and how many frames.
    struct Burst
    {
        int photograph;
        int frames;
    };
    // Bursts as a camera makes them, a frame a second, bursts a minute apart; a burst of
    // one frame is a single photo. By default five frames of one scene, three of another,
    // then two single photos. Empty when the photographs are missing.
    QString burstsFolder(const QList<Burst> &bursts = {{0, 5}, {1, 3}, {2, 1}, {3, 1}},
                         const QString &name = QStringLiteral("Bursts"))
    {
        const QStringList names = BurstFrames::photographs();
        if (names.size() < 4)
            return {};
        const QString folder = files.filePath(name);
        QDir().mkpath(folder);
        const QDateTime start(QDate(2026, 6, 20), QTime(14, 0, 0));
        int shot = 0;
        for (int burst = 0; burst < bursts.size(); ++burst) {
            const QImage picture = BurstFrames::photograph(names[bursts[burst].photograph % names.size()]);
            for (int frame = 0; frame < bursts[burst].frames; ++frame) {
                ++shot;
                const QImage taken = bursts[burst].frames > 1 ? BurstFrames::burstFrame(picture, frame) : picture;
                if (!BurstFrames::writeFrame(taken.scaled(800, 800, Qt::KeepAspectRatio),
                                             folder + QStringLiteral("/IMG_%1.JPG").arg(shot, 4, 10, QLatin1Char('0')),
                                             start.addSecs(burst * 60 + shot)))
                    return {};
            }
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

    static QStringList matching(const QStringList &lines, const QString &pattern) { return SelfTestRun::matching(lines, pattern); }

    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
    QTemporaryDir files;
};

