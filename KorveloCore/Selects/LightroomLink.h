#pragma once

#include "KorveloCore/Projects/Project.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The program's side of its Lightroom Classic plug-in. The two meet only in one folder:
// the plug-in reports its state in "settings.txt" there, and the program drops job files
// into its "jobs" folder for the plug-in to carry out in the catalogue they belong to.
// Nothing is kept in memory: every call reads the folder afresh.
//
// A job file is lines of "key=value" (the fields sorted by key), then one "file=" line
// per file and one "make=" line per collection path, each line ending in a line feed. The
// format has no escape, so no value may hold a line break.
namespace LightroomLink {

// What the plug-in last reported.
struct Settings
{
    QStringList presets = {};
    std::optional<QString> defaultPreset = {};
    std::optional<QString> exportPreset = {};
    std::optional<QString> catalog = {};
    QStringList linked = {};
    QStringList developPresets = {};
    std::optional<QDateTime> seen = {};

    // Lightroom Classic runs with the plug-in: its report is less than 90 seconds old
    // (one from the future counts as fresh).
    bool lightroomOpen(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    bool operator==(const Settings &) const = default;
};

// Whether a job reached the jobs folder, and why not.
struct Written
{
    bool placed = false;
    QString reason = {};
    // Files left out because their path holds a line break, which would add lines the
    // plug-in obeys.
    QStringList leftOut = {};
};

// The report is larger than the plug-in ever writes beyond this: such a file is not read.
inline constexpr qint64 largestReport = 1 << 20;

// <support>/Lightroom.
QString folder();
QString jobsFolder();

// "settings.txt" now; the empty value when it is missing, too large or not UTF-8 text.
Settings settings();
Settings readSettings(const QByteArray &report);

// Writes one job: hidden while written, flushed, then renamed into place. Line breaks in
// field values and collection paths become spaces.
Written write(const QMap<QString, QString> &fields, const QStringList &files, const QStringList &makes);
// The job asking for a project's collections (its delivery collections, or its wedding
// shoots' sets), under a top set named after its home folder.
Written sendCollections(const Project &project);
// Jobs in place and not yet carried out.
int waiting();

// The levels of the collection a batch of Selects goes into ("Batches", "Day 2",
// "Batch3"); absent when the Selects folder belongs to no batch of the project.
std::optional<QStringList> batchCollection(const QString &selects, const Project &project);

} // namespace LightroomLink
