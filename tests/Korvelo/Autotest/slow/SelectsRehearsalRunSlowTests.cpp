/*
 * Builds three camera cards from sample files, runs the real program on them with a small tmpfs
 * drive as backup, and judges the run by its printed lines and exit status. The cards, the project
 * root, the out folder and the drive's mount point all lie in one temporary folder. The test is
 * skipped where no tmpfs can be mounted.
 */
#include "tests/support/BackupTestMount.h"
#include "tests/support/SelfTestRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// "--selectstest" on a day's worth of cards: three cards of Nikon and Canon RAW files and
// JPEGs, the project keeping RAW files apart from finals, everything followed onto a
// backup drive of its own and audited file by file.
TEST(SelectsRehearsalRun, ADayOfThreeCardsEndsWithEveryFileOnTheBackup)
{
    // Declared before the drive, so it is destroyed after it and the mount point outlives the
    // mount.
    QTemporaryDir place;
    const std::optional<BackupTestMount> drive =
        BackupTestMount::mount(place.filePath(QStringLiteral("Backup drive")), QStringLiteral("400m"));
    if (!drive)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QList<std::pair<QString, QString>> samples{
        {"Nikon.nef", "DSC_%1.NEF"}, {"CanonRaw.cr3", "IMG_%1.CR3"}, {"Canon.jpg", "IMG_%1.JPG"}};
    QStringList cards;
    // Runs on across the cards, so no file name comes twice: Card A has 0000 to 0011, Card B 0012
    // to 0023 and Card C 0024 to 0035.
    int number = 0;
    for (const QString &name : {QStringLiteral("Card A"), QStringLiteral("Card B"), QStringLiteral("Card C")}) {
        const QString dcim = place.filePath(name) + QStringLiteral("/DCIM/100CAMERA");
        QDir().mkpath(dcim);
        for (int i = 0; i < 12; ++i, ++number) {
            // The samples take turns, four of each to a card. On Card B, i = 4 makes number 16 and
            // sample 4 % 3 = 1, so CanonRaw.cr3 becomes IMG_0016.CR3.
            const auto &[sample, pattern] = samples[i % samples.size()];
            const QString file = dcim + u'/' + pattern.arg(number, 4, 10, QLatin1Char('0'));
            QFile::copy(QStringLiteral(KORVELO_CAMERA_SAMPLES "/") + sample, file);
            // The copy takes over the sample's permissions, and exiftool must be able to write to
            // it.
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        }
        // Given the folder, exiftool dates all twelve files in one go.
        QProcess::execute(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-overwrite_original"),
                                                       QStringLiteral("-AllDates=2026:07:25 10:00:00"), dcim});
        cards.append(place.filePath(name));
    }
    ProgramRun run{QStringLiteral(KORVELO_BINARY)};
    run.setVariable(QStringLiteral("PROJECT_DAY"), QStringLiteral("2026-07-25"));
    run.setVariable(QStringLiteral("OWNERS"), QStringLiteral("12345678=Ana,560018150=Ben,613040000565=Ben"));
    run.setVariable(QStringLiteral("RAWS_AND_FINALS"), QString());
    run.setVariable(QStringLiteral("BACKUP_QUIET_SCALE"), QStringLiteral("0.01"));
    const QString root = place.filePath(QStringLiteral("Root"));
    const QString out = place.filePath(QStringLiteral("Out"));
    QDir().mkpath(root);
    QDir().mkpath(out);

    const SelfTestRun answer = SelfTestRun::launch(
        run, QStringList{QStringLiteral("--selectstest"), root, drive->path(), out} + cards, std::chrono::minutes(15));

    EXPECT_EQ(answer.matching(QStringLiteral("hand-in 1 \\(Card A\\): .*01 Keynote.*")).size(), 1) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("hand-in [23] \\(Card [BC]\\): .*Breakout.*")).size(), 2) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("status once its backup finished: .*  \\[up to date\\]")).size(), 3) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("  copied \\d+, failures \\[\\]")).size(), 1) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("made outside the app: RAWS/Day 1/.+, changed RAWS/Day 1/.+")).size(), 1) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("backup: \\d+ identical, 0 different \\[\\], 0 missing \\[\\]")).size(), 1) << answer.all();
    // Compared with an empty list, so a failure prints the lines that timed out.
    EXPECT_EQ(answer.matching(QStringLiteral("TIMED OUT.*")), QStringList()) << answer.all();
    EXPECT_EQ(answer.status, 0) << answer.all();
}
