/*
 * Opens the People window on a project or on one folder. Both forms of showPeople settle on a
 * Project, ask whyNoPeople whether faces can be read at all, and then give the panel host a key, a
 * title, a size and a callback that builds the view. The project form passes on to the folder form
 * when the sheet's folder belongs to no project. A refusal ends in a banner with the reason and
 * opens nothing. A person picked in the view comes back through personOpener to openPerson.
 */
#include "Korvelo/MainWindow/ProjectsAndPeople.h"

#include "Korvelo/Common/Controls/Unavailable.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Window/PanelShowing.h"
#include "Korvelo/MainWindow/Seams/Sheet/ShownLibrary.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/Navigator/FolderRoots.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

const QSize peopleSize(980, 700);
const QString noFaceModel = QStringLiteral("People isn't available: the face model is missing from the app.");

QString peopleKey(const Project &project)
{
    // Cleaning the path makes "/Photos/Trip/" and "/Photos/Trip" give one key,
    // "people-/Photos/Trip".
    return QStringLiteral("people-") + QDir::cleanPath(project.folder);
}

// Extends the project's key by the folder and the depth, so one folder with and without its
// subfolders has two keys. For the project "/Photos" and the folder "/Photos/Trip" with subfolders
// the key is "people-/Photos|/Photos/Trip|r".
QString peopleKey(const Project &project, const QString &folder, bool recursive)
{
    return peopleKey(project) + QLatin1Char('|') + QDir::cleanPath(folder)
           + (recursive ? QStringLiteral("|r") : QString());
}

// The folder's last two path components, the root counting as "/".
QString folderTitle(const QString &folder)
{
    QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.prepend(QStringLiteral("/"));
    // With "/" put in front, "/Users/ann/Trip" gives "ann › Trip", "/Trip" gives "/ › Trip", and
    // the root alone stays "/"; the lower bound of 0 covers that last case.
    return parts.mid(std::max<qsizetype>(0, parts.size() - 2)).join(QStringLiteral(" \u203A "));
}

// People reads faces where it can write its findings beside the photos, and never from a
// card that is about to be pulled out.
bool onCardOrReadOnly(const QString &folder)
{
    const Volumes &volumes = Volumes::shared();
    const Drive drive = volumes.drive(folder);
    const bool removable = drive.mounted && FolderRoots::removableDrives(volumes.mounts()).contains(drive.mountPoint);
    // access() asks the system whether this process may write there, and it also fails for a
    // folder that no longer exists, so such a folder counts as read-only here.
    return removable || ::access(QFile::encodeName(folder).constData(), W_OK) != 0;
}

// A person chosen in the window opens as a sheet while the window's owner lives.
PeopleWindowSource::OpenPerson personOpener(ProjectsAndPeople *people, const Project &project)
{
    // The project is copied into the callback, as the reference passed in may be gone by the time
    // a person is chosen.
    return [self = QPointer<ProjectsAndPeople>(people), project](const PeopleGrouper::Person &person,
                                                                  const QString &scope, bool recursive) {
        if (self)
            self->openPerson(project, person, scope, recursive);
    };
}

} // namespace

// Face recognition not in this version, or its model missing from the installation.
std::optional<QString> ProjectsAndPeople::whyNoPeople() const
{
    // The callback itself is tested before it is called, because it may never have been set.
    if (!peopleWindows.available)
        return Unavailable::people;
    if (!peopleWindows.available())
        return noFaceModel;
    return std::nullopt;
}

void ProjectsAndPeople::showPeople(const std::optional<Project> &given)
{
    // The project is looked for in order: the one given, the one containing the sheet's first
    // folder, then the store's current one. A sheet folder outside every project goes to the
    // folder form, subfolders included, and the store is not asked.
    const std::shared_ptr<Library> &sheet = m_neighbours.sheet.library();
    const std::optional<QString> sheetFolder =
        sheet && !sheet->folders().isEmpty() ? std::optional(sheet->folders().first()) : std::nullopt;
    std::optional<Project> project = given;
    if (!project && sheetFolder) {
        project = Project::containing(*sheetFolder);
        if (!project)
            return showPeople(*sheetFolder, true);
    }
    if (!project)
        project = ProjectStore::current();
    if (!project)
        return m_neighbours.messages.showBanner(
            QStringLiteral("Open a folder of photos (or a project) first, then choose Find People."), false, false);
    if (const std::optional<QString> why = whyNoPeople())
        return m_neighbours.messages.showBanner(*why, false, false);
    m_neighbours.panels.showPanel(peopleKey(*project), QStringLiteral("People \u00B7 ") + project->name, peopleSize,
                     [this, project = *project](std::function<void()> close) {
                         return peopleWindows.makeView(project, std::nullopt, true, std::move(close),
                                                              personOpener(this, project));
                     });
}

void ProjectsAndPeople::showPeople(const QString &folder, bool recursive)
{
    std::optional<Project> project = Project::containing(folder);
    // The card and write test applies just to a folder outside every project; a folder inside one
    // goes on without it.
    if (!project && onCardOrReadOnly(folder))
        return m_neighbours.messages.showBanner(
            QStringLiteral("People reads photos once they're copied to your computer or a drive, not on a "
                           "memory card: ingest the card, then choose Find People on that folder."),
            false, false);
    if (!project)
        project = Project::loose(folder);
    if (const std::optional<QString> why = whyNoPeople())
        return m_neighbours.messages.showBanner(*why, false, false);
    const QString title = QStringLiteral("People \u00B7 ") + folderTitle(folder)
                          + (recursive ? QStringLiteral(" and subfolders") : QString());
    m_neighbours.panels.showPanel(peopleKey(*project, folder, recursive), title, peopleSize,
                     [this, project = *project, folder, recursive](std::function<void()> close) {
                         return peopleWindows.makeView(project, folder, recursive, std::move(close),
                                                              personOpener(this, project));
                     });
}
