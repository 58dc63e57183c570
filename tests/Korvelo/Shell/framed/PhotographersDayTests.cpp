// A photographer's working day on the real program, as a screen reader user meets it over
// AT-SPI on a laptop's screen: a card ingested into a project whose backup drive is pulled
// while the backup runs and plugged back, then a look for photos that are not there and a
// refresh of a folder that did not change. What the program says at each step is read
// from its accessibles, what it copied from the disks.
#include "tests/support/Fixtures.h"
#include "tests/support/FrozenFileSystem.h"
#include "tests/support/LoopDrive.h"
#include "tests/support/ProjectIngestProgramTest.h"
#include "tests/support/SheetCells.h"
#include "tests/support/TestVideos.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

const QString button = QStringLiteral("push button");
const QString label = QStringLiteral("label");

class PhotographersDay : public ProjectIngestProgramTest
{
protected:
    void SetUp() override
    {
        ProjectIngestProgramTest::SetUp();
        // A backup round is over once it has been quiet a second, not ten.
        run.setVariable(QStringLiteral("BACKUP_QUIET_SCALE"), QStringLiteral("0.1"));
    }

    // A card of that morning: six photos, and a clip whose recording time is only in its
    // QuickTime atoms (the movie, track and media headers), its file written today as a
    // camera writes it.
    static void fill(const TmpfsMount &card)
    {
        const QString folder = card.filePath(QStringLiteral("DCIM/100CANON"));
        QDir().mkpath(folder);
        for (int shot = 1; shot <= 6; ++shot) {
            Fixtures::JpegFields fields;
            fields.dateTimeOriginal = QStringLiteral("2024:06:14 10:00:0%1").arg(shot);
            Fixtures::writeJpeg(folder, QStringLiteral("IMG_000%1.JPG").arg(shot), fields);
        }
        // Noon in UTC is 14 June in every zone the machine may be set to.
        TestVideos::ffmpeg({"-f", "lavfi", "-i", "color=s=64x64:d=1", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                            "-metadata", "creation_time=2024-06-14T12:00:00Z", folder + QStringLiteral("/MVI_0007.MOV")});
    }

    // The files below `folder`, relative to it, sorted.
    static QStringList filesBelow(const QString &folder)
    {
        QStringList names;
        QDirIterator walk(folder, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext())
            names.append(QDir(folder).relativeFilePath(walk.next()));
        names.sort();
        return names;
    }

    // The first of the accessibles shown whose name or text matches `pattern`, before long.
    static std::optional<QRegularExpressionMatch> shownMatching(const QRegularExpression &pattern)
    {
        std::optional<QRegularExpressionMatch> found;
        Wait::until([&] {
            for (const AtspiDriver::Accessible &each : AtspiDriver::shown().value_or(QList<AtspiDriver::Accessible>()))
                for (const QString &words : {each.name, each.text})
                    if (const QRegularExpressionMatch match = pattern.match(words); match.hasMatch()) {
                        found = match;
                        return true;
                    }
            return false;
        }, patience);
        return found;
    }

    // Whether the sheet's status line begins with `words` before long.
    static bool statusSays(const QString &words)
    {
        return Wait::until([&] {
            const std::optional<QList<AtspiDriver::Accessible>> all = AtspiDriver::shown();
            const std::optional<AtspiDriver::Accessible> status =
                all ? AtspiDriver::find(*all, label, QStringLiteral("Sheet status")) : std::nullopt;
            return status && status->text.startsWith(words);
        }, patience);
    }

    // How many threads of the program wait in the kernel on a file or folder they opened
    // on `drive` (the first argument of a sleeping thread's system call is a descriptor:
    // the folder it makes or writes in, the file it writes).
    int threadsWaitingOn(const QString &drive) const
    {
        const QString process = QStringLiteral("/proc/%1").arg(program.processId());
        const QDir tasks(process + QStringLiteral("/task"));
        int waiting = 0;
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile call(tasks.filePath(task) + QStringLiteral("/syscall"));
            if (!call.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> words = call.readAll().split(' ');
            bool isNumber = false;
            const qulonglong descriptor = words.value(1).toULongLong(&isNumber, 16);
            if (words.size() < 2 || !isNumber)
                continue;
            const QString opened = QFileInfo(process + QStringLiteral("/fd/") + QString::number(descriptor)).symLinkTarget();
            waiting += opened == drive || opened.startsWith(drive + u'/');
        }
        return waiting;
    }

};

} // namespace

