/*
 * Checks copying, moving, trashing and deleting a photo together with the files that belong to it.
 * companions decides which files travel and in what order, freeStem finds a name that keeps photos
 * apart, and copy uses both while a set of taken names, handed from call to call, stops one run
 * from clashing with itself. The failure tests demand all or nothing: the new files arrive first,
 * old ones are replaced only afterwards, and an error at either stage leaves the target as it was.
 * Small mounted volumes provide full disks, moves between file systems and places without a Trash.
 */
#include "KorveloCore/Photos/FileOps.h"
#include "KorveloCore/Photos/FileOpsFaults.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "Platform/Files/Trash.h"

#include "tests/KorveloCore/Photos/FileOpsFixture.h"
#include "tests/support/Insta360Trailer.h"
#include "tests/support/TmpfsMount.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using FileOpsFixture::fileContents;
using FileOpsFixture::inode;
using FileOpsFixture::names;
using FileOpsFixture::putFile;

// Keeps the order of the paths, unlike names, which sorts; the travel order can be checked only
// with this one.
QStringList fileNames(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths)
        result.append(QFileInfo(path).fileName());
    return result;
}

// IMG_0001.CR3 with its JPEG, sidecar, an extra file and a voice memo.
Photo rawWithEverything(const QTemporaryDir &dir)
{
    // Each file holds its own name as contents, so it can be recognised after a copy or a move.
    for (const char *name : {"IMG_0001.CR3", "IMG_0001.JPG", "IMG_0001.XMP", "IMG_0001.WAV", "IMG_0001.extra"})
        putFile(dir.filePath(name), name);
    Photo photo(dir.filePath("IMG_0001.CR3"));
    // The JPEG and the extra file must be attached to the photo; the sidecar and the memo are
    // found on disk by the stem.
    photo.setCompanionJPEG(dir.filePath("IMG_0001.JPG"));
    photo.setExtraFiles({dir.filePath("IMG_0001.extra")});
    return photo;
}

// The home Trash outlives a single test, so files put there stay visible to the tests that follow.
QString trashFiles()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
}

} // namespace

TEST(FileOps, PairingTexts)
{
    // Each pairing must survive the way to text and back, since the text is what can be turned
    // into a pairing again.
    for (FileOps::Pairing pairing : FileOps::allPairings())
        EXPECT_EQ(FileOps::pairingFromString(FileOps::toString(pairing)), pairing);
    EXPECT_EQ(FileOps::toString(FileOps::Pairing::jpegOnly), "Process only the JPEG files");
    EXPECT_EQ(FileOps::pairingFromString("Process everything"), std::nullopt);
}

TEST(FileOps, CompanionsInTravelOrder)
{
    QTemporaryDir dir;
    const Photo photo = rawWithEverything(dir);
    // The main file leads, followed by the JPEG, the extra files, the sidecar and last the memo,
    // which comes along only when the final argument is true.
    EXPECT_EQ(fileNames(FileOps::companions(photo, FileOps::Pairing::both, true)),
              (QStringList{"IMG_0001.CR3", "IMG_0001.JPG", "IMG_0001.extra", "IMG_0001.XMP", "IMG_0001.WAV"}));
    // Leaving out the RAW does not drop the extra file or the sidecar; they go with the JPEG.
    EXPECT_EQ(fileNames(FileOps::companions(photo, FileOps::Pairing::jpegOnly, false)),
              (QStringList{"IMG_0001.JPG", "IMG_0001.extra", "IMG_0001.XMP"}));
    EXPECT_EQ(fileNames(FileOps::companions(photo, FileOps::Pairing::rawOnly, true)).first(), "IMG_0001.CR3");

    const Photo jpeg(dir.filePath("IMG_0001.JPG"));
    // A photo that is a JPEG itself has nothing to choose between, so even the RAW-only pairing
    // returns it.
    for (FileOps::Pairing pairing : FileOps::allPairings())
        EXPECT_EQ(fileNames(FileOps::companions(jpeg, pairing, false)), (QStringList{"IMG_0001.JPG", "IMG_0001.XMP"}));

    // Files that are gone are left out; a lower-case memo is found too.
    QFile::remove(dir.filePath("IMG_0001.extra"));
    QFile::remove(dir.filePath("IMG_0001.XMP"));
    QFile::rename(dir.filePath("IMG_0001.WAV"), dir.filePath("IMG_0001.wav"));
    // No JPEG is attached this time, although IMG_0001.JPG is still on disk. JPEG-only then falls
    // back to the RAW, so a photo never ends up with no main file.
    Photo lone(dir.filePath("IMG_0001.CR3"));
    lone.setExtraFiles({dir.filePath("IMG_0001.extra")});
    EXPECT_EQ(fileNames(FileOps::companions(lone, FileOps::Pairing::jpegOnly, true)), (QStringList{"IMG_0001.CR3", "IMG_0001.wav"}));
}

