/*
 * Rewrites photo files or makes new ones for the chosen photos. Each command starts with
 * ToolBatch::photos, which answers only when a library is open, and then narrows the choice to
 * files its tool can handle. Rotation and preview extraction run photo by photo through
 * runCounted; trimming and profile embedding share repairJPEGs, which hands the whole file list to
 * the tool at once; DNG conversion runs on the global thread pool and posts its result back.
 * Reports go through LiveNeighbours, so a window closed meanwhile gets none.
 */
#include "Korvelo/MainWindow/FeatureCommands/ToolFileCommands.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Windows/FolderPanel.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/FeatureCommands/ToolBatch.h"
#include "Korvelo/MainWindow/FolderChanges.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/Common/Controls/TaskRow.h"
#include "KorveloCore/PhotoTools/Tools_JpegFiles.h"
#include "KorveloCore/PhotoTools/Tools_RawFiles.h"
#include "KorveloCore/PhotoTools/Tools_Rotation.h"
#include "Platform/Errors/Error.h"
#include "Platform/Threads/MainThread.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// Goes by the name alone, in either case: "A.JPG" and "a.jpeg" pass, a file without an extension
// doesn't.
bool isJpeg(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("jpg") || extension == QLatin1String("jpeg");
}

// Returns indices into the library, in the order they came, not positions in the list; each one
// passed in must be within the library's photos.
QList<int> keep(const Library &library, const QList<int> &photos, const std::function<bool(const Photo &)> &test)
{
    QList<int> kept;
    for (const int index : photos)
        if (test(library.photos().at(index)))
            kept.append(index);
    return kept;
}

// The JPEG files of the photos (their own and their companions), each with the photo it
// belongs to.
struct PhotoJpegs
{
    QStringList files;
    // Runs parallel to files and never decreases: a RAW with a companion JPEG, followed by a lone
    // JPEG, gives two files with the owners 0 and 1.
    QList<qsizetype> owners;
};
PhotoJpegs jpegFiles(const QList<Photo> &photos)
{
    PhotoJpegs jpegs;
    for (qsizetype owner = 0; owner < photos.size(); ++owner) {
        QStringList files{photos[owner].url()};
        if (photos[owner].companionJPEG())
            files.append(*photos[owner].companionJPEG());
        for (const QString &file : files) {
            if (isJpeg(file)) {
                jpegs.files.append(file);
                jpegs.owners.append(owner);
            }
        }
    }
    return jpegs;
}

// One line for each photo a file of which failed, the first failure's.
QStringList failureLines(const QList<Photo> &photos, const QList<qsizetype> &owners,
                         const QList<Tools::JpegRepair> &repairs)
{
    QStringList lines;
    qsizetype lastFailed = -1;
    for (qsizetype i = 0; i < repairs.size(); ++i) {
        // Comparing with the last failed owner is enough because a photo's files stand next to
        // each other: failures with the owners 0, 1, 1 give two lines. This needs one repair for
        // each file, in the order of the files.
        if (!repairs[i].failure || owners[i] == lastFailed)
            continue;
        lastFailed = owners[i];
        try {
            // A stored exception can only be read by throwing it again.
            std::rethrow_exception(repairs[i].failure);
        } catch (const std::exception &error) {
            lines.append(Library::failureLine(photos[owners[i]], error));
        }
    }
    return lines;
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

} // namespace

ToolFileCommands::ToolFileCommands(const CommandNeighbours &neighbours) : m_neighbours(neighbours) {}

void ToolFileCommands::convertToDNG()
{
    const std::optional<QList<int>> chosen = ToolBatch::photos(m_neighbours, QStringLiteral("convert"));
    if (!chosen)
        return;
    // Checked before the folder panel, so the user isn't asked for a folder that can't be used.
    if (!Tools::hasDNGConverter()) {
        m_neighbours.messages.showBanner(
            QStringLiteral("Convert to DNG needs Adobe DNG Converter, which has no Linux version."), false, false);
        return;
    }
    const QStringList raws = rawsToConvert(*m_neighbours.window.library(), *chosen);
    if (raws.isEmpty())
        return;
    const std::optional<QString> folder =
        FolderPanel::choose(m_neighbours.window.window(), QStringLiteral("Save the DNG files in"));
    if (!folder)
        return;
    const int count = int(raws.size());
    TaskRow row;
    row.title = QStringLiteral("Converting %1 to DNG").arg(count);
    // Nothing here moves the bar later, since the converter takes the whole list in one call.
    row.fraction = 0.05;
    row.showsBar = true;
    row.key = TaskRow::runKey(QStringLiteral("dng"));
    m_neighbours.window.showTask(row);
    // The worker gets copies of all it needs and only carries live along; it is tested back on the
    // main thread, where the window is used.
    QThreadPool::globalInstance()->start([live = LiveNeighbours(m_neighbours), key = *row.key, raws, folder = *folder, count] {
        std::optional<Korvelo::Error> failure;
        try {
            Tools::convertToDNG(raws, folder);
        } catch (const std::exception &error) {
            // The message is copied out here, because the exception ends with this block and must
            // not leave the pool's thread.
            failure = Korvelo::Error(QString::fromUtf8(error.what()));
        }
        MainThread::post([live, key, failure, count] {
            if (!live)
                return;
            // The row goes first in both outcomes, under the key it was shown with.
            live->window.endTask(key);
            if (failure)
                live->messages.showError(QStringLiteral("Convert to DNG failed"), *failure);
            else
                live->messages.showBanner(QStringLiteral("Converted %1 photos to DNG").arg(count), true, false);
        });
    });
}

