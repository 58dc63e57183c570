// Copied files pasted into a folder: copied (verified) under free names, a RAW with its
// JPEG and sidecar keeping one common stem.
#include "Korvelo/MainWindow/FolderChanges.h"

#include "Korvelo/BackupActivity/BackupFollowUp.h"
#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Window/FailureBanner.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetLoading.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "KorveloCore/Photos/FileOps.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace {

struct PasteCopy
{
    // Both are full paths; the destination includes the file name chosen by pastePlan, which may
    // differ from the source's.
    QString source;
    QString destination;
};

// The regular files on the clipboard, as a file manager's Copy leaves them.
QStringList copiedFiles()
{
    QStringList files;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return files;
    // Folders and addresses that are not local are passed over without a message, so a clipboard
    // holding nothing else counts as empty.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files.append(url.toLocalFile());
    return files;
}

// The files grouped by their path without the extension (a RAW, its JPEG and its sidecar
// from one folder form one group), groups by their first path, files in clipboard order.
QList<QStringList> stemGroups(const QStringList &paste)
{
    // The folder belongs to the key: /a/IMG_1.CR3 and /a/IMG_1.jpg share /a/IMG_1, while
    // /b/IMG_1.jpg gets a group of its own. Just the last extension is cut off, so IMG_1.v2.jpg is
    // keyed as IMG_1.v2.
    QMap<QString, QStringList> byStem;
    for (const QString &file : paste) {
        const QFileInfo info(file);
        byStem[info.path() + QLatin1Char('/') + info.completeBaseName()].append(file);
    }
    QList<QStringList> groups = byStem.values();
    // The map yields the groups by key, without extensions, hence the second sort by the first
    // file's full path. A group comes into being with its first file, so first() has something to
    // return.
    std::sort(groups.begin(), groups.end(),
              [](const QStringList &a, const QStringList &b) { return a.first() < b.first(); });
    return groups;
}

// Names for the whole paste are settled before the first copy starts. Names planned for earlier
// groups are not on disk yet, so they are carried along in taken and handed to freeStem with each
// later group.
QList<PasteCopy> pastePlan(const QStringList &paste, const QString &folder)
{
    QList<PasteCopy> plan;
    QSet<QString> taken;
    for (const QStringList &group : stemGroups(paste)) {
        QStringList extensions;
        for (const QString &file : group)
            extensions.append(QFileInfo(file).suffix());
        // Asked once per group with all its extensions, so that one stem serves the RAW, the JPEG
        // and the sidecar alike; asking per file could tear them apart.
        const QString stem = FileOps::freeStem(QFileInfo(group.first()).completeBaseName(), extensions, folder, taken);
        for (const QString &file : group) {
            const QString extension = QFileInfo(file).suffix();
            // A file without an extension gets the bare stem, with no dot left at its end.
            const QString name = extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
            // Kept in lower case, so IMG_1.JPG and img_1.jpg leave the same entry.
            taken.insert(name.toLower());
            plan.append({file, folder + QLatin1Char('/') + name});
        }
    }
    return plan;
}

} // namespace

// Counts what the clipboard holds for any folder, including files that pasteFiles would leave out
// because they already lie in the target.
int FolderChanges::pasteCount()
{
    return int(copiedFiles().size());
}

