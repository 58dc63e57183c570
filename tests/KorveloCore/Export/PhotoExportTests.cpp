/*
 * Runs whole batches through PhotoExport::run and checks the files written, the failures, the
 * skipped count and the progress. The fixture supplies a temporary folder, the drive list and a
 * record of the progress calls. An unplugged drive is imitated with a made-up mount table, while
 * full and read-only drives are real tmpfs mounts. One photo's failure is expected to end up in
 * the result and not to stop the batch.
 */
#include "KorveloCore/Export/PhotoExport.h"

#include "KorveloCore/Support/FileName.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PhotoExportTest : public ::testing::Test
{
protected:
    QString photo(const QString &subfolder, const QString &name)
    {
        const QString folder = dir.filePath(subfolder);
        QDir().mkpath(folder);
        return Fixtures::writeJpeg(folder, name);
    }
    // An empty stem falls back to the source file's own name, and a missing folder stands for a
    // photo with nowhere to go.
    PhotoExport::Item item(const QString &path, const std::optional<QString> &folder, const QString &stem = {})
    {
        return {Photo(path), folder, stem.isEmpty() ? FileName::stem(path) : stem, {}, {}, FramePlacement::centre()};
    }
    // Progress is added to the list and not cleared, so a test that runs several batches has to
    // check it after the first.
    PhotoExport::Result run(const QList<PhotoExport::Item> &items, bool skip = false)
    {
        return PhotoExport::run(items, ExportSettings(), skip, volumes, [&](qsizetype done) { progress << done; });
    }
    // Hidden files are listed so that a leftover temporary file can't go unnoticed. In name order
    // "-" comes before ".", which puts IMG_0001-A.jpg ahead of IMG_0001.jpg.
    QStringList namesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir;
    Defaults settings;
    // Built from `settings`, which must stay declared above it because members are initialised in
    // the order of their declaration.
    Volumes volumes{settings};
    QList<qsizetype> progress;
};

} // namespace

TEST_F(PhotoExportTest, OneNameFromTwoFoldersGetsALetterAndSkippingCountsTheSecond)
{
    const QString out = dir.filePath("Out");
    const QList<PhotoExport::Item> items{item(photo("a", "IMG_0001.jpg"), out), item(photo("b", "IMG_0001.jpg"), out)};

    const PhotoExport::Result numbered = run(items);
    EXPECT_EQ(numbered.failures, QStringList());
    EXPECT_EQ(numbered.written, QStringList({out + "/IMG_0001.jpg", out + "/IMG_0001-A.jpg"}));
    EXPECT_EQ(progress, QList<qsizetype>({1, 2}));
    EXPECT_EQ(namesIn(out), QStringList({"IMG_0001-A.jpg", "IMG_0001.jpg"}));

    QDir(out).removeRecursively();
    const PhotoExport::Result skipping = run(items, true);
    EXPECT_EQ(skipping.written, QStringList({out + "/IMG_0001.jpg"}));
    EXPECT_EQ(skipping.skipped, 1);
    EXPECT_EQ(namesIn(out), QStringList({"IMG_0001.jpg"}));

    // IMG_0001.jpg is still there from the skipping run, so now both photos need a letter.
    const PhotoExport::Result again = run(items);
    EXPECT_EQ(again.written, QStringList({out + "/IMG_0001-A.jpg", out + "/IMG_0001-B.jpg"}))
        << "a name already there is never replaced";
}

