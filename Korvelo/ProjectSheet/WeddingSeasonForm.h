#pragma once

#include "KorveloCore/Projects/Project.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the wedding project window holds while it is open, and everything worked out from
// it: the shoots tidied, the warning about shoots that would share a folder, the sample
// names of the caption, the season's folder name and whether the action can run. A
// copyable value without widgets; nothing is cached, so each value follows the latest
// edit. Folders are absolute paths.
struct WeddingSeasonForm
{
    // A sample shoot folder and the Lightroom set it gets.
    struct Example
    {
        QString folder;
        QString set;
    };

    static inline const QString unreadable =
        QStringLiteral("That doesn't look like Korvelo's reply: it should start KORVELO WEDDINGS 1.");
    // The first names the captions and placeholders show.
    static inline const QString exampleFirst = QStringLiteral("James");
    static inline const QString exampleSecond = QStringLiteral("Sophie");
    static QString exampleCouple(); // "Sophie & James"
    // The kind a new shoot gets, and the only kind that keeps a number of days.
    static inline const QString weddingKind = QStringLiteral("Wedding");

    QString name = {};
    QList<Project::Shoot> shoots = {};
    QStringList checks = {};
    std::optional<QString> root = {};
    bool backupOn = true;
    std::optional<QString> backupRoot = {};
    std::optional<QString> problem = {};
    std::optional<QString> error = {};
    std::optional<Project> editing = {};

    // "Weddings" and the year at `now`, the next year from October on, when bookings
    // are mostly for the season after.
    static QString defaultName(const QDateTime &now);
    // A new season as the settings leave it: the projects and backup folders while they
    // are there, and whether to back up (on unless a Boolean says otherwise).
    static WeddingSeasonForm fresh(const QDateTime &now);
    // An edited season: its name and shoots.
    static WeddingSeasonForm editingProject(const Project &project);

    QString trimmedName() const;
    // The season's folder: the name as a folder name, leading dots dropped (a "." or
    // ".." would name the projects folder or its parent); may be empty.
    QString folderName() const;
    // The shoots with clients and second shooter trimmed, days kept only for weddings,
    // earliest first (ties keep their order).
    QList<Project::Shoot> cleaned() const;
    std::optional<QString> sameNames() const;
    Example example() const;
    // Why the action button may not run yet, in the words of its greyed button; none once
    // it may: a name that gives a folder, and for a new season a projects folder and, when
    // backing up, a backup folder.
    std::optional<QString> whyNotReady() const;

    // Adds the bookings of a wedding list not already on the list (same day, clients
    // alike but for letter case), or says why the text isn't one.
    void read(const QString &text);
    // A new empty wedding at the end, on the latest shoot's date, or at `now` without
    // shoots.
    void addShoot(const QDateTime &now);
};
