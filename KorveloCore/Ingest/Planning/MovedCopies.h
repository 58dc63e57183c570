#pragma once

#include "KorveloCore/Ingest/Settings/SourceFile.h"

#include <QMultiHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Finds the copies a user moved after an ingest recorded them: a copy moved to another
// folder of the project is still the card file's copy, and copying it again would put a
// second one beside it. It is known by its bytes, or, when its metadata was edited too,
// by the name the ledger recorded for it and the card file's picture inside it. The
// folders are listed once, on the first search, by name and size only; just the files of
// the wanted size or name are read, and their digests are kept across searches
// (CopyDigests), so a plan reads no more than the candidates of the files it looks for.
//
// One object serves one plan; it sees the folders as they were when first searched.
// Thread: the thread of the plan that made it.
class MovedCopies
{
public:
    explicit MovedCopies(QStringList folders);

    // A regular file below the folders that is `file`'s copy, moved from one of the
    // `recorded` paths: one of the card file's size whose SHA-256 is `digest`
    // (VerifiedCopy's digest text), else one under a recorded copy's name that holds the
    // card file's picture with only its metadata written since (PlacedCopy::samePicture).
    // The recorded paths themselves are no candidates. None when there is none or no
    // folder can be read.
    std::optional<QString> find(const SourceFile &file, const QString &digest, const QStringList &recorded);

private:
    struct Listing
    {
        QMultiHash<std::int64_t, QString> bySize;
        QMultiHash<QString, QString> byName;
    };
    const Listing &listing();
    std::optional<QString> withBytes(std::int64_t size, const QString &digest);
    std::optional<QString> withPicture(const SourceFile &file, const QStringList &recorded);

    const QStringList m_folders;
    std::optional<Listing> m_listing;
};
