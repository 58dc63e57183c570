/*
 * Makes archives in a temporary folder, reads the entries back in the order they were given, and
 * checks that an archive that can't be made throws a Failure and leaves no file.
 */
#include "KorveloCore/Support/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ZipArchive, MadeArchivesReadBackEntryByEntry)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("map.kmz"));
    const QByteArray large(200000, 'k');
    ZipArchive::create(path, {{QStringLiteral("doc.kml"), QByteArray("<kml/>")}, {QStringLiteral("files/big.bin"), large}});

    ZipArchive archive(path);
    ASSERT_EQ(archive.entries().size(), 2);
    EXPECT_EQ(archive.entries()[0].name, QStringLiteral("doc.kml"));
    EXPECT_EQ(archive.read(archive.entries()[0]), QByteArray("<kml/>"));
    EXPECT_EQ(archive.read(archive.entries()[1]), large);
    // Deflated: the repeated bytes take far less room than they hold.
    EXPECT_LT(QFile(path).size(), 10000);
}

TEST(ZipArchive, AnArchiveThatCannotBeWrittenFailsNamingIt)
{
    QTemporaryDir dir;
    // The folder "missing" is not created here, so the archive has nowhere to go. The sentence
    // must begin with the bare file name, not the whole path.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("missing/map.kmz"));
    try {
        ZipArchive::create(path, {{QStringLiteral("doc.kml"), QByteArray("<kml/>")}});
        // Reached only when create returns without throwing; otherwise the test would pass with
        // nothing checked.
        ADD_FAILURE() << "made";
    } catch (const ZipArchive::Failure &failure) {
        EXPECT_TRUE(failure.sentence().startsWith(QStringLiteral("map.kmz couldn't be made: ")))
            << failure.sentence().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
}
