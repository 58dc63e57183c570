#pragma once

#include "KorveloCore/Projects/Project.h"

#include <QWidget>

#include <functional>
#include <optional>

// What the main window needs of the wedding project window, which is built apart: its
// view for a new wedding season (no project) or for the one to edit. `close` ends the
// sheet around the view; `created` gets the project the view made or saved. Unset, no
// wedding window opens.
struct WeddingProjectSource
{
    std::function<QWidget *(const std::optional<Project> &editing, std::function<void()> close,
                            std::function<void(const Project &project)> created)>
        makeView;
};