// The backup drive stops answering while the backup copies and is pulled out, then
// plugged back: Tasks and the Backup Log first say what failed, then that it was backed
// up after the drive came back, with nothing failed left. The card's clip, dated only by
// its container, lands in the project's day with the photos. In the sheet of the copies,
// a Select by Rating that finds none and a Refresh that finds no change each say so.
TEST_F(PhotographersDay, ACardBackedUpAcrossAPulledDriveThenCommandsThatFindNothingSaySo)
{
    LoopDrive backupDrive(LoopDrive::Kind::ext4, places.filePath(QStringLiteral("backup.img")));
    if (!backupDrive.isReady())
        GTEST_SKIP() << backupDrive.reason().toStdString();
    const QString drivePoint = QDir(places.path()).canonicalPath() + QStringLiteral("/Drives/Backup A");
    ASSERT_TRUE(backupDrive.mountAt(drivePoint));
    const Project summit = project(drivePoint);
    TmpfsMount card(16'000'000);
    ASSERT_TRUE(card.isMounted()) << card.reason().toStdString();
    fill(card);

    ASSERT_TRUE(openProjectIngest()) << everythingShown();
    ASSERT_TRUE(isIn(button, QStringLiteral("Start Copying"), QStringLiteral("enabled"))) << everythingShown();
    // The plan counts the clip in the project's day with the photos.
    EXPECT_TRUE(shows(QStringLiteral("list item"), QStringLiteral("Day 1, new, 7 photos"))) << everythingShown();

    // The drive stops taking writes before the copy starts, so the backup that follows it
    // is caught halfway, whatever the machine's speed.
    std::optional<FrozenFileSystem> stalled(std::in_place, drivePoint);
    ASSERT_TRUE(stalled->wasFrozen());
    ASSERT_TRUE(AtspiDriver::press(button, QStringLiteral("Start Copying")));
    const QString day = summit.folder + QStringLiteral("/Day 1");
    const auto inDay = [&] {
        const QStringList copied = filesBelow(day);
        return copied.filter(QRegularExpression(QStringLiteral("IMG_000[1-6]\\.JPG$"))).size() == 6
               && copied.filter(QRegularExpression(QStringLiteral("MVI_0007\\.MOV$"))).size() == 1;
    };
    ASSERT_TRUE(Wait::until(inDay, patience)) << filesBelow(summit.folder).join(u',').toStdString();
    // The copy is over and its backup has begun: the photos' copies wait in the drive
    // beside the one copy of the project's changes that may wait there too.
    ASSERT_TRUE(shows(button, QStringLiteral("Done"))) << everythingShown();
    ASSERT_TRUE(Wait::until([&] { return threadsWaitingOn(drivePoint) >= 2; }, patience)) << "no backup copy began";
    ASSERT_TRUE(backupDrive.unmount());
    stalled.reset();

    const std::optional<QRegularExpressionMatch> failed =
        shownMatching(QRegularExpression(QStringLiteral("(?:^|: )(\\d+) failed, will try again \u00B7 ")));
    ASSERT_TRUE(failed) << everythingShown();
    const QString failures = failed->captured(1);
    ASSERT_TRUE(pressWhenThere(button, QStringLiteral("Log"))) << everythingShown();
    EXPECT_TRUE(shownMatching(QRegularExpression(QStringLiteral("photos?, ") + failures + QStringLiteral(" failed$"))))
        << everythingShown();
    ASSERT_TRUE(pressWhenThere(button, QStringLiteral("Close"))) << everythingShown();

    ASSERT_TRUE(backupDrive.mountAt(drivePoint));
    const QString cameBack = failures + QStringLiteral(" backed up after the drive came back");
    EXPECT_TRUE(shownMatching(QRegularExpression(QStringLiteral("(?:^|: )") + cameBack + QStringLiteral(" \u00B7 "))))
        << everythingShown();
    ASSERT_TRUE(pressWhenThere(button, QStringLiteral("Log"))) << everythingShown();
    // The log's newest line comes first.
    const std::optional<QRegularExpressionMatch> newest =
        shownMatching(QRegularExpression(QStringLiteral(", (Backed up|Failed), .*photos?( .*)?$")));
    ASSERT_TRUE(newest) << everythingShown();
    EXPECT_TRUE(newest->captured(0).contains(
        QRegularExpression(QStringLiteral(", ") + failures + QStringLiteral(" photos? backed up after the drive came back$"))))
        << newest->captured(0).toStdString();
    EXPECT_FALSE(QString::fromStdString(everythingShown()).contains(QStringLiteral("will try again"))) << everythingShown();
    ASSERT_TRUE(pressWhenThere(button, QStringLiteral("Close"))) << everythingShown();
    EXPECT_EQ(filesBelow(*summit.backupPath).filter(QRegularExpression(QStringLiteral("\\.(JPG|MOV)$"))).size(), 7)
        << filesBelow(*summit.backupPath).join(u',').toStdString();

    // Culling the copied photos: none is rated yet, and the folder has not changed since
    // it opened.
    ASSERT_TRUE(pressWhenThere(button, QStringLiteral("Open Copied Photos"))) << everythingShown();
    ASSERT_TRUE(Wait::until([] {
        const QList<SheetCells::Cell> cells = SheetCells::read().value_or(QList<SheetCells::Cell>());
        return std::any_of(cells.cbegin(), cells.cend(), [](const SheetCells::Cell &cell) { return cell.name == u"MVI_0007.MOV"; });
    }, patience)) << everythingShown();
    ASSERT_TRUE(AtspiDriver::press(QStringLiteral("menu item"), QStringLiteral("5 Stars")));
    EXPECT_TRUE(statusSays(QStringLiteral("No photos are rated 5 stars"))) << everythingShown();
    ASSERT_TRUE(AtspiDriver::press(QStringLiteral("menu item"), QStringLiteral("Refresh")));
    EXPECT_TRUE(statusSays(QStringLiteral("Nothing changed in this folder"))) << everythingShown();
    ASSERT_TRUE(ProgramRun::terminate(program));
}
