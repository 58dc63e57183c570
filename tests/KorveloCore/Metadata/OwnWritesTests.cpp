/*
 * Checks the record of files the program has itself rewritten: a write is noted under a path and
 * time, then looked up with a window in seconds. Times are passed in where age matters, so no test
 * sleeps. Entries outlast the test that made them, so paths and times are chosen to keep tests
 * apart.
 */
#include "KorveloCore/Metadata/OwnWrites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace std::chrono_literals;

TEST(OwnWrites, RemembersARewriteForAWhile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_1.JPG"));
    const auto start = OwnWrites::Clock::now();
    EXPECT_FALSE(OwnWrites::recent(path, 10, start));

    OwnWrites::note(path, start);
    EXPECT_TRUE(OwnWrites::recent(path, 10));
    EXPECT_TRUE(OwnWrites::recent(path, 10, start + 9s));
    EXPECT_FALSE(OwnWrites::recent(path, 10, start + 11s));
}

TEST(OwnWrites, OneEntryPerFileWhateverThePath)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("real"));
    const QString target = dir.filePath(QStringLiteral("real/IMG_2.JPG"));
    QFile(target).open(QIODevice::WriteOnly);
    // Gives one file two spellings, through `link` and through `real`, which must meet in one
    // entry.
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath(QStringLiteral("real"))).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("link"))).constData()), 0);

    OwnWrites::note(dir.filePath(QStringLiteral("link/IMG_2.JPG")));
    EXPECT_TRUE(OwnWrites::recent(target, 10));
    EXPECT_TRUE(OwnWrites::recent(dir.filePath(QStringLiteral("real/../real/./IMG_2.JPG")), 10));

    // A file noted before its rename into place is found once it exists.
    const QString later = dir.filePath(QStringLiteral("link/IMG_3.JPG"));
    // Only the directory can be resolved here, as the file does not exist yet.
    OwnWrites::note(later);
    QFile(dir.filePath(QStringLiteral("real/IMG_3.JPG"))).open(QIODevice::WriteOnly);
    EXPECT_TRUE(OwnWrites::recent(dir.filePath(QStringLiteral("real/IMG_3.JPG")), 10));
}

TEST(OwnWrites, ForgetsOldEntriesOnlyPastTwoThousand)
{
    const auto start = OwnWrites::Clock::now() + 1h; // clear of entries other tests made
    for (int i = 0; i < 2000; ++i)
        OwnWrites::note(QStringLiteral("/nowhere/old-%1.jpg").arg(i), start);
    const auto later = start + 61s;
    // A window of 100 s covers an age of 61 s, so a later miss means the entry was dropped, not
    // that it was too old to count.
    EXPECT_TRUE(OwnWrites::recent(QStringLiteral("/nowhere/old-0.jpg"), 100, later));

    OwnWrites::note(QStringLiteral("/nowhere/young.jpg"), later - 30s);
    // Goes past two thousand entries: those 61 s old go, the one 30 s old stays.
    OwnWrites::note(QStringLiteral("/nowhere/new.jpg"), later);
    EXPECT_FALSE(OwnWrites::recent(QStringLiteral("/nowhere/old-0.jpg"), 100, later));
    EXPECT_FALSE(OwnWrites::recent(QStringLiteral("/nowhere/old-1999.jpg"), 100, later));
    EXPECT_TRUE(OwnWrites::recent(QStringLiteral("/nowhere/young.jpg"), 100, later));
    EXPECT_TRUE(OwnWrites::recent(QStringLiteral("/nowhere/new.jpg"), 100, later));
}
