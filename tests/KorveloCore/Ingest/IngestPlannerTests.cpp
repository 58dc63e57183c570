/*
 * Checks how scanned card files become planned copies with clean, free names; no photo is copied.
 * plan takes the card roots and a list of files for each root in the same order, and gives one
 * SourcePlan per card, with names relative to the destination. The names depend on what already
 * lies in the primary and backup folders and, for incremental runs, on the ledger, so tests put
 * files and ledger entries in place before they call plan. The rest covers questions asked around
 * a plan: job folders, shots already there, folders that are too broad, and free space.
 */
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Cards and destinations in one temporary folder; the files are described, not read.
class IngestPlannerTest : public ::testing::Test
{
protected:
    // Has to stay the first member: the paths and the ledger below are built from it, in the order
    // of declaration.
    QTemporaryDir temp;
    QString primary = temp.filePath("Photos");
    QString backup = temp.filePath("Backup");
    IngestLedger ledger{temp.filePath("ledger.txt")};

    IngestSettings settings(const QString &renameTemplate, const QString &folder = QStringLiteral("Job"))
    {
        IngestSettings result(primary, backup, folder, RenameTemplate(renameTemplate), QStringLiteral("Wedding"));
        // Off, so that the ledger leaves nothing out unless a test turns it on.
        result.incremental = false;
        return result;
    }

    // Describes a card file without making one. The minute, 0 to 59, orders shots by time, and the
    // ten-byte copies written in a later test have to match the size of 10.
    static SourceFile file(const QString &path, int minute)
    {
        SourceFile f;
        f.url = path;
        f.size = 10;
        f.modified = QDateTime(QDate(2024, 6, 15), QTime(12, minute), QTimeZone::utc());
        f.captureDate = f.modified;
        return f;
    }

    void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    static QStringList names(const SourcePlan &plan)
    {
        QStringList result;
        for (const PlannedCopy &copy : plan.copies)
            result.append(copy.name);
        return result;
    }
};

} // namespace

TEST_F(IngestPlannerTest, ClashingShotsMoveTogetherToTheNextLetter)
{
    const QStringList sources{"/cardA", "/cardB"};
    // Both cards hold a shot IMG_0001. Card A comes first and keeps the name; card B's two files
    // get -A together, because letters are given by shot and a RAW must not part from its JPEG.
    const QList<QList<SourceFile>> scanned{
        {file("/cardA/DCIM/IMG_0001.JPG", 1), file("/cardA/DCIM/IMG_0001.CR3", 1)},
        {file("/cardB/DCIM/IMG_0001.CR3", 2), file("/cardB/DCIM/IMG_0001.JPG", 2), file("/cardB/DCIM/IMG_0002.CR3", 3)},
    };
    // The next shot's JPEG name already exists on the backup drive only.
    touch(backup + "/Job/IMG_0002.JPG");
    const auto plans = IngestPlanner::plan(sources, scanned, settings("{original}"), ledger);
    ASSERT_EQ(plans.size(), 2);
    EXPECT_EQ(names(plans[0]), (QStringList{"Job/IMG_0001.CR3", "Job/IMG_0001.JPG"}));
    // IMG_0002.CR3 keeps its name: the backup holds IMG_0002.JPG, and this card brings no file of
    // that name.
    EXPECT_EQ(names(plans[1]), (QStringList{"Job/IMG_0001-A.CR3", "Job/IMG_0001-A.JPG", "Job/IMG_0002.CR3"}));
    EXPECT_EQ(plans[0].sameNames, 0);
    // Counts shots, not files: two files moved, one clash.
    EXPECT_EQ(plans[1].sameNames, 1);

    // A shot whose JPEG clashes below the backup moves whole.
    QList<QList<SourceFile>> withJpeg = scanned;
    withJpeg[1].append(file("/cardB/DCIM/IMG_0002.JPG", 3));
    EXPECT_EQ(names(IngestPlanner::plan(sources, withJpeg, settings("{original}"), ledger)[1]).mid(2),
              (QStringList{"Job/IMG_0002-A.CR3", "Job/IMG_0002-A.JPG"}));
}

