/*
 * Takes the chosen photos through two dialogs to a print run. printPhotos fixes the photos and
 * their contexts, choose shows the settings sheet and then the system dialog, and run starts a
 * PrintRun with a progress window beside it. The dialog callbacks hold copies of the job's data
 * and test that the window still lives before going on, so closing it between steps ends the
 * command quietly. The printer travels in a shared pointer from the dialog to the run.
 */
#include "Korvelo/MainWindow/FeatureCommands/PrintCommand.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/LiveNeighbours.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/Output/PrintSettingsView.h"
#include "Korvelo/Output/SharedPrinter.h"
#include "Platform/Settings/Defaults.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

namespace {

const QSize printSheetSize(520, 280);
// A print done within half a second shows no progress window.
constexpr int progressDelayMs = 500;

// "Preparing print" beside the window, which stays in use; it goes when the run ends.
QProgressDialog *printProgress(QWidget *window)
{
    // A range of 0 to 0 shows a busy bar until the first report brings the number of pages.
    auto *progress = new QProgressDialog(QStringLiteral("Preparing print"), Alert::cancel, 0, 0, window);
    progress->setWindowTitle(QStringLiteral("Print"));
    progress->setAccessibleName(QStringLiteral("Preparing print"));
    progress->setWindowModality(Qt::NonModal);
    // With auto reset and auto close on, the window would vanish when the last page is reported,
    // before the run has finished. The run's finished handler removes it instead.
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    progress->setMinimumDuration(progressDelayMs);
    return progress;
}

} // namespace

PrintCommand::PrintCommand(const CommandNeighbours &neighbours)
    : m_neighbours(neighbours)
{
}

void PrintCommand::printPhotos()
{
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    if (!library) {
        Beep::sound();
        return;
    }
    QList<int> positions = m_neighbours.targets.opPhotos();
    if (positions.isEmpty())
        positions = library->visible();
    // Reached only when nothing is chosen and the sheet shows no photos either.
    if (positions.isEmpty()) {
        Beep::sound();
        return;
    }
    QList<Photo> photos;
    for (int position : positions)
        photos.append(library->photos().at(position));
    // A first folder ending in shoots/Harbour titles the job "Harbour"; value(0) copes with a
    // library that has no folders.
    choose(photos, m_neighbours.targets.contexts(positions), QFileInfo(library->folders().value(0)).fileName());
}

void PrintCommand::choose(const QList<Photo> &photos, const QList<Variables::Context> &contexts, const QString &title)
{
    const LiveNeighbours live(m_neighbours);
    QMainWindow *window = m_neighbours.window.window();
    Sheet::present(window, QStringLiteral("Print"), printSheetSize, false, [=](Sheet::Close close) {
        return new PrintSettingsView(PrintSettings::saved(Defaults::standard()), photos.size(), std::move(close),
                                     [=](const PrintSettings &settings) {
                                         // Tested before anything is made, as the new dialog needs
                                         // the window for its parent.
                                         if (!live)
                                             return;
                                         // The dialog keeps only a raw pointer; the copy captured
                                         // by the finished handler below keeps the printer alive
                                         // while the dialog is open.
                                         const std::shared_ptr<QPrinter> printer = SharedPrinter::forJob();
                                         printer->setDocName(title);
                                         auto *dialog = new QPrintDialog(printer.get(), live->window.window());
                                         // Queued, so the dialog has finished with the printer and can
                                         // go before a worker paints on it.
                                         QObject::connect(
                                             dialog, &QDialog::finished, live->window.window(),
                                             [=](int result) {
                                                 // Comes before the result is tested, so a cancelled
                                                 // dialog is removed too.
                                                 delete dialog;
                                                 if (result != QDialog::Accepted || !live)
                                                     return;
                                                 // Reached only for an accepted dialog, so cancelled
                                                 // choices aren't remembered.
                                                 SharedPrinter::remember(*printer);
                                                 PrintCommand(*live).run({settings, photos, contexts}, printer);
                                             },
                                             Qt::QueuedConnection);
                                         // Returns at once; the result arrives through the
                                         // finished signal.
                                         dialog->open();
                                     });
    });
}

void PrintCommand::run(PrintRun::Job job, std::shared_ptr<QPrinter> printer)
{
    QMainWindow *window = m_neighbours.window.window();
    auto *printRun = new PrintRun(std::move(job), std::move(printer), window);
    QProgressDialog *progress = printProgress(window);
    QObject::connect(printRun, &PrintRun::progressed, progress, [progress](int done, int pages) {
        // The maximum goes first, turning the busy bar into a real one: 3 pages done of 12 shows a
        // quarter.
        progress->setMaximum(pages);
        progress->setValue(done);
    });
    // Cancelling only tells the run to stop; removing both objects is left to the finished
    // handler.
    QObject::connect(progress, &QProgressDialog::canceled, printRun, &PrintRun::cancel);
    // The alert goes through the window's messages, which live as long as the window.
    UserMessages *messages = &m_neighbours.messages;
    // The window is the connection's context, so the handler can't be called, nor the messages
    // pointer used, once the window is gone.
    QObject::connect(printRun, &PrintRun::finished, window,
                     [printRun, progress, messages](PrintRun::Outcome outcome, const QString &error) {
                         // Deleted later rather than now, because the run is the sender of the
                         // signal being handled.
                         printRun->deleteLater();
                         progress->deleteLater();
                         // Any outcome but a failure ends without a word.
                         if (outcome != PrintRun::Outcome::failed)
                             return;
                         Alert alert;
                         alert.message = QStringLiteral("The print didn't finish");
                         alert.informative = error;
                         alert.buttons = {QStringLiteral("OK")};
                         messages->alertLater(std::move(alert), [](int) {});
                     });
    // Started last, when all connections are in place, so no report can be missed.
    printRun->start();
}
