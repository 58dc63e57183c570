#pragma once

#include <QString>

#include <optional>

struct Project;

// The checks and folder making that every project-creating window does alike before it
// writes a project: where the backup may go, whether the folder already answers for a
// project, and making the folder below a root that must already be there. Each gives the
// sentence the window shows, or nullopt when all is well.
//
// Thread: any; they touch the file system.
namespace ProjectPlace {

inline const QString couldNotCreate = QStringLiteral("Couldn't create the folder: ");

// The same folder, or one inside the project, where the project's watch would mirror its
// own copies without end. Compared with links resolved, since two paths can name one
// folder.
std::optional<QString> backupProblem(const QString &projectFolder, const QString &backupFolder);
// Another project that already lives in the folder, through its project file or a link
// file: saving over it would lose that project's record, or make the folder answer for
// two projects. Names that project.
std::optional<QString> projectAlreadyIn(const QString &folder);
// Makes `folder` and its missing parents below `root`; `root` itself must be there, so an
// unplugged drive's folders are never made on the disk beneath it.
std::optional<QString> makeFolder(const QString &folder, const QString &root);

// Where a new project goes: the folder `name` in `root`, and in `backupRoot` when there is
// one. `problem` is the first sentence that stopped the making.
struct Places
{
    QString folder;
    std::optional<QString> backup;
    std::optional<QString> problem;
};
// Checks the places, then makes the project's folder and its backup's, in that order.
Places makePlaces(const QString &name, const QString &root, const std::optional<QString> &backupRoot);

// Chooses the new project's folders as its destinations (marked, kept in its record,
// which is saved again); the sentence saying why when one can't be.
std::optional<QString> chooseDestinations(Project &project);

} // namespace ProjectPlace
