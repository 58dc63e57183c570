#include "Korvelo/Navigator/SheetWatch.h"
#include "tests/support/InotifyFlood.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Events lost to an overflow are made good by comparing a fresh listing with the one the
// watch started from: every new file is reported, the untouched one is not.
TEST(SheetWatch, AfterAnOverflowAFreshListingStandsInForTheLostEvents)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QFile(root + "/untouched.jpg").open(QIODevice::WriteOnly);
    SheetWatch watch;
    watch.watch({root}, false);
    const SheetWatch::Mark mark = watch.mark();
    QSet<QString> reported;
    watch.onChange = [&](const QSet<QString> &files) { reported.unite(files); };
    watch.watch({root}, false, mark);
    const int made = floodWithFiles(root, QStringLiteral(".CR3"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reported.size() == made; }, 60000)) << reported.size();
    EXPECT_FALSE(reported.contains(root + "/untouched.jpg"));
}

bool keepsFolderTimesToTheNanosecond(const QString &folder)
{
    struct statfs volume;
    return ::statfs(QFile::encodeName(folder).constData(), &volume) == 0
           && (volume.f_type == EXT4_SUPER_MAGIC || volume.f_type == TMPFS_MAGIC);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A mark taken as a tab is left vouches for the names of its folders settled long before,
// and the restart examines only the files the kernel reported touched since: a photo
// rewritten in place and one added, each in its own folder, are found; one written through
// a link from a folder outside, which the kernel tells only that folder's watchers, is not
// seen, as no untouched folder is read or examined again.
TEST(SheetWatch, ARestartFromAMarkOfSettledFoldersExaminesOnlyWhatWasTouched)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    if (!keepsFolderTimesToTheNanosecond(root))
        GTEST_SKIP() << "the temporary folder's file system keeps coarse folder times";
    const QStringList folders{root + "/camera-0", root + "/camera-1", root + "/camera-2"};
    for (const QString &folder : folders) {
        QDir().mkpath(folder);
        writeFile(folder + "/IMG_1.jpg", "x");
    }
    QDir().mkpath(root + "/elsewhere");
    ASSERT_EQ(::link(QFile::encodeName(folders[0] + "/IMG_1.jpg").constData(),
                     QFile::encodeName(root + "/elsewhere/IMG_1.jpg").constData()),
              0);
    QTest::qWait(2100); // past the clock ticks a folder's stamp must lie behind its listing

    SheetWatch watch;
    watch.watch(folders, false);
    const SheetWatch::Mark mark = watch.mark();
    EXPECT_EQ(mark.stamps.size(), folders.size());
    watch.stop();
    writeFile(root + "/elsewhere/IMG_1.jpg", "through the link");
    writeFile(folders[1] + "/IMG_1.jpg", "y");
    writeFile(folders[2] + "/NEW.jpg", "x");

    QSet<QString> reported;
    watch.onChange = [&](const QSet<QString> &files) { reported.unite(files); };
    watch.watch(folders, false, mark);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.isEmpty(); }, 10000));
    EXPECT_EQ(reported, (QSet<QString>{folders[1] + "/IMG_1.jpg", folders[2] + "/NEW.jpg"}));
}

} // namespace
