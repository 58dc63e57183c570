// Print from the sheet, as a user goes: the print sheet, then the system's Print dialog
// set to print to a PDF file, read back with pdfinfo and pdftotext.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/FeatureCommands/PrintCommand.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Output/PrintRun.h"
#include "Korvelo/Output/PrintSettingsView.h"
#include "Korvelo/Output/SharedPrinter.h"
#include "KorveloCore/Metadata/EditingAids/PrintSettings.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/EventLoopGaps.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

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
    void SetUp() override
    {
        LibraryTest::SetUp();
        controller.windowMessages().setAlertRunner([this](const Alert &alert) {
            alerts.append(alert);
            return 0;
        });
    }

    void TearDown() override
    {
        Defaults::standard().remove(QStringLiteral("printSettings"));
        SharedPrinter::printer().setOutputFileName(QString());
        LibraryTest::TearDown();
    }

    // A sheet of `count` JPEGs of `size` in the subfolder "Ceremony", shown with its subfolders.
    void showPhotos(int count, QSize size = {64, 48})
    {
        const QString day = folder() + QStringLiteral("/Ceremony");
        ASSERT_TRUE(QDir().mkpath(day));
        for (int i = 1; i <= count; ++i)
            Fixtures::writeJpeg(day, QStringLiteral("P%1.jpg").arg(i, 2, 10, QLatin1Char('0')), {.size = size});
        controller.setGrid(&grid);
        controller.setLibrary(open(true));
        grid.reloadData();
    }

    // Print… as a user goes: the print sheet's Print, then the Print dialog, printing to
    // `pdf`; gives the run it starts, whose outcome lands in `outcome`. `starting` is called
    // at the turn of the event loop that starts the run, before it does.
    PrintRun *startPrint(const QString &pdf, const std::function<void()> &starting = {})
    {
        SharedPrinter::printer().setOutputFormat(QPrinter::PdfFormat);
        SharedPrinter::printer().setOutputFileName(pdf);
        PrintCommand(controller.commandNeighbours()).printPhotos();
        auto *sheet = controller.window()->findChild<PrintSettingsView *>();
        QPushButton *print = sheet ? named<QPushButton>(sheet, QStringLiteral("Print")) : nullptr;
        if (!print)
            return nullptr;
        print->click();
        QPrintDialog *dialog = nullptr;
        if (!Wait::until([&] { return (dialog = controller.window()->findChild<QPrintDialog *>()); }))
            return nullptr;
        dialog->accept();
        // Only the window's queued answer to the dialog, which starts the run: the run's own
        // news waits until the test listens.
        if (starting)
            starting();
        QCoreApplication::sendPostedEvents(controller.window(), QEvent::MetaCall);
        const QList<PrintRun *> runs = controller.window()->findChildren<PrintRun *>();
        if (runs.isEmpty())
            return nullptr;
        PrintRun *run = runs.last();
        QObject::connect(run, &PrintRun::finished, run,
                         [this](PrintRun::Outcome ended, const QString &) { outcome = ended; });
        return run;
    }

    static void saveProofs()
    {
        PrintSettings proofs;
        proofs.proofs = true;
        proofs.save(Defaults::standard());
    }

    bool printEnds() { return Wait::until([&] { return outcome.has_value(); }); }

    GridView grid;
    MainController controller;
    QList<Alert> alerts;
    std::optional<PrintRun::Outcome> outcome;
};

} // namespace

