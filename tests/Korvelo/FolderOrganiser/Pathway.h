#pragma once

#include "Korvelo/FolderOrganiser/Setup.h"

#include <QList>

// A blank setup whose custom pathway is one level of each kind, top down.
inline FO::Setup pathway(const QList<FO::Step::Kind> &stepKinds)
{
    FO::Setup answers = FO::Setup::blank();
    for (const FO::Step::Kind kind : stepKinds)
        answers.steps.append(FO::Step::made(kind));
    return answers;
}
