#include "Korvelo/Navigator/SheetWatch.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file reported to a watcher's onChange, gathered across batches.
class Reports
{
public:
    explicit Reports(SheetWatch &watch)
    {
        watch.onChange = [this](const QSet<QString> &files) {
            EXPECT_FALSE(files.isEmpty());
            m_files.unite(files);
            ++m_batches;
        };
    }
    const QSet<QString> &files() const { return m_files; }
    int batches() const { return m_batches; }
    bool waitFor(const QString &path) const
    {
        return QTest::qWaitFor([&] { return m_files.contains(path); }, 10000);
    }

private:
    QSet<QString> m_files;
    int m_batches = 0;
};

struct NameCase {
    const char *name;
    bool reported;
};

// A marker written last proves the batches before it were read.
TEST(SheetWatch, ReportsOnlyVisiblePhotoAndVideoFiles)
{
    const NameCase cases[] = {
        {"IMG_0001.CR3", true}, {"IMG_0001.HEIC", true}, {"clip.MOV", true}, {"pano.insv", true},
        {".DS_Store", false},   {"._IMG_0001.CR3", false}, {"~IMG_0001.tmp", false}, {"IMG_0001.xmp", false},
        {"notes.txt", false},
    };
    QTemporaryDir root;
    SheetWatch watch;
    Reports reports(watch);
    watch.watch({root.path()}, false);
    for (const auto &row : cases)
        writeFile(root.filePath(row.name));
    writeFile(root.filePath("marker.jpg"));
    ASSERT_TRUE(reports.waitFor(root.filePath("marker.jpg")));
    for (const auto &row : cases)
        EXPECT_EQ(reports.files().contains(root.filePath(row.name)), row.reported) << row.name;
}

TEST(SheetWatch, SubFoldersCountOnlyWhenRecursive)
{
    for (const bool recursive : {false, true}) {
        QTemporaryDir root;
        QDir(root.path()).mkpath("sub");
        SheetWatch watch;
        Reports reports(watch);
        watch.watch({root.path()}, recursive);
        writeFile(root.filePath("sub/IMG_1.NEF"));
        writeFile(root.filePath("marker.jpg"));
        ASSERT_TRUE(reports.waitFor(root.filePath("marker.jpg")));
        EXPECT_EQ(reports.files().contains(root.filePath("sub/IMG_1.NEF")), recursive) << recursive;
    }
}

// Paths are reported under the resolved folder, the way the kernel names them.
TEST(SheetWatch, FolderThroughASymbolicLinkIsResolved)
{
    QTemporaryDir root;
    QDir(root.path()).mkdir("real");
    ASSERT_TRUE(QFile::link(root.filePath("real"), root.filePath("link")));
    SheetWatch watch;
    Reports reports(watch);
    watch.watch({root.filePath("link")}, false);
    EXPECT_EQ(watch.folders(), QStringList{QFileInfo(root.filePath("real")).canonicalFilePath()});
    writeFile(root.filePath("real/a.jpg"));
    EXPECT_TRUE(reports.waitFor(QFileInfo(root.filePath("real")).canonicalFilePath() + "/a.jpg"));
}

TEST(SheetWatch, APrefixOfAFolderNameIsNotInside)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath("a/b");
    QDir(root.path()).mkpath("a/bc");
    const QString b = QFileInfo(root.filePath("a/b")).canonicalFilePath();
    SheetWatch watch;
    Reports reports(watch);
    watch.watch({b}, true);
    writeFile(root.filePath("a/bc/x.jpg"));
    writeFile(b + "/marker.jpg");
    ASSERT_TRUE(reports.waitFor(b + "/marker.jpg"));
    EXPECT_EQ(reports.files(), QSet<QString>{b + "/marker.jpg"});
}

// What happened while a tab was hidden arrives as the first batch when it is shown again:
// an added, a changed and a removed file; an untouched one is not reported.
TEST(SheetWatch, WatchingFromAMarkReportsWhatChangedMeanwhile)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    writeFile(root + "/same.jpg");
    writeFile(root + "/changed.jpg");
    writeFile(root + "/removed.jpg");
    SheetWatch watch;
    watch.watch({root}, false);
    const SheetWatch::Mark mark = watch.mark();
    watch.stop();

    writeFile(root + "/added.CR2");
    writeFile(root + "/changed.jpg", "longer now");
    QFile::remove(root + "/removed.jpg");

    Reports reports(watch);
    watch.watch({root}, false, mark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.batches() > 0; }, 10000));
    EXPECT_EQ(reports.files(),
              (QSet<QString>{root + "/added.CR2", root + "/changed.jpg", root + "/removed.jpg"}));
}

