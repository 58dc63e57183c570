/*
 * Prints photos to a PDF through PhotoPrint and reads the pages back as text, so captions, headers
 * and page counts can be checked without comparing pixels. The fixture prepares the photos with
 * their variable contexts, and each test varies only the settings. The pdftotext tool has to be
 * installed.
 */
#include "Korvelo/Output/PhotoPrint.h"

#include "tests/support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The "-" sends the text to standard output. If the tool can't be started the result is empty, so
// the checks for expected text fail.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start("pdftotext", {"-layout", pdf, "-"});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Photos of the folder "Smith wedding": two real JPEGs and a file that is not a picture.
class PhotoPrintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(root.path()).mkdir(folderName));
        const QString folder = root.filePath(folderName);
        for (const QString &name : {QStringLiteral("one.jpg"), QStringLiteral("two.jpg")})
            photos.append(Photo(Fixtures::writeJpeg(folder, name)));
        QFile broken(folder + "/broken.jpg");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        photos.append(Photo(broken.fileName()));
        // Runs after the last photo is appended, so both lists have the same length and order, the
        // broken file included. A photo added below this loop would have no context.
        for (const Photo &photo : photos)
            contexts.append(Variables::Context(photo.url(), PhotoInfo()));
    }

    // Every call writes the same sheet.pdf in the temporary folder, so only the latest print can
    // be read back.
    QString printed(const PrintSettings &settings)
    {
        const QString pdf = root.filePath("sheet.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PhotoPrint::print(settings, photos, contexts, printer);
        return pdfText(pdf);
    }

    const QString folderName = QStringLiteral("Smith wedding");
    QTemporaryDir root;
    QList<Photo> photos;
    QList<Variables::Context> contexts;
};

TEST_F(PhotoPrintTest, CaptionsAndHeaderAreExpandedPerPhotoAndAnUnreadablePhotoKeepsItsCell)
{
    const QString text = printed(PrintSettings());
    EXPECT_TRUE(text.contains(folderName)) << text.toStdString();
    for (const char *name : {"one.jpg", "two.jpg", "broken.jpg"})
        EXPECT_TRUE(text.contains(name)) << name;
    EXPECT_TRUE(text.contains("Page 1"));
}

TEST_F(PhotoPrintTest, AStoredColumnCountOfZeroPrintsOneColumn)
{
    PrintSettings settings;
    settings.columns = 0;
    settings.rows = 1;
    const QString text = printed(settings);
    // pdftotext ends each page with a form feed. Zero columns count as one, and with one row that
    // makes one photo a page: three photos, three form feeds.
    EXPECT_EQ(text.count('\f'), 3) << "one photo to a page of one column and one row";
    EXPECT_TRUE(text.contains("Page 3"));
}

} // namespace
