#pragma once

#include "KorveloCore/Photos/Photo.h"
#include "KorveloCore/Selects/SelectsRule.h"

#include <QMap>

// What a review of picks from one stack started from: each reviewed photo as it was, and
// the pick rule then in force, so the end of the review can tell which picks fell out.
struct ReviewCheck
{
    // By index into the sheet's photos, ascending.
    QMap<int, Photo> before;
    SelectsRule::PickTest isPick;
};