// The folder's stamp as it is now, for a mark that vouches for the folder's names.
SheetWatch::FolderStamp stampNow(const QString &folder)
{
    struct stat info;
    EXPECT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    return {qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec, quint64(info.st_ino)};
}

// A folder changed a moment ago can't vouch for its names: a change within the same clock
// tick would leave its time as it was.
TEST(SheetWatch, AFolderChangedJustNowHasNoStamp)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.jpg"));
    EXPECT_TRUE(SheetWatch::Mark::of({dir.path()}, false).stamps.isEmpty());
}

// Where the mark's stamp still matches the folder, the names are the mark's and only the
// files are examined again: a file written since is reported, one added behind the stamp's
// back is not seen. Once the folder's own stamp moves, it is read again.
TEST(SheetWatch, ARestartReadsOnlyFoldersWhoseStampMoved)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    writeFile(root + "/written.jpg");
    writeFile(root + "/same.jpg");
    SheetWatch::Mark mark = SheetWatch::Mark::of({root}, false);
    writeFile(root + "/unseen.jpg");
    mark.stamps.insert(root, stampNow(root));
    writeFile(root + "/written.jpg", "longer now");

    const SheetWatch::Mark vouched = SheetWatch::Mark::after(mark, {root}, false);
    EXPECT_EQ(mark.differences(vouched), QSet<QString>{root + "/written.jpg"});
    EXPECT_EQ(vouched.stamps.value(root), stampNow(root));

    QFile::remove(root + "/same.jpg");
    const SheetWatch::Mark read = SheetWatch::Mark::after(vouched, {root}, false);
    EXPECT_EQ(vouched.differences(read), (QSet<QString>{root + "/unseen.jpg", root + "/same.jpg"}));
}

// The folders beneath a vouched folder are visited from the earlier mark, each on its own
// stamp; a mark taken without them vouches for nothing in a recursive listing.
TEST(SheetWatch, ARecursiveRestartVisitsTheFoldersBeneath)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QDir().mkpath(root + "/inner");
    writeFile(root + "/top.jpg");
    SheetWatch::Mark mark = SheetWatch::Mark::of({root}, true);
    mark.stamps.insert(root, stampNow(root));
    writeFile(root + "/inner/added.jpg");
    EXPECT_EQ(mark.differences(SheetWatch::Mark::after(mark, {root}, true)), QSet<QString>{root + "/inner/added.jpg"});

    SheetWatch::Mark flat = SheetWatch::Mark::of({root}, false);
    flat.stamps.insert(root, stampNow(root));
    EXPECT_EQ(SheetWatch::Mark::after(flat, {root}, true).paths(),
              (QSet<QString>{root + "/top.jpg", root + "/inner/added.jpg"}));
}

