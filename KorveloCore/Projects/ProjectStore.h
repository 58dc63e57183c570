#pragma once

#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Projects/ProjectForgetting.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The register of the projects the user has made or opened, and of the current one. Both
// live in the user's settings as home-folder paths ("projects", "currentProject"); the
// loaded list is kept for five seconds because its files often sit on slow drives.
//
// Threads: add(), update(), remove(), current(), setCurrent() and onNow() belong to the
// main thread; all() may also run on the project watch's queue at the same time, and
// addForgetting() on any thread.
namespace ProjectStore {

// Posted after every add(), update() and remove(), with no sender and no details.
inline const QString changed = QStringLiteral("KorveloProjectsChanged");
inline const QString projectsKey = QStringLiteral("projects");
inline const QString currentKey = QStringLiteral("currentProject");
inline const QString renamedSelectsKey = QStringLiteral("renamedSelects");

// The listed projects that load, latest first day first; equal first days keep their
// listed order. A project that does not load stays listed and comes back once it does.
QList<Project> all();

// Lists the project once and makes it current. Does not save it.
void add(const Project &project);
// Saves the project's file. Throws Project::Failure when it can't, and then posts
// nothing: the caller must not report an edit the file never got.
void update(const Project &project);
// Has every registered part forget the project, unlists it (by its plain folder path) and
// ends it being current.
void remove(const Project &project);

// Registers a part that keeps something per project, for as long as it lives.
void addForgetting(const std::shared_ptr<ProjectForgetting> &part);

// Every read loads from disk; nullopt when unset or the project does not load.
std::optional<Project> current();
// Nullopt removes the setting.
void setCurrent(const std::optional<Project> &project);

// The undelivered project whose days, widened by one on each side, hold today: the
// current one when it qualifies, else the one with the latest first day.
std::optional<Project> onNow();

} // namespace ProjectStore
