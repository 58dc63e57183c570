#include "Korvelo/MainWindow/FeatureCommands/ExportCommand.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/Common/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ExportWindow/ExportDialogModel.h"
#include "Korvelo/ExportWindow/ExportDialogView.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include <QMainWindow>
#include <QPointer>

namespace {

const QSize exportWindowSize(940, 760);

} // namespace

std::shared_ptr<ExportDialogModel> ExportCommand::showExport(bool wholeSheetIfNoneSelected)
{
    const std::shared_ptr<Library> library = m_main.library();
    if (!library)
        return nullptr;
    QList<int> ids = m_main.sheetTargets().opPhotos();
    if (ids.isEmpty() && wholeSheetIfNoneSelected)
        ids = library->visible();
    if (ids.isEmpty()) {
        Beep::sound();
        m_main.windowMessages().showBanner(QStringLiteral("Select the photos to export first."), false, false);
        return nullptr;
    }
    library->waitForWrites();
    const QList<Variables::Context> contexts = m_main.sheetTargets().contexts(ids);
    QList<Photo> photos;
    for (int id : std::as_const(ids))
        photos.append(library->photos().at(id));
    auto model = std::make_shared<ExportDialogModel>(photos, [contexts](int i) { return contexts.at(i); });
    QWidget *parent = m_main.cullKeys().previewKey() ? static_cast<QWidget *>(m_main.preview()) : m_main.window();
    const QPointer<MainController> main(&m_main);
    Sheet::present(parent, QStringLiteral("Export"), exportWindowSize, false, [model, main, ids, contexts](Sheet::Close close) {
        return new ExportDialogView(model, std::move(close),
                                    [main, ids, contexts](const ExportJob &job, const std::optional<QString> &folder) {
                                        if (main)
                                            ExportCommand(*main).runExport(job, ids, contexts, folder);
                                    });
    });
    return model;
}
