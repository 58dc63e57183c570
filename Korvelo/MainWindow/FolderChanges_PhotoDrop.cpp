// Photos dragged from the sheet onto a navigator folder: moved within one volume, copied
// across volumes, each with its companion files, the project backup following.
#include "Korvelo/MainWindow/FolderChanges.h"

#include "Korvelo/BackupActivity/BackupFollowUp.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Window/FailureBanner.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetShowing.h"
#include "KorveloCore/Photos/FileOps.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <atomic>

namespace {

// Compares cleaned path texts, so a folder reached through a link counts as a different one.
bool isIn(const Photo &photo, const QString &folder)
{
    return QDir::cleanPath(QFileInfo(photo.url()).absolutePath()) == QDir::cleanPath(folder);
}

// The number of the file system holding the path, or none if the path cannot be examined; two
// paths with equal numbers lie on one volume.
std::optional<dev_t> deviceOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status.st_dev;
}

} // namespace

// Turns dragged paths back into the sheet's photos, in the order of the drag. Paths the sheet does
// not hold are dropped, and without a library the result is empty.
QList<Photo> FolderChanges::photosInDrag(const QStringList &files) const
{
    QList<Photo> photos;
    const std::shared_ptr<Library> &library = m_sheet.library();
    if (!library)
        return photos;
    // Indexed once by cleaned path, so a long drag does not search the whole sheet for each file.
    QHash<QString, int> byPath;
    for (qsizetype index = 0; index < library->photos().size(); ++index)
        byPath.insert(QDir::cleanPath(library->photos()[index].url()), int(index));
    for (const QString &file : files)
        if (const auto found = byPath.constFind(QDir::cleanPath(file)); found != byPath.cend())
            photos.append(library->photos().at(*found));
    return photos;
}

// Chooses one action for the whole drag. The first photo not yet in the folder decides: if it
// shares the folder's volume, the answer is a move, even if later photos lie elsewhere. If the
// source does not allow a move, a copy is offered, and if that is not allowed either, the drop is
// ignored.
Qt::DropAction FolderChanges::photoDropOperation(const QList<Photo> &photos, const QString &folder,
                                                 Qt::DropActions allowed) const
{
    const auto away = std::find_if(photos.cbegin(), photos.cend(), [&](const Photo &photo) { return !isIn(photo, folder); });
    if (away == photos.cend())
        return Qt::IgnoreAction;
    const std::optional<dev_t> from = deviceOf(away->url());
    const std::optional<dev_t> to = deviceOf(folder);
    // Both numbers must be known: a path that could not be examined leads to a copy, which leaves
    // the originals in place.
    if (allowed.testFlag(Qt::MoveAction) && from && to && *from == *to)
        return Qt::MoveAction;
    return allowed.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
}

// Starts the drop and returns before the files are transferred. The caller chooses between move
// and copy, usually from photoDropOperation's answer. When given, done receives the failures, or
// an empty list on success.
void FolderChanges::performPhotoDrop(const QList<Photo> &dragged, const QString &folder, bool move,
                                      std::function<void(const QStringList &failures)> done)
{
    // The library's writes have to finish before the steps start to move or copy the files they
    // may concern.
    if (m_sheet.library())
        m_sheet.library()->waitForWrites();
    // Filtered again, since one photo outside the folder is enough for a drop to be accepted; the
    // counts in the report cover only the photos left here.
    QList<Photo> photos;
    for (const Photo &photo : dragged)
        if (!isIn(photo, folder))
            photos.append(photo);
    const QString folderName = QFileInfo(folder).fileName();
    const FileOps::CopyOptions options{.pairing = FileOps::Pairing::both, .move = move, .overwrite = false, .copyWAV = true};
    // One set for the whole drop, handed to each copy in turn. It needs no lock because the steps
    // run one after another.
    auto taken = std::make_shared<QSet<QString>>();
    auto copied = std::make_shared<std::atomic<int>>(0);
    const ProjectBackup::FailureHandler tell = m_failures.redBanner();
    QList<FileStep> steps;
    for (const Photo &photo : photos)
        steps.append([=]() -> std::optional<QString> {
            try {
                const FileOps::Copied done = FileOps::copyReporting(photo, folder, std::nullopt, options, *taken);
                // Counted before the backup is told, so a photo that arrived stays counted even if
                // the follow-up throws and adds a failure.
                ++*copied;
                followBackup(done, move, tell);
                return std::nullopt;
            } catch (const std::exception &error) {
                return QString::fromUtf8(error.what());
            }
        });
    const qsizetype count = photos.size();
    // The photos are the shown sheet's: only that sheet lets them go.
    const std::weak_ptr<Library> sheet = m_sheet.library();
    const QString verb = move ? QStringLiteral("moved") : QStringLiteral("copied");
    const QString title = (move ? QStringLiteral("Moving ") : QStringLiteral("Copying ")) + counted(count, QStringLiteral("photo"))
                          + QStringLiteral(" to ") + folderName;
    runFileTask(title, steps, [=, this](const QStringList &failures) {
        // Done after partial failures too, since the other photos have moved, and before the
        // outcome is reported.
        if (move && m_showing.isCurrent(sheet))
            dropVanished(photos);
        // With failures and a callback, the caller takes over the reporting and no alert is shown
        // here. Without a callback reportBatch shows them; on success its banner comes first and
        // done follows with an empty list.
        if (!failures.isEmpty() && done) {
            done(failures);
            return;
        }
        reportBatch(failures,
                    QString::number(copied->load()) + QStringLiteral(" of ") + counted(count, QStringLiteral("photo"))
                        + QLatin1Char(' ') + verb,
                    QString::number(copied->load()) + (copied->load() == 1 ? QStringLiteral(" photo ") : QStringLiteral(" photos "))
                        + verb + QStringLiteral(" to ") + folderName + QStringLiteral(" (verified)"));
        if (done)
            done({});
    });
}

// Builds two parallel lists in which old[i] became added[i]. One photo can give several pairs, as
// its companion files are transferred with it.
void FolderChanges::followBackup(const FileOps::Copied &copied, bool moved, const ProjectBackup::FailureHandler &tell)
{
    QStringList old;
    QStringList added;
    for (const FileOps::Move &file : copied.files) {
        old.append(file.from);
        added.append(file.to);
    }
    BackupFollowUp::follow(old, added, moved, tell);
}