// Five folders large enough that their files are examined on several cores, as a sheet of
// a whole event's cameras is. Whichever folder a change is in, and wherever its file falls
// in the folder's listing, a restart from the mark finds it: a file rewritten in place in a
// folder the mark vouches for, one added or removed in a folder whose stamp moved.
TEST(SheetWatch, ARestartOverFiveLargeFoldersFindsAChangeInAnyOfThem)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    constexpr int folderCount = 5;
    constexpr int photos = 1500;
    QStringList folders;
    for (int f = 0; f < folderCount; ++f) {
        folders.append(root + QStringLiteral("/camera-%1").arg(f));
        QDir().mkpath(folders.last());
        for (int i = 0; i < photos; ++i)
            writeFile(folders.last() + QStringLiteral("/IMG_%1.CR3").arg(i, 4, 10, QLatin1Char('0')));
    }
    SheetWatch::Mark mark = SheetWatch::Mark::of(folders, false);
    for (const QString &folder : folders)
        mark.stamps.insert(folder, stampNow(folder));
    ASSERT_EQ(mark.paths().size(), folderCount * photos);

    for (int f = 0; f < folderCount; ++f) {
        SCOPED_TRACE(folders[f].toStdString());
        const QString rewritten = folders[f] + QStringLiteral("/IMG_%1.CR3").arg(f * 371 % photos, 4, 10, QLatin1Char('0'));
        writeFile(rewritten, "longer now");
        const SheetWatch::Mark vouched = SheetWatch::Mark::after(mark, folders, false);
        EXPECT_EQ(mark.differences(vouched), QSet<QString>{rewritten});

        const QString added = folders[f] + QStringLiteral("/NEW_%1.CR3").arg(f);
        const QString removed = folders[f] + QStringLiteral("/IMG_%1.CR3").arg(photos - 1 - f, 4, 10, QLatin1Char('0'));
        writeFile(added);
        QFile::remove(removed);
        const SheetWatch::Mark read = SheetWatch::Mark::after(vouched, folders, false);
        EXPECT_EQ(vouched.differences(read), (QSet<QString>{added, removed}));
        mark = read;
        mark.stamps.insert(folders[f], stampNow(folders[f]));
    }
}

// Writes over a file's first byte without truncating it: its size stays, its folder's
// times too.
void rewriteInPlace(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("y");
}

// Writes `path` anew the way editors and sidecar writers do: a hidden temporary renamed
// over it.
void rewriteThroughATemporary(const QString &path)
{
    const QString temporary = path.section(u'/', 0, -2) + "/." + path.section(u'/', -1) + ".tmp";
    writeFile(temporary, "written anew");
    ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
}

struct ChangeCase {
    const char *what;
    // Changes something in `folder` and gives the files a restart must report.
    std::function<QSet<QString>(const QString &folder)> change;
};

// Whatever changed in whichever of five folders while a tab was hidden, a restart from the
// mark taken as it was left finds it, though the mark vouches for every folder's names
// and hears of the files touched.
TEST(SheetWatch, ARestartFromAMarkFindsEveryKindOfChangeInAnyFolder)
{
    const ChangeCase cases[] = {
        {"a photo added", [](const QString &folder) { writeFile(folder + "/NEW.CR3"); return QSet<QString>{folder + "/NEW.CR3"}; }},
        {"a photo removed", [](const QString &folder) {
             QFile::remove(folder + "/IMG_1.CR3");
             return QSet<QString>{folder + "/IMG_1.CR3"};
         }},
        {"a photo renamed", [](const QString &folder) {
             QFile::rename(folder + "/IMG_2.CR3", folder + "/RENAMED.CR3");
             return QSet<QString>{folder + "/IMG_2.CR3", folder + "/RENAMED.CR3"};
         }},
        {"a photo written through a temporary", [](const QString &folder) {
             rewriteThroughATemporary(folder + "/IMG_3.CR3");
             return QSet<QString>{folder + "/IMG_3.CR3"};
         }},
        // Sidecars are never reported; the folder is read again and nothing else differs.
        {"a sidecar written through a temporary", [](const QString &folder) {
             rewriteThroughATemporary(folder + "/IMG_4.xmp");
             return QSet<QString>{};
         }},
        {"a photo rewritten in place", [](const QString &folder) {
             rewriteInPlace(folder + "/IMG_5.CR3");
             return QSet<QString>{folder + "/IMG_5.CR3"};
         }},
    };
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QStringList folders;
    for (int f = 0; f < 5; ++f) {
        folders.append(root + QStringLiteral("/camera-%1").arg(f));
        QDir().mkpath(folders.last());
        for (int i = 0; i < 6; ++i)
            writeFile(folders.last() + QStringLiteral("/IMG_%1.CR3").arg(i));
        writeFile(folders.last() + "/IMG_4.xmp");
    }
    SheetWatch watch;
    watch.watch(folders, false);
    for (const auto &row : cases) {
        for (const QString &folder : folders) {
            SCOPED_TRACE(row.what + (" in " + folder).toStdString());
            SheetWatch::Mark mark = watch.mark();
            for (const QString &each : folders)
                mark.stamps.insert(each, stampNow(each));
            const QSet<QString> expected = row.change(folder);
            EXPECT_EQ(mark.differences(SheetWatch::Mark::after(mark, folders, false)), expected);
        }
    }
}

