#pragma once

#include "KorveloCore/Projects/ProjectForgetting.h"
#include "KorveloCore/Selects/LiveRequests.h"

// Lets go of a forgotten project's live-request record and its file.
class LiveRequestsForgetting : public ProjectForgetting
{
public:
    void forgetProject(const QString &folder) override { LiveRequests::remove(folder); }
};