TEST(FileOps, Letters)
{
    // Counting has no zero digit: after the 26 single letters come 26 x 26 pairs, so 26 is "AA",
    // 701 is the last pair "ZZ" and 702 starts three letters.
    const std::pair<qint64, const char *> rows[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto &[n, text] : rows)
        EXPECT_EQ(FileOps::letters(n), text) << n;
}

TEST(FileOps, FreeStemKeepsPhotosApart)
{
    QTemporaryDir dir;
    putFile(dir.filePath("X.jpg"));
    putFile(dir.filePath("a.cr3"));
    putFile(dir.filePath("Notes.txt"));
    const QSet<QString> none;
    EXPECT_EQ(FileOps::freeStem("X", {"jpg"}, dir.path(), none), "X-A");
    // With no extensions there is no file to place, so the stem comes back unchanged although
    // X.jpg exists.
    EXPECT_EQ(FileOps::freeStem("X", {}, dir.path(), none), "X");
    // A file of no extension is named by its stem alone, never "Notes-A."
    putFile(dir.filePath("README"));
    EXPECT_EQ(FileOps::freeStem("README", {""}, dir.path(), none), "README-A");
    // Taken names are kept in lower case, so "LICENSE" clashes with "license" even though the
    // folder has no such file.
    EXPECT_EQ(FileOps::freeStem("LICENSE", {""}, dir.path(), {"license"}), "LICENSE-A");
    // Y and Y-A are both claimed, the second as "y-a.jpg", so the search goes on to B.
    EXPECT_EQ(FileOps::freeStem("Y", {"jpg"}, dir.path(), {"y.jpg", "y-a.jpg"}), "Y-B");
    // A photo-kind file of the same stem, of any kind and letter case, takes the stem:
    // A.NEF beside a.cr3 would be one photo to the scan, sharing one sidecar.
    EXPECT_EQ(FileOps::freeStem("A", {"NEF", "XMP"}, dir.path(), none), "A-A");
    // A claimed name blocks the stem just as a file on disk does, even with another photo
    // extension.
    EXPECT_EQ(FileOps::freeStem("B", {"JPG"}, dir.path(), {"b.cr3"}), "B-A");
    EXPECT_EQ(FileOps::freeStem("Notes", {"JPG"}, dir.path(), none), "Notes") << "a text file is no photo";
    // A sidecar or memo left without its photo would become the copy's own.
    putFile(dir.filePath("orphan.XMP"));
    putFile(dir.filePath("memo.wav"));
    EXPECT_EQ(FileOps::freeStem("Orphan", {"JPG"}, dir.path(), none), "Orphan-A");
    EXPECT_EQ(FileOps::freeStem("Memo", {"JPG"}, dir.path(), none), "Memo-A");
}

