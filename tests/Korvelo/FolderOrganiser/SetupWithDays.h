#pragma once

#include "Korvelo/FolderOrganiser/Setup.h"

// A setup whose only answer is how many days the event lasts.
inline FO::Setup withDays(int days)
{
    FO::Setup answers;
    answers.days = days;
    return answers;
}
