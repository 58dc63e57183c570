#pragma once

#include <QString>

// What keeps files or state of its own per project, outside the project's folder (the
// project's backup log, its live requests, its place in the backup activity feed), and
// lets go of them when the project is removed from the register. Each such part registers
// itself with ProjectStore::addForgetting().
class ProjectForgetting
{
public:
    virtual ~ProjectForgetting() = default;

    // `folder`: the removed project's folder, standardised. Called on the main thread,
    // before the register changes. A file that can't be deleted is left, unreported.
    virtual void forgetProject(const QString &folder) = 0;
};
