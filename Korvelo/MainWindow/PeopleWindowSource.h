#pragma once

#include "KorveloCore/Projects/Project.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// What the main window needs of the People window, which is built apart: whether the
// face model is there, and the window's view for a project, limited to one folder (and
// its subfolders with `recursive`) or, without a folder, the whole project. `close` is
// the action that closes the window around the view.
struct PeopleWindowSource
{
    std::function<bool()> available;
    std::function<QWidget *(const Project &project, const std::optional<QString> &folder, bool recursive,
                            std::function<void()> close)>
        makeView;
};
