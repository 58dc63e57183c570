#pragma once

#include "KorveloCore/ContentCredentials/C2PA_Bmff.h"
#include "KorveloCore/ContentCredentials/C2PA_Validate.h"

#include <QCborMap>
#include <QString>

// The hard binding of ISO base media files: a BMFF hash assertion ("c2pa.hash.bmff.v2" or
// ".v3") names the boxes it leaves out by their path from the root ("/moov/trak/stco",
// "/uuid" with the C2PA type at byte 8), and hashes every other byte, each top-level box
// after its file offset so that no box can move. Large or fragmented media data carries
// Merkle trees: the manifest keeps one row of each, and every piece of media data is
// hashed on its own. Any thread.
namespace C2PA::Bmff {

// Whether an assertion label names a BMFF hash that binds the file. The first version
// ("c2pa.hash.bmff") is left out as if absent: leaving whole media data boxes unhashed was
// found unsafe.
bool isHashLabel(const QString &label);

// Checks a BMFF hash assertion's data against the file: "assertion.bmffHash.match",
// ".mismatch" or ".malformed", and "assertion.bmffHash.additionalExclusionsPresent" among
// the informational codes when it leaves out more than the C2PA box, "ftyp", "mfra" and
// free space. `claimAlgorithm` is the claim's digest, for an assertion that names none;
// `url` is the assertion's, for the statuses.
Results checkHash(const Source &source, const QCborMap &assertion, const QString &claimAlgorithm, const QString &url);

} // namespace C2PA::Bmff
