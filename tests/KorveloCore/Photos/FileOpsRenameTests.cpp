/*
 * Checks renaming in its two stages: renamePlan works out the moves for each photo without
 * touching the disk, and rename carries them out as one unit. The plan has to settle clashes
 * between the new names and with files that stay. The carrying out has to cope with swaps, with
 * names taken since the plan was made and with failures halfway, after which every file must have
 * its old name again. File contents serve as identity, since names alone can't show which file
 * ended up where.
 */
#include "KorveloCore/Photos/FileOps.h"

#include "tests/KorveloCore/Photos/FileOpsFixture.h"
#include "tests/support/FatImageMount.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using FileOpsFixture::fileContents;
using FileOpsFixture::names;
using FileOpsFixture::putFile;

// The file names each entry of a plan moves to, "-" for a photo that keeps its names.
QStringList targets(const QList<QList<FileOps::Move>> &plan)
{
    QStringList result;
    for (const QList<FileOps::Move> &entry : plan) {
        QStringList names;
        for (const FileOps::Move &move : entry)
            names.append(QFileInfo(move.to).fileName());
        result.append(names.isEmpty() ? QStringLiteral("-") : names.join(' '));
    }
    return result;
}

// The file is written before the Photo is made, so the Photo refers to a file that exists.
Photo jpeg(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes = "x")
{
    putFile(dir.filePath(name), bytes);
    return Photo(dir.filePath(name));
}

} // namespace

