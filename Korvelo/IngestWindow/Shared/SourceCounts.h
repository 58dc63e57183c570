#pragma once

#include "KorveloCore/Ingest/Cards/IngestCount.h"
#include "KorveloCore/Ingest/Settings/SourceFile.h"

#include <QList>
#include <QString>

#include <cstdint>

// What a read source holds: its photos and videos as every ingest text counts them
// (IngestCount), its XMP sidecars and its bytes. Counting walks every file, so the rows
// keep the counts of a file list and count again only when the list itself changes: a
// running copy redraws the rows many times a second.
struct SourceCounts
{
    IngestCount count;
    int sidecars = 0;
    std::int64_t bytes = 0;

    static SourceCounts of(const QList<SourceFile> &files);
    static bool isSidecar(const QString &path);

    // "3 photos + 2 sidecars · 24.4 MB", "23 photos and 2 videos · 1.20 GB": counts in the
    // user's digits, the sidecars only when there are some.
    QString text() const;
};
