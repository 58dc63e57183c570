#pragma once

#include "Korvelo/IngestModel/Sources/CardInfo.h"
#include "KorveloCore/Ingest/Settings/IngestSettings.h"
#include "KorveloCore/Ingest/Settings/SourceFile.h"
#include "KorveloCore/Ingest/SourceProgress.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// One card or folder of an ingest window, known by its root folder. A plain value: the
// model keeps the list and hands copies to its observers.
struct IngestSource
{
    QString url; // a card's mount point or a folder, absolute
    // When set, only the files whose fileKey is in it belong to the source: files chosen
    // on a contact sheet.
    std::optional<QSet<QString>> only;
    bool isVolume = false;
    bool selected = true;
    // Absent until the source has been read.
    std::optional<QList<SourceFile>> files;
    IngestSettings::LockFilter readFor = IngestSettings::LockFilter::both;
    // Present once a run has begun on the source.
    std::optional<SourceProgress> progress;
    bool ejected = false;
    std::optional<CardInfo> info;

    // The last component of `url`; for chosen files, their count and the folder
    // ("1,204 selected in 100CANON").
    QString name() const;

    // A file's key among chosen files: its folder's standardised path, "/", and its name
    // without extension in lower case, so a RAW file and its JPEG share one.
    static QString fileKey(const QString &path);
};
