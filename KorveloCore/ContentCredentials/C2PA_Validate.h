#pragma once

#include "KorveloCore/ContentCredentials/C2PA.h"
#include "KorveloCore/ContentCredentials/C2PA_Manifest.h"

// The checks of the active manifest, each ending in a status code of C2PA's naming:
// claimSignature.*, signingCredential.*, algorithm.*, assertion.hashedURI.*,
// assertion.dataHash.*, assertion.bmffHash.*, ingredient.manifest.*.
// Any thread.
namespace C2PA {

struct Status
{
    QString code;
    QString url;
    QString explanation;
};

struct Results
{
    QList<Status> success;
    QList<Status> failure;
    // What was found but leaves the verdict alone: a time-stamp that proves nothing, a check
    // that was skipped.
    QList<Status> informational;
};

// Checks the active manifest, the last of `manifests` (those of `store`); the data hash
// is taken of the file at `path`.
Results validate(const Jumbf::Box &store, const QList<Manifest> &manifests, const Settings &settings, const QString &path);

// What checking an ingredient's manifest, kept in the store, finds beyond the status the
// ingredient recorded when it was taken in.
struct IngredientDelta
{
    QString assertionUri; // the active manifest's ingredient assertion
    Results deltas;
};

// Checks the manifests of the active manifest's ingredients: their signatures and
// assertions, not their data hashes, which are of other files.
QList<IngredientDelta> validateIngredients(const Jumbf::Box &store, const QList<Manifest> &manifests, const Settings &settings);

} // namespace C2PA