TEST_F(IngestPlannerTest, TheTwentySeventhClashGetsTwoLetters)
{
    touch(primary + "/Job/X.JPG");
    // X and X-A to X-Z take 27 names, so the next free one is X-AA.
    for (int k = 0; k < 26; ++k)
        touch(primary + "/Job/X-" + QChar(u'A' + k) + ".JPG");
    const auto plans = IngestPlanner::plan({"/card"}, {{file("/card/X.JPG", 1)}}, settings("{original}"), ledger);
    EXPECT_EQ(names(plans[0]), QStringList{"Job/X-AA.JPG"});
}

TEST_F(IngestPlannerTest, SeqNumbersShotsAcrossCardsByCaptureTimeAfterThoseInTheFolder)
{
    // Makes 36 files but 12 shots, since the RAW, the JPEG and the sidecar of one number count
    // once; numbering goes on at 13.
    for (int i = 1; i <= 12; ++i) {
        for (const char *ext : {".CR3", ".JPG", ".CR3.xmp"})
            touch(primary + QStringLiteral("/Job/OLD_%1").arg(i) + ext);
    }
    // By capture minute the order is A at 1, C on the other card at 2 and B at 3, so they become
    // S013, S014 and S015.
    const QList<QList<SourceFile>> scanned{
        {file("/a/B.CR3", 3), file("/a/A.CR3", 1)},
        {file("/b/C.CR3", 2)},
    };
    const auto plans = IngestPlanner::plan({"/a", "/b"}, scanned, settings("S{seq:3}"), ledger);
    // Copies follow source paths; numbers follow capture times.
    EXPECT_EQ(names(plans[0]), (QStringList{"Job/S013.CR3", "Job/S015.CR3"}));
    EXPECT_EQ(names(plans[1]), QStringList{"Job/S014.CR3"});
}

TEST_F(IngestPlannerTest, FiltersAndTheLedgerLeaveFilesOut)
{
    const QList<SourceFile> card{file("/c/A.CR3", 1), file("/c/A.JPG", 1), file("/c/A.HEIC", 1),
                                 file("/c/V.MP4", 2), file("/c/A.xmp", 1)};
    // The filter chooses among photos: A.JPG and A.HEIC drop out, while the sidecar and the video
    // pass.
    IngestSettings raw = settings("{original}");
    raw.filter = IngestSettings::Filter::raw;
    EXPECT_EQ(names(IngestPlanner::plan({"/c"}, {card}, raw, ledger)[0]),
              (QStringList{"Job/A.CR3", "Job/A.xmp", "Job/V.MP4"}));
    // HEIC counts as JPEG here, and A.CR3 is the one file left out.
    IngestSettings jpeg = settings("{original}");
    jpeg.filter = IngestSettings::Filter::jpeg;
    EXPECT_EQ(names(IngestPlanner::plan({"/c"}, {card}, jpeg, ledger)[0]),
              (QStringList{"Job/A.HEIC", "Job/A.JPG", "Job/A.xmp", "Job/V.MP4"}));

    touch(primary + "/Job/A.CR3");
    ledger.record(card[0], QString(64, u'0'), primary + "/Job/A.CR3");
    IngestSettings incremental = settings("{original}");
    incremental.incremental = true;
    incremental.incrementalHistory = true; // the record counts though the copy is a stand-in
    const auto plans = IngestPlanner::plan({"/c"}, {card}, incremental, ledger);
    // The entry covers A.CR3 alone, not the other files of shot A, so four of the five card files
    // are still planned.
    EXPECT_EQ(plans[0].alreadyCopied, 1);
    EXPECT_EQ(plans[0].copies.size(), 4);
}

