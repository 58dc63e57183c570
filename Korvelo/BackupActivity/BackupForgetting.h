#pragma once

#include "KorveloCore/Projects/ProjectForgetting.h"

// A removed project's backup history goes with it: its backup log and its groups in the
// backup activity feed. The application keeps one registered for its whole run.
class BackupForgetting : public ProjectForgetting
{
public:
    void forgetProject(const QString &folder) override;
};
