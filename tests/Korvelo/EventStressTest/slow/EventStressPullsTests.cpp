#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/DiskImages.h"
#include "tests/support/Fixtures.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SelfTestRun.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The whole event rehearsal as the real program runs it with disk images: three cards,
// the backup drive pulled out and plugged back in, the second card pulled in the middle of
// its copy and handed in again at the end. The images are attached in this test's own
// mount namespace, which the program inherits.
namespace {

// The day the RAW sample was taken: the whole event is one day.
const QString sameDay = QStringLiteral("2005:08:03 19:00:00");

class EventStressPulls : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto reason = DiskImages::unavailable())
            GTEST_SKIP() << reason->toStdString();
    }

    void TearDown() override
    {
        for (const auto &[mountPoint, image] : std::as_const(attached))
            DiskImages::detach(mountPoint, image);
    }

    // An image made by mke2fs from `content` (none: an empty drive), attached at `mountPoint`.
    bool attachImage(const QString &image, const QString &content, const QString &size, const QString &mountPoint, bool readOnly)
    {
        QStringList arguments{QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ext2")};
        if (!content.isEmpty())
            arguments += {QStringLiteral("-d"), content};
        QProcess make;
        make.start(QStringLiteral("mke2fs"), arguments + QStringList{image, size});
        if (!make.waitForFinished(60000) || make.exitCode() != 0)
            return false;
        if (!DiskImages::attach(image, mountPoint, readOnly).mountPoint)
            return false;
        attached.append({mountPoint, image});
        return true;
    }

    // A card image of `photos` noisy JPEGs named from `first` on (each file copied and
    // verified on its own, so many of them make a copy long enough to pull the card in the
    // middle of it), attached read-only at work/NAME.
    QString card(const QString &name, int first, int photos)
    {
        const QString content = work.filePath(name + QStringLiteral("-content/DCIM/100CANON"));
        QDir().mkpath(content);
        QImage noise(400, 300, QImage::Format_RGB32);
        for (int i = first; i < first + photos; ++i) {
            for (int y = 0; y < noise.height(); ++y) {
                auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
                QRandomGenerator::global()->fillRange(line, noise.width());
            }
            Fixtures::writeJpeg(content, QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), {.picture = noise, .dateTimeOriginal = sameDay});
        }
        // RAW files, whose ratings go to sidecars: the culling's photos.
        for (int i = first + 900; i < first + 902; ++i)
            QFile::copy(QStringLiteral(KORVELO_CAMERA_SAMPLES "/CanonRaw.cr2"),
                        QDir(content).filePath(QStringLiteral("IMG_%1.CR2").arg(i, 4, 10, QLatin1Char('0'))));
        const QString image = work.filePath(name + QStringLiteral(".img"));
        const QString mountPoint = work.filePath(name);
        EXPECT_TRUE(attachImage(image, work.filePath(name + QStringLiteral("-content")), QStringLiteral("128M"), mountPoint, true));
        images.append(image);
        return mountPoint;
    }

    // The backup drive: an empty image attached read-write, with the backup root on it.
    QString backupDrive()
    {
        EXPECT_TRUE(attachImage(backupImage, {}, QStringLiteral("256M"), drive, false));
        QDir().mkpath(drive + QStringLiteral("/Backups"));
        return drive + QStringLiteral("/Backups");
    }

    // The program's lines and exit code after a rehearsal of `cards` with `variables`
    // besides a one-second gap; the photographer's ledger setting must survive it.
    // `heard` is given each line as the program prints it.
    std::pair<QStringList, int> rehearse(const QStringList &cards, const QString &backupRoot,
                                         const QList<std::pair<QString, QString>> &variables,
                                         const std::function<void(const QString &line)> &heard = {})
    {
        ProgramRun run{QStringLiteral(KORVELO_BINARY)};
        const QString ledger = work.filePath(QStringLiteral("the photographer's ledger.txt"));
        {
            Defaults settings(run.settingsFile());
            settings.setValue(QStringLiteral("ingestLedger"), ledger);
            settings.sync();
        }
        run.setVariable(QStringLiteral("GAP"), QStringLiteral("1"));
        for (const auto &[name, value] : variables)
            run.setVariable(name, value);
        const QString out = work.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        const SelfTestRun answer = SelfTestRun::launch(
            run, QStringList{QStringLiteral("--eventstresstest"), work.filePath(QStringLiteral("Jobs")), backupRoot, out} + cards,
            std::chrono::minutes(15), heard);
        EXPECT_EQ(Defaults(run.settingsFile()).stringValue(QStringLiteral("ingestLedger")), ledger);
        return {answer.lines, answer.status};
    }

    static int count(const QStringList &lines, const QString &pattern)
    {
        const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
        return int(std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) { return whole.match(line).hasMatch(); }));
    }

    QTemporaryDir work;
    QList<std::pair<QString, QString>> attached; // mount point, image
    QStringList images;
    QString backupImage = work.filePath(QStringLiteral("backup.img"));
    QString drive = work.filePath(QStringLiteral("BACKUP"));
};

} // namespace