// A copy moved within the project still counts; the backup's copy is the backup, so a copy
// gone from the project is copied again although the backup holds the same bytes.
TEST_F(IngestPlannerTest, AMovedCopyCountsButABackupCopyDoesNot)
{
    const QList<SourceFile> card{file("/c/A.CR3", 1), file("/c/B.CR3", 2)};
    // Ten bytes each, as the card files are long, and their SHA-256.
    const struct
    {
        QString place;
        QByteArray bytes;
        QString digest;
    } copies[] = {
        {backup + "/Day 1/A.CR3", "abcdefghij", "72399361da6a7754fec986dca5b7cbaf1c810a28ded4abaf56b2106d06cb78b0"},
        {primary + "/Selects/B.CR3", "0123456789", "84d89877f0d4041efb6bf91a16f0248f2fd573e6af05c19f96bedb9f882f7882"},
    };
    for (const auto &copy : copies) {
        touch(copy.place);
        QFile written(copy.place);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        // QFile buffers these bytes and hands them over when it closes at the end of this round,
        // before plan looks at the files.
        written.write(copy.bytes);
    }
    // The recorded places under Job hold no file, so plan has to look elsewhere for copies with
    // the same bytes.
    ledger.record(card[0], copies[0].digest, primary + "/Job/A.CR3");
    ledger.record(card[1], copies[1].digest, primary + "/Job/B.CR3");
    IngestSettings incremental = settings("{original}");
    incremental.incremental = true;
    // Listing the backup here doesn't make its copy count: A.CR3, which lies there alone, is
    // planned again, while B.CR3 is found in Selects below the primary and counts as copied.
    incremental.incrementalWithin = QStringList{primary, backup};

    const auto plans = IngestPlanner::plan({"/c"}, {card}, incremental, ledger);
    EXPECT_EQ(plans[0].alreadyCopied, 1);
    EXPECT_EQ(names(plans[0]), QStringList{"Job/A.CR3"});
}

TEST_F(IngestPlannerTest, CardFoldersAndJobFolders)
{
    IngestSettings cards = settings("{original}", "Day 1");
    cards.cardFolders = true;
    // Card folders are numbered from 1 in the order of the roots, and the path below the card root
    // is kept inside them. The space in the job folder Day 1 becomes a hyphen.
    const QList<QList<SourceFile>> scanned{{file("/m/A/DCIM/100CANON/X.JPG", 1)}, {file("/m/B/DCIM/100EOS/Y.JPG", 2)}};
    const auto plans = IngestPlanner::plan({"/m/A", "/m/B"}, scanned, cards, ledger);
    EXPECT_EQ(names(plans[0]), QStringList{"Day-1/Card1/DCIM/100CANON/X.JPG"});
    EXPECT_EQ(names(plans[1]), QStringList{"Day-1/Card2/DCIM/100EOS/Y.JPG"});
    EXPECT_EQ(IngestPlanner::jobFolders(plans, cards), QStringList{primary + "/Day-1"});

    // Flattening wins over cardFolders, which is still on: the Card1 level and the card's own path
    // both go.
    cards.flattenCards = true;
    EXPECT_EQ(names(IngestPlanner::plan({"/m/A"}, {scanned[0]}, cards, ledger)[0]), QStringList{"Day-1/X.JPG"});

    IngestSettings direct = settings("{original}");
    direct.layout = IngestSettings::Layout::direct;
    EXPECT_EQ(IngestPlanner::jobFolders(plans, direct), QStringList{primary});
}

TEST_F(IngestPlannerTest, CardFolderNamesFromTheCardLoseControlCharacters)
{
    IngestSettings cards = settings("{original}");
    cards.cardFolders = true;
    const auto plans =
        IngestPlanner::plan({"/m/A"}, {{file(QStringLiteral("/m/A/DCIM/100\nOK\x1b[2J/X\x07.JPG"), 1)}}, cards, ledger);
    ASSERT_EQ(plans[0].copies.size(), 1);
    for (QChar c : plans[0].copies[0].name)
        EXPECT_FALSE(c.category() == QChar::Other_Control) << plans[0].copies[0].name.toStdString();
}

