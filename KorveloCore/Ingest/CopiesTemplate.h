#pragma once

#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Photos/SequenceNumber.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The metadata template applied to an ingest's verified copies once the copying is done.
// Every copy of one planned file (in each destination) gets one sequence number: the one
// its name was planned with, else a fresh one. Fresh numbers are taken from the counter
// in one step before the work starts, so a rename or another ingest meanwhile gets
// numbers of its own, and nothing is stored back afterwards.
namespace CopiesTemplate {

struct Copy
{
    QString url;     // the verified copy
    QString planned; // its path under its destination root: the same for each destination
    friend bool operator==(const Copy &, const Copy &) = default;
};

struct Numbered
{
    QString url;
    SequenceNumber number;
    friend bool operator==(const Numbered &, const Numbered &) = default;
};

// Main thread: each copy with its number, in the order of `copies`. `planned` maps a
// planned name to the sequence text it was planned with. With `usesSequence` false no
// number is taken and every copy without a planned number gets the counter as it stands.
QList<Numbered> number(const QList<Copy> &copies, const QMap<QString, QString> &planned, bool usesSequence);

// Any thread: applies the template to each copy with its number, keeping the copies' own
// stars; one line per copy that failed (its file name, ": " and the error).
QStringList apply(const MetadataTemplate &metadata, const QList<Numbered> &copies);

// "Template not applied to 2 files: a: …; b: …" (the first three lines), or none.
std::optional<QString> failureSummary(const QStringList &failures);

} // namespace CopiesTemplate
