// Commands on the operation photos' files: Copy Files, Show in File Manager and Move to
// Trash.
#include "Korvelo/MainWindow/FolderChanges.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Desktop/Chime.h"
#include "Korvelo/Common/Desktop/FileManager.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "KorveloCore/Photos/FileOps.h"
#include "KorveloCore/Photos/ThumbCache.h"
#include "Platform/Settings/Defaults.h"

#include <QMainWindow>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QStorageInfo>
#include <QUrl>

namespace {

QString quoted(const QString &path)
{
    return QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
}

// The volume's label, else the last part of its mount point, else `otherwise`. An unlabelled
// volume mounted at /media/CARD reads "CARD"; one mounted at "/" has no last part, so the caller's
// wording is used.
QString volumeName(const QString &path, const QString &otherwise)
{
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    if (!volume.isValid())
        return otherwise;
    if (!volume.name().isEmpty())
        return volume.name();
    const QString root = QFileInfo(volume.rootPath()).fileName();
    return root.isEmpty() ? otherwise : root;
}

// Reads "yes" unless the user stored a Boolean false.
bool trashSoundOn()
{
    return Defaults::standard().boolValue(QStringLiteral("trashSound")).value_or(true);
}

} // namespace

// Gathers each operation photo's companion files along with the photo and offers the same list in
// two clipboard formats: plain URLs and the text target GNOME reads.
void FolderChanges::copyFiles()
{
    QStringList files;
    if (m_sheet.library())
        for (int index : m_targets.opPhotos())
            files += FileOps::companions(m_sheet.library()->photos().at(index), FileOps::Pairing::both, false);
    // Also reached when no sheet is shown. Returning here leaves whatever the clipboard held
    // before untouched.
    if (files.isEmpty()) {
        Beep::sound();
        return;
    }
    QList<QUrl> urls;
    QByteArray gnome("copy");
    for (const QString &file : files) {
        urls.append(QUrl::fromLocalFile(file));
        // The encoded form matters: a space or line break in a file name is escaped, so it can't
        // split the line-separated list.
        gnome += '\n' + urls.last().toEncoded();
    }
    auto *data = new QMimeData;
    data->setUrls(urls);
    // GNOME's file managers paste only what this target lists.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    // The clipboard takes ownership of `data`, so it must not be deleted or reused here.
    QGuiApplication::clipboard()->setMimeData(data);
    m_messages.showBanner(QStringLiteral("Copied ") + counted(files.size(), QStringLiteral("file"))
                          + QStringLiteral(". Paste them in the File Manager with Ctrl+V."),
                      true, false);
}

void FolderChanges::showInFileManager()
{
    if (!m_sheet.library())
        return;
    QStringList files;
    for (int index : m_targets.opPhotos())
        files.append(m_sheet.library()->photos().at(index).url());
    if (files.isEmpty())
        return;
    // A set `showItems` replaces the file manager entirely. Otherwise a returned text means the
    // files could not be shown, and it goes to the user as a banner.
    if (showItems)
        showItems(files);
    else if (const std::optional<QString> unopened = FileManager::showItems(files))
        m_messages.showBanner(*unopened, false, false);
}