// Card files, their metadata and the folder options are outside text: every name the
// planner makes from them is one clean name, never empty, hidden, cut short by a NUL, over
// 255 bytes or outside the destination.
TEST_F(IngestPlannerTest, NamesFromCardsMetadataAndOptionsAreCleanedOneWay)
{
    const QString longText(300, QLatin1Char('x'));
    const auto pmNamed = [](const QString &folderName) {
        PMFolders pm;
        pm.copyInto = PMFolders::CopyInto::named;
        pm.folderName = folderName;
        return pm;
    };
    // An empty pm or photoFolder leaves that option out. Controls are dropped, so Ga, line feed,
    // la becomes Gala. A level cleaned down to nothing disappears with its slash, so the job ../..
    // in {job}/x leaves x. photoFolder takes the place of the job folder and keeps inner spaces,
    // as in Day 2. Long names are cut to 255 bytes with the extension counted in: 251 letters and
    // .JPG.
    const struct
    {
        const char *name;
        QString file;
        QString renameTemplate;
        QString folder;
        QString job;
        std::optional<PMFolders> pm;
        std::function<QString(const SourceFile &, int)> photoFolder;
        QStringList expected;
    } rows[] = {
        {"controls in the extension", "/c/A.J\nP\x01G", "{original}", "Job", "J", {}, {}, {"Job/A.JPG"}},
        {"no extension", "/c/README", "{original}", "Job", "J", {}, {}, {"Job/README"}},
        {"extension that cleans away", "/c/A.\u2028", "{original}", "Job", "J", {}, {}, {"Job/A"}},
        {"option with a leading point", "/c/A.JPG", "{original}", "", "J", pmNamed(".Gala"), {}, {"Gala/A.JPG"}},
        {"option with a line feed", "/c/A.JPG", "{original}", "", "J", pmNamed("Ga\nla/{job}"), {}, {"Gala/J/A.JPG"}},
        {"option with a NUL", "/c/A.JPG", "{original}", "", QStringLiteral("a\u0000b"), pmNamed("{job}"), {},
         {"ab/A.JPG"}},
        {"option of dots", "/c/A.JPG", "{original}", "", "../..", pmNamed("{job}/x"), {}, {"x/A.JPG"}},
        {"photo folder leaving the destination", "/c/A.JPG", "{original}", "Job", "J", {},
         [](const SourceFile &, int) { return QStringLiteral("../../etc/.ssh"); }, {"etc/ssh/A.JPG"}},
        {"photo folder with an empty level", "/c/A.JPG", "{original}", "Job", "J", {},
         [](const SourceFile &, int) { return QStringLiteral("RAWS/ /Day 2"); }, {"RAWS/Day 2/A.JPG"}},
        {"long rendered name", "/c/A.JPG", "{job}", "Job", longText, {}, {},
         {"Job/" + QString(251, QLatin1Char('x')) + ".JPG"}},
        {"long job folder", "/c/A.JPG", "{original}", longText, "J", {}, {},
         {QString(255, QLatin1Char('x')) + "/A.JPG"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        IngestSettings options = settings(row.renameTemplate, row.folder);
        options.job = row.job;
        options.pm = row.pm;
        options.photoFolder = row.photoFolder;
        // No file is made in this test, so a row can't clash with the names of an earlier one.
        EXPECT_EQ(names(IngestPlanner::plan({"/c"}, {{file(row.file, 1)}}, options, ledger)[0]), row.expected);
    }
}

TEST_F(IngestPlannerTest, ALongNameKeepsItsClashLettersAndExtension)
{
    IngestSettings options = settings("{job}");
    options.job = QString(300, QChar(0x00E9)); // two bytes each
    // Both cards render the same 600-byte job and so clash. The letter part and the extension take
    // 6 of the 255 bytes, which leaves 249, at most 124 whole two-byte letters; a cut made after
    // adding them would lose the -A.
    const auto plans = IngestPlanner::plan({"/a", "/b"}, {{file("/a/A.JPG", 1)}, {file("/b/B.JPG", 2)}}, options, ledger);
    const QString second = QFileInfo(names(plans[1]).value(0)).fileName();
    EXPECT_TRUE(second.endsWith("-A.JPG")) << second.toStdString();
    EXPECT_LE(second.toUtf8().size(), 255);
    EXPECT_LE(QFileInfo(names(plans[0]).value(0)).fileName().toUtf8().size(), 255);

    // The job folder the window shows before anything is planned is cut the same way.
    IngestSettings longFolder = settings("{original}", QString(300, QLatin1Char('x')));
    EXPECT_EQ(IngestPlanner::jobFolders({}, longFolder), QStringList{primary + "/" + QString(255, QLatin1Char('x'))});
}

TEST_F(IngestPlannerTest, ExistingShotsCountNamesOnceWithoutSidecarsOrHiddenFiles)
{
    const QString job = temp.filePath("job");
    // A with its two photos and sidecar is one shot, B another, and C in sub the third when
    // subfolders are searched; the two hidden entries don't count.
    for (const char *name : {"A.CR3", "A.JPG", "A.CR3.xmp", "B.NEF", ".DS_Store", "sub/C.JPG", ".hidden/D.JPG"})
        touch(job + "/" + name);
    EXPECT_EQ(IngestPlanner::existingShots(job, true), 3);
    EXPECT_EQ(IngestPlanner::existingShots(job, false), 3); // A, B and the folder sub
    EXPECT_EQ(IngestPlanner::existingShots(temp.filePath("missing"), true), 0);
}

TEST_F(IngestPlannerTest, BroadFoldersAndFreeSpace)
{
    EXPECT_TRUE(IngestPlanner::isTooBroad("/"));
    EXPECT_TRUE(IngestPlanner::isTooBroad(QDir::homePath()));
    // A drive remembered for its folder, now unplugged: its own folder is still a drive's.
    const QString unplugged = QFileInfo(temp.path()).canonicalFilePath() + "/UNPLUGGED";
    // Volumes is shared by the whole process. The drive is remembered while the fake mount is
    // listed, then the real mounts come back, so at the check it is known but not mounted; a fake
    // list left in place would also reach later tests.
    QList<MountTable::Entry> mounts = Volumes::shared().mounts();
    mounts.append(fakeMount(unplugged, "exfat"));
    Volumes::shared().setFakeMounts(mounts);
    Volumes::shared().rememberDriveOf(unplugged);
    Volumes::shared().useRealMounts();
    EXPECT_TRUE(IngestPlanner::isTooBroad(unplugged));
    EXPECT_FALSE(IngestPlanner::isTooBroad(unplugged + "/DCIM"));
    EXPECT_FALSE(IngestPlanner::isTooBroad(temp.path()));
    // None of these folders exists yet, and the answer still has to be above zero, so a
    // destination can be asked about before it is made.
    EXPECT_GT(IngestPlanner::freeSpace(temp.filePath("not/yet/made")), 0);
}

TEST_F(IngestPlannerTest, aCardsClipsOfEveryVideoKindGoToItsRollBelowTheirCardPaths)
{
    IngestSettings video = settings("{original}");
    // Gives the same roll whatever it is called with; the roll stands beside Job, not in it.
    video.videoRoll = [](int, const QList<SourceFile> &) { return std::optional<QString>("Video/A-Cam/A001"); };
    // MXF, MTS and MP4 count as clips and keep their path below the card root, so clips of one
    // name from two folders don't meet. The photo goes flat into Job.
    const QList<SourceFile> card{file("/m/A/DCIM/100/X.JPG", 1), file("/m/A/CONTENTS/CLIP/C0001.MXF", 2),
                                 file("/m/A/PRIVATE/AVCHD/BDMV/STREAM/00001.MTS", 3), file("/m/A/DCIM/100/C0002.MP4", 4)};
    const auto plans = IngestPlanner::plan({"/m/A"}, {card}, video, ledger);
    QStringList planned = names(plans[0]);
    planned.sort();
    EXPECT_EQ(planned, QStringList({"Job/X.JPG", "Video/A-Cam/A001/CONTENTS/CLIP/C0001.MXF", "Video/A-Cam/A001/DCIM/100/C0002.MP4",
                                    "Video/A-Cam/A001/PRIVATE/AVCHD/BDMV/STREAM/00001.MTS"}));
}

TEST_F(IngestPlannerTest, theSidecarsOfACardsVideoFoldersTravelWithItsClips)
{
    IngestSettings video = settings("{original}");
    video.videoRoll = [](int, const QList<SourceFile> &) { return std::optional<QString>("Video/A-Cam/A001"); };
    // The XML's stem C0001M01 differs from the clip's C0001, so matching equal stems wouldn't
    // bring them together; it still has to land beside its clip.
    const QList<SourceFile> card{file("/m/A/PRIVATE/M4ROOT/CLIP/C0001.MP4", 1), file("/m/A/PRIVATE/M4ROOT/CLIP/C0001M01.XML", 2),
                                 file("/m/A/DCIM/100/X.JPG", 4)};
    const auto plans = IngestPlanner::plan({"/m/A"}, {card}, video, ledger);
    QStringList planned = names(plans[0]);
    planned.sort();
    EXPECT_EQ(planned, QStringList({"Job/X.JPG", "Video/A-Cam/A001/PRIVATE/M4ROOT/CLIP/C0001.MP4",
                                    "Video/A-Cam/A001/PRIVATE/M4ROOT/CLIP/C0001M01.XML"}));
}
