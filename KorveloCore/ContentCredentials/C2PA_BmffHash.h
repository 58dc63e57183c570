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

// Whether an assertion label names a BMFF hash that binds the file: the first version
// ("c2pa.hash.bmff"), which early signers wrote and readers still accept, or a later one.
bool isHashLabel(const QString &label);

// Whether the hash of that label puts each top-level box's file offset before its bytes:
// the first version doesn't, so its boxes are bound by their contents alone.
bool hashesOffsets(const QString &label);

// Checks a BMFF hash assertion's data against the file: "assertion.bmffHash.match",
// ".mismatch" or ".malformed", and "assertion.bmffHash.additionalExclusionsPresent" among
// the informational codes when it leaves out more than the C2PA box, "ftyp", "mfra" and
// free space. `claimAlgorithm` is the claim's digest, for an assertion that names none;
// `url` is the assertion's, for the statuses; `offsetsHashed` as hashesOffsets() says of its
// label.
Results checkHash(const Source &source, const QCborMap &assertion, const QString &claimAlgorithm, const QString &url,
                  bool offsetsHashed = true);

} // namespace C2PA::Bmff