TEST_F(PhotoExportTest, NamesFilledFromMetadataStayInsideTheFolder)
{
    const QString out = dir.filePath("Out");
    const QString source = photo("a", "IMG_0002.jpg");
    struct Row
    {
        const char *name;
        QString stem;
        QString written;
    };
    // Slashes become dashes, line breaks vanish and leading dots are dropped: "../../evil\nname"
    // turns into "..-..-evilname" and then "-..-evilname". The long caption keeps 123 letters of
    // two UTF-8 bytes each, and 246 + 4 for ".jpg" makes 250 bytes, below the usual limit of 255.
    const Row rows[] = {
        {"a headline climbing out", "../../evil\nname", "-..-evilname.jpg"},
        {"a hidden name", ".hidden", "hidden.jpg"},
        {"a lone slash", "\n/", "-.jpg"},
        {"nothing left: the file's own name", "..", "IMG_0002.jpg"},
        {"spaces kept inside", "First dance", "First dance.jpg"},
        {"a caption too long for a name: cut before the extension", QString(300, u'é'),
         QString(123, u'é') + ".jpg"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Starts each row with an empty folder, so the listing holds one name and no earlier file
        // forces a letter onto it.
        QDir(out).removeRecursively();
        const PhotoExport::Result result = run({item(source, out, row.stem)});
        ASSERT_EQ(result.failures, QStringList());
        EXPECT_EQ(namesIn(out), QStringList{row.written});
    }
}

TEST_F(PhotoExportTest, AFailingPhotoIsListedAndTheOthersAreWritten)
{
    const QString out = dir.filePath("Out");
    const QString broken = dir.filePath("broken.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const QString good = photo("a", "good.jpg");
    const PhotoExport::Result result =
        run({item(good, out), item(broken, out), item(good, std::nullopt), item(good, out, "second")});
    EXPECT_EQ(result.written, QStringList({out + "/good.jpg", out + "/second.jpg"}));
    ASSERT_EQ(result.failures.size(), 2);
    EXPECT_TRUE(result.failures[0].startsWith("broken.jpg")) << result.failures[0].toStdString();
    EXPECT_EQ(result.failures[1], "good.jpg: no folder to export to");
    EXPECT_EQ(namesIn(out), QStringList({"good.jpg", "second.jpg"})) << "nothing half written";
    // Failed photos count as done too, so the progress reaches the full number.
    EXPECT_EQ(progress, QList<qsizetype>({1, 2, 3, 4}));
}

TEST_F(PhotoExportTest, AFolderOnAnUnpluggedDriveIsNotMadeAgainOnTheDiskBeneath)
{
    const QString drive = dir.filePath("drive");
    QDir().mkpath(drive);
    volumes.setFakeMounts({fakeMount("/", "ext4"), fakeMount(drive, "ext4")});
    // The drive has to be remembered while the mount table still lists it. Afterwards its folder
    // remains as an ordinary directory, in which creating subfolders would succeed, so the refusal
    // must come from the remembered drive.
    volumes.rememberDriveOf(drive);
    volumes.setFakeMounts({fakeMount("/", "ext4")});

    const QString source = photo("a", "IMG_0003.jpg");
    const PhotoExport::Result result = run({item(source, drive + "/Client/JPEG")});
    EXPECT_EQ(result.written, QStringList());
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures[0].startsWith("IMG_0003.jpg: drive not connected")) << result.failures[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(drive + "/Client"));
}

TEST_F(PhotoExportTest, AReadOnlyOrFullDriveFailsEachPhotoAndLeavesNoPartialFile)
{
    TmpfsMount full(64 * 1024);
    TmpfsMount readOnly(1024 * 1024);
    if (!full.isMounted() || !readOnly.isMounted())
        GTEST_SKIP() << full.reason().toStdString() << readOnly.reason().toStdString();
    ASSERT_TRUE(readOnly.remountReadOnly()) << readOnly.reason().toStdString();
    Fixtures::JpegFields large;
    large.size = {1600, 1200};
    const QString source = Fixtures::writeJpeg(dir.path(), "large.jpg", large);
    QFile filler(full.filePath("filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // QFile buffers what it is given, so the flush is needed to see the drive actually run full.
    while (filler.write(QByteArray(4096, 'x')) == 4096 && filler.flush()) {
    }
    filler.close();

    for (const TmpfsMount *mount : {&full, &readOnly}) {
        const PhotoExport::Result result = run({item(source, mount->path()), item(source, mount->path())});
        EXPECT_EQ(result.written, QStringList());
        ASSERT_EQ(result.failures.size(), 2);
        // Only names with "large" are looked for, since the full drive also holds the filler.
        EXPECT_EQ(namesIn(mount->path()).filter("large"), QStringList());
    }
}
