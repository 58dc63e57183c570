#pragma once

#include "KorveloCore/SpaceSaver/SpaceSaver.h"

#include <QString>
#include <QStringList>

// Real photographs saved by Space Saver's automatic run as a user's camera files would be,
// and what the whole result keeps of the whole original.
namespace UnseenSaving {

// The nature photographs of mate-backgrounds (sky, water, sand, foliage, petals, wood
// grain), which the install script puts in place; none when they are missing.
QStringList photographs();

struct Saved
{
    SpaceSaver::Result result;
    double wholeScore = -1; // of the copy decoded whole against the original decoded whole
};

// `photograph` written as a camera would (JPEG quality 95) into `folder`, then saved as
// small as it goes unseen into a copy beside it.
Saved save(const QString &photograph, const QString &folder);

} // namespace UnseenSaving
