#include "Korvelo/MainWindow/FileSheets.h"

#include "Korvelo/Common/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ExportWindow/CopyView.h"
#include "Korvelo/ExportWindow/RenameView.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/CullKeys.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/MainWindow/SheetTargets.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "KorveloCore/Photos/FileOps.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>

namespace {

const QSize renameSize(620, 440);
const QSize copySize(580, 500);

} // namespace

FileSheets::FileSheets(MainController &main)
    : m_main(main)
{
}

QWidget *FileSheets::sheetParent() const
{
    if (m_main.cullKeys().previewKey())
        return m_main.preview();
    return m_main.window();
}

std::optional<FileSheets::Operation> FileSheets::operation(const QString &verb) const
{
    const std::optional<QList<int>> positions = m_main.sheetTargets().needPhotos(verb);
    const std::shared_ptr<Library> library = m_main.library();
    if (!positions || !library)
        return std::nullopt;
    Operation operation{{}, m_main.sheetTargets().contexts(*positions)};
    for (int position : *positions)
        operation.photos.append(library->photos().at(position));
    return operation;
}

void FileSheets::copyMovePhotos()
{
    std::optional<Operation> chosen = operation(QStringLiteral("copy or move"));
    if (!chosen)
        return;
    const QPointer<MainController> main(&m_main);
    Sheet::present(sheetParent(), QStringLiteral("Copy/Move Photos"), copySize, false,
                   [main, chosen = std::move(*chosen)](Sheet::Close close) {
                       auto model = std::make_shared<CopyModel>(chosen.photos,
                                                                [contexts = chosen.contexts](int i) { return contexts.at(i); });
                       return new CopyView(std::move(model), std::move(close),
                                           [main](const std::shared_ptr<CopyModel> &confirmed,
                                                  const std::optional<QString> &picked) {
                                               if (main)
                                                   main->folderChanges().copyPhotos(*confirmed, picked);
                                           });
                   });
}

void FileSheets::renamePhotos()
{
    std::optional<Operation> chosen = operation(QStringLiteral("rename"));
    if (!chosen)
        return;
    const QList<Photo> photos = chosen->photos;
    const QList<Variables::Context> contexts = chosen->contexts;
    const QPointer<MainController> main(&m_main);
    Sheet::present(sheetParent(), QStringLiteral("Rename Photos"), renameSize, false,
                   [main, photos, contexts](Sheet::Close close) {
                       RenameModel model(photos, [contexts](int i) { return contexts.at(i); });
                       return new RenameView(std::move(model), std::move(close),
                                             [main, photos](const QStringList &stems) {
                                                 if (main)
                                                     FileSheets(*main).rename(photos, stems);
                                             });
                   });
}

void FileSheets::rename(const QList<Photo> &photos, const QStringList &stems)
{
    QList<QList<FileOps::Move>> plan;
    try {
        plan = FileOps::renamePlan(photos, stems);
        FileOps::rename(plan);
    } catch (const std::exception &error) {
        m_main.windowMessages().showError(QStringLiteral("Nothing was renamed"), error);
        return;
    }
    QSet<QString> renamed;
    for (int i = 0; i < photos.size(); ++i) {
        QString now = photos.at(i).url();
        for (const FileOps::Move &move : plan.value(i))
            if (move.from == photos.at(i).url())
                now = move.to;
        renamed.insert(now);
    }
    m_main.sheetTabs().rescan(renamed);
}