TEST_F(EventStressPulls, PulledCardAndBackupDriveStillEndWithEveryFileTwice)
{
    const QStringList cards{card(QStringLiteral("CARD1"), 1, 8), card(QStringLiteral("CARD2"), 1001, 300),
                            card(QStringLiteral("CARD3"), 2001, 8)};
    const auto [lines, status] = rehearse(cards, backupDrive(),
                                          {{QStringLiteral("PULL_BACKUP"), QStringLiteral("5:5")},
                                           {QStringLiteral("BACKUP_IMG"), backupImage},
                                           {QStringLiteral("PULL_CARD"), QStringLiteral("2:3")},
                                           {QStringLiteral("CARD_IMAGES"), images.join(u',')}});
    const std::string all = lines.join(u'\n').toStdString();
    EXPECT_EQ(count(lines, R"( *\d+\.\ds PULLING the backup drive out \(\d+ waiting\))"), 1) << all;
    EXPECT_EQ(count(lines, R"( *\d+\.\ds plugging the backup drive back in \(\d+ waiting\))"), 1) << all;
    EXPECT_EQ(count(lines, R"( *\d+\.\ds PULLING CARD2 out after 3 copied)"), 1) << all;
    EXPECT_EQ(count(lines, QStringLiteral(R"( *\d+\.\ds put CARD2 back: )") + QRegularExpression::escape(cards[1])), 1) << all;
    EXPECT_EQ(count(lines, R"( *\d+\.\ds handing in CARD2 again \(put back after being pulled\))"), 1) << all;
    EXPECT_EQ(count(lines, R"( *\d+\.\ds CARD\d: copied in \d+\.\d s, \d+ failures.*; backup queue \d+ waiting)"), 4) << all;
    EXPECT_EQ(count(lines, R"( *\d+\.\ds backup queue empty; culling a few more seconds)"), 1) << all;
    EXPECT_EQ(count(lines, R"( *\d+\.\ds culling: .*)"), 1) << all;
    EXPECT_EQ(count(lines, R"(audit: cards 322 files; project 322 \(missing 0, extra or duplicated 0\); backup has 322)"), 1) << all;
    EXPECT_EQ(count(lines, R"(audit: project = backup by checksum for 322 of 322; differing 0, not on backup 0)"), 1) << all;
    EXPECT_EQ(count(lines, R"(audit: sidecars (\d+); on backup identical \1, different 0, missing 0)"), 1) << all;
    EXPECT_EQ(count(lines, R"(audit: photos re-rated (\d+); sidecar holds the latest stars and colour for \1, wrong 0)"), 1) << all;
    EXPECT_EQ(status, 0) << all;
}

// A card whose image is gone once it is out can't be put back: the run says so as a
// finding, never hands it in again, and its audit shows the card's files could not be
// checked.
TEST_F(EventStressPulls, ACardThatCannotBePutBackIsAFindingNotASecondHandIn)
{
    const QStringList cards{card(QStringLiteral("CARD1"), 1, 2), card(QStringLiteral("CARD2"), 1001, 300)};
    const QString gone = images.last();
    const auto [lines, status] = rehearse(
        cards, backupDrive(), {{QStringLiteral("PULL_CARD"), QStringLiteral("2:3")}, {QStringLiteral("CARD_IMAGES"), images.join(u',')}},
        [&](const QString &line) {
            // The card is out for three seconds: its image goes as soon as it is.
            if (line.endsWith(QStringLiteral("PULLING CARD2 out after 3 copied")) && Wait::until([&] { return !Volumes::shared().isMountPoint(cards[1]); }))
                QFile::remove(gone);
        });
    const std::string all = lines.join(u'\n').toStdString();
    EXPECT_EQ(count(lines, R"( *\d+\.\ds PULLING CARD2 out after 3 copied)"), 1) << all;
    EXPECT_EQ(count(lines, QStringLiteral(R"( *\d+\.\ds CARD2 not put back: no disk image at )") + QRegularExpression::escape(gone)), 1) << all;
    EXPECT_EQ(count(lines, R"(.*handing in CARD2 again.*)"), 0) << all;
    EXPECT_TRUE(lines.contains(QStringLiteral("audit: 302 card files could not be read"))) << all;
    EXPECT_EQ(status, 1) << all;
}
