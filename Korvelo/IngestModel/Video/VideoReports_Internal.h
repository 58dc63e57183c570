#pragma once

#include "Korvelo/IngestModel/Video/VideoReports.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What VideoReports' files share: one roll's documents are made once and written to
// every drive.
namespace VideoReports {

// One hashed file of a roll.
struct RollEntry
{
    QString path; // inside the roll folder
    qint64 size = 0;
    QDateTime modified;
    quint64 xxh64 = 0;
    bool copiedNow = false; // false for a file an earlier ingest listed
};

// What every roll of one call shares.
struct RollContext
{
    QStringList roots; // the primary, then the backup
    QString tool;
    QDateTime started;
    QDateTime finished;
};

struct RollDocuments
{
    Roll roll;
    QString hashList;
    QString report;
    std::optional<QByteArray> record; // none when it could not be encoded
};

// The roll's copy report on a drive.
QString reportFile(const QString &root, const QString &day, const QString &who, const QString &roll);

// The documents of the roll in `folder` from this run's hashed copies into it; none when
// no copy lies verified in place.
std::optional<RollDocuments> rollDocuments(const RollContext &context, const QString &folder,
                                           const QList<RollEntry> &entries);

} // namespace VideoReports