TEST(FileOps, CopyUnderANewStem)
{
    QTemporaryDir source, target;
    putFile(source.filePath("IMG_0001.CR3"), "raw");
    putFile(source.filePath("IMG_0001.XMP"), "xmp");
    putFile(source.filePath("clip.MP4"), "video");
    // This sidecar adds its extension to the full file name, where IMG_0001.XMP replaces the
    // extension. Each form has to be kept under the new stem, or the copy would lose its sidecar.
    putFile(source.filePath("clip.MP4.xmp"), "clip xmp");
    QSet<QString> taken;

    const FileOps::CopyOptions options;
    EXPECT_EQ(FileOps::copy(Photo(source.filePath("IMG_0001.CR3")), target.path(), "Event 001", options, taken),
              target.filePath("Event 001.CR3"));
    EXPECT_EQ(FileOps::copy(Photo(source.filePath("clip.MP4"), source.filePath("clip.MP4.xmp")), target.path(), "Event 002",
                            options, taken),
              target.filePath("Event 002.MP4"));
    EXPECT_EQ(names(target.path()), (QStringList{"Event 001.CR3", "Event 001.XMP", "Event 002.MP4", "Event 002.MP4.xmp"}));
    EXPECT_EQ(fileContents(target.filePath("Event 002.MP4.xmp")), "clip xmp");
    EXPECT_EQ(fileContents(source.filePath("IMG_0001.CR3")), "raw") << "a copy leaves the original";
    // The copy records its names in lower case, the form in which later calls look them up.
    EXPECT_TRUE(taken.contains("event 001.cr3"));
}

TEST(FileOps, CopyCleansTheStem)
{
    QTemporaryDir source, target;
    putFile(source.filePath("IMG_0001.JPG"));
    QSet<QString> taken;
    const Photo photo(source.filePath("IMG_0001.JPG"));
    // Slash and colon each become "-" and the blank at the end goes, so "a/b: c " turns into "a-b-
    // c".
    EXPECT_EQ(FileOps::copy(photo, target.path(), "a/b: c ", {}, taken), target.filePath("a-b- c.JPG"));
    EXPECT_EQ(FileOps::copy(photo, target.filePath("other"), "   ", {}, taken), target.filePath("other/IMG_0001.JPG"))
        << "a blank stem falls back to the old one, and missing folders are made";
}

TEST(FileOps, CopyNamesAvoidEachOtherInOneRun)
{
    QTemporaryDir source, target;
    putFile(source.filePath("a.jpg"));
    putFile(source.filePath("b.jpg"));
    // Holds the plain stem from the start, so the first copy gets "-A" and the second, finding
    // that claimed as well, gets "-B".
    putFile(target.filePath("X.jpg"), "keep");
    QSet<QString> taken;
    EXPECT_EQ(FileOps::copy(Photo(source.filePath("a.jpg")), target.path(), "X", {}, taken), target.filePath("X-A.jpg"));
    EXPECT_EQ(FileOps::copy(Photo(source.filePath("b.jpg")), target.path(), "X", {}, taken), target.filePath("X-B.jpg"));
    EXPECT_EQ(fileContents(target.filePath("X.jpg")), "keep");
}

TEST(FileOps, CopyNeverMakesTwoPhotosOfOneStem)
{
    QTemporaryDir source, target;
    putFile(source.filePath("A.NEF"), "nikon");
    putFile(target.filePath("A.CR3"), "canon");
    QSet<QString> taken;
    // Without a new stem the photo keeps its own. A.NEF would replace nothing, but beside A.CR3
    // the two would share a stem, so the copy moves aside.
    EXPECT_EQ(FileOps::copy(Photo(source.filePath("A.NEF")), target.path(), std::nullopt, {}, taken), target.filePath("A-A.NEF"));
}

