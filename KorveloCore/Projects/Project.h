#pragma once

#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "Platform/Drives/Destination.h"
#include "Platform/Files/FileWriteError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One photography job (an event, a wedding season, a video job): a plain value that the
// whole program passes around. It lives as ".korvelo-project.json" in its home folder and
// can be laid out again in further folders, on other drives, that hold a
// ".korvelo-project-link" naming the home instead.
//
// Reading never fails loudly: an unreadable, oversized, undecodable or misshapen file or
// link gives no project. load(), save() and containing() may run on any thread.
struct Project
{
    // A folder that could not be made or a file that could not be written; what() names it.
    using Failure = Korvelo::FileWriteError;

    // One booked shoot of a wedding season.
    struct Shoot
    {
        QUuid id = {};
        QDateTime date = {};
        QString clients = {};
        QString kind = {}; // one of kinds()
        QString second = {}; // the second shooter; empty when none is booked
        std::optional<qint64> days = {}; // absent: one day

        static const QStringList &kinds(); // "Wedding", "Engagement", "Other"

        // The shoot's folder: its day ("yyyy-MM-dd"), the clients, and the kind unless a
        // wedding.
        QString folderName() const;
        // A shoot read back from a folder name, with `id` and the second shooter and days
        // of `like`; nullopt when the name does not begin with a day.
        static std::optional<Shoot> fromFolderName(const QString &name, const QUuid &id, const Shoot &like);

        bool operator==(const Shoot &) const = default;
    };

    static inline const QString fileName = QStringLiteral(".korvelo-project.json");
    static inline const QString linkName = QStringLiteral(".korvelo-project-link");

    QString name = {};
    QDateTime firstDay = {};
    qint64 days = 1;
    bool dayFolders = false;
    std::optional<QString> backupPath = {};
    bool ingested = false;
    bool culled = false;
    bool delivered = false;
    std::optional<bool> photographerFirst = {};
    std::optional<QStringList> deliveryCollections = {};
    std::optional<bool> rawsAndFinals = {};
    std::optional<bool> video = {};
    std::optional<QStringList> sortingFolders = {};
    std::optional<bool> wedding = {};
    std::optional<QList<Shoot>> shoots = {};
    std::optional<QString> copyTo = {};
    std::optional<QStringList> locations = {};
    std::optional<QString> lightroomCatalog = {};
    std::optional<FolderPlan> folderPlan = {};
    // The destinations chosen for the project (its own folder, its backup, the folder it
    // is copied to), with their marks: the program knows them whatever its settings
    // remember (Destinations::learn).
    std::optional<QList<Destination>> destinations = {};
    // Not stored: the folder the record was read from, and the home when that folder
    // reached it through a link.
    QString folder = QStringLiteral("/");
    std::optional<QString> home = {};

    bool operator==(const Project &) const = default;

    // The coded form: compact UTF-8 JSON, keys in the order of the fields above, dates as
    // seconds since 2001-01-01 00:00:00 UTC, optionals left out when absent.
    QByteArray toJson() const;
    // Nullopt for anything but a JSON object with every required key of the right type.
    // `folder` is "/" and `home` absent in the result.
    static std::optional<Project> fromJson(const QByteArray &bytes);

    // The project of `folder`: its project file, else the project its link file names.
    static std::optional<Project> load(const QString &folder);
    // Writes the project file in the root atomically, then empties the lookup cache
    // (also when the write fails). Throws Failure.
    void save() const;
    // Chooses `folder` as a destination of the project (Destinations::choose) and keeps
    // it among `destinations`, replacing what was kept for that folder; the refusal's
    // sentence when the folder can't be a destination.
    std::optional<QString> chooseDestination(const QString &folder);
    // Chooses the project's own folder, its backup and the folder it is copied to, each
    // that it has; the first refusal's sentence.
    std::optional<QString> chooseDestinations();
    // Tells Destinations what the record knows of the project's destinations.
    void teachDestinations() const;
    // The same, and before a run copies into it, the project's own folder, which the
    // record was read from, is chosen when no destination holds it yet.
    void adoptOwnFolder() const;

