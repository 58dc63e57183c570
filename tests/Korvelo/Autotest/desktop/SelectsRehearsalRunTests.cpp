#include "KorveloCore/Projects/CameraOwners.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/BackupTestMount.h"
#include "tests/Korvelo/Autotest/desktop/RehearsalRun.h"
#include "tests/support/SelfTestRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// "--selectstest" on the real program: two cards ingested into one project with its
// backup on a drive of its own, Copy to Selects, a rating change and outside changes
// followed onto the backup, and the project audited against it. Checked by the lines it
// prints, its exit status and the settings it puts back.
namespace {

class SelectsRehearsalRun : public RehearsalRun
{
protected:
    SelectsRehearsalRun()
        : RehearsalRun(QStringLiteral("160m"))
    {
    }

    void SetUp() override
    {
        RehearsalRun::SetUp();
        if (IsSkipped())
            return;
        run.setVariable(QStringLiteral("PROJECT_DAY"), QStringLiteral("2026-07-25"));
        // The sample cameras belong to Ana, so nothing blocks the ingest.
        run.setVariable(QStringLiteral("OWNERS"), QStringLiteral("12345678=Ana,560018150=Ana,613040000565=Ana"));
        // The backup log gets its groups once they have been quiet for a moment.
        run.setVariable(QStringLiteral("BACKUP_QUIET_SCALE"), QStringLiteral("0.01"));
        Defaults settings(run.settingsFile());
        settings.setValue(ProjectStore::projectsKey, QStringList{QStringLiteral("/home/ana/Wed")});
        settings.setValue(ProjectStore::currentKey, QStringLiteral("/home/ana/Wed"));
        settings.sync();
        before = Defaults(run.settingsFile()).snapshot();
    }

    // A card folder of camera samples, each renamed and dated on the project's day.
    QString card(const QString &name, const QList<std::pair<QString, QString>> &files, int firstMinute)
    {
        const QString dcim = place.filePath(name) + QStringLiteral("/DCIM/100CAMERA");
        QDir().mkpath(dcim);
        int minute = firstMinute;
        for (const auto &[sample, target] : files) {
            const QString file = dcim + u'/' + target;
            QFile::copy(QStringLiteral(KORVELO_CAMERA_SAMPLES "/") + sample, file);
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            QProcess::execute(QStringLiteral("exiftool"),
                              {QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-overwrite_original"),
                               QStringLiteral("-AllDates=2026:07:25 10:%1:00").arg(minute++, 2, 10, QLatin1Char('0')), file});
        }
        return place.filePath(name);
    }

    QStringList twoCards()
    {
        return {card(QStringLiteral("Card A"),
                     {{"Nikon.nef", "DSC_0001.NEF"}, {"Nikon.nef", "DSC_0002.NEF"}, {"Canon.jpg", "IMG_0003.JPG"},
                      {"Nikon.nef", "DSC_0004.NEF"}, {"Nikon.nef", "DSC_0005.NEF"}},
                     1),
                card(QStringLiteral("Card B"), {{"CanonRaw.cr3", "IMG_0006.CR3"}, {"Canon.jpg", "IMG_0007.JPG"}}, 10)};
    }

    QStringList arguments(const QStringList &cards) const
    {
        return QStringList{QStringLiteral("--selectstest"), root, backup->path(), out} + cards;
    }

    void expectSettingsAsBefore() const
    {
        const Defaults settings(run.settingsFile());
        for (const QString &key : {ProjectStore::projectsKey, ProjectStore::currentKey, QStringLiteral("cameraOwners"),
                                   QStringLiteral("cameraLabels")})
            EXPECT_EQ(settings.value(key), before.value(key)) << key.toStdString();
    }
};

} // namespace

TEST_F(SelectsRehearsalRun, FollowsTheCardsThroughSelectsAndOutsideChangesOntoTheBackup)
{
    const QString snapshots = place.filePath(QStringLiteral("Snapshots"));
    QDir().mkpath(snapshots);
    run.setVariable(QStringLiteral("SNAPSHOT_DIR"), snapshots);
    run.setVariable(QStringLiteral("OWNERS"), QStringLiteral("12345678=Ana,560018150=Ana,nonsense,613040000565=Ana"));

    const SelfTestRun answer = SelfTestRun::launch(run, arguments(twoCards()), std::chrono::minutes(6));

    EXPECT_EQ(answer.matching(QStringLiteral("hand-in 1 \\(Card A\\): .*Keynote.*")).size(), 1) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("hand-in 2 \\(Card B\\): .*Breakout.*")).size(), 1) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("status once its backup finished: .*  \\[up to date\\]")).size(), 2) << answer.all();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("OWNERS: skipped \"nonsense\" (serial=owner expected)"))) << answer.all();
    // Every fourth photo of the first batch is tagged, and all of them reach Selects.
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("Copy to Selects: 2 tagged of 5 → Day 1 › Ana › 01 Keynote › Selects (2 new)")))
        << answer.all();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("  copied 2, failures []"))) << answer.all();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("  Lightroom collection: Batches › Ana › Batch1"))) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("made outside the app: Day 1/Ana/01 Keynote/Selects/DSC_0001\\.tif, changed Day 1/.+\\.(xmp|XMP)")).size(), 1)
        << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("  on the backup after \\d+\\.\\d s")).size(), 1) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("log: ✓ .*")).size(), 1) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("batch reopened with subfolders: \\d+ photos \\(was \\d+\\), any from Selects: (true|false)")).size(), 1)
        << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("backup: \\d+ identical, 0 different \\[\\], 0 missing \\[\\]")).size(), 1) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("TIMED OUT.*")), QStringList()) << answer.all();
    for (const char *picture : {"selects-window.png", "contact-sheet.png", "backup-log.png"})
        EXPECT_TRUE(QFileInfo(QDir(snapshots).filePath(QLatin1String(picture))).size() > 0) << picture;
    EXPECT_EQ(answer.status, 0) << answer.all();
    expectSettingsAsBefore();
}