TEST(FileOps, RecordingsKeepTheirStem)
{
    QTemporaryDir source, target;
    putFile(source.filePath("VID_20240101_120000_00_001.insv"));
    // Of the two recordings only the first holds on to its stem; this one, with the trailer
    // written here, accepts the new one.
    Insta360Trailer::write(source.filePath("trip.lrv"), {{1, Insta360Trailer::textField(54, "1_flat")}});
    QSet<QString> taken;
    EXPECT_EQ(FileOps::copy(Photo(source.filePath("VID_20240101_120000_00_001.insv")), target.path(), "Wedding", {}, taken),
              target.filePath("VID_20240101_120000_00_001.insv"));
    EXPECT_EQ(FileOps::copy(Photo(source.filePath("trip.lrv")), target.path(), "Wedding", {}, taken),
              target.filePath("Wedding.lrv"));
}

TEST(FileOps, JpegOnlyGivesTheJpeg)
{
    QTemporaryDir source, target;
    const Photo photo = rawWithEverything(source);
    FileOps::CopyOptions options;
    options.pairing = FileOps::Pairing::jpegOnly;
    options.copyWAV = false;
    QSet<QString> taken;
    // The path returned is that of the main file copied, here the JPEG, and not that of the
    // photo's RAW.
    EXPECT_EQ(FileOps::copy(photo, target.path(), "Pick", options, taken), target.filePath("Pick.JPG"));
    EXPECT_EQ(names(target.path()), (QStringList{"Pick.JPG", "Pick.XMP", "Pick.extra"}));
}

TEST(FileOps, ACopyReportsTheFilesItTookAndNoneItFoundThere)
{
    QTemporaryDir source, target;
    const Photo photo = rawWithEverything(source);
    putFile(target.filePath("Pick.CR3"), "another photo's raw");
    FileOps::CopyOptions options;
    options.pairing = FileOps::Pairing::jpegOnly;
    options.copyWAV = false;
    // With overwriting on, the stem is not moved aside for Pick.CR3. That RAW has the name this
    // photo's own would get, but was not written by this copy, so it must be neither reported nor
    // touched.
    options.overwrite = true;
    QSet<QString> taken;
    const FileOps::Copied copied = FileOps::copyReporting(photo, target.path(), "Pick", options, taken);
    EXPECT_EQ(copied.main, target.filePath("Pick.JPG"));
    // The pairs of source and target come in the order in which the files travel.
    EXPECT_EQ(copied.files, (QList<FileOps::Move>{{source.filePath("IMG_0001.JPG"), target.filePath("Pick.JPG")},
                                                  {source.filePath("IMG_0001.extra"), target.filePath("Pick.extra")},
                                                  {source.filePath("IMG_0001.XMP"), target.filePath("Pick.XMP")}}));
    EXPECT_EQ(fileContents(target.filePath("Pick.CR3")), "another photo's raw");
}

TEST(FileOps, MoveWithinAVolumeRenames)
{
    QTemporaryDir dir;
    const Photo photo = rawWithEverything(dir);
    // Taken before the move, because the old path no longer exists afterwards.
    const ino_t before = inode(dir.filePath("IMG_0001.CR3"));
    FileOps::CopyOptions options;
    options.move = true;
    QSet<QString> taken;
    EXPECT_EQ(FileOps::copy(photo, dir.filePath("moved"), "Moved", options, taken), dir.filePath("moved/Moved.CR3"));
    EXPECT_EQ(inode(dir.filePath("moved/Moved.CR3")), before) << "renamed, not copied";
    EXPECT_EQ(names(dir.filePath("moved")),
              (QStringList{"Moved.CR3", "Moved.JPG", "Moved.WAV", "Moved.XMP", "Moved.extra"}));
    // The target folder lies inside the source folder and is the only thing left there, so all
    // five files have gone.
    EXPECT_EQ(names(dir.path()), QStringList{"moved"});
}

