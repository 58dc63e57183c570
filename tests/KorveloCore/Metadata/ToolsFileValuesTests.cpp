#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/Metadata/XMP.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestFiles::contents;

TEST(ToolsFileValues, setResolutionWritesTheSidecarAndRefusesFilesItCantChangeSafely)
{
    QTemporaryDir dir;
    const Photo raw(ImageFiles::copySample(QStringLiteral("Nikon.nef"), dir.path()));
    Tools::setResolution(raw, 300, std::nullopt);
    EXPECT_EQ(OutsideChecks::exiftool(raw.sidecar(), QStringLiteral("XMP-tiff:XResolution")), QStringLiteral("300"));
    EXPECT_EQ(OutsideChecks::exiftool(raw.sidecar(), QStringLiteral("XMP-tiff:YResolution")), QStringLiteral("300"));
    EXPECT_EQ(OutsideChecks::exiftool(raw.sidecar(), QStringLiteral("XMP-tiff:ResolutionUnit")), QStringLiteral("inches"));
    EXPECT_NE(QString::fromUtf8(contents(raw.sidecar())).indexOf(QStringLiteral("3000000/10000")), -1);

    struct Row
    {
        const char *sample;
        XMP::WriteError::Reason reason;
    };
    for (const Row &row : {Row{"Photoshop.psd", XMP::WriteError::Reason::WouldBreakFile},
                           Row{"Canon.jpg", XMP::WriteError::Reason::CannotEdit}}) {
        const QString path = ImageFiles::copySample(QString::fromLatin1(row.sample), dir.path());
        const QByteArray before = contents(path);
        try {
            Tools::setResolution(Photo(path), 240, dir.filePath(QStringLiteral("Safety")));
            ADD_FAILURE() << row.sample << " was not refused";
        } catch (const XMP::WriteError &error) {
            EXPECT_EQ(error.reason(), row.reason) << row.sample;
        }
        EXPECT_EQ(contents(path), before) << row.sample;
        EXPECT_FALSE(QFileInfo::exists(Photo(path).sidecar())) << row.sample;
    }
}

// Every IPTC value goes; rating and capture date stay, and the old sidecar is kept.
TEST(ToolsFileValues, deleteIPTCClearsTheFieldsAndKeepsTheRest)
{
    QTemporaryDir dir;
    const Photo raw(ImageFiles::copySample(QStringLiteral("Nikon.nef"), dir.path()));
    ASSERT_TRUE(QFile::copy(ImageFiles::sample(QStringLiteral("XMP.xmp")), raw.sidecar()));
    const QByteArray before = contents(raw.sidecar());
    const QString backupRoot = dir.filePath(QStringLiteral("Safety"));
    Tools::deleteIPTC(raw, backupRoot);
    for (const char *gone : {"XMP-dc:Rights", "XMP-dc:Subject"})
        EXPECT_EQ(OutsideChecks::exiftool(raw.sidecar(), QString::fromLatin1(gone)), QString()) << gone;
    EXPECT_EQ(OutsideChecks::exiftool(raw.sidecar(), QStringLiteral("XMP-xmp:Rating")), QStringLiteral("1"));
    EXPECT_EQ(OutsideChecks::exiftool(raw.sidecar(), QStringLiteral("XMP-exif:DateTimeOriginal")),
              QStringLiteral("2005:06:09 20:09:27+02:00"));
    EXPECT_EQ(contents(backupRoot + raw.sidecar()), before);
}