// Of a folder whose names the mark vouches for, only the files its journal heard of are
// examined again: one written through a link from another folder, which the kernel tells
// only that folder's watchers, is not seen; one written in the folder itself is.
TEST(SheetWatch, ARestartExaminesOnlyTheFilesTheJournalHeardOf)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QDir().mkpath(root + "/watched");
    QDir().mkpath(root + "/elsewhere");
    writeFile(root + "/watched/linked.jpg");
    writeFile(root + "/watched/written.jpg");
    ASSERT_TRUE(::link(QFile::encodeName(root + "/watched/linked.jpg").constData(),
                       QFile::encodeName(root + "/elsewhere/linked.jpg").constData())
                == 0);
    SheetWatch watch;
    watch.watch({root + "/watched"}, false);
    SheetWatch::Mark mark = watch.mark();
    mark.stamps.insert(root + "/watched", stampNow(root + "/watched"));

    writeFile(root + "/elsewhere/linked.jpg", "longer now");
    writeFile(root + "/watched/written.jpg", "longer now");
    EXPECT_EQ(mark.differences(SheetWatch::Mark::after(mark, {root + "/watched"}, false)),
              QSet<QString>{root + "/watched/written.jpg"});
}

// Of a folder whose names changed, every change of which its journal heard, the earlier
// listing is patched with the names heard rather than read again: a photo added is found,
// one written through a link from another folder (told only to that folder's watchers) is
// not; a new folder inside asks for the folder to be read again, so its photos are found.
TEST(SheetWatch, ARestartPatchesAFolderWithTheNamesItsJournalHeard)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QDir().mkpath(root + "/watched");
    QDir().mkpath(root + "/elsewhere");
    writeFile(root + "/watched/linked.jpg");
    writeFile(root + "/watched/gone.jpg");
    ASSERT_TRUE(::link(QFile::encodeName(root + "/watched/linked.jpg").constData(),
                       QFile::encodeName(root + "/elsewhere/linked.jpg").constData())
                == 0);
    SheetWatch watch;
    watch.watch({root + "/watched"}, true);
    const SheetWatch::Mark mark = watch.mark();

    writeFile(root + "/elsewhere/linked.jpg", "longer now");
    writeFile(root + "/watched/added.jpg");
    QFile::remove(root + "/watched/gone.jpg");
    EXPECT_EQ(mark.differences(SheetWatch::Mark::after(mark, {root + "/watched"}, true)),
              (QSet<QString>{root + "/watched/added.jpg", root + "/watched/gone.jpg"}));

    QDir().mkpath(root + "/watched/inner");
    writeFile(root + "/watched/inner/deeper.jpg");
    EXPECT_EQ(mark.differences(SheetWatch::Mark::after(mark, {root + "/watched"}, true)),
              (QSet<QString>{root + "/watched/added.jpg", root + "/watched/gone.jpg", root + "/watched/linked.jpg",
                             root + "/watched/inner/deeper.jpg"}));
}

TEST(SheetWatch, SameFoldersWithoutAMarkKeepTheWatch)
{
    QTemporaryDir root;
    SheetWatch watch;
    watch.watch({root.path()}, true);
    ASSERT_TRUE(watch.isWatching());
    watch.watch({root.path()}, true);
    EXPECT_TRUE(watch.isWatching());
    watch.watch({}, true);
    EXPECT_FALSE(watch.isWatching());
    EXPECT_TRUE(watch.folders().isEmpty());
}

// Bad input in a listing: a name that is not valid UTF-8 is left out, a missing folder
// lists as empty.
TEST(SheetWatch, MarkLeavesOutWhatCannotBeNamed)
{
    QTemporaryDir root;
    writeFile(root.filePath("good.jpg"));
    const QByteArray badName = QFile::encodeName(root.path()) + "/bad\xff.jpg";
    const int fd = ::open(badName.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const auto mark = SheetWatch::Mark::of({root.path(), root.filePath("missing")}, true);
    EXPECT_EQ(mark.paths(), QSet<QString>{root.filePath("good.jpg")});
    ::unlink(badName.constData()); // QTemporaryDir could not name it to remove it
}

} // namespace
