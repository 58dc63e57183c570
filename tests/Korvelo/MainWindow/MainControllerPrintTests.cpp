// Print from the sheet, as a user goes: the print sheet, then the system's Print dialog
// set to print to a PDF file, read back with pdfinfo and pdftotext.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/PrintCommand.h"
#include "Korvelo/Output/PrintSettingsView.h"
#include "Korvelo/Output/SharedPrinter.h"
#include "KorveloCore/Metadata/EditingAids/PrintSettings.h"
#include "Platform/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QString output(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

class MainControllerPrint : public LibraryTest
{
protected:
    void TearDown() override
    {
        Defaults::standard().remove(QStringLiteral("printSettings"));
        SharedPrinter::printer().setOutputFileName(QString());
        LibraryTest::TearDown();
    }

    GridView grid;
    MainController controller;
};

} // namespace

// 21 photos of a sheet that shows its subfolders, at the stored 4 columns by 5 rows: two
// pages, the photos' folder as the header, the last photo's caption on the second page,
// the job titled after the sheet's folder.
TEST_F(MainControllerPrint, TwentyOnePhotosAtFourByFivePrintOnTwoPages)
{
    const QString day = folder() + QStringLiteral("/Ceremony");
    ASSERT_TRUE(QDir().mkpath(day));
    for (int i = 1; i <= 21; ++i)
        Fixtures::writeJpeg(day, QStringLiteral("P%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    controller.setGrid(&grid);
    controller.setLibrary(open(true));
    grid.reloadData();
    const QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("sheet.pdf"));
    SharedPrinter::printer().setOutputFormat(QPrinter::PdfFormat);
    SharedPrinter::printer().setOutputFileName(pdf);

    PrintCommand(controller).printPhotos();
    auto *sheet = controller.window()->findChild<PrintSettingsView *>();
    ASSERT_TRUE(sheet);
    QPushButton *print = named<QPushButton>(sheet, QStringLiteral("Print"));
    ASSERT_TRUE(print);
    print->click();
    QPrintDialog *dialog = nullptr;
    ASSERT_TRUE(Wait::until([&] { return (dialog = controller.window()->findChild<QPrintDialog *>()); }));
    dialog->accept();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString info = output("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+" + QRegularExpression::escape(QFileInfo(folder()).fileName()) + "\\n")))
        << info.toStdString();
    const QStringList pages = output("pdftotext", {"-layout", pdf, "-"}).split('\f');
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Ceremony"));
    EXPECT_TRUE(pages[0].contains("P20.jpg") && !pages[0].contains("P21.jpg"));
    EXPECT_TRUE(pages[1].contains("P21.jpg"));
}
