/*
 * Prints the target photos of the sheet. printPhotos gathers them with their contexts, choose
 * shows the settings sheet, and the system print dialog opened from there starts the printing once
 * it is accepted.
 */
#include "Korvelo/MainWindow/PrintCommand.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/Common/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/Output/PhotoPrint.h"
#include "Korvelo/Output/PrintSettingsView.h"
#include "Korvelo/Output/SharedPrinter.h"
#include "Platform/Defaults.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace {

const QSize sheetSize(520, 280);

} // namespace

PrintCommand::PrintCommand(MainController &main)
    : m_main(main)
{
}

void PrintCommand::printPhotos()
{
    const std::shared_ptr<Library> library = m_main.library();
    if (!library) {
        Beep::sound();
        return;
    }
    // Despite the name these are indices into the library's photos. Without targets the whole
    // visible sheet is printed; a beep answers when that is empty too.
    QList<int> positions = m_main.sheetTargets().opPhotos();
    if (positions.isEmpty())
        positions = library->visible();
    if (positions.isEmpty()) {
        Beep::sound();
        return;
    }
    QList<Photo> photos;
    for (int position : positions)
        photos.append(library->photos().at(position));
    choose(photos, m_main.sheetTargets().contexts(positions), QFileInfo(library->folders().value(0)).fileName());
}

void PrintCommand::choose(const QList<Photo> &photos, const QList<Variables::Context> &contexts, const QString &title)
{
    // The callbacks below run later, when the window may be gone; the pointer is then null and no
    // dialog opens.
    const QPointer<QMainWindow> window(m_main.window());
    Sheet::present(window, QStringLiteral("Print"), sheetSize, false, [=](Sheet::Close close) {
        return new PrintSettingsView(PrintSettings::saved(Defaults::standard()), photos.size(), std::move(close),
                                     [=](const PrintSettings &settings) {
                                         if (!window)
                                             return;
                                         QPrinter &printer = SharedPrinter::printer();
                                         printer.setDocName(title);
                                         auto *dialog = new QPrintDialog(&printer, window);
                                         dialog->setAttribute(Qt::WA_DeleteOnClose);
                                         // open() returns before the user answers, so the
                                         // settings, photos and contexts are copied into the
                                         // callback. The printer alone is held by reference, so
                                         // that printing uses the very object the dialog has set
                                         // up.
                                         QObject::connect(dialog, &QDialog::accepted, dialog,
                                                          [=, &printer] { PhotoPrint::print(settings, photos, contexts, printer); });
                                         dialog->open();
                                     });
    });
}