TEST(FileOps, MoveAcrossVolumesCopiesThenTrashesTheOriginals)
{
    // A mounted volume is a file system of its own, and a rename can't cross from one to another.
    TmpfsMount volume(1 << 20);
    if (!volume.isMounted())
        GTEST_SKIP() << volume.reason().toStdString();
    // Placed in the home folder so that the originals go to the home Trash; a temporary folder may
    // be on a volume with a Trash of its own.
    QTemporaryDir source(QDir::homePath() + "/move-XXXXXX");
    putFile(source.filePath("DSC_7.NEF"), "nef bytes");
    putFile(source.filePath("DSC_7.XMP"), "xmp bytes");
    FileOps::CopyOptions options;
    options.move = true;
    QSet<QString> taken;
    EXPECT_EQ(FileOps::copy(Photo(source.filePath("DSC_7.NEF")), volume.path(), std::nullopt, options, taken),
              volume.filePath("DSC_7.NEF"));
    EXPECT_EQ(fileContents(volume.filePath("DSC_7.NEF")), "nef bytes");
    EXPECT_TRUE(names(source.path()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(trashFiles() + "/DSC_7.NEF"));
}

TEST(FileOps, CopyIntoItsOwnFolder)
{
    QTemporaryDir dir;
    putFile(dir.filePath("IMG_5.JPG"), "photo");
    putFile(dir.filePath("IMG_5.XMP"), "xmp");
    const Photo photo(dir.filePath("IMG_5.JPG"));
    QSet<QString> taken;
    // The photo's own file holds the name, so the copy is set apart like any other clash, and its
    // sidecar follows the new stem.
    EXPECT_EQ(FileOps::copy(photo, dir.path(), std::nullopt, {}, taken), dir.filePath("IMG_5-A.JPG"));
    EXPECT_EQ(fileContents(dir.filePath("IMG_5-A.XMP")), "xmp");

    FileOps::CopyOptions overwrite;
    overwrite.overwrite = true;
    // Source and target are now the same file. Replacing it must not remove the original, so both
    // the photo and the earlier copy have to be there afterwards.
    EXPECT_EQ(FileOps::copy(photo, dir.path(), std::nullopt, overwrite, taken), dir.filePath("IMG_5.JPG"));
    EXPECT_EQ(names(dir.path()), (QStringList{"IMG_5-A.JPG", "IMG_5-A.XMP", "IMG_5.JPG", "IMG_5.XMP"}));
}

TEST(FileOps, AFailedCopyLeavesNoTrace)
{
    QTemporaryDir source, target;
    putFile(source.filePath("IMG_1.CR3"), "raw");
    QDir(source.path()).mkdir("IMG_1.XMP"); // a sidecar that can't be read as a file
    QSet<QString> taken;
    // The RAW comes before the sidecar in travel order, so the failure strikes after one file has
    // been copied, and that one has to be taken away again.
    EXPECT_THROW(FileOps::copy(Photo(source.filePath("IMG_1.CR3")), target.path(), "New", {}, taken), VerifiedCopy::Failure);
    EXPECT_TRUE(names(target.path()).isEmpty());
    EXPECT_EQ(names(source.path()), (QStringList{"IMG_1.CR3", "IMG_1.XMP"}));
}

TEST(FileOps, AFullVolumeStopsTheCopyCleanly)
{
    TmpfsMount volume(64 * 1024);
    if (!volume.isMounted())
        GTEST_SKIP() << volume.reason().toStdString();
    QTemporaryDir source;
    putFile(source.filePath("IMG_2.JPG"), "small");
    // Four times the size of the volume, while the JPEG of 5 bytes fits. The first file therefore
    // succeeds and the second runs out of space.
    putFile(source.filePath("IMG_2.XMP"), QByteArray(256 * 1024, 'x'));
    QSet<QString> taken;
    EXPECT_THROW(FileOps::copy(Photo(source.filePath("IMG_2.JPG")), volume.path(), std::nullopt, {}, taken),
                 VerifiedCopy::Failure);
    EXPECT_TRUE(names(volume.path()).isEmpty());
}

TEST(FileOps, AFullVolumeNamesTheFileNotItsTemporary)
{
    TmpfsMount volume(64 * 1024);
    if (!volume.isMounted())
        GTEST_SKIP() << volume.reason().toStdString();
    QTemporaryDir source;
    putFile(source.filePath("IMG_7.JPG"), QByteArray(256 * 1024, 'x'));
    putFile(volume.filePath("IMG_7.JPG"), "old");
    const struct
    {
        const char *name;
        bool overwrite;
        std::optional<QString> stem;
        QString target;
    } rows[] = {
        {"new name", false, "New", volume.filePath("New.JPG")},
        {"replacing", true, std::nullopt, volume.filePath("IMG_7.JPG")},
    };
    for (const auto &row : rows) {
        FileOps::CopyOptions options;
        options.overwrite = row.overwrite;
        // A fresh set for each row, so names claimed by a failed copy can't influence the next.
        QSet<QString> taken;
        try {
            FileOps::copy(Photo(source.filePath("IMG_7.JPG")), volume.path(), row.stem, options, taken);
            // Records the failure without leaving the test, so the checks below and the other row
            // still run.
            ADD_FAILURE() << row.name << ": the copy should have failed";
        } catch (const VerifiedCopy::Failure &failure) {
            EXPECT_EQ(failure.url(), row.target) << row.name;
            EXPECT_EQ(QString::fromUtf8(failure.what()), "Couldn't write " + row.target + ": No space left on device")
                << row.name;
        }
        // The old photo is untouched and no partly written file remains, even where it was to be
        // replaced.
        EXPECT_EQ(names(volume.path()), QStringList{"IMG_7.JPG"}) << row.name;
        EXPECT_EQ(fileContents(volume.filePath("IMG_7.JPG")), "old") << row.name;
    }
}

TEST(FileOps, OverwriteReplacesOnlyOnceTheNewFilesAreIn)
{
    QTemporaryDir source, target;
    putFile(source.filePath("IMG_3.JPG"), "new jpeg");
    putFile(source.filePath("IMG_3.XMP"), "new xmp");
    // Only the JPEG has a predecessor: one file is replaced and the sidecar is simply added.
    putFile(target.filePath("IMG_3.JPG"), "old jpeg");
    FileOps::CopyOptions overwrite;
    overwrite.overwrite = true;
    QSet<QString> taken;
    EXPECT_EQ(FileOps::copy(Photo(source.filePath("IMG_3.JPG")), target.path(), std::nullopt, overwrite, taken),
              target.filePath("IMG_3.JPG"));
    EXPECT_EQ(fileContents(target.filePath("IMG_3.JPG")), "new jpeg");
    EXPECT_EQ(names(target.path()), (QStringList{"IMG_3.JPG", "IMG_3.XMP"})) << "no temporaries left";
    EXPECT_EQ(fileContents(trashFiles() + "/IMG_3.JPG"), "old jpeg") << "the replaced file can be taken back";
}

TEST(FileOps, OverwriteThatFailsKeepsTheOldFiles)
{
    QTemporaryDir source, target;
    putFile(source.filePath("IMG_4.CR3"), "new raw");
    QDir(source.path()).mkdir("IMG_4.XMP"); // fails to copy, after the RAW has arrived
    // Both old files have counterparts in the source. Replacing the RAW as soon as it arrived
    // would leave a new RAW beside an old sidecar once the sidecar fails.
    putFile(target.filePath("IMG_4.CR3"), "old raw");
    putFile(target.filePath("IMG_4.XMP"), "old xmp");
    FileOps::CopyOptions overwrite;
    overwrite.overwrite = true;
    QSet<QString> taken;
    EXPECT_THROW(FileOps::copy(Photo(source.filePath("IMG_4.CR3")), target.path(), std::nullopt, overwrite, taken),
                 VerifiedCopy::Failure);
    EXPECT_EQ(names(target.path()), (QStringList{"IMG_4.CR3", "IMG_4.XMP"}));
    EXPECT_EQ(fileContents(target.filePath("IMG_4.CR3")), "old raw");
    EXPECT_EQ(fileContents(target.filePath("IMG_4.XMP")), "old xmp");
}

TEST(FileOps, OverwriteWhoseSwapFailsPutsEveryOldFileBackFromTheTrash)
{
    // Failing at the JPEG stops the swap at its first file. Failing at the sidecar comes after the
    // JPEG has had its turn, so a replacement already made has to be undone too.
    for (const QString failing : {"IMG_5.JPG", "IMG_5.XMP"}) {
        SCOPED_TRACE(qPrintable(failing));
        QTemporaryDir source, target;
        putFile(source.filePath("IMG_5.JPG"), "new jpeg");
        putFile(source.filePath("IMG_5.XMP"), "new xmp");
        putFile(target.filePath("IMG_5.JPG"), "old jpeg");
        putFile(target.filePath("IMG_5.XMP"), "old xmp");
        // Gives an input/output error for names that end in the chosen one and 0 for others. It is
        // declared inside the loop, so each pass has its own fault and the next one starts without
        // it.
        const FileOpsFaults::Scope faults({[&](const QString &name) { return name.endsWith(failing) ? EIO : 0; }});
        FileOps::CopyOptions overwrite;
        overwrite.overwrite = true;
        QSet<QString> taken;
        try {
            FileOps::copy(Photo(source.filePath("IMG_5.JPG")), target.path(), std::nullopt, overwrite, taken);
            ADD_FAILURE() << "the copy should have failed";
        } catch (const FileOps::Failure &failure) {
            EXPECT_EQ(failure.url(), target.filePath(failing));
        }
        EXPECT_EQ(names(target.path()), (QStringList{"IMG_5.JPG", "IMG_5.XMP"})) << "no temporaries left";
        EXPECT_EQ(fileContents(target.filePath("IMG_5.JPG")), "old jpeg");
        EXPECT_EQ(fileContents(target.filePath("IMG_5.XMP")), "old xmp");
        // Putting an old file back has to take it out of the Trash; a copy of it would leave a
        // second one there.
        EXPECT_TRUE(QDir(trashFiles()).entryList(QDir::Files).filter("IMG_5").isEmpty()) << "an old file stayed in the Trash";
    }
}

TEST(FileOps, OverwriteOnAVolumeWithoutTrash)
{
    TmpfsMount volume(1 << 20);
    if (!volume.isMounted())
        GTEST_SKIP() << volume.reason().toStdString();
    // A plain file under the name of the user's Trash folder on this volume keeps that folder from
    // being made.
    putFile(volume.filePath(QString(".Trash-%1").arg(::getuid())), "no trash can be made here");
    putFile(volume.filePath("IMG_6.JPG"), "old");
    QTemporaryDir source;
    putFile(source.filePath("IMG_6.JPG"), "new");
    FileOps::CopyOptions overwrite;
    overwrite.overwrite = true;
    QSet<QString> taken;
    // Without a Trash the old file can't be kept, and the overwrite still goes through instead of
    // failing.
    FileOps::copy(Photo(source.filePath("IMG_6.JPG")), volume.path(), std::nullopt, overwrite, taken);
    EXPECT_EQ(fileContents(volume.filePath("IMG_6.JPG")), "new");
    EXPECT_EQ(names(volume.path()), (QStringList{QString(".Trash-%1").arg(::getuid()), "IMG_6.JPG"}));
}

TEST(FileOps, TrashAndDelete)
{
    // In the home folder, so that the files land in the home Trash, where the test looks for them.
    QTemporaryDir dir(QDir::homePath() + "/trash-XXXXXX");
    const Photo photo = rawWithEverything(dir);
    // Shares the stem but is neither attached nor a sidecar or memo, so it must survive both ways
    // of removal.
    putFile(dir.filePath("IMG_0001.txt"), "not the photo's");
    // The list returned holds the photos that could not be trashed; empty means that all went.
    EXPECT_TRUE(FileOps::trash({photo}).isEmpty());
    EXPECT_EQ(names(dir.path()), QStringList{"IMG_0001.txt"});
    EXPECT_EQ(fileContents(trashFiles() + "/IMG_0001.WAV"), "IMG_0001.WAV");

    // The first set is in the Trash by now, so the same files are written anew for the permanent
    // removal.
    const Photo other = rawWithEverything(dir);
    FileOps::deleteImmediately({other});
    EXPECT_EQ(names(dir.path()), QStringList{"IMG_0001.txt"});
}

TEST(FileOps, TrashOnAVolumeWithoutOne)
{
    TmpfsMount volume(1 << 20);
    if (!volume.isMounted())
        GTEST_SKIP() << volume.reason().toStdString();
    putFile(volume.filePath(QString(".Trash-%1").arg(::getuid())), "in the way");
    putFile(volume.filePath("a.JPG"), "a");
    putFile(volume.filePath("a.XMP"), "xmp");
    // A volume without a Trash is no exception here: the photo comes back to the caller, who can
    // then choose to delete it. Its sidecar stays as well, so the two are not parted.
    const QList<Photo> left = FileOps::trash({Photo(volume.filePath("a.JPG"))});
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().url(), volume.filePath("a.JPG"));
    EXPECT_EQ(fileContents(volume.filePath("a.XMP")), "xmp");

    try {
        // Goes to the Trash directly to get the raw error, which isNoTrash has to tell from other
        // failures such as a name that already exists.
        Trash::moveToTrash(volume.filePath("a.JPG"));
        FAIL();
    } catch (const std::exception &error) {
        EXPECT_TRUE(FileOps::isNoTrash(error));
    }
    EXPECT_FALSE(FileOps::isNoTrash(FileOps::Failure::exists("/a/b.jpg")));
}

