#pragma once

#include "KorveloCore/Projects/Project.h"

#include <optional>

// The known project that holds the shown sheet.
class SheetProject
{
public:
    virtual ~SheetProject() = default;

    virtual std::optional<Project> projectHere() const = 0;
};
