#include "Korvelo/EventStressTest/StressAudit.h"

#include "tests/support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The audit at the end of an event day, over real cards, project and backup folders.
namespace {

class StressAuditTest : public testing::Test
{
protected:
    QString folder(const QString &name)
    {
        const QString path = work.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    static QString write(const QString &folder, const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(folder).filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Copies the card files into `to`, keeping their names.
    static void copyInto(const QStringList &files, const QString &to)
    {
        for (const QString &file : files) {
            QDir().mkpath(to);
            ASSERT_TRUE(QFile::copy(file, QDir(to).filePath(QFileInfo(file).fileName())));
        }
    }

    StressAudit::Result audit(const QStringList &cardFiles, const StressAudit::Expected &expected = {})
    {
        return StressAudit::run(cardFiles, {project}, backup, expected, ColorClasses::pm6Qel());
    }

    QTemporaryDir work;
    QString card = folder(QStringLiteral("card/DCIM/100CANON"));
    QString project = folder(QStringLiteral("EventStress"));
    QString backup = folder(QStringLiteral("backup/EventStress"));
};

} // namespace

// Every kind of card file counts (a video, a HEIC, a CR2 alike), and a project that holds
// them all on the backup is clean.
TEST_F(StressAuditTest, EveryPhotoKindOnCardProjectAndBackupIsClean)
{
    const QStringList cardFiles{write(card, QStringLiteral("IMG_0001.CR2"), "raw one"),
                                write(card, QStringLiteral("IMG_0002.HEIC"), "heic two"),
                                write(card, QStringLiteral("MVI_0003.MP4"), "video three"),
                                write(card, QStringLiteral("IMG_0004.JPG"), "jpeg four")};
    copyInto(cardFiles, project + QStringLiteral("/Day 1"));
    copyInto(cardFiles, backup + QStringLiteral("/Day 1"));
    write(project, QStringLiteral(".hidden/IMG_9.JPG"), "never listed");
    const StressAudit::Result result = audit(cardFiles);
    EXPECT_EQ(result.lines,
              (QStringList{QStringLiteral("audit: 4 photos in ") + project,
                           QStringLiteral("audit: cards 4 files; project 4 (missing 0, extra or duplicated 0); backup has 4"),
                           QStringLiteral("audit: project = backup by checksum for 4 of 4; differing 0, not on backup 0"),
                           QStringLiteral("audit: sidecars 0; on backup identical 0, different 0, missing 0"),
                           QStringLiteral("audit: photos re-rated 0; sidecar holds the latest stars and colour for 0, wrong 0")}));
    EXPECT_TRUE(result.counts.clean());
}

// A clip of any kind a video ingest copies is a card file: one left behind is missing.
TEST_F(StressAuditTest, AClipOfEveryVideoKindLeftBehindIsMissing)
{
    for (const char *name : {"00001.MTS", "00002.M2TS", "C0003.MXF", "clip4.AVI", "A005.braw", "MVI_6.CRM", "A007.R3D"}) {
        const QString clip = write(card, QString::fromLatin1(name), "clip never copied");
        EXPECT_EQ(audit({clip}).counts.missing, 1) << name;
        QFile::remove(clip);
    }
}

// What goes wrong is counted where it went wrong: a backup copy changed, a card video never
// copied, a card file that can't be read, a photo copied twice, a sidecar not mirrored, a
// rating the sidecar lost.
TEST_F(StressAuditTest, CountsEachFaultWhereItIs)
{
    const QString raw = write(card, QStringLiteral("IMG_0001.NEF"), "raw one");
    const QString twice = write(card, QStringLiteral("IMG_0002.JPG"), "jpeg two");
    const QString video = write(card, QStringLiteral("MVI_0003.MOV"), "video never copied");
    copyInto({raw, twice}, project + QStringLiteral("/Day 1"));
    copyInto({raw, twice}, backup + QStringLiteral("/Day 1"));
    write(backup, QStringLiteral("Day 1/IMG_0001.NEF"), "raw one, changed on the backup");
    write(project, QStringLiteral("Day 1/IMG_0002-A.JPG"), "jpeg two");
    const QString sidecar = Fixtures::writeSidecar(project + QStringLiteral("/Day 1"), QStringLiteral("IMG_0001.xmp"), {.rating = 2});
    const QString pulled = card + QStringLiteral("/IMG_0004.NEF");
    const StressAudit::Result result = audit({raw, twice, video, pulled}, {{sidecar, {4, 0}}});
    EXPECT_EQ(result.counts.cardFiles, 4);
    EXPECT_EQ(result.counts.cardUnreadable, 1);
    EXPECT_EQ(result.counts.missing, 1);
    EXPECT_EQ(result.counts.extraOrDuplicated, 1);
    EXPECT_EQ(result.counts.differing, 1);
    EXPECT_EQ(result.counts.notOnBackup, 1);
    EXPECT_EQ(result.counts.onBackup, 2);
    EXPECT_EQ(result.counts.sidecarsMissing, 1);
    EXPECT_EQ(result.counts.wrong, 1);
    EXPECT_FALSE(result.counts.clean());
    EXPECT_TRUE(result.lines.contains(QStringLiteral("audit: renamed on ingest (name clash): IMG_0002-A.JPG")))
        << result.lines.join(u'\n').toStdString();
    EXPECT_TRUE(result.lines.contains(QStringLiteral("audit: 3 photos in ") + project));
    EXPECT_TRUE(result.lines.contains(QStringLiteral("audit: 1 card files could not be read")));
}