// Reads the clipboard once and works from that list, so a later Copy does not change a running
// paste. The plan is made here, the copying happens in the steps of runFileTask, and the
// navigator, the sheet and the banner are brought up to date when the last step has ended.
void FolderChanges::pasteFiles(const QString &folder)
{
    const QStringList copied = copiedFiles();
    if (copied.isEmpty()) {
        Beep::sound();
        m_messages.showBanner(QStringLiteral("Nothing to paste. Copy photos first (right-click › Copy Files, or Ctrl+C)."),
                          false, false);
        return;
    }
    const QString folderName = QFileInfo(folder).fileName();
    QStringList paste;
    // Files whose own folder is the target are left out, otherwise pasting in place would
    // duplicate them under new names. Both paths are cleaned, so a trailing slash does not hide a
    // match; links are not resolved.
    for (const QString &file : copied)
        if (QDir::cleanPath(QFileInfo(file).absolutePath()) != QDir::cleanPath(folder))
            paste.append(file);
    const qsizetype already = copied.size() - paste.size();
    if (paste.isEmpty()) {
        m_messages.showBanner(QStringLiteral("Those files are already in ") + folderName + QLatin1Char('.'), false, false);
        return;
    }

    const QList<PasteCopy> plan = pastePlan(paste, folder);
    // Counted up by the steps on the worker and read by the closing function on the main thread;
    // the shared pointer keeps the counter alive until both are done with it.
    auto renamed = std::make_shared<std::atomic<int>>(0);
    const ProjectBackup::FailureHandler tell = m_failures.redBanner();
    QList<FileStep> steps;
    QSet<QString> destinations;
    for (const PasteCopy &copy : plan) {
        destinations.insert(copy.destination);
        // The step captures what it needs by value and does not touch this object, which may be
        // gone while the copying goes on.
        steps.append([copy, renamed, tell]() -> std::optional<QString> {
            try {
                // An exception ends this step alone and becomes its line in the report; the backup
                // and the rename count are then skipped.
                VerifiedCopy::copy(copy.source, {copy.destination});
            } catch (const std::exception &error) {
                return QString::fromUtf8(error.what());
            }
            // A file pasted into a project reaches its backup like the project's own.
            BackupFollowUp::follow({}, {copy.destination}, false, tell);
            // Reached only after the copy succeeded, so a failed file is not counted as renamed.
            if (QFileInfo(copy.source).fileName() != QFileInfo(copy.destination).fileName())
                ++*renamed;
            return std::nullopt;
        });
    }
    const qsizetype count = plan.size();
    // Capturing this is allowed here because runFileTask calls the function only after checking
    // that the object still exists.
    runFileTask(QStringLiteral("Pasting ") + counted(count, QStringLiteral("file")) + QStringLiteral(" into ") + folderName, steps,
                [this, folder, folderName, destinations, count, already, renamed](const QStringList &failures) {
                    m_sheet.views().navigator->showFolder(folder);
                    // The library is looked up when the paste ends, as another sheet may be open
                    // by then. A rescan is asked for if the sheet lists the target folder itself
                    // or is recursive, in which case the folder may lie somewhere below the listed
                    // ones. The destinations are the planned ones, failed copies included.
                    if (m_sheet.library()) {
                        const QStringList &shown = m_sheet.library()->folders();
                        const bool holds = std::any_of(shown.cbegin(), shown.cend(), [&](const QString &own) {
                            return QDir::cleanPath(own) == QDir::cleanPath(folder);
                        });
                        if (holds || m_sheet.library()->isRecursive())
                            m_loading.rescan(destinations);
                    }
                    // Each step yields at most one failure, so 5 planned files with 2 failures
                    // make 3 pasted.
                    const qsizetype pasted = count - failures.size();
                    QString banner = QStringLiteral("Pasted ") + counted(pasted, QStringLiteral("file")) + QStringLiteral(" into ") + folderName;
                    if (*renamed > 0)
                        banner += QStringLiteral(" (") + QString::number(*renamed)
                                  + QStringLiteral(" got -A, -B… as the name was taken)");
                    // Three pasted files, one of them renamed, with two left out read "Pasted 3
                    // files into Trip (1 got -A, -B… as the name was taken); 2 already there". The
                    // text is shown only when nothing failed; otherwise the alert takes its place.
                    if (already > 0)
                        banner += QStringLiteral("; ") + QString::number(already) + QStringLiteral(" already there");
                    reportBatch(failures,
                                QString::number(pasted) + QStringLiteral(" of ") + counted(count, QStringLiteral("file"))
                                    + QStringLiteral(" pasted into ") + folderName,
                                banner);
                });
}
