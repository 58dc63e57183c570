#pragma once

#include "KorveloCore/Ingest/Planning/IngestLedger.h"
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "KorveloCore/Ingest/Settings/IngestSettings.h"
#include "Platform/Drives/DestinationMark.h"
#include "tests/support/ChosenFolder.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A card folder full of camera-like files, a destination, a ledger and a log folder in one
// temporary folder, and a way to plan and run an ingest of the card to its end. Defined
// in the header so the slow suite shares it.
class IngestRunFixture : public ::testing::Test
{
protected:
    IngestRunFixture()
        : m_ledger(std::make_shared<IngestLedger>(m_temp.filePath("ledger.txt")))
    {
        IngestLog::setFolder(m_temp.filePath("logs"));
        chosenFolder(primary());
    }

    // Writes a card below card(): `shots` shots spread over two camera folders with the
    // same names in both, each a RAW and JPEG pair, every fifth with a sidecar and every
    // seventh a video alone. Returns the number of files.
    int makeCard(int shots)
    {
        int files = 0;
        for (int shot = 0; shot < shots; ++shot) {
            const QString folder = card() + (shot % 2 ? "/DCIM/101CANON/" : "/DCIM/100CANON/");
            const QString stem = QStringLiteral("IMG_%1").arg(shot / 2, 4, 10, QLatin1Char('0'));
            if (shot % 7 == 6) {
                writeFile(folder + "MVI" + stem.mid(3) + ".MP4", 40'000);
                ++files;
                continue;
            }
            writeFile(folder + stem + ".CR3", 20'000 + shot);
            writeFile(folder + stem + ".JPG", 8'000 + shot);
            files += 2;
            if (shot % 5 == 0) {
                writeFile(folder + stem + ".xmp", 400);
                ++files;
            }
        }
        return files;
    }

    static void writeFile(const QString &path, int size)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        file.write(bytes);
    }

    QString card() const { return m_temp.filePath("CARD"); }
    QString primary() const { return m_temp.filePath("Photos"); }

    IngestSettings settings() const
    {
        return IngestSettings(primary(), std::nullopt, QStringLiteral("Job"),
                              RenameTemplate(QStringLiteral("{original}")), QStringLiteral("Test job"));
    }

    QList<SourcePlan> plan(const IngestSettings &settings) const
    {
        return IngestPlanner::plan({card()}, settings, *m_ledger);
    }

    std::shared_ptr<IngestRun> makeRun(const QList<SourcePlan> &plans, const IngestSettings &settings) const
    {
        return IngestRun::create(plans, settings, m_ledger);
    }

    // Starts the run and waits for its end on the main thread's event loop.
    void runToEnd(const std::shared_ptr<IngestRun> &run)
    {
        bool finished = false;
        run->onFinished = [&](const std::optional<QString> &log) {
            m_logFile = log;
            finished = true;
        };
        run->start();
        ASSERT_TRUE(Wait::until([&] { return finished; }, std::chrono::seconds(120)));
    }

    // Every file below a folder, relative and sorted, hidden ones included, but the mark
    // of a chosen folder.
    static QStringList filesBelow(const QString &folder)
    {
        QStringList found;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileName() != DestinationMark::fileName)
                found.append(QDir(folder).relativeFilePath(path));
        }
        found.sort();
        return found;
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Pairs, videos, sidecars, the same names in two folders and one file that turns into
    // a folder before it is read: every other file arrives once, under its planned name,
    // with the card's bytes, and the run goes on past the failure.
    // Files in `locked` get the immutable flag; where the machine refuses it, the rest
    // still runs and the test then reports itself skipped.
    void runCardWithOneUnreadableFile(int shots, const QStringList &locked = {})
    {
        const int files = makeCard(shots);
        QStringList protectedFiles;
        qsizetype refused = 0;
        for (const QString &path : locked) {
            if (!QFile::exists(path))
                continue;
            if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0)
                protectedFiles.append(path);
            else
                ++refused;
        }
        const auto plans = plan(settings());
        ASSERT_EQ(plans[0].copies.size(), files);
        const QString unreadable = plans[0].copies[files / 2].source.url;
        ASSERT_TRUE(QFile::remove(unreadable));
        ASSERT_TRUE(QDir().mkdir(unreadable));

        const auto run = makeRun(plans, settings());
        runToEnd(run);
        for (const QString &path : protectedFiles)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});

        QStringList expected;
        for (const PlannedCopy &copy : plans[0].copies) {
            if (copy.source.url == unreadable)
                continue;
            expected.append(copy.name);
            EXPECT_EQ(contents(primary() + "/" + copy.name), contents(copy.source.url)) << copy.name.toStdString();
        }
        expected.sort();
        EXPECT_EQ(filesBelow(primary()), expected); // no temporaries, nothing twice

        const SourceProgress progress = run->progress(0);
        EXPECT_EQ(progress.state, SourceProgress::State::failed);
        EXPECT_EQ(progress.filesDone, files);
        EXPECT_EQ(progress.copied, files - 1);
        ASSERT_EQ(progress.failures.size(), 1);
        EXPECT_TRUE(progress.failures[0].startsWith(QFileInfo(unreadable).fileName() + ": "));
        const QStringList lines = run->logLines();
        EXPECT_EQ(linesStartingWith(lines, "FAILED " + QFileInfo(unreadable).fileName() + ": ").size(), 1);
        EXPECT_EQ(linesStartingWith(lines, "ok ").size(), files - 1);
        EXPECT_EQ(lines.last().left(9), "Finished ");
        ASSERT_TRUE(m_logFile);
        EXPECT_TRUE(QFile::exists(*m_logFile));
        if (refused > 0)
            GTEST_SKIP() << "chattr +i is refused here, so " << refused << " protected files were copied as ordinary ones";
    }

    static QStringList linesStartingWith(const QStringList &lines, const QString &prefix)
    {
        QStringList found;
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                found.append(line);
        }
        return found;
    }

    QTemporaryDir m_temp;
    std::shared_ptr<IngestLedger> m_ledger;
    std::optional<QString> m_logFile;
};
