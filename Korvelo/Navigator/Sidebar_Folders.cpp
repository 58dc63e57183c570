// The folder operations of the navigator's menu: a new folder, a new name, the Trash.
// None replaces anything: a taken name is refused before and at the move itself, and a
// failure leaves every folder where it was and says so.
#include "Korvelo/Navigator/Sidebar.h"

#include "Korvelo/Navigator/FavoritesOutline.h"
#include "Korvelo/Navigator/FolderOperations.h"
#include "Korvelo/Navigator/NavigatorTree.h"
#include "Platform/Files/Trash.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// cleanPath drops a trailing slash first, since fileName() of "/a/b/" would be empty instead of
// "b".
QString nameOf(const QString &folder)
{
    return QFileInfo(QDir::cleanPath(folder)).fileName();
}

QString parentOf(const QString &folder)
{
    return QFileInfo(QDir::cleanPath(folder)).path();
}

} // namespace

void Sidebar::newFolder(const QString &parent)
{
    const auto typed = askName({QStringLiteral("New folder in ") + nameOf(parent), {},
                                QStringLiteral("Folder name"), QStringLiteral("Create")});
    if (!typed)
        return;
    // The checks and the new folder both use the cleaned name, not the text as typed.
    const QString name = FolderOperations::cleanedName(*typed);
    if (!FolderOperations::isUsableName(name))
        return refuse();
    if (const auto taken = FolderOperations::takenMessage(parent, name))
        return showProblem(*taken);
    const FolderOperations::Outcome made = FolderOperations::makeFolder(parent, name);
    if (!made.ok())
        return showProblem(made.error);
    // The parent may be listed under Favorites as well as in the tree, and showFolder() sees to
    // the tree.
    m_favorites->relistFolder(parent);
    showFolder(made.path);
}

void Sidebar::renameFolder(const QString &folder)
{
    const QString current = nameOf(folder);
    const auto typed = askName({QStringLiteral("Rename “") + current + QStringLiteral("”"), current, {},
                                QStringLiteral("Rename")});
    if (!typed)
        return;
    const QString name = FolderOperations::cleanedName(*typed);
    if (!FolderOperations::isUsableName(name))
        return refuse();
    // Compared after cleaning, so confirming the prompt with the name unchanged ends quietly,
    // without a move or a message.
    if (name == current)
        return;
    // A change of letter case alone goes ahead; the move itself still never replaces
    // another folder spelt that way.
    if (name.compare(current, Qt::CaseInsensitive) != 0)
        if (const auto taken = FolderOperations::takenMessage(parentOf(folder), name))
            return showProblem(*taken);
    const FolderOperations::Outcome moved = FolderOperations::rename(folder, name);
    if (!moved.ok())
        return showProblem(moved.error);
    // Reported only once the move has succeeded, with the old path cleaned and the new one as the
    // operation returned it.
    if (onFolderMoved)
        onFolderMoved(QDir::cleanPath(folder), moved.path);
    m_favorites->relistFolder(parentOf(folder));
    showFolder(moved.path);
}

void Sidebar::trashFolders(const QStringList &folders)
{
    if (folders.isEmpty())
        return;
    // The items are counted before anything is asked, because the question is built with that
    // count.
    const Alert question = FolderOperations::trashQuestion(folders, FolderOperations::countItems(folders));
    // Button 0 is the one that goes ahead; any other answer leaves the folders alone.
    if (runAlert(question) != 0)
        return;
    QStringList failures;
    for (const QString &folder : folders) {
        // Each folder has its own try, so a failure does not stop the rest. If the second of three
        // fails, onFolderMoved runs twice and the closing alert has that one folder's message.
        try {
            Trash::moveToTrash(folder);
        } catch (const Trash::Failure &failure) {
            failures.append(QString::fromUtf8(failure.what()));
            continue;
        }
        if (onFolderMoved)
            onFolderMoved(QDir::cleanPath(folder), std::nullopt);
    }
    // Runs for the failed folders' parents too, and before the alert, so the lists are already up
    // to date while the failures are being read.
    relistParentsOf(folders);
    if (!failures.isEmpty())
        runAlert(Alert{QStringLiteral("Couldn't move to the Trash"), failures.join(QLatin1Char('\n')),
                       {QStringLiteral("OK")}});
}

void Sidebar::relistParentsOf(const QStringList &folders)
{
    // A set, because folders trashed together often share a parent: five from one place cost one
    // re-listing in each list, not five.
    QSet<QString> parents;
    for (const QString &folder : folders)
        parents.insert(parentOf(folder));
    for (const QString &parent : parents) {
        m_tree->relistFolder(parent);
        m_favorites->relistFolder(parent);
    }
}