void ToolFileCommands::applyRotation()
{
    const std::optional<QList<int>> chosen = ToolBatch::photos(m_neighbours, QStringLiteral("rotate"));
    if (!chosen)
        return;
    // Held through the question, so the library and the indices into it stay together even if the
    // window changes its sheet while the alert is up.
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    // Photos whose pixels can't be turned are dropped here, so the counts in the question and the
    // report leave them out.
    const QList<int> jpegs = keep(*library, *chosen, [](const Photo &photo) { return Tools::rotatesPixels(photo.url()); });
    if (jpegs.isEmpty()) {
        m_neighbours.messages.showBanner(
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
    if (!ToolBatch::confirm(m_neighbours, question))
        return;
    ToolBatch::runCounted(
        LiveNeighbours(m_neighbours), *library, jpegs,
        [](const Photo &photo) { Tools::applyRotation(photo, Library::backupRoot()); },
        QStringLiteral("Rotation applied"), ToolBatch::Refresh::folder);
}

void ToolFileCommands::repairJPEGs(const QString &verb, const Repair &repair, const std::function<QString(int)> &success)
{
    const std::optional<QList<int>> chosen = ToolBatch::photos(m_neighbours, verb);
    if (!chosen)
        return;
    // Counted on the write queue, read once the last photo has run.
    const auto changed = std::make_shared<int>(0);
    // The whole choice goes to the job at once rather than photo by photo, so that repair gets all
    // the files in one list.
    m_neighbours.window.library()->performBatch(
        *chosen,
        [repair, changed](const QList<Photo> &photos) {
            const PhotoJpegs jpegs = jpegFiles(photos);
            // The number changed counts files, not photos: a photo with two JPEG files can add 2.
            const QList<Tools::JpegRepair> repairs = repair(jpegs.files);
            *changed = int(std::count_if(repairs.cbegin(), repairs.cend(), [](const Tools::JpegRepair &done) {
                return done.changed;
            }));
            return failureLines(photos, jpegs.owners, repairs);
        },
        [live = LiveNeighbours(m_neighbours), changed, success](const QStringList &failures) {
            // With any failure the banner lists the failures alone, and the number changed isn't
            // shown.
            ToolBatch::reportBanner(live, success(*changed), failures);
        });
}

void ToolFileCommands::trimJPEGs()
{
    repairJPEGs(
        QStringLiteral("trim"), [](const QStringList &jpegs) { return Tools::trimJPEGs(jpegs, Library::backupRoot()); },
        [](int changed) {
            return QStringLiteral("Trimmed ") + FolderChanges::counted(changed, QStringLiteral("JPEG"))
                   + QStringLiteral("; the rest had nothing after their end.");
        });
}

void ToolFileCommands::embedICC()
{
    repairJPEGs(
        QStringLiteral("update"), [](const QStringList &jpegs) { return Tools::embedSRGBs(jpegs, Library::backupRoot()); },
        [](int changed) {
            return QStringLiteral("sRGB profile added to ") + FolderChanges::counted(changed, QStringLiteral("JPEG"))
                   + QStringLiteral(" (the others had one).");
        });
}

void ToolFileCommands::extractPreviews()
{
    const std::optional<QList<int>> chosen = ToolBatch::photos(m_neighbours, QStringLiteral("extract from"));
    if (!chosen)
        return;
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    // Ten chosen photos with four RAWs among them run and report as four.
    const QList<int> raws = keep(*library, *chosen, [](const Photo &photo) { return photo.isRAW(); });
    // The folder is read again, so the new JPEGs show.
    ToolBatch::runCounted(
        LiveNeighbours(m_neighbours), *library, raws, [](const Photo &photo) { Tools::extractPreview(photo, 0.95); },
        QStringLiteral("JPEG previews extracted"), ToolBatch::Refresh::folder);
}
