#pragma once

#include <QMultiHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Finds the copies a user moved after an ingest recorded them, by their bytes: a copy
// moved to another folder of the project is still the card file's copy, and copying it
// again would put a second one beside it. The folders are listed once, on the first
// search, by name and size only; just the files of the wanted size are read, and their
// digests are kept across searches (CopyDigests), so a plan reads no more than the
// candidates of the files it looks for.
//
// One object serves one plan; it sees the folders as they were when first searched.
// Thread: the thread of the plan that made it.
class MovedCopies
{
public:
    explicit MovedCopies(QStringList folders);

    // A regular file below the folders, `size` bytes long, whose SHA-256 is `digest`
    // (VerifiedCopy's digest text); none when there is none or no folder can be read.
    std::optional<QString> find(std::int64_t size, const QString &digest);

private:
    const QMultiHash<std::int64_t, QString> &bySize();

    const QStringList m_folders;
    std::optional<QMultiHash<std::int64_t, QString>> m_bySize;
};
