#include "Korvelo/ProjectSheet/ProjectPlace.h"

#include "KorveloCore/Projects/Project.h"
#include "Platform/Files/DurableFolders.h"
#include "Platform/Errors/SystemError.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

namespace ProjectPlace {

std::optional<QString> backupProblem(const QString &projectFolder, const QString &backupFolder)
{
    const QString project = Volumes::resolved(projectFolder);
    const QString backup = Volumes::resolved(backupFolder);
    if (backup == project)
        return QStringLiteral("The backup can't be the same folder.");
    if (backup.startsWith(project + u'/'))
        return QStringLiteral("The backup can't be inside the project folder.");
    return std::nullopt;
}

std::optional<QString> projectAlreadyIn(const QString &folder)
{
    if (!exists(folder + u'/' + Project::fileName) && !exists(folder + u'/' + Project::linkName))
        return std::nullopt;
    const std::optional<Project> there = Project::load(folder);
    const QString name = there ? there->name : QStringLiteral("one that can't be read");
    return QStringLiteral("\"%1\" already holds a project (%2): change the name or the first day.")
        .arg(QFileInfo(folder).fileName(), name);
}

std::optional<QString> makeFolder(const QString &folder, const QString &root)
{
    // Both resolved alike: a root reached through a link still holds the folder.
    const int error = DurableFolders::make(Volumes::resolved(folder), Volumes::resolved(root));
    if (error == 0)
        return std::nullopt;
    return couldNotCreate + SystemError::describe(error);
}

Places makePlaces(const QString &name, const QString &root, const std::optional<QString> &backupRoot)
{
    Places places{QDir::cleanPath(root + u'/' + name), std::nullopt, std::nullopt};
    if (backupRoot)
        places.backup = QDir::cleanPath(*backupRoot + u'/' + name);
    if (places.backup)
        places.problem = backupProblem(places.folder, *places.backup);
    if (!places.problem)
        places.problem = projectAlreadyIn(places.folder);
    if (!places.problem)
        places.problem = makeFolder(places.folder, root);
    if (!places.problem && places.backup)
        places.problem = makeFolder(*places.backup, *backupRoot);
    return places;
}

std::optional<QString> chooseDestinations(Project &project)
{
    if (std::optional<QString> refusal = project.chooseDestinations())
        return refusal;
    try {
        project.save();
    } catch (const Project::Failure &failure) {
        return couldNotCreate + QString::fromUtf8(failure.what());
    }
    return std::nullopt;
}

} // namespace ProjectPlace