TEST_F(SelectsRehearsalRun, AProjectDayInAnyOtherFormEndsTheRunAtOnceChangingNothing)
{
    for (const QString &day : {QStringLiteral("25.07.2026"), QStringLiteral("2026-7-25")}) {
        run.setVariable(QStringLiteral("PROJECT_DAY"), day);
        const SelfTestRun answer = SelfTestRun::launch(run, arguments({place.path()}));
        EXPECT_EQ(answer.lines, QStringList{QStringLiteral("PROJECT_DAY=yyyy-MM-dd needed")}) << answer.all();
        EXPECT_EQ(answer.status, 2) << answer.all();
        EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath(QStringLiteral("SelectsTest"))));
        expectSettingsAsBefore();
    }
}

// The backup drive is pulled once the cards are backed up: the Selects copies can't reach
// it, and the run says so instead of carrying on as if they had.
TEST_F(SelectsRehearsalRun, ADrivePulledBeforeSelectsTimesOutAndShowsThePendingCopies)
{
    run.setVariable(QStringLiteral("KV_WAIT_LIMIT"), QStringLiteral("5"));
    const QStringList cards{card(QStringLiteral("Card A"), {{"Nikon.nef", "DSC_0001.NEF"}, {"Nikon.nef", "DSC_0002.NEF"}}, 1)};
    QProcess program;
    ASSERT_TRUE(run.start(program, arguments(cards), QProcess::SeparateChannels));
    QStringList lines;
    QByteArray pending;
    bool pulled = false;
    const auto readLines = [&] {
        pending += program.readAllStandardOutput();
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            lines.append(QString::fromUtf8(pending.left(end)));
            // Pulled as soon as the cards are backed up, before Copy to Selects.
            if (!pulled && lines.last().startsWith(QStringLiteral("status once its backup finished")))
                pulled = backup->unmount();
        }
    };
    const QDeadlineTimer limit(std::chrono::minutes(5));
    while (program.state() != QProcess::NotRunning && !limit.hasExpired()) {
        program.waitForReadyRead(500);
        readLines();
    }
    if (program.state() != QProcess::NotRunning)
        program.kill();
    program.waitForFinished();
    readLines();
    const SelfTestRun answer{lines, QString::fromUtf8(program.readAllStandardError()), program.exitCode()};

    ASSERT_TRUE(pulled) << answer.all();
    EXPECT_TRUE(answer.lines.contains(QStringLiteral("TIMED OUT waiting for the Selects backup"))) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("status once Selects were backed up: .*\\d.*")).size(), 1) << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("status once Selects were backed up: .*\\[up to date\\]")).size(), 0) << answer.all();
    EXPECT_EQ(answer.status, 1) << answer.all();
    expectSettingsAsBefore();
}

// Pictures that can't be written are findings: a script reading only the status would
// otherwise take a missing picture for a taken one.
TEST_F(SelectsRehearsalRun, APictureFolderThatCantBeWrittenToIsAFinding)
{
    run.setVariable(QStringLiteral("SNAPSHOT_DIR"), place.filePath(QStringLiteral("no such folder")));
    const QStringList cards{card(QStringLiteral("Card A"), {{"Nikon.nef", "DSC_0001.NEF"}}, 1)};

    const SelfTestRun answer = SelfTestRun::launch(run, arguments(cards));

    for (const char *picture : {"selects-window.png", "contact-sheet.png", "backup-log.png"})
        EXPECT_EQ(answer.matching(QStringLiteral("snapshot: couldn't write .*/") + QLatin1String(picture)).size(), 1)
            << picture << '\n' << answer.all();
    EXPECT_EQ(answer.matching(QStringLiteral("backup: \\d+ identical, 0 different \\[\\], 0 missing \\[\\]")).size(), 1) << answer.all();
    EXPECT_EQ(answer.status, 1) << answer.all();
}