    // The root of the project's own files: `home`, else `folder`.
    QString root() const;

    // Lays the project out in `base` (or in base/<root's name>): its RAW folder and a link
    // file naming the root. Returns the location; the record is unchanged. Empties the
    // lookup cache, also when it throws Failure.
    QString makeLocation(const QString &base) const;
    // The root, then copyTo, then each of locations: standardised, without duplicates.
    QStringList allLocations() const;
    // Where the camera files go inside a location.
    QString rawsIn(const QString &location) const;
    QString raws() const;
    QStringList allRaws() const;
    // Those of allRaws() that exist; raws() alone when none does.
    QStringList existingRaws() const;
    // Where the next ingest copies to.
    QString copyFolder() const;
    // The record as read from its home; itself when it has no home or the home has no
    // project.
    Project atHome() const;

    // The project whose root or location holds `path`: the nearest project or link file
    // at or above it. Answers, also "none", are kept until forgetLookups().
    static std::optional<Project> containing(const QString &path);
    // Empties the cache of containing(): after a save, a new location, a change in the
    // register of projects.
    static void forgetLookups();

    // A record for a folder outside any project; never saved.
    static Project loose(const QString &folder);

    // Names and dates as the project screens and folders show them. Day arithmetic uses
    // the local calendar as it is at the call.
    static inline const QString dateStyleKey = QStringLiteral("projectsDateStyle");
    // Whether folder names carry ISO dates: the setting holds exactly "iso".
    static bool isoFolderDates();
    static QString dateText(const QDateTime &date); // "14-Jun-2025"
    static QString folderDate(const QDateTime &date, bool iso);
    // A new project's folder name. Never begins with a dot: the folder would be hidden.
    static QString folderName(const QString &name, const QDateTime &date, bool addDate, bool iso);
    // Whether a name already holds a year or a date.
    static bool looksDated(const QString &name);
    static QString dayLabel(qint64 day, const QDateTime &firstDay); // "Day 2 - 15th"
    // The folder and collection names of the delivery list's lines.
    static QStringList deliveryNames(const QStringList &lines, const QString &folderName, const QDateTime &firstDay);
    QDateTime lastDay() const;
    QString datesText() const; // "14–16 Jun 2025 (3 days)"

    // Makes the project's RAW, shoot, finals, delivery and sorting folders under `folder`
    // (existing ones are left, failures skipped) and tidies "Event Finals": a folder off
    // the delivery list is removed only when it is empty or holds nothing but desktop
    // clutter; no other file is ever deleted. Returns the folders kept off the list,
    // relative to "Event Finals".
    QStringList makeFolders() const;
    // A video job's sorting folders, relative to "Video/Sorting".
    QStringList sortingFolderNames() const;
    // The day or shoot folder, relative to the RAW folder, of a photo taken at `date` by
    // `owner`; nullopt outside the project.
    std::optional<QString> dayFolder(const QDateTime &date, const std::optional<QString> &owner) const;

    // A wedding season's shoots.
    // The shoots, earliest first, ties in list order.
    QList<Shoot> shootsByDate() const;
    // The collections every shoot gets in Lightroom Classic.
    static const QStringList &weddingCollections();
    // firstDay and days from the shoots' days; unchanged without shoots.
    void fitSeason();
    // Replaces the shoots, fits the season and renames the folders of shoots whose names
    // changed, in every location's RAW folder, the root's "FINALS" and the backup's RAW
    // folder. A shoot whose folders are in use, whose new name is taken, or one of whose
    // moves fails keeps (or gets back) its old folders and its old name in the record.
    // Returns the problems, each beginning with a shoot's old folder name. A list with
    // two shoots of one id, or a shoot of fewer than 1 or more than 366 days, is refused
    // whole. Does not save.
    QStringList changeShoots(const QList<Shoot> &changed);
    static QString weddingSetName(const Shoot &shoot);
    QStringList weddingCollectionPaths() const;

    // "." and ".." resolved in the text; symbolic links are left as they are.
    static QString standardised(const QString &path);
};
