#pragma once

#include "KorveloCore/Ingest/Settings/SourceFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// A card file's copy already at a target: the ledger's recorded copies, and the copies a
// crash left in place before they were recorded, which a re-ingest must take as copied
// rather than copy again under another name.
namespace PlacedCopy {

// How closely a copy's modification time must match the card file's. `fat`: to the two
// seconds FAT keeps, for a copy the ledger names. `fine`: to the 10 ms exFAT keeps (other
// file systems keep the time the verified copy set exactly), for a file found at a
// planned name, where another photo of the same name and size (uncompressed RAW files of
// two bodies) taken within two seconds must keep getting a name of its own.
enum class Clock { fat, fine };

// Whether the file at `path` looks like the copy of `file`: a regular file (never a
// symbolic link) of the same size and the modification time the verified copy gave it.
// Cheap; it vouches for no bytes.
bool looksLike(const QString &path, const SourceFile &file, Clock clock);
// The same against a size and modification time of its own: a copy dated afresh after
// it was verified (a camera-clock fix) no longer carries the card file's time.
bool looksLike(const QString &path, std::int64_t size, const QDateTime &modified, Clock clock);

// Whether the file at `path`, a recorded copy of `file` that no longer looks like it,
// still holds the same photo with only its metadata written since: a rating or caption
// written into a photo changes its size and time, never its picture. A JPEG's compressed
// image data must match the card file's byte for byte; another kind's capture time (to
// its sub-seconds), camera and serial number must match the card file's own. Whatever can't be
// read counts as another photo: copying a photo again loses nothing, taking another photo
// for it would.
bool samePicture(const QString &path, const SourceFile &file);

// Whether nothing has been written to the regular file at `path`, nor anything put in its
// place, since `recorded`, by its change time (on vfat its creation time, which a file put
// in its place renews): a file written and verified before the ledger recorded it still
// holds the verified bytes, and proving so reads none. False when the medium keeps no
// change time of its own.
bool unchangedSince(const QString &path, const QDateTime &recorded);

// A regular file's size and modification time as one text, empty for anything else: what
// tells whether a file changed since it was last looked at.
QString stamp(const QString &path);

// What a card file's targets already hold.
struct Targets
{
    // Targets holding the card file's bytes, proven by digest.
    QStringList placed;
    // The other targets, still to be copied.
    QStringList missing;
    // When any target is placed: the card file's SHA-256 (VerifiedCopy's digest text) and
    // XXH64, read from the card.
    std::optional<QString> digest;
    std::uint64_t xxh64 = 0;
};

// Sorts `targets` by whether they already hold `file`'s bytes: size and `fine` time
// first, then the digests of the card file and the target as read from their media. A
// target of other bytes stays missing (the copy then refuses it as existing). Throws
// VerifiedCopy::Failure when the card file or a target that looks like its copy cannot be
// read.
Targets sort(const SourceFile &file, const QStringList &targets);

} // namespace PlacedCopy
