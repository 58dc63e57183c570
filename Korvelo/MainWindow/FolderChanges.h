#pragma once

#include "Korvelo/BackupActivity/ProjectBackup.h"
#include "Korvelo/MainWindow/Seams/Sheet/DraggedPhotos.h"
#include "Korvelo/MainWindow/Seams/Sheet/FileBatches.h"
#include "Korvelo/MainWindow/Seams/Window/PhotoDeleting.h"
#include "KorveloCore/Photos/FileOps.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>
#include <memory>
#include <optional>

class CellSelection;
class CommandTargets;
class CommandWindow;
class CopyModel;
class CullSheet;
class FailureBanner;
class Library;
class LoupeRefresh;
class QTimer;
class SheetLoading;
class SheetPictures;
class SheetShowing;
class SheetWatching;
class TabChanges;
class TabChoosing;
class UserMessages;
struct SheetTab;

// The sheets kept in step with their folders on disk, and the files that go in and out of
// those folders: the sheet watch's reports (FolderChanges.cpp), files dropped or pasted into
// a folder (_Drops.cpp, _Paste.cpp, _PhotoDrop.cpp, _FileTask.cpp) and the file commands on
// photos (_FileCommands.cpp). It reaches the window through the narrow interfaces it is
// given, so that it can be tried on its own.
//
// Threads: main thread only; a file task's steps run on the global thread pool.
class FolderChanges : public QObject, public FileBatches, public DraggedPhotos, public PhotoDeleting
{
    Q_OBJECT

public:
    // Shows the paths in a file manager; none uses FileManager::showItems (tests record
    // the paths instead).
    std::function<void(const QStringList &paths)> showItems;
    // Plays the trash sound after photos went to the Trash, unless "trashSound" holds
    // false; none plays the sound theme's (tests count the calls instead).
    std::function<void()> playTrashSound;
    // What the folder changes reach, each through the part of its owner they need.
    struct Neighbours
    {
        CullSheet &sheet;
        SheetShowing &showing;
        CommandWindow &window;
        SheetPictures &pictures;
        LoupeRefresh &loupe;
        SheetWatching &watch;
        TabChoosing &tabs;
        SheetLoading &loading;
        TabChanges &tabChanges;
        CommandTargets &targets;
        CellSelection &selection;
        UserMessages &messages;
        FailureBanner &failures;
    };
    explicit FolderChanges(const Neighbours &neighbours);
    ~FolderChanges() override;

    // The sheet watch's report: photo files of the shown sheet's folders that appeared,
    // changed or went away. A rewritten photo reloads its pictures at once; additions and
    // removals gather until a burst has been quiet for folderBurstMs, then patch the sheet
    // in one update.
    void folderChanged(const QSet<QString> &files);
    static constexpr int folderBurstMs = 1500;
    // A one-folder network sheet is listed again 5 and 20 seconds after it opened, and
    // rescanned (or marked stale) when the folder then holds more photos.
    void recheckNetworkListing(const std::shared_ptr<SheetTab> &tab);
    // A drive mounted at `volume`: sheets that opened empty on it are read again.
    void driveMounted(const QString &volume);
    // Folders dropped on the sheet or added from the navigator join the shown sheet (an
    // untitled tab opens them instead).
    void addFolders(const QStringList &folders);
    // A navigator folder was renamed or moved (`now`) or went away (none): a sheet of it
    // opens it at its new place (or its parent); a sheet holding photos under it rescans.
    void folderMoved(const QString &old, const std::optional<QString> &now);

    // Files dropped on the sheet are copied (verified) into its first folder, asking about
    // each name clash; false when the shown sheet has no folder.
    bool dropFiles(const QStringList &files);
    // The copied files (text/uri-list on the clipboard) are copied into `folder`, each
    // clash taking a free name ("-A", "-B" ...).
    void pasteFiles(const QString &folder);
    // The number of regular files on the clipboard that a paste would copy.
    static int pasteCount();
    // Photos of the shown sheet dragged onto a navigator folder are copied or moved there
    // with their companion files; `done` (self-tests) gets the failures, one line per
    // photo, in place of the failure alert.
    void performPhotoDrop(const QList<Photo> &photos, const QString &folder, bool move,
                          std::function<void(const QStringList &failures)> done);
    // What a drag of the sheet's photos onto `folder` does: nothing when they are all
    // there already, a move within one volume when `allowed` has it, else a copy.
    Qt::DropAction photoDropOperation(const QList<Photo> &photos, const QString &folder,
                                      Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction) const;
    // The shown sheet's photos among a drag's files, in the drag's order.
    QList<Photo> photosInDrag(const QStringList &files) const override;

    // The Copy/Move Photos sheet's run: each photo with its companions into its target
    // folder (`picked` when the sheet asks for a folder), renamed and given the metadata
    // template as chosen, one photo at a time off the main thread; a move lets a photo's
    // files go only once their copies are verified. A copy the template couldn't be
    // written to is a failure, not counted as copied, though it stays where it went and
    // the backup follows it there.
    void copyPhotos(const CopyModel &model, const std::optional<QString> &picked) override;

    // Copy Files: the operation photos' files on the clipboard, for a file manager's paste.
    void copyFiles();
    // Show in File Manager: the operation photos' own files selected in a file manager.
    void showInFileManager();
    // Move to Trash, after asking (unless "neverWarnDelete"), with every companion file;
    // photos on a volume without a Trash are deleted only when the user agrees.
    void deletePhotos() override;

    // The end of a batch: an alert with the first failures when any failed, else a green
    // banner.
    void reportBatch(const QStringList &failures, const QString &alertMessage, const QString &banner) override;
    // "1 file", "2 files".
    static QString counted(qsizetype count, const QString &noun);

signals:
    // A burst of folder changes was applied to the sheet, or dropped as stale.
    void folderChangesApplied();
    // A drop, paste or photo drop ended and reported.
    void fileTaskFinished();

private:
    using FileStep = std::function<std::optional<QString>()>;
    // Runs `steps` one at a time on a background thread, the navigator's one task row
    // showing `title` and the fraction done; `finished` gets the failure lines on the main
    // thread while the controller lives.
    void runFileTask(const QString &title, QList<FileStep> steps,
                     std::function<void(const QStringList &failures)> finished);
    // The project backup takes exactly the files a copy took and made, never another
    // photo's that shares the new stem.
    static void followBackup(const FileOps::Copied &copied, bool moved, const ProjectBackup::FailureHandler &tell);
    void applyFolderBurst(const std::weak_ptr<Library> &scheduledFor);
    // Patches the shown sheet with files gone and files new (none selected: the present
    // selection), keeping its loaded pictures; rescans when the sheet declines the patch.
    // Takes the photos whose files are no longer there off the shown sheet.
    void dropVanished(const QList<Photo> &photos);
    void updateSheet(const QSet<QString> &removed, const QSet<QString> &added,
                     const std::optional<QSet<QString>> &select);

    CullSheet &m_sheet;
    SheetShowing &m_showing;
    CommandWindow &m_window;
    SheetPictures &m_pictures;
    LoupeRefresh &m_loupe;
    SheetWatching &m_watch;
    TabChoosing &m_tabs;
    SheetLoading &m_loading;
    TabChanges &m_tabChanges;
    CommandTargets &m_targets;
    CellSelection &m_selection;
    UserMessages &m_messages;
    FailureBanner &m_failures;
    QSet<QString> m_pendingRemoved;
    QSet<QString> m_pendingAdded;
    bool m_pendingOther = false;
    std::unique_ptr<QTimer> m_folderRescanTimer;
};
