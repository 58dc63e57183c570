#pragma once

#include "KorveloCore/Ingest/Settings/PMFolders.h"
#include "KorveloCore/Ingest/Settings/RenameTemplate.h"
#include "KorveloCore/Ingest/Settings/SourceFile.h"
#include "KorveloCore/Photos/SequenceNumber.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// Everything one ingest needs to plan: destinations, how the job folder and each copy
// are named and numbered, which files are wanted, the project's days, and two hooks
// through which the ingest model or the video ingest place photos and video rolls
// themselves. Built anew for every plan and never changed once the planner or a run holds
// it; a plain value otherwise. Also owns the day arithmetic of projects: day folders
// ("Day 1"), off-date folders and the 06:00 rule that counts the small hours as the night
// before.
struct IngestSettings
{
    using PMFolders = ::PMFolders;
    using SourceStructure = PMFolders::SourceStructure;
    using CopyInto = PMFolders::CopyInto;

    // How the job folder is named without imported folder options.
    enum class Layout { job, datedJob, dated, direct };
    // Which files pass by their type.
    enum class Filter { all, raw, jpeg };
    // Which files pass by their locked flag.
    enum class LockFilter { both, locked, unlocked };

    struct Span
    {
        QDateTime first;
        qint64 days = 0;
    };

    IngestSettings(QString primary, std::optional<QString> backup, QString folder, RenameTemplate renameTemplate,
                   QString job);

    // With imported folder options the job folder comes from them, and the layout, day
    // folder and off-date rules below do not apply.
    std::optional<PMFolders> pm;
    LockFilter lockFilter = LockFilter::both;
    // IPTC values by variable name, for folder-name and rename templates.
    QMap<QString, QString> nameIPTC;
    // 1 or more: keep only shots with an image rated at least this in the camera.
    int minCameraRating = 0;
    QString primary;               // destination folder
    std::optional<QString> backup; // none: no backup
    QString folder;                // job folder name of the job and datedJob layouts
    RenameTemplate renameTemplate;
    // The first file sequence number of this ingest; the planner numbers from it.
    std::optional<SequenceNumber> seqn;
    QString job; // the value of "{job}" and "{jobname}"
    Layout layout = Layout::job;
    // A folder per card inside the job folder.
    bool cardFolders = false;
    // Leave out files the ingest ledger shows as copied before.
    bool incremental = true;
    // Only recorded copies inside these folders count; none: anywhere.
    std::optional<QStringList> incrementalWithin;
    // Any ledger record counts, whether or not the copy still exists.
    bool incrementalHistory = false;
    Filter filter = Filter::all;
    // Card folder names by source position; a missing one is "Card" and the position
    // from 1.
    std::optional<QStringList> cardFolderNames;
    // The project's first day: photos go into "Day N" folders.
    std::optional<QDateTime> dayOne;
    // The project's days: a photo outside them goes to its off-date folder.
    std::optional<Span> span;
    // Called on the planner's thread for a photo's folder in place of jobFolderName;
    // may return several levels joined by "/". Must not touch the main thread's state.
    std::function<QString(const SourceFile &file, int source)> photoFolder;
    // Cancels cardFolders when a photo's folder is built.
    bool flattenCards = false;
    // Each file of a shot gets its own folder instead of its first file's.
    bool folderPerFile = false;
    // Called on the planner's thread once per source that has videos: their folder, or
    // none to plan them like photos.
    std::function<std::optional<QString>(int source, const QList<SourceFile> &videos)> videoRoll;
    // The run names the clips a card keeps beside its DCIM folder (CardScanner::
    // videoBesidePhotos) as left on it: a photo ingest never reads them. The video
    // ingest, which reads and copies them, turns this off.
    bool namesClipsBesidePhotos = true;

    // The job folder's path under a destination (levels joined by "/"; may be empty)
    // for a photo taken at `date` (none: now, or the imported options' day).
    QString jobFolderName(const std::optional<QDateTime> &date, int source) const;
    QString primaryFolder() const;
    QString folderIn(const QString &root, const std::optional<QDateTime> &date) const;
    std::optional<QString> backupFolder() const;
    // The lock filter, then the type filter.
    bool wants(const SourceFile &file) const;

    // "yyyy-MM-dd" in the current time zone, written and read.
    static QString day(const QDateTime &date);
    static std::optional<QDateTime> parseDay(const QString &text);
    // The local calendar day's number since 1970, with the zone's offset at `date`.
    static qint64 localDay(const QDateTime &date);
    // The project day counted from 1, or none outside the project. Before 06:00 a photo
    // belongs to the day before when that is a project day.
    static std::optional<qint64> projectDay(const QDateTime &date, const QDateTime &first, qint64 days);
    static QString offDateKey(const QDateTime &date);
    static QString offDateFolder(const QDateTime &date);
    // Days between the day `key` and the project (0 inside); the largest integer when
    // `key` is no day, so such keys sort last.
    static qint64 daysAway(const QString &key, const QDateTime &first, qint64 days);

    // The display texts, which the settings store.
    static QString toString(Layout layout);
    static std::optional<Layout> layoutFromString(const QString &text);
    static std::array<Layout, 4> allLayouts();
    static QString toString(Filter filter);
    static std::optional<Filter> filterFromString(const QString &text);
    static std::array<Filter, 3> allFilters();
    // What the single-window ingest shows for a filter.
    static QString title(Filter filter);
    static QString toString(LockFilter lockFilter);
    static std::optional<LockFilter> lockFilterFromString(const QString &text);
    static std::array<LockFilter, 3> allLockFilters();
};