TEST(FileOpsRename, PlanTable)
{
    QTemporaryDir dir, other;
    const Photo a = jpeg(dir, "a.jpg");
    const Photo b = jpeg(dir, "b.jpg");
    const Photo c = jpeg(dir, "c.jpg");
    const Photo elsewhere = jpeg(other, "d.jpg");
    // These two hold the stems "Stem" and "Kept" and are not among the photos to rename, so their
    // names never come free.
    putFile(dir.filePath("Stem.jpg"), "stays");
    putFile(dir.filePath("Kept.NEF"), "stays");
    // Left by photos gone from the folder: a photo named after them would take them as its own.
    putFile(dir.filePath("Orphan.xmp"), "stays");
    putFile(dir.filePath("Memo.WAV"), "stays");

    struct Row
    {
        const char *name;
        QList<Photo> photos;
        QStringList stems;
        QStringList targets;
    };
    // Names held by photos that move away count as free, which allows the swap. A second claim on
    // a stem gets "-A": "New" twice gives New and New-A. With Stem.jpg staying, even the first
    // claim moves on, giving Stem-A and Stem-B. Slashes and colons become "-" and outer blanks go,
    // so " / " yields "-", while a stem of blanks alone leaves the photo as it is. With fewer
    // stems than photos the plan ends at the last stem.
    const Row rows[] = {
        {"swapping names", {a, b}, {"b", "a"}, {"b.jpg", "a.jpg"}},
        {"one stem twice", {a, b}, {"New", "New"}, {"New.jpg", "New-A.jpg"}},
        {"a stem held by a file that stays", {a, b}, {"Stem", "Stem"}, {"Stem-A.jpg", "Stem-B.jpg"}},
        {"claimed names ignore the folder", {a, elsewhere}, {"Same", "Same"}, {"Same.jpg", "Same-A.jpg"}},
        {"unchanged or blank stems", {a, b, c}, {"a", " / ", "  "}, {"-", "-.jpg", "-"}},
        {"cleaned stems", {a}, {"x: y "}, {"x- y.jpg"}},
        {"a photo of another kind under the stem", {a}, {"Kept"}, {"Kept-A.jpg"}},
        {"an orphan sidecar under the stem", {a}, {"Orphan"}, {"Orphan-A.jpg"}},
        {"an orphan voice memo under the stem", {a}, {"Memo"}, {"Memo-A.jpg"}},
        {"fewer stems than photos", {a, b}, {"Only"}, {"Only.jpg"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Only the plan is made here, so each row finds the folder unchanged.
        EXPECT_EQ(targets(FileOps::renamePlan(row.photos, row.stems)), row.targets);
    }
}

TEST(FileOpsRename, RecordingsKeepTheirNames)
{
    QTemporaryDir dir;
    // A recording with a name of this form refuses the new stem, and its entry in the plan holds
    // no moves.
    putFile(dir.filePath("VID_20240101_120000_00_001.insv"));
    EXPECT_EQ(targets(FileOps::renamePlan({Photo(dir.filePath("VID_20240101_120000_00_001.insv"))}, {"Wedding"})),
              QStringList{"-"});
}

TEST(FileOpsRename, AllFilesOfAPhotoMove)
{
    QTemporaryDir dir;
    // Each file contains its own old name, which shows later where a renamed file came from.
    for (const char *name : {"IMG_0001.CR3", "IMG_0001.JPG", "IMG_0001.XMP", "IMG_0001.WAV"})
        putFile(dir.filePath(name), name);
    Photo photo(dir.filePath("IMG_0001.CR3"));
    // Only the JPEG has to be attached by hand; the sidecar and the voice memo are found by their
    // stem.
    photo.setCompanionJPEG(dir.filePath("IMG_0001.JPG"));

    FileOps::rename(FileOps::renamePlan({photo}, {"Ceremony 01"}));
    EXPECT_EQ(names(dir.path()), (QStringList{"Ceremony 01.CR3", "Ceremony 01.JPG", "Ceremony 01.WAV", "Ceremony 01.XMP"}));
    EXPECT_EQ(fileContents(dir.filePath("Ceremony 01.XMP")), "IMG_0001.XMP");
}

TEST(FileOpsRename, SwapsAndCaseChangesGoThroughTemporaries)
{
    QTemporaryDir dir;
    const Photo a = jpeg(dir, "a.jpg", "first");
    const Photo b = jpeg(dir, "b.jpg", "second");
    const Photo lower = jpeg(dir, "img_0001.jpg", "third");
    // Moving a.jpg straight to b.jpg would hit a file that still has to move itself, and the
    // reverse order has the same problem. The third photo changes in letter case only.
    FileOps::rename(FileOps::renamePlan({a, b, lower}, {"b", "a", "IMG_0001"}));
    EXPECT_EQ(fileContents(dir.filePath("a.jpg")), "second");
    EXPECT_EQ(fileContents(dir.filePath("b.jpg")), "first");
    EXPECT_EQ(fileContents(dir.filePath("IMG_0001.jpg")), "third");
    EXPECT_EQ(names(dir.path()), (QStringList{"IMG_0001.jpg", "a.jpg", "b.jpg"}));
}

TEST(FileOpsRename, ANameTakenAfterPlanningUndoesEverything)
{
    QTemporaryDir dir;
    const Photo a = jpeg(dir, "a.jpg", "A");
    const Photo b = jpeg(dir, "b.jpg", "B");
    const Photo c = jpeg(dir, "c.jpg", "C");
    const auto plan = FileOps::renamePlan({a, b, c}, {"x", "y", "z"});
    // The plan found y.jpg free, so the clash can be noticed only while the moves are carried out.
    putFile(dir.filePath("y.jpg"), "newcomer");
    try {
        FileOps::rename(plan);
        FAIL() << "a rename that would replace a file must be refused";
    } catch (const FileOps::Failure &failure) {
        EXPECT_EQ(failure.kind(), FileOps::Failure::Kind::exists);
        EXPECT_STREQ(failure.what(), "y.jpg already exists");
    }
    // The move of a.jpg to x.jpg is part of the same plan and must not survive the failure of the
    // second photo.
    EXPECT_EQ(names(dir.path()), (QStringList{"a.jpg", "b.jpg", "c.jpg", "y.jpg"}));
    EXPECT_EQ(fileContents(dir.filePath("a.jpg")), "A");
    EXPECT_EQ(fileContents(dir.filePath("y.jpg")), "newcomer");
}

TEST(FileOpsRename, AFailingMiddleStepLeavesEveryNameAsItWas)
{
    QTemporaryDir dir;
    const Photo a = jpeg(dir, "a.jpg", "A");
    const Photo b = jpeg(dir, "b.jpg", "B");
    const Photo c = jpeg(dir, "c.jpg", "C");
    // The names form a ring: a to c, b to a, c to b. No order of direct renames could work, and
    // the photo that fails stands in the middle.
    const auto plan = FileOps::renamePlan({a, b, c}, {"c", "a", "b"});
    // Declared after the folder, so it is destroyed before the folder is removed.
    const FileOpsFixture::Immutable guard(dir.filePath("b.jpg")); // can be neither renamed nor removed
    if (!guard.isSet())
        GTEST_SKIP() << "chattr +i is refused here";
    try {
        FileOps::rename(plan);
        FAIL() << "an immutable file can't be renamed";
    } catch (const FileOps::Failure &failure) {
        EXPECT_EQ(failure.kind(), FileOps::Failure::Kind::failed);
        // The message names the file that could not be moved, not the name it was to get.
        EXPECT_STREQ(failure.what(), "b.jpg: Operation not permitted");
    }
    EXPECT_EQ(names(dir.path()), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(fileContents(dir.filePath("a.jpg")), "A");
    EXPECT_EQ(fileContents(dir.filePath("c.jpg")), "C");
}

TEST(FileOpsRename, EmptyPlanDoesNothing)
{
    EXPECT_NO_THROW(FileOps::rename({}));
    // Entries without moves come from photos that keep their names, and count as nothing to do.
    EXPECT_NO_THROW(FileOps::rename({{}, {}}));
}

// A change of letter case alone, on the file systems of memory cards: names are looked up
// without regard to case there, so the new name must not be taken for the old file.
TEST(FileOpsRename, LetterCaseAloneOnACardsFileSystem)
{
    for (const FatImageMount::Kind kind : {FatImageMount::Kind::vfat, FatImageMount::Kind::exfat}) {
        SCOPED_TRACE(kind == FatImageMount::Kind::vfat ? "vfat" : "exfat");
        FatImageMount card(kind);
        // Skipping returns from the whole test, so a first kind that can't be mounted also ends
        // the try of the second.
        if (!card.isMounted())
            GTEST_SKIP() << card.reason().toStdString();
        putFile(card.filePath("img_0001.jpg"), "picture");
        putFile(card.filePath("img_0001.xmp"), "<x/>");
        putFile(card.filePath("img_0002.jpg"), "other");
        const QList<Photo> photos{Photo(card.filePath("img_0001.jpg")), Photo(card.filePath("img_0002.jpg"))};
        const QList<QList<FileOps::Move>> plan = FileOps::renamePlan(photos, {"IMG_0001", "img_0002"});
        ASSERT_EQ(plan.size(), 2);
        ASSERT_EQ(plan[0].size(), 2) << "the photo and its sidecar";
        // The stem of the second photo is the same to the letter, so there is nothing to move.
        EXPECT_TRUE(plan[1].isEmpty());
        FileOps::rename(plan);
        QStringList names = QDir(card.path()).entryList(QDir::Files);
        // Sorting without regard to case gives a fixed order, whichever case the card reports for
        // the names.
        names.sort(Qt::CaseInsensitive);
        ASSERT_EQ(names.size(), 3);
        EXPECT_EQ(names[0], "IMG_0001.jpg");
        // Only the stem of the sidecar is fixed here; the case of its extension is left open, and
        // the name as listed is used to read it below.
        EXPECT_TRUE(names[1].startsWith("IMG_0001.")) << names[1].toStdString();
        EXPECT_EQ(names[2], "img_0002.jpg");
        EXPECT_EQ(fileContents(card.filePath("IMG_0001.jpg")), "picture");
        EXPECT_EQ(fileContents(card.filePath(names[1])), "<x/>");
    }
}
