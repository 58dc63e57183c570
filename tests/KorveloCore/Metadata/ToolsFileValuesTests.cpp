/*
 * Runs Tools::deleteIPTC on a copied RAW with an XMP sidecar and reads the sidecar back with
 * ExifTool, so the result doesn't rest on the program's own XMP reading.
 */
#include "KorveloCore/Metadata/Tools.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestFiles::contents;

// Every IPTC value goes; rating and capture date stay, and the old sidecar is kept.
TEST(ToolsFileValues, deleteIPTCClearsTheFieldsAndKeepsTheRest)
{
    QTemporaryDir dir;
    const Photo raw(ImageFiles::copySample(QStringLiteral("Nikon.nef"), dir.path()));
    ASSERT_TRUE(QFile::copy(ImageFiles::sample(QStringLiteral("XMP.xmp")), raw.sidecar()));
    // Taken before the call, which rewrites the sidecar.
    const QByteArray before = contents(raw.sidecar());
    const QString backupRoot = dir.filePath(QStringLiteral("Safety"));
    Tools::deleteIPTC(raw, backupRoot);
    for (const char *gone : {"XMP-dc:Rights", "XMP-dc:Subject"})
        EXPECT_EQ(OutsideChecks::exiftool(raw.sidecar(), QString::fromLatin1(gone)), QString()) << gone;
    EXPECT_EQ(OutsideChecks::exiftool(raw.sidecar(), QStringLiteral("XMP-xmp:Rating")), QStringLiteral("1"));
    EXPECT_EQ(OutsideChecks::exiftool(raw.sidecar(), QStringLiteral("XMP-exif:DateTimeOriginal")),
              QStringLiteral("2005:06:09 20:09:27+02:00"));
    // The backup path is the sidecar's full path appended to the backup root, so the folders are
    // repeated below it.
    EXPECT_EQ(contents(backupRoot + raw.sidecar()), before);
}