// Asks first, sends the photos to the Trash, deals with those the Trash did not take, and finally
// has the sheet drop the photos whose files are gone. It all runs synchronously, without the
// background file task that drops use.
void FolderChanges::deletePhotos()
{
    // The lines below use the library without checking it, so they count on a value here meaning
    // that a sheet is shown.
    const std::optional<QList<int>> indices = m_targets.needPhotos(QStringLiteral("delete"));
    if (!indices)
        return;
    // Writes still under way must end before the files move, or they would be working on files
    // that are leaving.
    m_sheet.library()->waitForWrites();
    // The photos are kept as values because the indices only hold until the sheet is patched at
    // the end.
    QList<Photo> photos;
    for (int index : *indices)
        photos.append(m_sheet.library()->photos().at(index));
    const qsizetype count = photos.size();
    const bool one = count == 1;
    // Gives the index of the pressed button. An installed runner comes first; a self-test run
    // without one answers Cancel, index 1 in both alerts here, so nothing is deleted and no dialog
    // blocks the run.
    const auto run = [this](const Alert &alert) {
        return m_messages.alertRunner() ? m_messages.alertRunner()(alert)
               : m_window.selfTestRun() ? int(alert.buttons.indexOf(Alert::cancel))
                                        : alert.runModal(m_window.window());
    };

    // One photo on a network volume is enough for the whole batch to get the network wording, and
    // that first one names the drive. `remote` points into `photos`, so the list must not change
    // while it is in use.
    const auto remote = std::find_if(photos.cbegin(), photos.cend(),
                                     [](const Photo &photo) { return ThumbCache::isNetwork(photo.url()); });
    const bool network = remote != photos.cend();
    // An unset "neverWarnDelete" counts as false, so the question is asked by default.
    if (!Defaults::standard().boolValue(QStringLiteral("neverWarnDelete")).value_or(false)) {
        Alert alert;
        if (network) {
            const QString volume = volumeName(remote->url(), QStringLiteral("This network drive"));
            alert.message = QStringLiteral("Delete ") + (one ? quoted(photos.first().url()) : QString::number(count) + QStringLiteral(" photos")) + QLatin1Char('?');
            alert.informative = (one ? QStringLiteral("It's") : QStringLiteral("They're")) + QStringLiteral(" on ") + volume
                                + QStringLiteral(", a network drive. If it has no Trash, ") + (one ? QStringLiteral("it") : QStringLiteral("they"))
                                + QStringLiteral(" will be deleted permanently, unless your NAS has its recycle bin switched on. ")
                                + (one ? QStringLiteral("Its") : QStringLiteral("Their")) + QStringLiteral(" sidecars and RAW+JPEG partners go too.");
            alert.buttons = {QStringLiteral("Delete"), Alert::cancel};
        } else {
            alert.message = QStringLiteral("Move ") + (one ? quoted(photos.first().url()) : QString::number(count) + QStringLiteral(" photos"))
                            + QStringLiteral(" to the Trash?");
            alert.informative = one ? QStringLiteral("Its sidecar and RAW+JPEG partner go too. You can put it back from the Trash.")
                                    : QStringLiteral("Their sidecars and RAW+JPEG partners go too. You can put them back from the Trash.");
            alert.buttons = {QStringLiteral("Move to Trash"), Alert::cancel};
        }
        // The deleting button has to stay first in both button lists: only index 0 goes ahead, and
        // every other answer leaves the files alone.
        if (run(alert) != 0)
            return;
    }

    const auto failed = [this](const std::exception &error) {
        m_messages.showError(QStringLiteral("Some photos couldn't be moved to the Trash"), error);
    };
    try {
        // `left` holds the photos that did not go to the Trash. With 5 photos and 2 left, 3 went
        // and the sound plays; with all 5 left it stays silent.
        const QList<Photo> left = FileOps::trash(photos);
        if (left.size() < count && trashSoundOn())
            playTrashSound ? playTrashSound() : Chime::play(Chime::trash);
        bool deleteLeft = !left.isEmpty() && network;
        // This second question comes even when "neverWarnDelete" is set, since that setting only
        // skips the first one. Refusing it keeps the remaining files on disk.
        if (!left.isEmpty() && !network) {
            const bool single = left.size() == 1;
            const Alert again{QStringLiteral("Delete ") + (single ? quoted(left.first().url()) : QString::number(left.size()) + QStringLiteral(" photos"))
                                  + QStringLiteral(" immediately?"),
                              volumeName(left.first().url(), QStringLiteral("This drive")) + QStringLiteral(" has no Trash, so ")
                                  + (single ? QStringLiteral("it") : QStringLiteral("they"))
                                  + QStringLiteral(" will be deleted permanently. If your NAS has its recycle bin switched on, ")
                                  + (single ? QStringLiteral("it goes") : QStringLiteral("they go")) + QStringLiteral(" there instead. ")
                                  + (single ? QStringLiteral("Its") : QStringLiteral("Their"))
                                  + QStringLiteral(" sidecars and RAW+JPEG partners go too."),
                              {QStringLiteral("Delete"), Alert::cancel}};
            deleteLeft = run(again) == 0;
        }
        if (deleteLeft)
            FileOps::deleteImmediately(left);
    } catch (const std::exception &error) {
        // The error is shown but does not end the method, as some photos may already have gone
        // before it was thrown.
        failed(error);
    }

    // Runs after success, refusal of the second question and failure alike. It gets the full list,
    // not just the trashed photos, because what is still on disk decides which ones leave the
    // sheet.
    dropVanished(photos);
}