// 21 photos of a sheet that shows its subfolders, at the stored 4 columns by 5 rows: two
// pages, the photos' folder as the header, the last photo's caption on the second page,
// the job titled after the sheet's folder.
TEST_F(MainControllerPrint, TwentyOnePhotosAtFourByFivePrintOnTwoPages)
{
    showPhotos(21);
    const QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_TRUE(startPrint(pdf));
    ASSERT_TRUE(printEnds());
    EXPECT_EQ(outcome, PrintRun::Outcome::printed);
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

// The pages render on a worker: the window's event loop keeps turning while they do, held
// for no more than a moment from the turn that starts the run to the one that hears it
// end, and the progress window counts them.
TEST_F(MainControllerPrint, TheWindowAnswersWhileThePagesRender)
{
    showPhotos(12, {1200, 800});
    saveProofs();
    const QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("proofs.pdf"));
    EventLoopGaps gaps;
    PrintRun *run = startPrint(pdf, [&gaps] { gaps.start(); });
    ASSERT_TRUE(run);
    QObject::connect(run, &PrintRun::finished, run, [&gaps] { gaps.stop(); });
    QList<int> pagesDone;
    QObject::connect(run, &PrintRun::progressed, run, [&](int done, int) { pagesDone.append(done); });
    ASSERT_TRUE(Wait::until([&] { return outcome.has_value(); }, std::chrono::minutes(2)));
    EXPECT_EQ(outcome, PrintRun::Outcome::printed);
    EXPECT_LT(gaps.longest(), std::chrono::milliseconds(50))
        << "the main thread worked " << gaps.longest().count() << " ms without an event loop turn";
    EXPECT_EQ(pagesDone.value(pagesDone.size() - 1), 12);
    const QProgressDialog *progress = controller.window()->findChild<QProgressDialog *>();
    EXPECT_TRUE(!progress || progress->labelText() == QStringLiteral("Preparing print"));
    EXPECT_TRUE(output("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+12\\n")));
}

// Cancel in the progress window stops the print after the page it paints: no PDF, and no
// temporary left beside where it would have gone.
TEST_F(MainControllerPrint, CancellingLeavesNoFileHalfWritten)
{
    showPhotos(12, {1200, 800});
    saveProofs();
    const QTemporaryDir out;
    PrintRun *run = startPrint(out.filePath(QStringLiteral("proofs.pdf")));
    ASSERT_TRUE(run);
    auto *progress = controller.window()->findChild<QProgressDialog *>();
    ASSERT_TRUE(progress);
    auto *cancel = progress->findChild<QPushButton *>();
    ASSERT_TRUE(cancel);
    QObject::connect(run, &PrintRun::progressed, cancel, [cancel](int done, int) {
        if (done == 1)
            cancel->click();
    });
    ASSERT_TRUE(printEnds());
    EXPECT_EQ(outcome, PrintRun::Outcome::cancelled);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(alerts.isEmpty());
}

// A PDF that can't be saved is told in an alert, and nothing is left where it would have
// gone: its folder on a drive that turned read-only after the Print dialog, or on a drive
// that fills up while the pages are written (the PDF writer itself says nothing of that).
TEST_F(MainControllerPrint, APrintThatCannotBeSavedSaysWhy)
{
    showPhotos(3, {1200, 800});
    const struct
    {
        const char *name;
        bool readOnly;
        QString why;
    } cases[] = {
        {"read-only", true, QStringLiteral("Couldn't save \u201Csheet.pdf\u201D: Read-only file system.")},
        {"full", false, QStringLiteral("Couldn't save \u201Csheet.pdf\u201D: it was cut short; its drive may be full.")},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        TmpfsMount drive(4096);
        if (!drive.isMounted()) {
            GTEST_SKIP() << drive.reason().toStdString();
        }
        if (row.readOnly) {
            ASSERT_TRUE(drive.remountReadOnly()) << drive.reason().toStdString();
        }
        alerts.clear();
        outcome.reset();
        ASSERT_TRUE(startPrint(drive.filePath(QStringLiteral("sheet.pdf"))));
        ASSERT_TRUE(printEnds());
        EXPECT_EQ(outcome, PrintRun::Outcome::failed);
        ASSERT_TRUE(Wait::until([&] { return !alerts.isEmpty(); }));
        EXPECT_EQ(alerts.first().message, QStringLiteral("The print didn't finish"));
        EXPECT_EQ(alerts.first().informative, row.why);
        EXPECT_EQ(QDir(drive.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}
