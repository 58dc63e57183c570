// Hundreds of proofs of full-sized camera photos print without holding them all: each
// page's picture is rendered as that page is painted.
#include "Korvelo/Output/PhotoPrint.h"

#include "tests/support/Fixtures.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

TEST(PhotoPrintSlow, ThreeHundredProofsOfTwentyFourMegapixelPhotosStayUnderAGigabyte)
{
    constexpr int count = 300;
    QTemporaryDir root;
    // One 24-megapixel JPEG under 300 names (hard links): the disk holds one file.
    const QString first = Fixtures::writeJpeg(root.path(), QStringLiteral("P000.jpg"), {.size = QSize(6000, 4000)});
    QList<Photo> photos{Photo(first)};
    QList<Variables::Context> contexts{Variables::Context(first, PhotoInfo())};
    for (int i = 1; i < count; ++i) {
        const QString name = root.filePath(QStringLiteral("P%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData()), 0);
        photos.append(Photo(name));
        contexts.append(Variables::Context(name, PhotoInfo()));
    }
    PrintSettings settings;
    settings.proofs = true;
    const QString pdf = root.filePath(QStringLiteral("proofs.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PhotoPrint::print(settings, photos, contexts, printer);

    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 1024 * 1024) << "peak resident kilobytes";
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+300\\n")));
}
