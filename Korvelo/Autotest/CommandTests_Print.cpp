/*
 * Prints the photos a sheet shows to a PDF, with a fixed grid, caption, header and footer. The
 * library is read directly after the open call, not in a callback, so a missing one ends the run
 * at once. Success or failure is taken from what the print call returns.
 */
#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/Output/PhotoPrint.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>

namespace CommandTests {

void printTest(Autotest &test, const QString &out)
{
    open(test);
    const std::shared_ptr<Library> library = test.main.library();
    if (!library) {
        test.finding(QStringLiteral("print failed: no sheet"));
        test.finish();
        return;
    }
    // Every photo in the order the sheet shows them, nine to an A4 page.
    const QList<int> positions = library->visible();
    // Filled from the same positions as the contexts passed to the print call, so photo and
    // context agree index by index.
    QList<Photo> photos;
    for (int position : positions)
        photos.append(library->photos().at(position));
    PrintSettings settings;
    settings.proofs = false;
    settings.columns = 3;
    settings.rows = 3;
    settings.caption = QStringLiteral("{filename}");
    settings.header = QStringLiteral("{folder}");
    settings.footer = QStringLiteral("Page {page}");
    settings.applyCrop = true;
    QPrinter printer(QPrinter::HighResolution);
    // With this format the output goes to the named file and no real printer is needed.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // value(0) gives an empty string when there are no folders, where at(0) would be out of range.
    printer.setDocName(QFileInfo(library->folders().value(0)).fileName());
    if (PhotoPrint::print(settings, photos, SheetTargets::contexts(*library, positions), printer))
        Autotest::print(QStringLiteral("printed %1 photos to ").arg(photos.size()) + QFileInfo(out).fileName());
    else
        test.finding(QStringLiteral("print failed"));
    test.finish();
}

} // namespace CommandTests
