#pragma once

#include "tests/support/AccessibleProgramTest.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/SheetCells.h"

#include <QJsonObject>
#include <QTemporaryDir>

// The real program driven over AT-SPI (AccessibleProgramTest) on a folder of photos the
// test makes, with what an independent reader finds in them afterwards.
class PhotoFolderProgramTest : public AccessibleProgramTest
{
protected:
    void SetUp() override
    {
        AccessibleProgramTest::SetUp();
        ASSERT_TRUE(photos.isValid());
    }

    QString photo(const QString &name) const { return photos.filePath(name); }

    // Starts the program on the photos' folder and waits for its `count` cells.
    bool startOnPhotos(int count)
    {
        return run.start(program, {photos.path()}) && Wait::until([&] {
                   return SheetCells::read().value_or(QList<SheetCells::Cell>()).size() == count;
               }, ProgramRun::startUp);
    }

    // The caption an independent reader (ExifTool) finds in the XMP file `sidecar`.
    static QString captionIn(const QString &sidecar)
    {
        const QList<QJsonObject> read = ImageFiles::exiftoolRead({sidecar}, {QStringLiteral("XMP:Description")});
        return read.isEmpty() ? QString() : read.first().value(QStringLiteral("Description")).toString();
    }

    QTemporaryDir photos;
};
