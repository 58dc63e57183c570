#pragma once

#include "KorveloCore/Projects/Project.h"

#include <optional>

// The project whose panel is the shown tab, in place of a sheet.
class ProjectViewShowing
{
public:
    virtual ~ProjectViewShowing() = default;

    // None otherwise, and while the Home screen is up.
    virtual std::optional<Project> projectViewShowing() const = 0;
};
