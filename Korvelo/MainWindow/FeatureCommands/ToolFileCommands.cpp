#include "Korvelo/MainWindow/FeatureCommands/ToolFileCommands.h"

#include "Korvelo/Common/Alert.h"
#include "Korvelo/Common/FolderPanel.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/FeatureCommands/ToolBatch.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "KorveloCore/PhotoTools/Tools_JpegFiles.h"
#include "KorveloCore/PhotoTools/Tools_RawFiles.h"
#include "KorveloCore/PhotoTools/Tools_Rotation.h"
#include "Platform/Error.h"
#include "Platform/MainThread.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QThreadPool>

#include <memory>

namespace {

bool isJpeg(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("jpg") || extension == QLatin1String("jpeg");
}

QList<int> keep(const Library &library, const QList<int> &photos, const std::function<bool(const Photo &)> &test)
{
    QList<int> kept;
    for (const int index : photos)
        if (test(library.photos().at(index)))
            kept.append(index);
    return kept;
}

// The RAW files of the photos that are not DNGs already.
QStringList rawsToConvert(const Library &library, const QList<int> &photos)
{
    QStringList raws;
    for (const int index : photos) {
        const Photo &photo = library.photos().at(index);
        if (photo.isRAW() && QFileInfo(photo.url()).suffix().toLower() != QLatin1String("dng"))
            raws.append(photo.url());
    }
    return raws;
}

void showTasks(MainController &main, QList<TaskRow> rows)
{
    if (Sidebar *navigator = main.views().navigator)
        navigator->setTasks(std::move(rows));
}

} // namespace

ToolFileCommands::ToolFileCommands(MainController &main) : m_main(main) {}

void ToolFileCommands::convertToDNG()
{
    const std::optional<QList<int>> chosen = ToolBatch::photos(m_main, QStringLiteral("convert"));
    if (!chosen)
        return;
    if (!Tools::hasDNGConverter()) {
        m_main.windowMessages().showBanner(QStringLiteral("Convert to DNG needs Adobe DNG Converter, which has no Linux version."), false, false);
        return;
    }
    const QStringList raws = rawsToConvert(*m_main.library(), *chosen);
    if (raws.isEmpty())
        return;
    const std::optional<QString> folder = FolderPanel::choose(m_main.window(), QStringLiteral("Save the DNG files in"));
    if (!folder)
        return;
    const int count = int(raws.size());
    TaskRow row;
    row.title = QStringLiteral("Converting %1 to DNG").arg(count);
    row.fraction = 0.05;
    row.showsBar = true;
    showTasks(m_main, {row});
    QThreadPool::globalInstance()->start([main = QPointer<MainController>(&m_main), raws, folder = *folder, count] {
        std::optional<Korvelo::Error> failure;
        try {
            Tools::convertToDNG(raws, folder);
        } catch (const std::exception &error) {
            failure = Korvelo::Error(QString::fromUtf8(error.what()));
        }
        MainThread::post([main, failure, count] {
            if (!main)
                return;
            showTasks(*main, {});
            if (failure)
                main->windowMessages().showError(QStringLiteral("Convert to DNG failed"), *failure);
            else
                main->windowMessages().showBanner(QStringLiteral("Converted %1 photos to DNG").arg(count), true, false);
        });
    });
}

void ToolFileCommands::applyRotation()
{
    const std::optional<QList<int>> chosen = ToolBatch::photos(m_main, QStringLiteral("rotate"));
    if (!chosen)
        return;
    const std::shared_ptr<Library> library = m_main.library();
    const QList<int> jpegs = keep(*library, *chosen, [](const Photo &photo) { return Tools::rotatesPixels(photo.url()); });
    if (jpegs.isEmpty()) {
        m_main.windowMessages().showBanner(
            QStringLiteral("Apply Rotation works on JPEG/TIFF/HEIC files; RAW files stay soft-rotated."), false, false);
        return;
    }
    const int count = int(jpegs.size());
    const Alert question{
        QStringLiteral("Turn the pixels of %1 upright?").arg(FolderChanges::counted(count, QStringLiteral("JPEG"))),
        QStringLiteral("Korvelo turns them losslessly, keeping their metadata; a JPEG whose size doesn't allow that is "
                       "re-encoded at the highest quality. The originals are kept in the sidecar backups folder."),
        {QStringLiteral("Rotate"), Alert::cancel},
        QString()};
    if (!ToolBatch::confirm(m_main, question))
        return;
    ToolBatch::runCounted(
        &m_main, *library, jpegs, [](const Photo &photo) { Tools::applyRotation(photo, Library::backupRoot()); },
        QStringLiteral("Rotation applied"), ToolBatch::Refresh::folder);
}

void ToolFileCommands::repairJPEGs(const QString &verb, const Repair &repair, const std::function<QString(int)> &success)
{
    const std::optional<QList<int>> chosen = ToolBatch::photos(m_main, verb);
    if (!chosen)
        return;
    // Counted on the write queue, read once the last photo has run.
    const auto changed = std::make_shared<int>(0);
    m_main.library()->perform(
        *chosen,
        [repair, changed](const Photo &photo) {
            QStringList files{photo.url()};
            if (photo.companionJPEG())
                files.append(*photo.companionJPEG());
            for (const QString &file : files)
                if (isJpeg(file) && repair(file))
                    ++*changed;
        },
        [main = QPointer<MainController>(&m_main), changed, success](const QStringList &failures) {
            ToolBatch::reportBanner(main, success(*changed), failures);
        });
}

void ToolFileCommands::trimJPEGs()
{
    repairJPEGs(
        QStringLiteral("trim"), [](const QString &jpeg) { return Tools::trimJPEG(jpeg, Library::backupRoot()) > 0; },
        [](int changed) {
            return QStringLiteral("Trimmed ") + FolderChanges::counted(changed, QStringLiteral("JPEG"))
                   + QStringLiteral("; the rest had nothing after their end.");
        });
}

void ToolFileCommands::embedICC()
{
    repairJPEGs(
        QStringLiteral("update"), [](const QString &jpeg) { return Tools::embedSRGB(jpeg, Library::backupRoot()); },
        [](int changed) {
            return QStringLiteral("sRGB profile added to ") + FolderChanges::counted(changed, QStringLiteral("JPEG"))
                   + QStringLiteral(" (the others had one).");
        });
}

void ToolFileCommands::extractPreviews()
{
    const std::optional<QList<int>> chosen = ToolBatch::photos(m_main, QStringLiteral("extract from"));
    if (!chosen)
        return;
    const QList<int> raws = keep(*m_main.library(), *chosen, [](const Photo &photo) { return photo.isRAW(); });
    // The folder is read again, so the new JPEGs show.
    ToolBatch::runCounted(
        &m_main, *m_main.library(), raws, [](const Photo &photo) { Tools::extractPreview(photo, 0.95); },
        QStringLiteral("JPEG previews extracted"), ToolBatch::Refresh::folder);
}
