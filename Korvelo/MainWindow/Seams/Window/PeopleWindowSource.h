#pragma once

#include "KorveloCore/Analysis/PeopleGrouper.h"
#include "KorveloCore/Projects/Project.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// What the main window needs of the People window and the people scanner, which are built
// apart. Each member left unset counts as absent: no face model, no people, nothing stored.
struct PeopleWindowSource
{
    // A person the window asks to see: its photos within `scope`, with subfolders when
    // `recursive`.
    using OpenPerson = std::function<void(const PeopleGrouper::Person &person, const QString &scope, bool recursive)>;

    // Whether the face model is there.
    std::function<bool()> available;
    // The window's view for a project, limited to one folder (and its subfolders with
    // `recursive`) or, without a folder, the whole project. `close` closes the window
    // around the view; `open` shows a person's photos as a sheet.
    std::function<QWidget *(const Project &project, const std::optional<QString> &folder, bool recursive,
                            std::function<void()> close, OpenPerson open)>
        makeView;
    // The people the scanner last grouped for the project at this standardised folder.
    std::function<QList<PeopleGrouper::Person>(const QString &projectFolder)> people;
    // Adds "not with" corrections (a face key to the key it must not be grouped with) to
    // the project's people edits and saves them.
    std::function<void(const Project &project, const QHash<QString, QString> &notThis)> recordNotThis;
    // Groups the project's faces into people again, without scanning.
    std::function<void(const Project &project)> regroup;
};
