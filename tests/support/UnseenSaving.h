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

// Photo-like pictures with a camera's sensor noise in them, from the shared fixtures of the
// quality metric: two of 1024 x 768 made for the purpose (a landscape and a still life)
// and a real camera's preview picture of a portrait.
QStringList noisyCameraPictures();

struct Saved
{
    SpaceSaver::Result result;
    double wholeScore = -1; // of the copy decoded whole against the original decoded whole
};

// `photograph` written as a camera would (JPEG quality 95) into `folder`, then saved as
// small as it goes unseen into a copy beside it, with `options` (a batch's allowance).
Saved save(const QString &photograph, const QString &folder, const SpaceSaver::Options &options = {});

// Each photograph saved as small as it goes unseen into `folder`: each one the engine does
// not keep as already small must be saved, and its result, decoded whole, must score at
// least the target, within the port's agreement with the reference metric. Returns how
// many were saved.
int expectEachLooksUntouched(const QStringList &photographs, const QString &folder);

} // namespace UnseenSaving
