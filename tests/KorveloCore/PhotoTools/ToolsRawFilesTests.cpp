/*
 * Checks preview extraction and DNG conversion on files in a temporary folder. The first test
 * reads the written picture back with Qt and ExifTool and compares the RAW byte for byte. The
 * second puts a small shell script in the converter's place and reads what that script logged. The
 * converter set beforehand is kept at the start and put back at the end, as the setting lives
 * outside the test.
 */
#include "KorveloCore/PhotoTools/Tools_RawFiles.h"

#include "KorveloCore/Delivery/Uploader.h"
#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Previews/SidecarEdits.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/OutsideChecks.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using TestFiles::contents;
using TestFiles::put;

// The RAW's preview goes beside it under the first free name, with the sidecar's caption.
TEST(ToolsRawFiles, extractPreviewWritesTheEmbeddedPictureBesideTheRaw)
{
    QTemporaryDir dir;
    const Photo raw(ImageFiles::copySample(QStringLiteral("Panasonic.rw2"), dir.path(), QStringLiteral("P1000.RW2")));
    put(raw.sidecar(), "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                       "<rdf:Description xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
                       "photoshop:Headline=\"First dance\"/></rdf:RDF></x:xmpmeta>");
    // Takes the plain name, so the preview must become P1000-A.JPG: a lower-case .jpg blocks the
    // upper-case .JPG too.
    put(dir.filePath(QStringLiteral("P1000.jpg")), "taken");
    const QByteArray before = contents(raw.url());

    const QString written = Tools::extractPreview(raw, 0.95);
    EXPECT_EQ(written, dir.filePath(QStringLiteral("P1000-A.JPG")));
    EXPECT_FALSE(QImageReader(written).read().isNull());
    EXPECT_EQ(OutsideChecks::exiftool(written, QStringLiteral("XMP-photoshop:Headline")), QStringLiteral("First dance"));
    EXPECT_EQ(contents(raw.url()), before);

    for (const char *name : {"CanonRaw.cr2", "Canon.jpg"}) {
        const Photo photo(ImageFiles::copySample(QString::fromLatin1(name), dir.path()));
        EXPECT_THROW(Tools::extractPreview(photo, 0.95), Exporter::Failure) << name;
    }
    // Neither refused photo may leave a file behind: a stray Canon-A.JPG would lengthen this list,
    // which QDir sorts by name.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("Canon*")}, QDir::Files),
              QStringList({QStringLiteral("Canon.jpg"), QStringLiteral("CanonRaw.cr2")}));
}

// The converter runs once with every file; a failing run is reported.
TEST(ToolsRawFiles, convertToDNGRunsTheConverterOnceWithEveryFile)
{
    QTemporaryDir dir;
    const std::optional<QString> installed = SidecarEdits::converter();
    SidecarEdits::setConverter(std::nullopt);
    EXPECT_FALSE(Tools::hasDNGConverter());
    EXPECT_THROW(Tools::convertToDNG({dir.filePath(QStringLiteral("A.CR3"))}, dir.path()), Uploader::Failure);

    const QString script = dir.filePath(QStringLiteral("converter"));
    const QString arguments = dir.filePath(QStringLiteral("arguments"));
    // Logs each argument on its own line, appending, so a run per file would show as repeated
    // options. The last command sets the exit status: after -c, -p2, -d and the folder, $5 is the
    // first photo, and one named fail makes the run return 1.
    put(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n[ \"$5\" != fail ]\n").arg(arguments).toUtf8());
    ASSERT_TRUE(QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    SidecarEdits::setConverter(script);
    EXPECT_TRUE(Tools::hasDNGConverter());
    Tools::convertToDNG({QStringLiteral("/shoot/A.CR3"), QStringLiteral("/shoot/B.NEF")}, QStringLiteral("/out"));
    EXPECT_EQ(contents(arguments), QByteArray("-c\n-p2\n-d\n/out\n/shoot/A.CR3\n/shoot/B.NEF\n"));
    EXPECT_THROW(Tools::convertToDNG({QStringLiteral("fail")}, QStringLiteral("/out")), Uploader::Failure);
    SidecarEdits::setConverter(installed);
}
