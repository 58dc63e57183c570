#pragma once

// Shows the code replacements panel.
class CodeReplacementsShowing
{
public:
    virtual ~CodeReplacementsShowing() = default;

    virtual void showCodeReplacements() = 0;
};