TEST(FileOps, DeleteReportsTheFileThatStays)
{
    QTemporaryDir dir;
    putFile(dir.filePath("keep.JPG"), "kept");
    // Declared after the folder, so it ends before the folder is removed.
    const FileOpsFixture::Immutable guard(dir.filePath("keep.JPG"));
    if (!guard.isSet())
        GTEST_SKIP() << "chattr +i is refused here";
    try {
        FileOps::deleteImmediately({Photo(dir.filePath("keep.JPG"))});
        FAIL() << "an immutable file can't be removed";
    } catch (const FileOps::Failure &failure) {
        EXPECT_EQ(failure.kind(), FileOps::Failure::Kind::failed);
        // The text has the file name without its folder, followed by the system's reason.
        EXPECT_STREQ(failure.what(), "keep.JPG: Operation not permitted");
    }
}

TEST(FileOps, Volumes)
{
    QTemporaryDir dir;
    putFile(dir.filePath("a.jpg"));
    // A file not yet written has a volume too, that of its folder, so a target can be compared
    // before anything is copied. Where the folder is missing as well, there is no answer.
    EXPECT_EQ(FileOps::volume(dir.filePath("a.jpg")), FileOps::volume(dir.filePath("not yet.jpg")));
    EXPECT_EQ(FileOps::volume("/no/such/folder/x.jpg"), std::nullopt);
    EXPECT_TRUE(FileOps::isMounted("/"));
    // True only for the place where a volume is mounted, not for an ordinary folder on it.
    EXPECT_FALSE(FileOps::isMounted(dir.path()));

    TmpfsMount volume(1 << 20);
    if (!volume.isMounted())
        GTEST_SKIP() << volume.reason().toStdString() << "; a mounted volume of its own is not tried";
    // The volume is given as the path at which it is mounted.
    EXPECT_EQ(FileOps::volume(volume.filePath("x.jpg")), volume.path());
    EXPECT_NE(FileOps::volume(volume.filePath("x.jpg")), FileOps::volume(dir.filePath("a.jpg")));
    EXPECT_TRUE(FileOps::isMounted(volume.path()));
}
